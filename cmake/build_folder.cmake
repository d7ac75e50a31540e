# SPDX-License-Identifier: MIT
# Where quendal cannot be built, said at once, before the compilers are
# tried: in the sources themselves, where the cross builds would rewrite the
# sources' own cache, and in a folder whose path has one of the characters
# that CMake's own generated files cannot hold.
file(REAL_PATH "${CMAKE_SOURCE_DIR}" source_dir)
file(REAL_PATH "${CMAKE_BINARY_DIR}" binary_dir)
if(source_dir STREQUAL binary_dir)
    message(FATAL_ERROR "quendal is not built in its sources. Remove the CMakeCache.txt and "
                        "CMakeFiles that this left there, and build in a folder of its own:\n"
                        "  cmake -S . -B build")
endif()
foreach(folder IN ITEMS "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}")
    if(folder MATCHES "[;\"#<>]")
        message(FATAL_ERROR "CMake cannot build in a folder whose path has one of ; \" # < > in it: "
                            "${folder}\n"
                            "Move or rename it, or build in another folder.")
    endif()
endforeach()
unset(source_dir)
unset(binary_dir)
