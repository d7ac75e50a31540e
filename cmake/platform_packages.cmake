# SPDX-License-Identifier: MIT
# The Debian packages of each platform's quendal: what builds it, its
# compiler first, which the configure names where it is missing, and what
# runs it here. Each Linux CPU's are in its toolchain file. The build reads
# them, and so does test_packages.cmake, which scripts/test-all installs.
set(DOS_PACKAGES g++-i686-linux-gnu dosbox)
set(WINDOWS_PACKAGES g++-mingw-w64-x86-64 wine wine64)
set(WINDOWS32_PACKAGES g++-mingw-w64-i686) # and Wine's i386 DLLs, which scripts/test-all fetches
set(LINUX_STATIC_PACKAGES musl-dev) # this CPU's; for another CPU, with its Debian architecture
