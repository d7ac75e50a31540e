# SPDX-License-Identifier: MIT
# quendal.com for MS-DOS: the same sources, compiled by GCC in its 16-bit mode
# (the mode that real-mode boot code is built with) and linked by a script
# into a flat .COM image. Debian's i686 cross compiler brings the 32-bit
# headers that -m16 compiles with. Built whenever that compiler takes the
# flags below; otherwise skipped with the reason, and the rest builds.

find_program(DOS_CXX ${DOS_COMPILER})

set(DOS_FLAGS
    -std=c++20 -m16 -march=i386 -ffreestanding ${QUENDAL_NO_RUNTIME}
    -fno-asynchronous-unwind-tables -fno-pic -fno-stack-protector ${QUENDAL_WARNINGS}
    ${QUENDAL_WARNINGS_AS_ERRORS} ${QUENDAL_PATH_MAP}
    # No x87 instruction: the program must run on a 386SX or 486SX, which have
    # no coprocessor. Any floating point that came back would fail the link.
    -mno-80387
    # For size: the whole program optimised as one, arguments in registers
    # and a 4-byte stack alignment.
    -Oz -flto -fomit-frame-pointer -mregparm=3 -mpreferred-stack-boundary=2)
set(DOS_LINKER_SCRIPT ${PROJECT_SOURCE_DIR}/src/quendal_com.ld)
# No library at all. -u main keeps main for the start-up code, whose call
# from assembly the whole-program optimisation cannot see. A section that the
# linker script does not place is an error, not a silent addition.
set(DOS_LINK_FLAGS -nostdlib -static -no-pie -Wl,-T,${DOS_LINKER_SCRIPT} -Wl,-u,main
    -Wl,--gc-sections -Wl,--build-id=none -Wl,--orphan-handling=error)
set(DOS_SOURCE ${PROJECT_SOURCE_DIR}/src/platform_dos.cpp)
set(DOS_DEPENDS ${DOS_LINKER_SCRIPT})
set(QUENDAL_COM ${PROJECT_BINARY_DIR}/quendal.com)

# The probe compiles and links a stub with the very flags of the real build.
set(dos_why "")
if(NOT DOS_CXX)
    list(GET DOS_PACKAGES 0 compiler)
    set(dos_why "no i686 cross compiler: apt-get install ${compiler}")
else()
    set(probe ${PROJECT_BINARY_DIR}/dos_probe.cpp)
    file(WRITE ${probe} "#include <cstdint>\n#include <string_view>\n"
        "asm(\".section .start, \\\"ax\\\", @progbits\\n_start: calll main\\n.previous\\n\");\n"
        "int main() { return std::string_view{\"probe\"}.size() == sizeof(std::uint16_t); }\n")
    execute_process(
        COMMAND ${DOS_CXX} ${DOS_FLAGS} ${DOS_LINK_FLAGS} ${probe} -o ${probe}.com
        RESULT_VARIABLE probe_result OUTPUT_VARIABLE probe_output ERROR_VARIABLE probe_output)
    if(NOT probe_result EQUAL 0)
        string(REGEX MATCH "[^\n]*error[^\n]*" probe_error "${probe_output}")
        set(dos_why "${DOS_CXX} cannot build it: ${probe_error}")
    endif()
endif()

if(dos_why STREQUAL "")
    quendal_platform_program(quendal_com DOS ${QUENDAL_COM} ALL
                             SOURCES ${QUENDAL_MAIN} ${QUENDAL_SHARED})
else()
    message(STATUS "quendal.com is not built: ${dos_why}")
    set(QUENDAL_COM "")
endif()
