# SPDX-License-Identifier: MIT
# The release's source: TARBALL, a .tar.gz of the files that git tracks in
# SOURCE_DIR, below a folder PREFIX, the same bytes from the same commit at
# any path, by any user, at any time: names in order, owner and group 0,
# modes from git's two (0644 and 0755), every time EPOCH. Outside git, in a
# tree unpacked from such a tarball, the files of the tree but its build
# trees (build*/, as .gitignore says, and BINARY_DIR).
# Included, it gives source_files() alone, for the build to know what the
# tarball is made of.
#
#   cmake -DSOURCE_DIR=... -DBINARY_DIR=... -DTARBALL=... -DPREFIX=... -DEPOCH=... -P source_tarball.cmake
include(${CMAKE_CURRENT_LIST_DIR}/git_checkout.cmake)

# The files of the source, from SOURCE_DIR, in order.
function(source_files source_dir binary_dir out_var)
    git_checkout(${source_dir} in_git)
    if(in_git)
        execute_process(COMMAND git -C ${source_dir} ls-files OUTPUT_VARIABLE files
                        RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "git cannot list the files of ${source_dir}")
        endif()
        string(REGEX REPLACE "\n$" "" files "${files}")
        string(REPLACE "\n" ";" files "${files}")
    else()
        file(GLOB_RECURSE files RELATIVE ${source_dir} ${source_dir}/*)
        file(RELATIVE_PATH binary_dir ${source_dir} ${binary_dir})
        list(FILTER files EXCLUDE REGEX "^build[^/]*/")
        list(FILTER files EXCLUDE REGEX "^${binary_dir}/")
    endif()
    # A file that git still tracks but the tree no longer holds is no longer
    # the source.
    set(present "")
    foreach(file IN LISTS files)
        if(EXISTS ${source_dir}/${file})
            list(APPEND present ${file})
        endif()
    endforeach()
    list(SORT present)
    set(${out_var} ${present} PARENT_SCOPE)
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    return()
endif()

source_files(${SOURCE_DIR} ${BINARY_DIR} present)
list(JOIN present "\n" listing)
file(WRITE ${TARBALL}.files "${listing}\n")

execute_process(
    COMMAND tar --create --file=- --directory=${SOURCE_DIR} --no-recursion
            --verbatim-files-from --files-from=${TARBALL}.files --format=gnu --owner=0 --group=0
            --numeric-owner --mode=u=rwX,go=rX --mtime=@${EPOCH} --transform=s,^,${PREFIX}/,
    COMMAND gzip -9 -n
    OUTPUT_FILE ${TARBALL}
    RESULTS_VARIABLE results)
file(REMOVE ${TARBALL}.files)
if(NOT results STREQUAL "0;0")
    file(REMOVE ${TARBALL})
    message(FATAL_ERROR "tar and gzip could not make ${TARBALL}: ${results}")
endif()
