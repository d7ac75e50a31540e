# SPDX-License-Identifier: MIT
# Read by CPack for each generator: the Debian and RPM packages hold the
# Linux program, each with its own documents, the zips the DOS and Windows
# ones. Every member is dated by the release's SOURCE_DATE_EPOCH, whenever
# the packages are made.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} ${CPACK_QUENDAL_SOURCE_DATE_EPOCH})
endif()
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_COMPONENTS_ALL program documents)
    set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
    if(CPACK_QUENDAL_LIBC_DEPENDS_OF)
        include("${CMAKE_CURRENT_LIST_DIR}/libc_depends.cmake")
        libc_depends(${CPACK_QUENDAL_LIBC_DEPENDS_OF} CPACK_DEBIAN_PACKAGE_DEPENDS)
    endif()
elseif(CPACK_GENERATOR STREQUAL "RPM")
    set(CPACK_COMPONENTS_ALL program rpm)
    set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
elseif(CPACK_GENERATOR STREQUAL "ZIP")
    set(CPACK_COMPONENTS_ALL ${CPACK_QUENDAL_ZIPS})
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
