# SPDX-License-Identifier: MIT
# quendal.exe for the Windows console: the same sources, cross-compiled by
# MinGW-w64. Built whenever that compiler is present.

set(WINDOWS_PACKAGES g++-mingw-w64-x86-64 wine wine64) # what builds it, and what runs it here
find_program(WINDOWS_CXX x86_64-w64-mingw32-g++)
set(WINDOWS_SOURCE ${PROJECT_SOURCE_DIR}/src/platform_windows.cpp)
set(WINDOWS_DEPENDS "")
set(WINDOWS_FLAGS -std=c++20 -O2 -fno-exceptions -fno-rtti ${QUENDAL_WARNINGS} ${QUENDAL_PATH_MAP})
# Linked statically, so that it needs only what Windows ships: KERNEL32.dll
# and msvcrt.dll.
set(WINDOWS_LINK_FLAGS -static -s)
if(CMAKE_COMPILE_WARNING_AS_ERROR)
    list(APPEND WINDOWS_FLAGS -Werror)
endif()
# In a folder of its own: CMake would take a plain quendal.exe among the
# dependencies for the target quendal.
set(QUENDAL_EXE ${PROJECT_BINARY_DIR}/windows/quendal.exe)

if(WINDOWS_CXX)
    quendal_platform_program(quendal_exe WINDOWS ${QUENDAL_EXE} ALL
                             SOURCES ${QUENDAL_MAIN} ${QUENDAL_SHARED})
else()
    list(GET WINDOWS_PACKAGES 0 compiler)
    message(STATUS "quendal.exe is not built: apt-get install ${compiler}")
    set(QUENDAL_EXE "")
endif()
