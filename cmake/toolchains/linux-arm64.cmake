# SPDX-License-Identifier: MIT
# Linux on arm64 (64-bit ARM), built by Debian's cross compiler
# g++-aarch64-linux-gnu and run by qemu-user, on the C library of the compiler's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -U LD_PRELOAD -L /usr/aarch64-linux-gnu)
set(QUENDAL_DEBIAN_ARCHITECTURE arm64)
set(QUENDAL_RPM_ARCHITECTURE aarch64)
set(QUENDAL_PACKAGES g++-aarch64-linux-gnu musl-dev:arm64 qemu-user) # what builds it, and what runs it here
set(QUENDAL_MUSL_TRIPLET aarch64-linux-musl) # Debian's musl for it, for the static quendal
