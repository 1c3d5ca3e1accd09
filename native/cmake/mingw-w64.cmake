# Cross-building for 64-bit Windows with Debian's MinGW-w64. The posix-threads flavour of GCC,
# because the core uses std::thread and std::mutex. Libraries come only from the MinGW sysroot
# and from what scripts/windows-deps builds into build/windows-deps/prefix, never from the
# build machine's own /usr.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

get_filename_component(HALVORA_WINDOWS_DEPS ${CMAKE_CURRENT_LIST_DIR}/../../build/windows-deps/prefix
  ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple} ${HALVORA_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads the prefix's .pc files only; its default path holds the Linux ones.
set(ENV{PKG_CONFIG_LIBDIR} ${HALVORA_WINDOWS_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Everything linked in, the GCC and winpthreads runtimes too: an .exe runs with no MinGW DLL
# beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
