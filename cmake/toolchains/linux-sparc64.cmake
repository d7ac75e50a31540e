# SPDX-License-Identifier: MIT
# Linux on sparc64 (64-bit SPARC), built by Debian's cross compiler
# g++-sparc64-linux-gnu and run by qemu-user, on the C library of the compiler's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR sparc64)
set(CMAKE_CXX_COMPILER sparc64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-sparc64 -U LD_PRELOAD -L /usr/sparc64-linux-gnu)
set(QUENDAL_DEBIAN_ARCHITECTURE sparc64)
set(QUENDAL_RPM_ARCHITECTURE sparc64)
set(QUENDAL_PACKAGES g++-sparc64-linux-gnu qemu-user) # what builds it, and what runs it here
# Debian 12 has no musl for sparc64, which is one of its ports, not of its
# architectures: no static quendal.
