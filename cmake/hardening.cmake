# SPDX-License-Identifier: MIT
# The Linux quendal with the hardening that Debian builds its packages with
# (dpkg-buildflags with hardening=+all), in every build, so that the binary
# tested is the binary shipped: PIE, fortified C library calls, relocations
# that are read-only and bound at start, and a protected stack, stack-clash
# and control-flow protection wherever the CPU's compiler has them. It links
# with --as-needed and the compiler's static helpers, so against the C
# library alone, and the build leaves it without symbols or the toolchain's
# .comment, as the package ships it.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

check_pie_supported()
set_target_properties(quendal PROPERTIES POSITION_INDEPENDENT_CODE ON)
# The calculation is linked into quendal, so it is compiled as quendal is,
# with its protections (below) and as PIE code: a compiler that makes no PIE
# code unless asked (hppa's, m68k's, alpha's) would leave it fixed in a
# program loaded anywhere, which then crashes.
target_compile_options(quendal_core PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
target_compile_options(quendal PRIVATE -Wformat -Werror=format-security)
# The C library's fortified calls need the optimiser; level 3 checks the
# copies into the report's buffer too. The calculation is fortified as the
# rest of quendal is, should it ever call the C library.
foreach(target quendal quendal_core)
    target_compile_definitions(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=3>)
endforeach()
# The flags given after OUT that the compiler (COMPILE) or the linker (LINK)
# takes, into the list OUT. Checked with warnings as errors: a compiler that
# lacks a flag may only warn of it, and a build with -Werror would then fail.
# Checked quietly: what a CPU lacks is said in one plain line.
function(quendal_flags_taken kind out)
    set(CMAKE_REQUIRED_QUIET ON)
    string(APPEND CMAKE_REQUIRED_FLAGS " -Werror")
    set(taken "")
    foreach(flag IN LISTS ARGN)
        if(kind STREQUAL COMPILE)
            string(MAKE_C_IDENTIFIER "QUENDAL_CXX_TAKES${flag}" variable)
            check_cxx_compiler_flag(${flag} ${variable})
            set(without "is built without ${flag}: its compiler has none for this CPU")
        else()
            string(MAKE_C_IDENTIFIER "QUENDAL_LINKER_TAKES${flag}" variable)
            check_linker_flag(CXX ${flag} ${variable})
            set(without "is linked without ${flag}: its linker does not take it")
        endif()
        if(${variable})
            list(APPEND taken ${flag})
        else()
            message(STATUS "quendal for ${CMAKE_SYSTEM_PROCESSOR} ${without}")
        endif()
    endforeach()
    set(${out} ${taken} PARENT_SCOPE)
endfunction()
# What a compiler and a linker harden, said once for every Linux quendal, the
# static one's too (cmake/linux_static.cmake): QUENDAL_HARDENING_FLAGS and
# QUENDAL_HARDENING_LINK_FLAGS.
quendal_flags_taken(COMPILE QUENDAL_HARDENING_FLAGS -fstack-protector-strong
                    -fstack-clash-protection -fcf-protection)
target_compile_options(quendal PRIVATE ${QUENDAL_HARDENING_FLAGS})
target_compile_options(quendal_core PRIVATE ${QUENDAL_HARDENING_FLAGS})
quendal_flags_taken(LINK taken -Wl,-z,relro -Wl,-z,now -Wl,--as-needed)
# --as-needed is for the glibc quendal alone: a static program has no shared
# library to leave out.
if(-Wl,--as-needed IN_LIST taken)
    list(REMOVE_ITEM taken -Wl,--as-needed)
    target_link_options(quendal PRIVATE -Wl,--as-needed)
endif()
# The compiler's own helpers (64-bit division on 32-bit CPUs) from its static
# library, as a C program has them, not from libgcc_s, which the package
# would otherwise have to depend on.
target_link_options(quendal PRIVATE -static-libgcc)
set(QUENDAL_HARDENING_LINK_FLAGS ${taken})
target_link_options(quendal PRIVATE ${QUENDAL_HARDENING_LINK_FLAGS})

if(NOT CMAKE_BUILD_TYPE STREQUAL Debug)
    add_custom_command(
        TARGET quendal POST_BUILD
        COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note
                $<TARGET_FILE:quendal>
        VERBATIM)
endif()
