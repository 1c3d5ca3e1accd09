# The asset table: every file of the built front end, generated into one source file at build
# time. The glob is re-checked on every build, so a new hashed file name regenerates the table.
if(NOT EXISTS ${HALVORA_DIST_DIR}/index.html)
  message(FATAL_ERROR "The front end is not built: ${HALVORA_DIST_DIR}/index.html is missing. "
                      "Run `cd web && npm run build` (or `make build`) first.")
endif()

# A cross build cannot run the tool it would build, so it takes the build machine's
# (build/native/bin/halvora_embed_assets after `make native`); the table it writes is the same.
if(CMAKE_CROSSCOMPILING)
  set(HALVORA_EMBED_ASSETS "" CACHE FILEPATH "halvora_embed_assets built for the build machine")
  if(NOT EXISTS "${HALVORA_EMBED_ASSETS}")
    message(FATAL_ERROR "A cross build needs -DHALVORA_EMBED_ASSETS=<halvora_embed_assets built "
                        "for this machine>; `make build-windows` passes build/native's.")
  endif()
  set(embed_assets ${HALVORA_EMBED_ASSETS})
else()
  add_executable(halvora_embed_assets ${CMAKE_CURRENT_LIST_DIR}/../tools/embed_assets.cpp)
  target_include_directories(halvora_embed_assets PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../src)
  target_link_libraries(halvora_embed_assets PRIVATE PkgConfig::SODIUM)
  set(embed_assets halvora_embed_assets)
endif()

file(GLOB_RECURSE HALVORA_DIST_FILES CONFIGURE_DEPENDS ${HALVORA_DIST_DIR}/*)
set(HALVORA_ASSET_TABLE ${CMAKE_BINARY_DIR}/generated/asset_table.cpp)
add_custom_command(
  OUTPUT ${HALVORA_ASSET_TABLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${embed_assets} ${HALVORA_DIST_DIR} ${HALVORA_ASSET_TABLE}
  DEPENDS ${embed_assets} ${HALVORA_DIST_FILES}
  COMMENT "Embedding the front end from ${HALVORA_DIST_DIR}"
  VERBATIM)
set(HALVORA_ASSET_SOURCES ${HALVORA_ASSET_TABLE})
