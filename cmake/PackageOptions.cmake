# Read by cpack once per generator (CPACK_PROJECT_CONFIG_FILE): the archive holds the program
# folder only; the Debian package puts it in /usr/lib/orvalle-qmx and adds the launcher, the menu
# entry, the icon and the package's documents.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_QMX_DEBIAN_PROJECTS}")
else()
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_QMX_ARCHIVE_PROJECTS}")
endif()
