// What the main window starts outside itself: the external programs listed in "game.ini", the
// desktop's calculator and text editor, and the funding addresses. Deciding what to start is kept
// apart from starting it, so that the decisions can be checked without launching anything.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class TSoftDistribution;

// One external program of "game.ini".
struct TObjGame {
  std::string Name;
  int Runs = 1;  // 0 command line, 1 program in the program folder, 2 web address
  std::string Exec;
};

// The external programs listed in an ini file, one per section in file order; empty when the
// file does not exist.
std::vector<TObjGame> ReadGames(const std::string& FileName);

// A program with its arguments, or an address for the browser or the shell; nothing to start
// when Kind is None.
struct TLaunchTarget {
  enum TKind { None, Program, Browser, Shell };
  TKind Kind = None;
  QString Target;
  QStringList Args;

  bool operator==(const TLaunchTarget&) const = default;
};

TLaunchTarget GameTarget(const TObjGame& Game, const std::string& ProgramDir);
TLaunchTarget FundTransferTarget(const TSoftDistribution& Manifest, const std::string& CustId);
TLaunchTarget FundCustodyTarget(const TSoftDistribution& Manifest, const std::string& CustId);
// The first of Names found on the search path.
TLaunchTarget FirstInstalled(const QStringList& Names);
TLaunchTarget CalculatorTarget();
TLaunchTarget TextEditorTarget();

// False when there is nothing to start: no program installed, no address given.
bool Launch(const TLaunchTarget& Target);
