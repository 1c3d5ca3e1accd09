# `cpack -G DEB` (make package): a Debian package of what install.cmake installs. Its
# dependencies come from dpkg-shlibdeps reading the installed program, never from a hand list.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halvora-local)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Halvora Local developers")
set(CPACK_PACKAGE_CONTACT "The Halvora Local developers <maintainers@halvora.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "private companion that runs on this computer")
# Lines of at most 80 characters, as Debian wants them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Halvora Local opens one window in which you chat with Lioro, a companion"
  "persona. Every reply comes from a model service on this computer (Ollama),"
  "reached only over the loopback interface; the app's page can reach no network."
  "An imported ChatGPT data export or photo folder is kept as local context in"
  "one encrypted vault file per user, which removing the package leaves in place.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Files and folders as Debian expects them (0644 and 0755), whatever the builder's umask.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
