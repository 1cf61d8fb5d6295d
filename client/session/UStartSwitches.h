// The command-line rule of the client's entry point: it starts only when the updater's switch
// (QMXUM) or the debug switch (DEBUG) is present.
#pragma once

#include <string>
#include <vector>

// True when one of Args (program name excluded) is Name introduced by "-", "/" or "\",
// compared case-insensitively.
bool FindCmdLineSwitch(const std::vector<std::string>& Args, const std::string& Name);

struct TStartMode {
  bool MayStart = false;
  bool DebugMode = false;
};

TStartMode StartModeOf(const std::vector<std::string>& Args);
