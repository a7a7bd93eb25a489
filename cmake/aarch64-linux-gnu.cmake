# SPDX-License-Identifier: MIT
# Cross build for 64-bit ARM (tests/cross/run aarch64). Needs
# g++-aarch64-linux-gnu and qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(MORVIK_QEMU qemu-aarch64)
set(MORVIK_BYTE_ORDER little)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
