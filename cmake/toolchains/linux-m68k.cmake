# SPDX-License-Identifier: MIT
# Linux on m68k (Motorola 68020 to 68060), built by Debian's cross compiler
# g++-m68k-linux-gnu and run by qemu-user, on the C library of the compiler's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR m68k)
set(CMAKE_CXX_COMPILER m68k-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-m68k -U LD_PRELOAD -L /usr/m68k-linux-gnu)
set(QUENDAL_DEBIAN_ARCHITECTURE m68k)
set(QUENDAL_RPM_ARCHITECTURE m68k)
set(QUENDAL_PACKAGES g++-m68k-linux-gnu qemu-user) # what builds it, and what runs it here
# Debian 12 has no musl for m68k, which is one of its ports, not of its
# architectures: no static quendal.
