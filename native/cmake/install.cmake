# What `cmake --install` puts on a Linux system: the program, its desktop entry, its icons in the
# hicolor theme under the app's identifier (the name the window asks for), its AppStream
# metadata, a manual page, and the copyright and changelog a Debian package carries.
# halvora-invoke stays out: it runs single commands against the user's vault for tests,
# benchmarks and support, and is used from the build tree.
include(GNUInstallDirs)

set(HALVORA_APP_ID app.halvora.local)
set(packaging_dir ${CMAKE_CURRENT_LIST_DIR}/../packaging)
set(icons_dir ${CMAKE_CURRENT_LIST_DIR}/../icons)
set(hicolor ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/halvora-local)

install(TARGETS halvora-local RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging_dir}/${HALVORA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging_dir}/${HALVORA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon set's file names give its sizes; the @2x artwork of 128 is the 256 pixel icon.
foreach(pair "32x32.png;32x32" "128x128.png;128x128" "128x128@2x.png;256x256")
  list(GET pair 0 file)
  list(GET pair 1 size)
  install(FILES ${icons_dir}/${file} DESTINATION ${hicolor}/${size}/apps
          RENAME ${HALVORA_APP_ID}.png)
endforeach()
install(FILES ${icons_dir}/lioro.svg DESTINATION ${hicolor}/scalable/apps
        RENAME ${HALVORA_APP_ID}.svg)

# Debian wants the manual page and the changelog compressed, without a name or time stamp.
find_program(GZIP gzip REQUIRED)
set(compressed)
foreach(name halvora-local.1 changelog)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/packaging/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${packaging_dir}/${name} ${copy}
    COMMAND ${GZIP} -9nf ${copy}
    DEPENDS ${packaging_dir}/${name}
    VERBATIM)
  list(APPEND compressed ${copy}.gz)
endforeach()
add_custom_target(halvora_compressed_docs ALL DEPENDS ${compressed})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/halvora-local.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz ${packaging_dir}/copyright
        DESTINATION ${doc_dir})

# The installed program is built hardened the way Debian builds its own: checked string and
# memory functions, and its relocations read-only once loaded.
target_compile_definitions(halvora-local PRIVATE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
target_link_options(halvora-local PRIVATE LINKER:-z,relro,-z,now)
