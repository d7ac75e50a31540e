# SPDX-License-Identifier: MIT
# Linux on mips64el (64-bit little-endian MIPS), built by Debian's cross compiler
# g++-mips64el-linux-gnuabi64 and run by qemu-user, on the C library of the compiler's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(CMAKE_CXX_COMPILER mips64el-linux-gnuabi64-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-mips64el -U LD_PRELOAD -L /usr/mips64el-linux-gnuabi64)
set(QUENDAL_DEBIAN_ARCHITECTURE mips64el)
set(QUENDAL_RPM_ARCHITECTURE mips64el)
set(QUENDAL_PACKAGES g++-mips64el-linux-gnuabi64 musl-dev:mips64el qemu-user) # what builds it, and what runs it here
set(QUENDAL_MUSL_TRIPLET mips64el-linux-musl) # Debian's musl for it, for the static quendal
# Its g++ gives a -static-pie program a program interpreter: the static
# quendal is static, not PIE.
set(QUENDAL_STATIC_PIE OFF)
