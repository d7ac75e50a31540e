# SPDX-License-Identifier: MIT
# Linux on powerpc (32-bit big-endian PowerPC), built by Debian's cross compiler
# g++-powerpc-linux-gnu and run by qemu-user, on the C library of the compiler's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ppc)
set(CMAKE_CXX_COMPILER powerpc-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-ppc -U LD_PRELOAD -L /usr/powerpc-linux-gnu)
set(QUENDAL_DEBIAN_ARCHITECTURE powerpc)
set(QUENDAL_RPM_ARCHITECTURE ppc)
set(QUENDAL_PACKAGES g++-powerpc-linux-gnu qemu-user) # what builds it, and what runs it here
# Debian 12 has no musl for powerpc, which is one of its ports, not of its
# architectures: no static quendal.
