# SPDX-License-Identifier: MIT
# The date that every time stamp in what the build makes is given, so that a
# commit gives the same bytes whenever it is built: SOURCE_DATE_EPOCH where it
# is set; else the date of the last commit; outside git, the date that the
# source tarball carries in its file SOURCE_DATE_EPOCH, so that a build of it
# gives the release's bytes; else the date of the newest entry of the
# changelog, as Debian's tools take it.
include("${CMAKE_CURRENT_LIST_DIR}/git_checkout.cmake")
git_checkout(${PROJECT_SOURCE_DIR} QUENDAL_IN_GIT)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(QUENDAL_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
elseif(QUENDAL_DRIVING_BUILDS_DATE)
    # A cross build takes the date of the build that drives it, which
    # configures it again when the date changes.
    set(QUENDAL_SOURCE_DATE_EPOCH ${QUENDAL_DRIVING_BUILDS_DATE})
elseif(QUENDAL_IN_GIT)
    execute_process(
        COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
        OUTPUT_VARIABLE QUENDAL_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT QUENDAL_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$" AND NOT QUENDAL_IN_GIT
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

# In a file that changes only when the date does, for what the build makes
# with the date in it to depend on: a new commit makes it again.
if(NOT CMAKE_SCRIPT_MODE_FILE)
    set(QUENDAL_SOURCE_DATE_EPOCH_FILE ${PROJECT_BINARY_DIR}/source_date_epoch.txt)
    file(CONFIGURE OUTPUT ${QUENDAL_SOURCE_DATE_EPOCH_FILE} CONTENT "${QUENDAL_SOURCE_DATE_EPOCH}\n")
endif()

# As a script: prints the date chosen for the sources in PROJECT_SOURCE_DIR.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    message("${QUENDAL_SOURCE_DATE_EPOCH}")
endif()
