# SPDX-License-Identifier: MIT
# quendal.exe for the Windows console: the same sources, cross-compiled by
# MinGW-w64. Built whenever that compiler is present.

find_program(MINGW_CXX x86_64-w64-mingw32-g++)
set(WINDOWS_SOURCES ${QUENDAL_MAIN} ${QUENDAL_SHARED} ${PROJECT_SOURCE_DIR}/src/platform_windows.cpp)
# Linked statically, so that it needs only what Windows ships: KERNEL32.dll
# and msvcrt.dll.
set(WINDOWS_FLAGS -std=c++20 -O2 -fno-exceptions -fno-rtti ${QUENDAL_WARNINGS} ${QUENDAL_PATH_MAP}
    -static -s)
if(CMAKE_COMPILE_WARNING_AS_ERROR)
    list(APPEND WINDOWS_FLAGS -Werror)
endif()
# In a folder of its own: CMake would take a plain quendal.exe among the
# dependencies for the target quendal.
set(QUENDAL_EXE ${PROJECT_BINARY_DIR}/windows/quendal.exe)

if(MINGW_CXX)
    add_custom_command(
        OUTPUT ${QUENDAL_EXE}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/windows
        # The linker dates the PE header by SOURCE_DATE_EPOCH.
        COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${QUENDAL_SOURCE_DATE_EPOCH}
                ${MINGW_CXX} ${WINDOWS_FLAGS} ${WINDOWS_SOURCES} -o ${QUENDAL_EXE}
        DEPENDS ${WINDOWS_SOURCES} ${QUENDAL_HEADERS}
        COMMENT "Building quendal.exe for Windows"
        VERBATIM)
    add_custom_target(quendal_exe ALL DEPENDS ${QUENDAL_EXE})
else()
    message(STATUS "quendal.exe is not built: install g++-mingw-w64-x86-64")
    set(QUENDAL_EXE "")
endif()
