/*
 * Reads the client's start switches from the command-line arguments.
 */
#include "client/session/UStartSwitches.h"

#include <algorithm>

#include "Public/ToolsUtils.h"

namespace {

bool IsSwitchChar(char C) { return C == '-' || C == '/' || C == '\\'; }

}  // namespace

bool FindCmdLineSwitch(const std::vector<std::string>& Args, const std::string& Name) {
  return std::any_of(Args.begin(), Args.end(), [&Name](const std::string& Arg) {
    // The first character must be a switch sign and the rest must match Name whole, so a bare
    // "DEBUG" or "-DEBUGX" does not count.
    return !Arg.empty() && IsSwitchChar(Arg[0]) && SameText(Arg.substr(1), Name);
  });
}

TStartMode StartModeOf(const std::vector<std::string>& Args) {
  TStartMode Mode;
  Mode.DebugMode = FindCmdLineSwitch(Args, "DEBUG");
  // DEBUG alone is enough to start.
  Mode.MayStart = Mode.DebugMode || FindCmdLineSwitch(Args, "QMXUM");
  return Mode;
}
