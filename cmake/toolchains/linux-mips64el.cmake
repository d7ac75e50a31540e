# SPDX-License-Identifier: MIT
# Linux on mips64el (64-bit little-endian MIPS), built by Debian's cross compiler
# g++-mips64el-linux-gnuabi64 and run by qemu-user, on the C library of the compiler's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(CMAKE_CXX_COMPILER mips64el-linux-gnuabi64-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-mips64el -U LD_PRELOAD -L /usr/mips64el-linux-gnuabi64)
set(QUENDAL_DEBIAN_ARCHITECTURE mips64el)
set(QUENDAL_RPM_ARCHITECTURE mips64el)
set(QUENDAL_PACKAGES g++-mips64el-linux-gnuabi64 qemu-user) # what builds it, and what runs it here
