# Cross-compiling for 64-bit Windows with Debian's mingw-w64 GCC, in its POSIX-thread flavour
# (std::thread and std::mutex need it). Used by scripts/windows.sh for the libraries it builds
# and for Vaultwick itself.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VAULTWICK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VAULTWICK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VAULTWICK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VAULTWICK_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${VAULTWICK_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${VAULTWICK_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the target's own root (zlib from libz-mingw-w64-dev) and from
# the roots given with -DCMAKE_FIND_ROOT_PATH (the cross-built dependencies); programs from the
# host.
# (list(FIND): the libraries' own projects may predate if(IN_LIST).)
list(FIND CMAKE_FIND_ROOT_PATH /usr/${VAULTWICK_MINGW_TRIPLE} vaultwick_mingw_root)
if(vaultwick_mingw_root EQUAL -1)
  list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VAULTWICK_MINGW_TRIPLE})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Link the C and C++ runtimes and winpthread in, so a program runs without DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
