/*
 * Gathers the build's version macros; the patch number fills Release.
 */
#include "Public/BuildVersion.h"

#include "QmxBuildVersion.h"

TBuildVersion BuildVersion() {
  return {QMX_VERSION_MAJOR, QMX_VERSION_MINOR, QMX_VERSION_PATCH, QMX_BUILD_NUMBER};
}
