# The generated asset table lands here; until then the core carries no page.
set(HALVORA_ASSET_SOURCES "")
