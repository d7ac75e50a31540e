# SPDX-License-Identifier: MIT
# quendal.exe for the Windows console: the same sources, cross-compiled by
# MinGW-w64, twice by one recipe. windows/quendal.exe is for 64-bit Windows,
# x86-64; windows32/quendal.exe, i686, for every Windows from XP on, which
# 64-bit Windows runs too, and ARM64 Windows through its x86 emulation. Each
# is built whenever its compiler is present.

set(windows_flags -std=c++20 -O2 ${QUENDAL_NO_RUNTIME} ${QUENDAL_WARNINGS}
    ${QUENDAL_WARNINGS_AS_ERRORS} ${QUENDAL_PATH_MAP})

# One quendal.exe, built as TARGET into FOLDER/quendal.exe, which
# OUTPUT_VARIABLE names ("" where COMPILER is missing), with what
# quendal_platform_program needs of PLATFORM. Linked statically, so that it
# needs only what Windows ships, KERNEL32.dll and msvcrt.dll; the further
# arguments are link flags that say which Windows its header asks for. In a
# folder of its own: CMake would take a plain quendal.exe among the
# dependencies for the target quendal.
macro(windows_program platform compiler cpu target folder output_variable)
    find_program(${platform}_CXX ${compiler})
    set(${platform}_SOURCE ${PROJECT_SOURCE_DIR}/src/platform_windows.cpp)
    set(${platform}_DEPENDS "")
    set(${platform}_FLAGS ${windows_flags})
    set(${platform}_LINK_FLAGS -static -s ${ARGN})
    set(${output_variable} ${PROJECT_BINARY_DIR}/${folder}/quendal.exe)
    if(${platform}_CXX)
        quendal_platform_program(${target} ${platform} ${${output_variable}} ALL
                                 SOURCES ${QUENDAL_MAIN} ${QUENDAL_SHARED})
    else()
        list(GET ${platform}_PACKAGES 0 package)
        message(STATUS "quendal.exe for ${cpu} is not built: apt-get install ${package}")
        set(${output_variable} "")
    endif()
endmacro()
# Windows 5.2, MinGW-w64's own default; Windows XP.
windows_program(WINDOWS x86_64-w64-mingw32-g++ x86-64 quendal_exe windows QUENDAL_EXE)
windows_program(WINDOWS32 i686-w64-mingw32-g++ i686 quendal_exe32 windows32 QUENDAL_EXE32
                -Wl,--subsystem,console:5.01)
