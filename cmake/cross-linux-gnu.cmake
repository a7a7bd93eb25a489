# SPDX-License-Identifier: MIT
# What the toolchain files for cross builds share: Debian's cross compiler
# for CMAKE_SYSTEM_PROCESSOR (g++-<processor>-linux-gnu), and qemu-user's
# MORVIK_QEMU to run the built tests, which is how CTest and
# gtest_discover_tests start them. Each toolchain file sets those two and
# MORVIK_BYTE_ORDER, which the unit tests check they run on, and includes
# this one.
set(CMAKE_SYSTEM_NAME Linux)
set(morvik_triple ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
set(CMAKE_C_COMPILER ${morvik_triple}-gcc)
set(CMAKE_CXX_COMPILER ${morvik_triple}-g++)

# The target's libraries and headers, and nothing of the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${morvik_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The emulator finds the target's dynamic loader and libraries under -L.
set(CMAKE_CROSSCOMPILING_EMULATOR ${MORVIK_QEMU} -L /usr/${morvik_triple})
