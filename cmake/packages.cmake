# Release packages, made by `cmake --build build --target package`:
#   quendal_VERSION_ARCH.deb     bin/quendal and its man page, for Debian;
#   quendal-VERSION-dos-windows.zip  QUENDAL.COM, QUENDAL.EXE and README.TXT.
# Each generator takes its own component (see cmake/cpack_components.cmake).

# The DOS and Windows files go only into the zip, never into an install.
configure_file(doc/README.TXT.in ${PROJECT_BINARY_DIR}/README.TXT NEWLINE_STYLE CRLF @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/README.TXT DESTINATION . COMPONENT dos_windows EXCLUDE_FROM_ALL)
if(QUENDAL_COM)
    install(FILES ${QUENDAL_COM} DESTINATION . RENAME QUENDAL.COM COMPONENT dos_windows
            EXCLUDE_FROM_ALL)
endif()
if(QUENDAL_EXE)
    install(FILES ${QUENDAL_EXE} DESTINATION . RENAME QUENDAL.EXE COMPONENT dos_windows
            EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME quendal)
set(CPACK_PACKAGE_VENDOR "Quendal developers")
set(CPACK_PACKAGE_CONTACT "Quendal developers <quendal@users.noreply.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tells which day of the week today is")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB ZIP)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_components.cmake)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_LINUX_PACKAGE_NAME quendal)
set(CPACK_DEBIAN_LINUX_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_LINUX_DESCRIPTION "quendal writes today's weekday and date, and ends with the weekday's
number, 0 for Sunday to 6 for Saturday, as its exit status, so that a shell
script can branch on it.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # Depends: from the libraries it links

set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_DOS_WINDOWS_FILE_NAME quendal-${PROJECT_VERSION}-dos-windows)

include(CPack)
