# SPDX-License-Identifier: MIT
# Linux on hppa (32-bit PA-RISC, which uname names parisc), built by Debian's cross compiler
# g++-hppa-linux-gnu and run by qemu-user, on the C library of the compiler's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR parisc)
set(CMAKE_CXX_COMPILER hppa-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-hppa -U LD_PRELOAD -L /usr/hppa-linux-gnu)
set(QUENDAL_DEBIAN_ARCHITECTURE hppa)
# rpm calls Linux's parisc hppa, a name that its rpmrc does not map to another.
set(QUENDAL_RPM_ARCHITECTURE hppa)
set(QUENDAL_PACKAGES g++-hppa-linux-gnu qemu-user) # what builds it, and what runs it here
# Debian 12 has no musl for hppa, which is one of its ports, not of its
# architectures: no static quendal.
