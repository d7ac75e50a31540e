# SPDX-License-Identifier: MIT
# Linux on i386 (32-bit x86), built by Debian's cross compiler
# g++-i686-linux-gnu and run by qemu-user, on the C library of the compiler's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -U LD_PRELOAD -L /usr/i686-linux-gnu)
set(QUENDAL_DEBIAN_ARCHITECTURE i386)
set(QUENDAL_RPM_ARCHITECTURE i686)
set(QUENDAL_PACKAGES g++-i686-linux-gnu musl-dev:i386 qemu-user) # what builds it, and what runs it here
set(QUENDAL_MUSL_TRIPLET i386-linux-musl) # Debian's musl for it, for the static quendal
