# SPDX-License-Identifier: MIT
# Linux on s390x (IBM Z, big-endian), built by Debian's cross compiler
# g++-s390x-linux-gnu and run by qemu-user, on the C library of the compiler's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -U LD_PRELOAD -L /usr/s390x-linux-gnu)
set(QUENDAL_DEBIAN_ARCHITECTURE s390x)
set(QUENDAL_RPM_ARCHITECTURE s390x)
set(QUENDAL_PACKAGES g++-s390x-linux-gnu musl-dev:s390x qemu-user) # what builds it, and what runs it here
set(QUENDAL_MUSL_TRIPLET s390x-linux-musl) # Debian's musl for it, for the static quendal
