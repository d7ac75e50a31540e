# SPDX-License-Identifier: MIT
# The date that every time stamp in what the build makes is given, so that a
# commit gives the same bytes whenever it is built: SOURCE_DATE_EPOCH where it
# is set; else the date of the last commit; outside git, the date that the
# source tarball carries in its file SOURCE_DATE_EPOCH, so that a build of it
# gives the release's bytes; else the date of the newest entry of the
# changelog, as Debian's tools take it.
include("${CMAKE_CURRENT_LIST_DIR}/git_checkout.cmake")
git_checkout(${PROJECT_SOURCE_DIR} in_git)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(QUENDAL_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
elseif(in_git)
    execute_process(
        COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
        OUTPUT_VARIABLE QUENDAL_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT QUENDAL_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$" AND NOT in_git
   AND EXISTS "${PROJECT_SOURCE_DIR}/SOURCE_DATE_EPOCH")
    file(STRINGS "${PROJECT_SOURCE_DIR}/SOURCE_DATE_EPOCH" QUENDAL_SOURCE_DATE_EPOCH LIMIT_COUNT 1)
endif()
if(NOT QUENDAL_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    file(STRINGS "${PROJECT_SOURCE_DIR}/doc/changelog" trailer REGEX "^ -- " LIMIT_COUNT 1)
    string(REGEX REPLACE "^ -- .*>  " "" released "${trailer}")
    execute_process(COMMAND date -u -d "${released}" +%s
                    OUTPUT_VARIABLE QUENDAL_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET)
endif()
if(NOT QUENDAL_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "No date for the time stamps: set SOURCE_DATE_EPOCH")
endif()
set(ENV{SOURCE_DATE_EPOCH} ${QUENDAL_SOURCE_DATE_EPOCH}) # for string(TIMESTAMP)

# As a script: prints the date chosen for the sources in PROJECT_SOURCE_DIR.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    message("${QUENDAL_SOURCE_DATE_EPOCH}")
endif()
