# SPDX-License-Identifier: MIT
# Where quendal cannot be built, said at once, before the compilers are
# tried: in the sources themselves, where the cross builds would rewrite the
# sources' own cache, and in a folder whose path has one of the characters
# that CMake's own generated files cannot hold: ; " # < >, and a tab or a
# line end, which split a Makefile's lines; nor [ or ], which CMake's lists
# and file(GLOB), and CPack's search for the files it packs, read as
# patterns, so that the packages would come out empty.
file(REAL_PATH "${CMAKE_SOURCE_DIR}" source_dir)
file(REAL_PATH "${CMAKE_BINARY_DIR}" binary_dir)
if(source_dir STREQUAL binary_dir)
    message(FATAL_ERROR "quendal is not built in its sources. Remove the CMakeCache.txt and "
                        "CMakeFiles that this left there, and build in a folder of its own:\n"
                        "  cmake -S . -B build")
endif()
foreach(folder IN ITEMS "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}")
    if(folder MATCHES "[][;\"#<>\t\n\r]")
        string(REPLACE "\n" "\\n" shown "${folder}")
        string(REPLACE "\t" "\\t" shown "${shown}")
        string(REPLACE "\r" "\\r" shown "${shown}")
        message(FATAL_ERROR "CMake cannot build in a folder whose path has one of ; \" # < > [ ], "
                            "a tab or a line end in it: ${shown}\n"
                            "Move or rename it, or build in another folder.")
    endif()
endforeach()
unset(source_dir)
unset(binary_dir)
