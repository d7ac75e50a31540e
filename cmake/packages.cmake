# SPDX-License-Identifier: MIT
# Release packages, made by `cmake --build build --target package`:
#   quendal_VERSION_ARCH.deb          bin/quendal, its man page, copyright and
#                                     changelog, for Debian;
#   quendal-VERSION-1.ARCH.rpm        the same for the RPM distributions, in
#                                     their places;
#   quendal-VERSION-dos-windows.zip   DOS/QUENDAL.COM, WIN32/QUENDAL.EXE for
#                                     every Windows from XP on, WIN64/QUENDAL.EXE
#                                     for 64-bit Windows, README.TXT and
#                                     LICENSE.TXT;
#   quendal.zip                       QUENDAL.COM as a FreeDOS package, with
#                                     its source;
# and the release's source, by `--target package_source`:
#   quendal-VERSION.tar.gz            the files that git tracks.
# Each generator takes its own components (see cmake/cpack_components.cmake);
# a zip is made only where every program it holds was built.
# CPack dates every member by SOURCE_DATE_EPOCH, which that file sets.

# CPack's files drop a backslash and split at a quote or a semicolon, and
# rpmbuild expands a %.
if(QUENDAL_MAINTAINER MATCHES "[\";%\n\r]" OR QUENDAL_MAINTAINER MATCHES "[\\]")
    message(FATAL_ERROR "QUENDAL_MAINTAINER cannot hold a \", a ;, a \\, a % or a line end, as "
                        "'${QUENDAL_MAINTAINER}' does: the packages would not carry it as it is. "
                        "Write it as Name <address>.")
endif()

# Debian's documentation of the package, compressed as its policy wants.
add_custom_command(
    OUTPUT changelog.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/doc/changelog changelog
    COMMAND gzip -9 -n -f changelog
    DEPENDS doc/changelog
    VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS changelog.gz)
quendal_install_files(FILES ${PROJECT_SOURCE_DIR}/doc/copyright ${PROJECT_BINARY_DIR}/changelog.gz
                      DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT documents)
# The RPM distributions' places instead: the licence under share/licenses,
# the changelog as it is, and as the package's %changelog.
quendal_install_files(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION share/licenses/quendal
                      COMPONENT rpm EXCLUDE_FROM_ALL)
quendal_install_files(FILES ${PROJECT_SOURCE_DIR}/doc/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR}
                      COMPONENT rpm EXCLUDE_FROM_ALL)
include(cmake/rpm_changelog.cmake)
rpm_changelog(${PROJECT_SOURCE_DIR}/doc/changelog 1 ${PROJECT_BINARY_DIR}/rpm_changelog)

# The release's source. CPack's own source package would pack the whole
# folder, build trees and all, so its configuration is kept out of the way
# of the package_source target, which is this one. The tarball is looked at
# at every build, and made again only where what it holds has changed
# (cmake/source_tarball.cmake).
set(QUENDAL_SOURCE_TARBALL ${PROJECT_BINARY_DIR}/quendal-${PROJECT_VERSION}.tar.gz)
set(CPACK_SOURCE_OUTPUT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CMakeFiles/CPackSourceConfig.cmake)
if(NOT CMAKE_CROSSCOMPILING)
    # The / keeps a blank at the end of the folder's name, which -D drops.
    set(pack_source ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/
        -DTARBALL=${QUENDAL_SOURCE_TARBALL} -DPREFIX=quendal-${PROJECT_VERSION}
        -DVERSION=${PROJECT_VERSION} -DEPOCH=${QUENDAL_SOURCE_DATE_EPOCH}
        -DMAINTAINER=${QUENDAL_MAINTAINER})
    add_custom_target(source_tarball ALL
        COMMAND ${pack_source} -P ${PROJECT_SOURCE_DIR}/cmake/source_tarball.cmake
        BYPRODUCTS ${QUENDAL_SOURCE_TARBALL}
        VERBATIM)
    # Asked for by name, it also says what it packed.
    add_custom_target(package_source
        COMMAND ${pack_source} -DSAY=ON -P ${PROJECT_SOURCE_DIR}/cmake/source_tarball.cmake
        VERBATIM)
endif()

# The DOS and Windows files go only into the zips, never into an install,
# with DOS's line ends and upper-case 8.3 names.
string(TIMESTAMP QUENDAL_RELEASE_DATE "%Y-%m-%d" UTC) # from SOURCE_DATE_EPOCH where set
configure_file(doc/README.TXT.in README.TXT NEWLINE_STYLE CRLF @ONLY)
configure_file(LICENSE LICENSE.TXT NEWLINE_STYLE CRLF @ONLY)
configure_file(doc/FREEDOS.TXT.in FREEDOS/README.TXT NEWLINE_STYLE CRLF @ONLY)
configure_file(doc/QUENDAL.LSM.in QUENDAL.LSM NEWLINE_STYLE CRLF @ONLY)
# A zip is made only where every program it holds was built; a cross build
# makes none.
set(CPACK_QUENDAL_ZIPS "")
if(NOT CMAKE_CROSSCOMPILING)
    set(dos_windows_zip quendal-${PROJECT_VERSION}-dos-windows.zip)
    if(NOT QUENDAL_COM)
        message(STATUS "${dos_windows_zip} and quendal.zip are not made: quendal.com is not built")
    elseif(NOT QUENDAL_EXE OR NOT QUENDAL_EXE32)
        message(STATUS "${dos_windows_zip} is not made: a quendal.exe is not built")
    endif()
    if(QUENDAL_COM AND QUENDAL_EXE AND QUENDAL_EXE32)
        list(APPEND CPACK_QUENDAL_ZIPS dos_windows)
    endif()
    if(QUENDAL_COM)
        list(APPEND CPACK_QUENDAL_ZIPS freedos)
    endif()
endif()

if(dos_windows IN_LIST CPACK_QUENDAL_ZIPS)
    install(FILES ${PROJECT_BINARY_DIR}/README.TXT ${PROJECT_BINARY_DIR}/LICENSE.TXT
            DESTINATION . COMPONENT dos_windows EXCLUDE_FROM_ALL)
    install(FILES ${QUENDAL_COM} DESTINATION DOS RENAME QUENDAL.COM COMPONENT dos_windows
            EXCLUDE_FROM_ALL)
    install(FILES ${QUENDAL_EXE32} DESTINATION WIN32 RENAME QUENDAL.EXE COMPONENT dos_windows
            EXCLUDE_FROM_ALL)
    install(FILES ${QUENDAL_EXE} DESTINATION WIN64 RENAME QUENDAL.EXE COMPONENT dos_windows
            EXCLUDE_FROM_ALL)
endif()
# FreeDOS's layout: the record in APPINFO, programs in BIN, documents and
# sources in a folder of the package's own under DOC and SOURCE.
if(freedos IN_LIST CPACK_QUENDAL_ZIPS)
    install(FILES ${PROJECT_BINARY_DIR}/QUENDAL.LSM DESTINATION APPINFO COMPONENT freedos
            EXCLUDE_FROM_ALL)
    install(FILES ${QUENDAL_COM} DESTINATION BIN RENAME QUENDAL.COM COMPONENT freedos
            EXCLUDE_FROM_ALL)
    install(FILES ${PROJECT_BINARY_DIR}/FREEDOS/README.TXT ${PROJECT_BINARY_DIR}/LICENSE.TXT
            DESTINATION DOC/QUENDAL COMPONENT freedos EXCLUDE_FROM_ALL)
    install(FILES ${QUENDAL_SOURCE_TARBALL} DESTINATION SOURCE/QUENDAL RENAME SOURCES.TGZ
            COMPONENT freedos EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME quendal)
set(CPACK_PACKAGE_VENDOR "Quendal developers")
set(CPACK_PACKAGE_CONTACT ${QUENDAL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tells which day of the week today is")
set(CPACK_GENERATOR DEB)
# rpmbuild runs its steps through the shell in a folder below this one,
# and cannot where the path has a blank or a character the shell reads,
# nor a %, which it takes for a macro.
find_program(RPMBUILD rpmbuild)
if(NOT RPMBUILD)
    message(STATUS "quendal's .rpm is not made: apt-get install rpm")
elseif(PROJECT_BINARY_DIR MATCHES "[] \t$'`\\(){}&|?[%]")
    message(STATUS "quendal's .rpm is not made: rpmbuild cannot work in a folder whose path has "
                   "a blank or one of $ ' ` \\ ( ) { } & | ? [ ] %, as ${PROJECT_BINARY_DIR} has; "
                   "build in another folder to make it")
else()
    list(APPEND CPACK_GENERATOR RPM)
endif()
if(CPACK_QUENDAL_ZIPS)
    list(APPEND CPACK_GENERATOR ZIP)
endif()
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_components.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_check.cmake
                              ${PROJECT_SOURCE_DIR}/cmake/deb_installed_size.cmake)
set(CPACK_QUENDAL_SOURCE_DATE_EPOCH ${QUENDAL_SOURCE_DATE_EPOCH})

# The build leaves quendal as it ships: the package holds those very bytes.
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_PACKAGE_NAME quendal)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "quendal writes today's weekday and date, and ends with the weekday's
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

# The .rpm: named as RPM names packages, its Requires computed by rpmbuild
# from what quendal links, and quendal itself left as it was tested: none
# of rpmbuild's own steps after the install (strip, compress, build-id
# links) runs; every file is dated by the release instead. Its build time,
# build host and payload compression are fixed too.
set(CPACK_RPM_COMPONENT_INSTALL ON)
set(CPACK_RPM_PACKAGE_NAME quendal)
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Applications/System")
set(CPACK_RPM_PACKAGE_SUMMARY "Tells which day of the week today is")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_VENDOR "Quendal developers")
set(CPACK_RPM_PACKAGE_AUTOREQPROV ON)
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm_changelog)
if(CMAKE_CROSSCOMPILING)
    set(CPACK_RPM_PACKAGE_ARCHITECTURE ${QUENDAL_RPM_ARCHITECTURE})
endif()
# The system's own folders stay the system's.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/man /usr/share/man/man1
    /usr/share/licenses)
set(CPACK_PACKAGE_RELOCATABLE OFF) # installed where the system looks for it
set(CPACK_RPM_SPEC_MORE_DEFINE
    "%define packager ${QUENDAL_MAINTAINER}
%define __os_install_post %{nil}
%define __spec_install_post find %{buildroot} -exec touch -h -d @$SOURCE_DATE_EPOCH {} +
%define _build_id_links none
%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define _binary_payload w9.gzdio")

set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_DOS_WINDOWS_FILE_NAME quendal-${PROJECT_VERSION}-dos-windows)
# FreeDOS names a package after its LSM, in 8.3; the LSM has the version.
set(CPACK_ARCHIVE_FREEDOS_FILE_NAME quendal)

set(QUENDAL_PACKAGE_GENERATORS ${CPACK_GENERATOR}) # what this build makes, for the tests
include(CPack)
