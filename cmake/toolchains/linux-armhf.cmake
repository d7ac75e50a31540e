# SPDX-License-Identifier: MIT
# Linux on armhf (32-bit ARM with hardware floating point), built by Debian's cross compiler
# g++-arm-linux-gnueabihf and run by qemu-user, on the C library of the compiler's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -U LD_PRELOAD -L /usr/arm-linux-gnueabihf)
set(QUENDAL_DEBIAN_ARCHITECTURE armhf)
set(QUENDAL_RPM_ARCHITECTURE armv7hl)
set(QUENDAL_PACKAGES g++-arm-linux-gnueabihf musl-dev:armhf qemu-user) # what builds it, and what runs it here
set(QUENDAL_MUSL_TRIPLET arm-linux-musleabihf) # Debian's musl for it, for the static quendal
# Its g++ gives a -static-pie program a program interpreter: the static
# quendal is static, not PIE.
set(QUENDAL_STATIC_PIE OFF)
