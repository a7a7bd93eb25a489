# SPDX-License-Identifier: MIT
# Cross build for 32-bit x86, where size_t has 32 bits (tests/cross/run
# i686). Needs g++-i686-linux-gnu and qemu-user.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MORVIK_QEMU qemu-i386)
set(MORVIK_BYTE_ORDER little)
# qemu-i386 7.2 hangs in the child of a fork, so the tests that start the
# program as a process of their own are left out.
set(MORVIK_PROGRAM_TESTS OFF)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
