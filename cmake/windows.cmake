# SPDX-License-Identifier: MIT
# quendal.exe for the Windows console: the same sources, cross-compiled by
# MinGW-w64, twice by one recipe. windows/quendal.exe is for 64-bit Windows,
# x86-64; windows32/quendal.exe, i686, for every Windows from XP on, which
# 64-bit Windows runs too, and ARM64 Windows through its x86 emulation. Each
# is built whenever its compiler is present.

set(windows_flags -std=c++20 -O2 ${QUENDAL_NO_RUNTIME} ${QUENDAL_WARNINGS}
    ${QUENDAL_WARNINGS_AS_ERRORS} ${QUENDAL_PATH_MAP})

# One quendal.exe for PLATFORM, by COMPILER for CPU, built as TARGET into
# FOLDER/quendal.exe, which OUTPUT_VARIABLE names ("" where the compiler is
# missing), with what quendal_platform_program needs of PLATFORM. Linked
# statically, so that it needs only what Windows ships, KERNEL32.dll and
# msvcrt.dll; LINK_FLAGS say which Windows its header asks for. In a folder
# of its own: CMake would take a plain quendal.exe among the dependencies
# for the target quendal.
macro(windows_program platform)
    cmake_parse_arguments(exe "" "COMPILER;CPU;TARGET;FOLDER;OUTPUT_VARIABLE" "LINK_FLAGS" ${ARGN})
    find_program(${platform}_CXX ${exe_COMPILER})
    set(${platform}_SOURCE ${PROJECT_SOURCE_DIR}/src/platform_windows.cpp)
    set(${platform}_DEPENDS "")
    set(${platform}_FLAGS ${windows_flags})
    set(${platform}_LINK_FLAGS -static -s ${exe_LINK_FLAGS})
    set(${exe_OUTPUT_VARIABLE} ${PROJECT_BINARY_DIR}/${exe_FOLDER}/quendal.exe)
    if(${platform}_CXX)
        quendal_platform_program(${exe_TARGET} ${platform} ${${exe_OUTPUT_VARIABLE}} ALL
                                 SOURCES ${QUENDAL_MAIN} ${QUENDAL_SHARED})
    else()
        list(GET ${platform}_PACKAGES 0 package)
        message(STATUS "quendal.exe for ${exe_CPU} is not built: apt-get install ${package}")
        set(${exe_OUTPUT_VARIABLE} "")
    endif()
endmacro()
# Windows 5.2, MinGW-w64's own default; Windows XP.
windows_program(WINDOWS COMPILER ${WINDOWS_COMPILER} CPU x86-64 TARGET quendal_exe
                FOLDER windows OUTPUT_VARIABLE QUENDAL_EXE)
windows_program(WINDOWS32 COMPILER ${WINDOWS32_COMPILER} CPU i686 TARGET quendal_exe32
                FOLDER windows32 OUTPUT_VARIABLE QUENDAL_EXE32
                LINK_FLAGS -Wl,--subsystem,console:5.01)
