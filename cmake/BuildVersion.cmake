# Writes the header that carries the program's version into it: the project's version and a
# build number, the count of commits in the source's history (0 without git or history).
# Run at every build (see Public/CMakeLists.txt); the header is rewritten only when its
# contents change, so an unchanged build number recompiles nothing.
# Expects SOURCE_DIR, OUTPUT, VERSION_MAJOR, VERSION_MINOR, VERSION_PATCH and GIT_EXECUTABLE.
set(BUILD_NUMBER 0)
if(GIT_EXECUTABLE)
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" rev-list --count HEAD
    WORKING_DIRECTORY "${SOURCE_DIR}"
    OUTPUT_VARIABLE count
    RESULT_VARIABLE failed
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
  # At most nine digits: the number must fit an int.
  if(NOT failed AND count MATCHES "^[0-9][0-9]?[0-9]?[0-9]?[0-9]?[0-9]?[0-9]?[0-9]?[0-9]?$")
    set(BUILD_NUMBER ${count})
  endif()
endif()
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT [[
// Written by cmake/BuildVersion.cmake at build time.
#pragma once
#define QMX_VERSION_MAJOR @VERSION_MAJOR@
#define QMX_VERSION_MINOR @VERSION_MINOR@
#define QMX_VERSION_PATCH @VERSION_PATCH@
#define QMX_BUILD_NUMBER @BUILD_NUMBER@
]] @ONLY)
