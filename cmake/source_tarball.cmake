# SPDX-License-Identifier: MIT
# The release's source: TARBALL, a .tar.gz of SOURCE_DIR below a folder
# PREFIX, the same bytes from the same sources at any path, by any user, at
# any time: names in order, owner and group 0, modes 0644 and 0755, every
# time EPOCH, symbolic links as they are.
#
# In a git checkout it holds the last commit, as git archive gives it: every
# file that git tracks, whatever its name, and nothing of the work tree's
# changes, which it says where there are any and SAY is set. Outside git, in a
# tree unpacked from such a tarball, it holds the tree's files but its build
# trees (the folders that hold a CMakeCache.txt).
#
# Beside the files, it holds two that packing writes: SOURCE_DATE_EPOCH, the
# release's date, which a build outside git takes for its time stamps, so
# that it gives the release's bytes; and quendal.spec, from
# packaging/rpm/quendal.spec.in with VERSION, MAINTAINER as its Packager and
# the changelog's entries, for rpmbuild -ta.
#
# It runs at every build, and replaces TARBALL only where the bytes differ,
# in one step, so that builds running side by side never see half a file.
#
#   cmake -DSOURCE_DIR=... -DTARBALL=... -DPREFIX=... -DVERSION=... -DEPOCH=...
#         -DMAINTAINER=... [-DSAY=ON] -P source_tarball.cmake
include("${CMAKE_CURRENT_LIST_DIR}/git_checkout.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/rpm_changelog.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/reproducible_tar.cmake")

# Runs a command, or a pipeline of them, and stops the build where one fails.
function(run what)
    execute_process(${ARGN} RESULTS_VARIABLE results ERROR_VARIABLE errors)
    string(REGEX REPLACE "[0;]" "" failed "${results}")
    if(NOT failed STREQUAL "")
        file(REMOVE_RECURSE "${work}")
        message(FATAL_ERROR "cannot ${what}: ${errors}")
    endif()
endfunction()

string(RANDOM LENGTH 8 id)
set(work "${TARBALL}.${id}.tmp")
file(MAKE_DIRECTORY "${work}/${PREFIX}")

git_checkout("${SOURCE_DIR}" in_git)
if(in_git)
    run("export the last commit of ${SOURCE_DIR}"
        COMMAND git -C "${SOURCE_DIR}" archive --format=tar HEAD
        COMMAND tar -x --no-same-owner -C "${work}/${PREFIX}" -f -)
    if(SAY)
        execute_process(COMMAND git -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
                        OUTPUT_VARIABLE changed)
        execute_process(COMMAND git -C "${SOURCE_DIR}" log -1 "--format=%h %s"
                        OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE)
        message("${TARBALL} holds the last commit, ${commit}")
        if(NOT changed STREQUAL "")
            message("The changes that are not committed are not in it:\n${changed}")
        endif()
    endif()
else()
    run("copy the files of ${SOURCE_DIR}"
        COMMAND tar -c -C "${SOURCE_DIR}" --exclude-tag-all=CMakeCache.txt -f - .
        COMMAND tar -x --no-same-owner -C "${work}/${PREFIX}" -f -)
endif()

set(top "${work}/${PREFIX}")
file(WRITE "${top}/SOURCE_DATE_EPOCH" "${EPOCH}\n")
if(NOT EXISTS "${top}/packaging/rpm/quendal.spec.in")
    file(REMOVE_RECURSE "${work}")
    message(FATAL_ERROR "cannot make quendal.spec: the sources have no packaging/rpm/quendal.spec.in")
endif()
rpm_changelog("${top}/doc/changelog" 1 "${work}/changelog")
file(READ "${work}/changelog" CHANGELOG)
file(REMOVE "${work}/changelog")
configure_file("${top}/packaging/rpm/quendal.spec.in" "${top}/quendal.spec" @ONLY)

reproducible_tar("${work}" "${PREFIX}" ${EPOCH} "${work}.tar.gz" failed)
if(failed)
    file(REMOVE_RECURSE "${work}")
    message(FATAL_ERROR "cannot pack ${TARBALL}: ${failed}")
endif()
file(SHA256 "${work}.tar.gz" made)
set(before "")
if(EXISTS "${TARBALL}")
    file(SHA256 "${TARBALL}" before)
endif()
if(made STREQUAL before)
    file(REMOVE "${work}.tar.gz")
else()
    file(RENAME "${work}.tar.gz" "${TARBALL}")
endif()
file(REMOVE_RECURSE "${work}")
