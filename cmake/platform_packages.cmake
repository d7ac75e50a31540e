# SPDX-License-Identifier: MIT
# What builds each platform's quendal: the compiler that the build looks
# for, and the Debian packages, its compiler's first, which the configure
# names where it is missing, and what runs it here. Each Linux CPU's are in
# its toolchain file. The build reads them, and so does test_packages.cmake,
# which scripts/test-all installs.
set(DOS_COMPILER i686-linux-gnu-g++)
set(DOS_PACKAGES g++-i686-linux-gnu dosbox)
set(WINDOWS_COMPILER x86_64-w64-mingw32-g++)
set(WINDOWS_PACKAGES g++-mingw-w64-x86-64-win32 wine wine64)
set(WINDOWS32_COMPILER i686-w64-mingw32-g++)
set(WINDOWS32_PACKAGES g++-mingw-w64-i686-win32) # and Wine's i386 DLLs, which scripts/test-all fetches
set(LINUX_STATIC_PACKAGES musl-dev) # this CPU's; for another CPU, with its Debian architecture
