# quendal.com for MS-DOS: the same sources, compiled by g++ in its 16-bit mode
# (the mode that real-mode boot code is built with) and linked by a script
# into a flat .COM image. Built whenever this g++ can do it.

set(DOS_FLAGS
    -std=c++20 -m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti
    -fno-asynchronous-unwind-tables -fno-pic -fno-stack-protector ${QUENDAL_WARNINGS}
    # For size: the whole program optimised as one, arguments in registers
    # and a 4-byte stack alignment.
    -Oz -flto -fomit-frame-pointer -mregparm=3 -mpreferred-stack-boundary=2)
if(CMAKE_COMPILE_WARNING_AS_ERROR)
    list(APPEND DOS_FLAGS -Werror)
endif()
set(DOS_LINKER_SCRIPT ${PROJECT_SOURCE_DIR}/src/quendal_com.ld)
# No library at all. -u main keeps main for the start-up code, whose call
# from assembly the whole-program optimisation cannot see.
set(DOS_LINK_FLAGS -nostdlib -static -no-pie -Wl,-T,${DOS_LINKER_SCRIPT} -Wl,-u,main
    -Wl,--gc-sections -Wl,--build-id=none)
set(DOS_SOURCES ${QUENDAL_MAIN} ${QUENDAL_SHARED} ${PROJECT_SOURCE_DIR}/src/platform_dos.cpp)
set(QUENDAL_COM ${PROJECT_BINARY_DIR}/quendal.com)

# Debian's g++ needs g++-multilib for the 32-bit headers that -m16 compiles with.
set(probe ${PROJECT_BINARY_DIR}/dos_probe.cpp)
file(WRITE ${probe} "#include <cstdint>\n#include <string_view>\nstd::uint16_t f(std::string_view s) { return s[0]; }\n")
execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -m16 -march=i386 -ffreestanding -c ${probe} -o ${probe}.o
    RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)

if(probe_result EQUAL 0)
    add_custom_command(
        OUTPUT ${QUENDAL_COM}
        COMMAND ${CMAKE_CXX_COMPILER} ${DOS_FLAGS} ${DOS_LINK_FLAGS} ${DOS_SOURCES} -o ${QUENDAL_COM}
        COMMAND ${CMAKE_COMMAND} -DFILE=${QUENDAL_COM} -DLIMIT=1024 -P ${PROJECT_SOURCE_DIR}/cmake/check_size.cmake
        DEPENDS ${DOS_SOURCES} ${DOS_LINKER_SCRIPT} ${QUENDAL_HEADERS}
        COMMENT "Building quendal.com for MS-DOS"
        VERBATIM)
    add_custom_target(quendal_com ALL DEPENDS ${QUENDAL_COM})
else()
    message(STATUS "quendal.com is not built: g++ -m16 needs the 32-bit headers of g++-multilib")
    set(QUENDAL_COM "")
endif()
