# SPDX-License-Identifier: MIT
# Cross build for s390x, a big-endian processor, as CI runs it
# (tests/cross/run s390x). Needs g++-s390x-linux-gnu and qemu-user.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(MORVIK_QEMU qemu-s390x)
set(MORVIK_BYTE_ORDER big)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
