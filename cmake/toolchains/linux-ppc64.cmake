# SPDX-License-Identifier: MIT
# Linux on ppc64 (64-bit big-endian POWER), built by Debian's cross compiler
# g++-powerpc64-linux-gnu and run by qemu-user, on the C library of the compiler's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ppc64)
set(CMAKE_CXX_COMPILER powerpc64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-ppc64 -U LD_PRELOAD -L /usr/powerpc64-linux-gnu)
set(QUENDAL_DEBIAN_ARCHITECTURE ppc64)
set(QUENDAL_RPM_ARCHITECTURE ppc64)
set(QUENDAL_PACKAGES g++-powerpc64-linux-gnu qemu-user) # what builds it, and what runs it here
# Debian 12 has no musl for ppc64, which is one of its ports, not of its
# architectures: no static quendal.
