# SPDX-License-Identifier: MIT
# Linux on armel (32-bit ARMv5 with software floating point), built by Debian's cross compiler
# g++-arm-linux-gnueabi and run by qemu-user, on the C library of the compiler's root, and on
# the oldest CPU that Debian builds armel for, an ARMv5TE, which uname names armv5tel:
# qemu's own is an ARMv7.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv5tel)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -cpu arm926 -U LD_PRELOAD -L /usr/arm-linux-gnueabi)
set(QUENDAL_DEBIAN_ARCHITECTURE armel)
set(QUENDAL_RPM_ARCHITECTURE armv5tel)
set(QUENDAL_PACKAGES g++-arm-linux-gnueabi musl-dev:armel qemu-user) # what builds it, and what runs it here
set(QUENDAL_MUSL_TRIPLET arm-linux-musleabi) # Debian's musl for it, for the static quendal
# Its g++ gives a -static-pie program a program interpreter: the static
# quendal is static, not PIE.
set(QUENDAL_STATIC_PIE OFF)
