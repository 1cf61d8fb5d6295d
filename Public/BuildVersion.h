// The version the build wrote into the program: the project's version and the build number.
#pragma once

struct TBuildVersion {
  int Major;
  int Minor;
  int Release;
  int Build;
};

TBuildVersion BuildVersion();
