# SPDX-License-Identifier: MIT
# Run by CPack once it has made each package, after package_check.cmake: a
# .deb is packed again with its Installed-Size as dpkg-gencontrol reckons it
# (deb-substvars(5)): the size of each file and link in KiB, rounded up, and
# 1 for each folder, the package's top folder too. CPack adds the folders'
# own sizes, which differ from one file system to another, so the same
# sources would give other bytes built in a /tmp on tmpfs than in a home
# folder.

include(${CMAKE_CURRENT_LIST_DIR}/list_items.cmake)
set(rest "${CPACK_PACKAGE_FILES}")
while(NOT rest STREQUAL "")
    quendal_pop_item(rest package)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    set(root "${package}.root")
    file(REMOVE_RECURSE "${root}")
    execute_process(COMMAND dpkg-deb --raw-extract "${package}" "${root}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "dpkg-deb cannot unpack ${package}")
    endif()
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
    set(kib 1)
    foreach(entry IN LISTS entries)
        if(entry MATCHES "^DEBIAN(/|$)")
            continue()
        elseif(IS_SYMLINK "${root}/${entry}")
            file(READ_SYMLINK "${root}/${entry}" target)
            string(LENGTH "${target}" bytes)
            math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
        elseif(IS_DIRECTORY "${root}/${entry}")
            math(EXPR kib "${kib} + 1")
        else()
            file(SIZE "${root}/${entry}" bytes)
            math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
        endif()
    endforeach()
    file(READ "${root}/DEBIAN/control" control)
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control
                         "${control}")
    file(WRITE "${root}/DEBIAN/control" "${control}")
    execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build "${root}" "${package}"
                    OUTPUT_QUIET RESULT_VARIABLE failed)
    file(REMOVE_RECURSE "${root}")
    if(failed)
        message(FATAL_ERROR "dpkg-deb cannot pack ${package} again")
    endif()
endwhile()
