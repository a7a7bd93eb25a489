# Cross-build for s390x, a big-endian processor, with Debian's cross compiler
# (g++-s390x-linux-gnu), running the built tests under qemu-user
# (qemu-s390x). Used by tests/cross/run, or by hand:
#   cmake -S . -B build-s390x --toolchain cmake/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
# What the unit tests check they run on.
set(MORVIK_BYTE_ORDER big)

set(triple s390x-linux-gnu)
set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)

# The target's libraries and headers, and nothing of the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run through the emulator, which finds the target's dynamic
# loader and C++ library under -L.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/${triple})
