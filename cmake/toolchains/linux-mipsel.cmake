# SPDX-License-Identifier: MIT
# Linux on mipsel (32-bit little-endian MIPS), built by Debian's cross compiler
# g++-mipsel-linux-gnu and run by qemu-user, on the C library of the compiler's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mips)
set(CMAKE_CXX_COMPILER mipsel-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-mipsel -U LD_PRELOAD -L /usr/mipsel-linux-gnu)
set(QUENDAL_DEBIAN_ARCHITECTURE mipsel)
set(QUENDAL_RPM_ARCHITECTURE mipsel)
set(QUENDAL_PACKAGES g++-mipsel-linux-gnu musl-dev:mipsel qemu-user) # what builds it, and what runs it here
set(QUENDAL_MUSL_TRIPLET mipsel-linux-musl) # Debian's musl for it, for the static quendal
# Its g++ gives a -static-pie program a program interpreter: the static
# quendal is static, not PIE.
set(QUENDAL_STATIC_PIE OFF)
