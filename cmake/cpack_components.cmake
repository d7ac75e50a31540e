# Read by CPack for each generator: the Debian package holds the Linux
# program, the zip the DOS and Windows ones.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_COMPONENTS_ALL linux)
elseif(CPACK_GENERATOR STREQUAL "ZIP")
    set(CPACK_COMPONENTS_ALL dos_windows)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
