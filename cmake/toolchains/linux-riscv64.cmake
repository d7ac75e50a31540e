# SPDX-License-Identifier: MIT
# Linux on riscv64 (64-bit RISC-V), built by Debian's cross compiler
# g++-riscv64-linux-gnu and run by qemu-user, on the C library of the compiler's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CMAKE_CXX_COMPILER riscv64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-riscv64 -U LD_PRELOAD -L /usr/riscv64-linux-gnu)
set(QUENDAL_DEBIAN_ARCHITECTURE riscv64)
set(QUENDAL_RPM_ARCHITECTURE riscv64)
set(QUENDAL_PACKAGES g++-riscv64-linux-gnu qemu-user) # what builds it, and what runs it here
# Debian 12 has no musl for riscv64, which is not one of its architectures:
# no static quendal.
