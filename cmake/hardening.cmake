# SPDX-License-Identifier: MIT
# The Linux quendal with the hardening that Debian builds its packages with
# (dpkg-buildflags with hardening=+all), in every build, so that the binary
# tested is the binary shipped: PIE, a protected stack, fortified C library
# calls, stack-clash and control-flow protection where the CPU has them, and
# relocations that are read-only and bound at start. It links with
# --as-needed, so against the C library alone, and the build leaves it
# without symbols or the toolchain's .comment, as the package ships it.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

check_pie_supported()
set_target_properties(quendal PROPERTIES POSITION_INDEPENDENT_CODE ON)
# What a compiler and a linker harden, said once for every Linux quendal, the
# static one's too (cmake/linux_static.cmake): QUENDAL_HARDENING_FLAGS and
# QUENDAL_HARDENING_LINK_FLAGS.
set(QUENDAL_HARDENING_FLAGS -fstack-protector-strong)
set(QUENDAL_HARDENING_LINK_FLAGS "")
target_compile_options(quendal PRIVATE -Wformat -Werror=format-security)
# The C library's fortified calls need the optimiser; level 3 checks the
# copies into the report's buffer too.
target_compile_definitions(quendal PRIVATE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=3>)
# Checked quietly: what a CPU lacks is said in one plain line.
set(CMAKE_REQUIRED_QUIET ON)
foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "QUENDAL_HAS${flag}" variable)
    check_cxx_compiler_flag(${flag} ${variable})
    if(${variable})
        list(APPEND QUENDAL_HARDENING_FLAGS ${flag})
    else()
        message(STATUS "quendal for ${CMAKE_SYSTEM_PROCESSOR} is built without ${flag}: "
                       "its compiler has none for this CPU")
    endif()
endforeach()
target_compile_options(quendal PRIVATE ${QUENDAL_HARDENING_FLAGS})
foreach(flag -Wl,-z,relro -Wl,-z,now -Wl,--as-needed)
    string(MAKE_C_IDENTIFIER "QUENDAL_LINKS${flag}" variable)
    check_linker_flag(CXX ${flag} ${variable})
    if(${variable} AND flag STREQUAL -Wl,--as-needed)
        target_link_options(quendal PRIVATE ${flag})
    elseif(${variable})
        list(APPEND QUENDAL_HARDENING_LINK_FLAGS ${flag})
    else()
        message(STATUS "quendal for ${CMAKE_SYSTEM_PROCESSOR} is linked without ${flag}: "
                       "its linker does not take it")
    endif()
endforeach()
unset(CMAKE_REQUIRED_QUIET)
target_link_options(quendal PRIVATE ${QUENDAL_HARDENING_LINK_FLAGS})

if(NOT CMAKE_BUILD_TYPE STREQUAL Debug)
    add_custom_command(
        TARGET quendal POST_BUILD
        COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note
                $<TARGET_FILE:quendal>
        VERBATIM)
endif()
