# The release packages: the program folder as the updater keeps it, with the tools, a practice
# manifest, a desktop entry and its icon. `cmake --build build --target package` writes
# build/orvalle-qmx-<version>-Linux.tar.gz, the folder to unpack anywhere its user can write, and
# build/orvalle-qmx_<version>_amd64.deb, which installs the folder read-only in
# /usr/lib/orvalle-qmx with a launcher that gives every user a copy of it (data/debian/orvalle-qmx).
set(package_dir ${PROJECT_BINARY_DIR}/package)
add_custom_command(
  OUTPUT ${package_dir}/Distribution.dst
  COMMAND ${CMAKE_COMMAND} -E make_directory ${package_dir}
  COMMAND iconv -f UTF-8 -t GBK -o ${package_dir}/Distribution.ini ${PROJECT_SOURCE_DIR}/data/Distribution.ini
  COMMAND mkmanifest write ${package_dir}/Distribution.ini ${package_dir}/Distribution.dst
  DEPENDS mkmanifest ${PROJECT_SOURCE_DIR}/data/Distribution.ini
  COMMENT "Writing the release's manifest")
add_custom_target(release_manifest ALL DEPENDS ${package_dir}/Distribution.dst)

# Everything lies in the program folder itself, as the programs expect.
install(TARGETS qmxpro qmxtum dealersim mkmanifest qmxcli qmxformula lngtool RUNTIME DESTINATION . COMPONENT Program)
install(FILES
  ${package_dir}/Distribution.dst
  ${PROJECT_SOURCE_DIR}/data/Chart.ind
  ${PROJECT_SOURCE_DIR}/data/confirm.rtf
  ${PROJECT_SOURCE_DIR}/data/confirm_English.rtf
  ${PROJECT_SOURCE_DIR}/data/confirm_Traditional.rtf
  ${PROJECT_SOURCE_DIR}/data/qmxpro.svg
  ${PROJECT_SOURCE_DIR}/data/orvalle-qmx.desktop
  ${PROJECT_SOURCE_DIR}/tools/dealersim/dealersim.seed
  ${language_files}
  DESTINATION . COMPONENT Program)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/data/install-desktop DESTINATION . COMPONENT Program)

# What only the Debian package holds, laid out from the file system's root. The launcher takes
# the version file in the program folder for the version its user's copy was made from.
set(debian_dir ${PROJECT_SOURCE_DIR}/data/debian)
file(STRINGS ${debian_dir}/changelog newest_entry LIMIT_COUNT 1)
if(NOT newest_entry MATCHES "^orvalle-qmx \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "data/debian/changelog: the newest entry (${newest_entry}) is not for version ${PROJECT_VERSION}")
endif()
file(WRITE ${package_dir}/package.version "${PROJECT_VERSION}\n")
add_custom_command(
  OUTPUT ${package_dir}/changelog.gz
  COMMAND gzip -9nc ${debian_dir}/changelog > ${package_dir}/changelog.gz
  DEPENDS ${debian_dir}/changelog
  COMMENT "Compressing the Debian changelog")
add_custom_target(debian_changelog ALL DEPENDS ${package_dir}/changelog.gz)
install(FILES ${package_dir}/package.version DESTINATION usr/lib/orvalle-qmx COMPONENT Debian)
install(PROGRAMS ${debian_dir}/orvalle-qmx DESTINATION usr/bin COMPONENT Debian)
install(FILES ${PROJECT_SOURCE_DIR}/data/orvalle-qmx.desktop DESTINATION usr/share/applications COMPONENT Debian)
install(FILES ${PROJECT_SOURCE_DIR}/data/qmxpro.svg DESTINATION usr/share/icons/hicolor/scalable/apps
  RENAME orvalle-qmx.svg COMPONENT Debian)
install(FILES ${debian_dir}/copyright ${package_dir}/changelog.gz DESTINATION usr/share/doc/orvalle-qmx COMPONENT Debian)

set(CPACK_GENERATOR TGZ DEB)
set(CPACK_PACKAGE_NAME orvalle-qmx)
set(CPACK_PACKAGE_VENDOR Orvalle)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Orvalle Trade System: trading terminal and updater")
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-Linux)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
# Each generator picks its components and where they go in cmake/PackageOptions.cmake.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageOptions.cmake)
set(CPACK_QMX_ARCHIVE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};Program;/")
set(CPACK_QMX_DEBIAN_PROJECTS
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};Program;/usr/lib/orvalle-qmx"
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};Debian;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orvalle Trade System <qmx@orvalle.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
A desktop trading terminal for the customers of a dealer: streaming quotes,
currency pairs and metals traded at a click, positions, pending orders and
account figures, charts with indicators written in a small formula language,
and printed statements. The terminal's updater keeps each user's copy of the
program up to date from the dealer's update server.]])
# The libraries come from the programs themselves; the platform plugin that Qt loads at run
# time and the font of the Chinese texts are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
include(CPack)
