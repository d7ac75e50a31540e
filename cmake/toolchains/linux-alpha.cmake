# SPDX-License-Identifier: MIT
# Linux on alpha (DEC Alpha), built by Debian's cross compiler
# g++-alpha-linux-gnu and run by qemu-user, on the C library of the compiler's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR alpha)
set(CMAKE_CXX_COMPILER alpha-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-alpha -U LD_PRELOAD -L /usr/alpha-linux-gnu)
set(QUENDAL_DEBIAN_ARCHITECTURE alpha)
set(QUENDAL_RPM_ARCHITECTURE alpha)
set(QUENDAL_PACKAGES g++-alpha-linux-gnu qemu-user) # what builds it, and what runs it here
# Debian 12 has no musl for alpha, which is one of its ports, not of its
# architectures: no static quendal.
