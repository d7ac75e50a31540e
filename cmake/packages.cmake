# SPDX-License-Identifier: MIT
# Release packages, made by `cmake --build build --target package`:
#   quendal_VERSION_ARCH.deb          bin/quendal, its man page, copyright and
#                                     changelog, for Debian;
#   quendal-VERSION-dos-windows.zip   DOS/QUENDAL.COM, WINDOWS/QUENDAL.EXE,
#                                     README.TXT and LICENSE.TXT;
#   quendal-VERSION-freedos.zip       the same QUENDAL.COM as a FreeDOS package.
# Each generator takes its own components (see cmake/cpack_components.cmake).
# CPack dates every member by SOURCE_DATE_EPOCH, which that file sets.

set(QUENDAL_MAINTAINER "Quendal developers <quendal@users.noreply.example.org>"
    CACHE STRING "Who maintains the packages: the Maintainer of the .deb and the FreeDOS record")

# Debian's documentation of the package, compressed as its policy wants.
add_custom_command(
    OUTPUT changelog.gz
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/doc/changelog > changelog.gz
    DEPENDS doc/changelog)
add_custom_target(debian_changelog ALL DEPENDS changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/doc/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT linux)
install(FILES ${PROJECT_SOURCE_DIR}/doc/lintian-overrides DESTINATION share/lintian/overrides
        RENAME quendal COMPONENT linux)

# The DOS and Windows files go only into the zips, never into an install,
# with DOS's line ends and upper-case 8.3 names.
string(TIMESTAMP QUENDAL_RELEASE_DATE "%Y-%m-%d" UTC) # from SOURCE_DATE_EPOCH where set
configure_file(doc/README.TXT.in README.TXT NEWLINE_STYLE CRLF @ONLY)
configure_file(LICENSE LICENSE.TXT NEWLINE_STYLE CRLF @ONLY)
configure_file(doc/QUENDAL.LSM.in QUENDAL.LSM NEWLINE_STYLE CRLF @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/README.TXT ${PROJECT_BINARY_DIR}/LICENSE.TXT DESTINATION .
        COMPONENT dos_windows EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_BINARY_DIR}/QUENDAL.LSM DESTINATION APPINFO COMPONENT freedos
        EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_BINARY_DIR}/README.TXT ${PROJECT_BINARY_DIR}/LICENSE.TXT
        DESTINATION DOC/QUENDAL COMPONENT freedos EXCLUDE_FROM_ALL)
if(QUENDAL_COM)
    install(FILES ${QUENDAL_COM} DESTINATION DOS RENAME QUENDAL.COM COMPONENT dos_windows
            EXCLUDE_FROM_ALL)
    install(FILES ${QUENDAL_COM} DESTINATION BIN RENAME QUENDAL.COM COMPONENT freedos
            EXCLUDE_FROM_ALL)
endif()
if(QUENDAL_EXE)
    install(FILES ${QUENDAL_EXE} DESTINATION WINDOWS RENAME QUENDAL.EXE COMPONENT dos_windows
            EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME quendal)
set(CPACK_PACKAGE_VENDOR "Quendal developers")
set(CPACK_PACKAGE_CONTACT ${QUENDAL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tells which day of the week today is")
set(CPACK_GENERATOR DEB ZIP)
if(CMAKE_CROSSCOMPILING)
    set(CPACK_GENERATOR DEB)
endif()
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_components.cmake)
set(CPACK_QUENDAL_SOURCE_DATE_EPOCH ${QUENDAL_SOURCE_DATE_EPOCH})

# The build leaves quendal as it ships: the package holds those very bytes.
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_LINUX_PACKAGE_NAME quendal)
set(CPACK_DEBIAN_LINUX_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_LINUX_DESCRIPTION "quendal writes today's weekday and date, and ends with the weekday's
number, 0 for Sunday to 6 for Saturday, as its exit status, so that a shell
script can branch on it.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: from the libraries it links, by dpkg-shlibdeps on this CPU; for
# another, whose dpkg database is not here, from the C library's symbol
# versions (see cmake/libc_depends.cmake).
if(CMAKE_CROSSCOMPILING)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QUENDAL_DEBIAN_ARCHITECTURE})
    set(CPACK_QUENDAL_LIBC_DEPENDS_OF ${PROJECT_BINARY_DIR}/quendal)
else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_DOS_WINDOWS_FILE_NAME quendal-${PROJECT_VERSION}-dos-windows)
set(CPACK_ARCHIVE_FREEDOS_FILE_NAME quendal-${PROJECT_VERSION}-freedos)

include(CPack)
