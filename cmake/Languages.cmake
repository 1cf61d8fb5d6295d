# The language files beside qmxpro, written from the readable tables in data/lang by lngtool, so
# that the terminal finds them in its program folder in the build as in the release.
get_target_property(program_dir qmxpro BINARY_DIR)
set(language_files)
foreach(word English Traditional Simplified)
  set(table ${PROJECT_SOURCE_DIR}/data/lang/${word}.txt)
  set(file ${program_dir}/${word}.lng)
  add_custom_command(
    OUTPUT ${file}
    COMMAND lngtool write ${table} ${file}
    DEPENDS lngtool ${table}
    COMMENT "Writing ${word}.lng")
  list(APPEND language_files ${file})
endforeach()
add_custom_target(language_files ALL DEPENDS ${language_files})
