# SPDX-License-Identifier: MIT
# Linux on ppc64el (64-bit little-endian POWER), built by Debian's cross compiler
# g++-powerpc64le-linux-gnu and run by qemu-user, on the C library of the compiler's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(CMAKE_CXX_COMPILER powerpc64le-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-ppc64le -U LD_PRELOAD -L /usr/powerpc64le-linux-gnu)
set(QUENDAL_DEBIAN_ARCHITECTURE ppc64el)
set(QUENDAL_RPM_ARCHITECTURE ppc64le)
set(QUENDAL_PACKAGES g++-powerpc64le-linux-gnu musl-dev:ppc64el qemu-user) # what builds it, and what runs it here
set(QUENDAL_MUSL_TRIPLET powerpc64le-linux-musl) # Debian's musl for it, for the static quendal
