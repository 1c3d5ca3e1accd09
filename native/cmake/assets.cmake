# The asset table: every file of the built front end, generated into one source file at build
# time. The glob is re-checked on every build, so a new hashed file name regenerates the table.
if(NOT EXISTS ${HALVORA_DIST_DIR}/index.html)
  message(FATAL_ERROR "The front end is not built: ${HALVORA_DIST_DIR}/index.html is missing. "
                      "Run `cd web && npm run build` (or `make build`) first.")
endif()

add_executable(halvora_embed_assets ${CMAKE_CURRENT_LIST_DIR}/../tools/embed_assets.cpp)
target_include_directories(halvora_embed_assets PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../src)
target_link_libraries(halvora_embed_assets PRIVATE PkgConfig::SODIUM)

file(GLOB_RECURSE HALVORA_DIST_FILES CONFIGURE_DEPENDS ${HALVORA_DIST_DIR}/*)
set(HALVORA_ASSET_TABLE ${CMAKE_BINARY_DIR}/generated/asset_table.cpp)
add_custom_command(
  OUTPUT ${HALVORA_ASSET_TABLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND halvora_embed_assets ${HALVORA_DIST_DIR} ${HALVORA_ASSET_TABLE}
  DEPENDS halvora_embed_assets ${HALVORA_DIST_FILES}
  COMMENT "Embedding the front end from ${HALVORA_DIST_DIR}"
  VERBATIM)
set(HALVORA_ASSET_SOURCES ${HALVORA_ASSET_TABLE})
