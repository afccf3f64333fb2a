# Installation as a desktop application (cmake --install) and the packages
# made from it (cpack): the three programs in bin/, the report templates,
# the menu entry, icons, AppStream metadata and manual pages under share/.
#
# An installed program has no data folder beside it and keeps each user's
# data in $XDG_DATA_HOME/morvalis; it finds the shipped templates relative to
# itself (../share/morvalis/templates), so an unpacked package works from
# any folder.

include(GNUInstallDirs)

set(MORVALIS_APP_ID "example.morvalis.Morvalis" CACHE STRING
    "Reverse-DNS identifier of the desktop application (desktop entry, icon and AppStream names)")

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(staged ${CMAKE_BINARY_DIR}/share)

# Where the programs look for what the installation ships.
file(RELATIVE_PATH datadir_from_bindir ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR})
set_source_files_properties(database/DataFolder.cpp DIRECTORY ${PROJECT_SOURCE_DIR}/src
    PROPERTIES COMPILE_DEFINITIONS "MORVALIS_DATADIR_FROM_BINDIR=\"${datadir_from_bindir}\"")
set_source_files_properties(shell/CompactorProgram.cpp DIRECTORY ${PROJECT_SOURCE_DIR}/src
    PROPERTIES COMPILE_DEFINITIONS "MORVALIS_INSTALL_FULL_BINDIR=\"${CMAKE_INSTALL_FULL_BINDIR}\"")

install(TARGETS Morvalis morvalis-tool zimbrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The report templates, written afresh by the tool whenever it changes (its
# install-templates command adds only missing files).
set(templates ${staged}/morvalis/templates)
add_custom_command(OUTPUT ${staged}/templates.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${templates}
    COMMAND morvalis-tool install-templates ${templates} >/dev/null
    COMMAND ${CMAKE_COMMAND} -E touch ${staged}/templates.stamp
    DEPENDS morvalis-tool
    COMMENT "Writing the shipped report templates")
install(DIRECTORY ${templates}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/morvalis/templates
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The menu entry and the AppStream metadata, named after the identifier.
configure_file(${packaging}/linux/morvalis.desktop.in ${staged}/${MORVALIS_APP_ID}.desktop @ONLY)
configure_file(${packaging}/linux/morvalis.metainfo.xml.in ${staged}/${MORVALIS_APP_ID}.metainfo.xml @ONLY)
install(FILES ${staged}/${MORVALIS_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${staged}/${MORVALIS_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icons in the hicolor theme: the drawing, and pictures of the usual sizes
# where rsvg-convert is at hand to render them.
install(FILES ${packaging}/linux/morvalis.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${MORVALIS_APP_ID}.svg)
find_program(RSVG_CONVERT rsvg-convert)
set(generated ${staged}/templates.stamp)
if(RSVG_CONVERT)
    foreach(size 16 24 32 48 64 128 256)
        set(png ${staged}/icons/${size}/${MORVALIS_APP_ID}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${staged}/icons/${size}
            COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${packaging}/linux/morvalis.svg
            DEPENDS ${packaging}/linux/morvalis.svg)
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
        list(APPEND generated ${png})
    endforeach()
else()
    message(STATUS "rsvg-convert not found: only the scalable icon is installed (apt-get install librsvg2-bin)")
endif()

# Manual pages and the package's documents, compressed as Debian wants them.
find_program(GZIP gzip REQUIRED)
set(docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/morvalis)
foreach(page Morvalis.1 morvalis-tool.1 zimbrel.1)
    add_custom_command(OUTPUT ${staged}/man/${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${staged}/man
        COMMAND ${GZIP} -9n -c ${packaging}/man/${page} > ${staged}/man/${page}.gz
        DEPENDS ${packaging}/man/${page})
    install(FILES ${staged}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    list(APPEND generated ${staged}/man/${page}.gz)
endforeach()
configure_file(${packaging}/debian/changelog.in ${staged}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${staged}/doc/changelog.gz
    COMMAND ${GZIP} -9n -c ${staged}/doc/changelog > ${staged}/doc/changelog.gz
    DEPENDS ${staged}/doc/changelog)
list(APPEND generated ${staged}/doc/changelog.gz)
install(FILES ${staged}/doc/changelog.gz ${packaging}/debian/copyright DESTINATION ${docdir})

add_custom_target(install_files ALL DEPENDS ${generated})

# Packages: `cpack -G DEB` (and RPM where rpmbuild is installed); see
# scripts/package.sh.
set(CPACK_PACKAGE_NAME morvalis)
set(CPACK_PACKAGE_VENDOR "${MORVALIS_COMPANY_NAME}")
set(CPACK_PACKAGE_CONTACT "${MORVALIS_COMPANY_NAME} <${MORVALIS_MAKER_EMAIL}>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${MORVALIS_MAKER_WEB}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sale documents and warehouse of a vehicle dealership")
set(CPACK_PACKAGE_DESCRIPTION
    "Morvalis issues the certificate-invoices of a vehicle dealership on numbered\n"
    "state blanks, prints them and their companion papers on pre-printed forms,\n"
    "accounts for the blank forms, forms the reporting file for the traffic police\n"
    "and runs a small warehouse. Its user interface is in Russian. Each user's data\n"
    "is kept in ~/.local/share/morvalis; a PostgreSQL server may hold one database\n"
    "for several workstations.\n"
    "\n"
    "The package also holds zimbrel, which compacts the database file, and\n"
    "morvalis-tool, the command-line companion for administrators.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What no library link names: the screen plug-ins of Qt and the fonts the
# templates print with (Arial is printed with Liberation Sans).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE "LicenseRef-proprietary")
set(CPACK_RPM_PACKAGE_GROUP "Applications/Productivity")
set(CPACK_RPM_PACKAGE_REQUIRES "liberation-sans-fonts")
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    ${CMAKE_INSTALL_FULL_DATADIR}/applications
    ${CMAKE_INSTALL_FULL_DATADIR}/metainfo
    ${CMAKE_INSTALL_FULL_DATADIR}/icons
    ${CMAKE_INSTALL_FULL_DATADIR}/icons/hicolor
    ${CMAKE_INSTALL_FULL_DATADIR}/icons/hicolor/scalable
    ${CMAKE_INSTALL_FULL_DATADIR}/icons/hicolor/scalable/apps
    ${CMAKE_INSTALL_FULL_MANDIR}
    ${CMAKE_INSTALL_FULL_MANDIR}/man1
    ${CMAKE_INSTALL_FULL_DATAROOTDIR}/doc)
foreach(size 16 24 32 48 64 128 256)
    list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
        ${CMAKE_INSTALL_FULL_DATADIR}/icons/hicolor/${size}x${size}
        ${CMAKE_INSTALL_FULL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

include(CPack)
