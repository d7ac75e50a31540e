# SPDX-License-Identifier: MIT
# Run by CPack once it has made each package, before it copies it into
# place: a package that holds none of quendal's programs is removed, and
# CPack fails, rather than report a package made. CPack finds the files it
# packs with a pattern made of its own folder's path, and packs nothing
# where that path has a [ or a ] (cpack -B 'out[1]'); the build's own
# folders cannot (cmake/build_folder.cmake).

include(${CMAKE_CURRENT_LIST_DIR}/list_items.cmake)
set(rest "${CPACK_PACKAGE_FILES}")
while(NOT rest STREQUAL "")
    quendal_pop_item(rest package)
    if(package MATCHES "\\.deb$")
        set(list_members dpkg-deb --contents "${package}")
    elseif(package MATCHES "\\.rpm$")
        set(list_members rpm -qlp "${package}")
    else()
        set(list_members "${CMAKE_COMMAND}" -E tar tf "${package}")
    endif()
    execute_process(COMMAND ${list_members} OUTPUT_VARIABLE members ERROR_VARIABLE errors
                    RESULT_VARIABLE failed)
    if(failed OR NOT members MATCHES "(bin/quendal|QUENDAL\\.(COM|EXE))(\n|$)")
        file(REMOVE "${package}")
        message(FATAL_ERROR "${package} holds none of quendal's programs, and is not made: "
                            "${errors}CPack packs nothing in a folder whose path has a [ or a ]; "
                            "make the packages in another folder.")
    endif()
endwhile()
