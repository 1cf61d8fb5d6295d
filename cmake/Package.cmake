# The release archive: the program folder as the updater keeps it, with the tools, a practice
# manifest, a desktop entry and its icon. `cmake --build build --target package` writes
# build/orvalle-qmx-<version>-Linux.tar.gz.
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
install(TARGETS qmxpro qmxtum dealersim mkmanifest qmxcli qmxformula lngtool RUNTIME DESTINATION .)
install(FILES
  ${package_dir}/Distribution.dst
  ${PROJECT_SOURCE_DIR}/data/Chart.ind
  ${PROJECT_SOURCE_DIR}/data/confirm.rtf
  ${PROJECT_SOURCE_DIR}/data/confirm_English.rtf
  ${PROJECT_SOURCE_DIR}/data/confirm_Traditional.rtf
  ${PROJECT_SOURCE_DIR}/data/qmxpro.svg
  ${PROJECT_SOURCE_DIR}/tools/dealersim/dealersim.seed
  ${language_files}
  DESTINATION .)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/data/install-desktop DESTINATION .)

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME orvalle-qmx)
set(CPACK_PACKAGE_VENDOR Orvalle)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Orvalle Trade System: trading terminal and updater")
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-Linux)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
