/*
 * Turns game.ini entries, the manifest's funding settings and the desktop's installed tools into
 * TLaunchTarget values; only Launch acts on them. Each builder returns a default target (Kind
 * None, empty Target) when it cannot decide, and Launch refuses such a target without starting
 * anything.
 */
#include "client/desk/base/UDeskLaunch.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "Public/IniFile.h"
#include "Public/SoftDistribution.h"
#include "Public/ToolsUtils.h"
#include "client/desk/base/UDeskUtils.h"

namespace {

QString Text(const std::string& Gbk) { return GbkToQString(Gbk); }

// "%s" in a funding address stands for the account number.
QString WithCustId(const std::string& Address, const std::string& CustId) {
  // Every "%s" is replaced, each time with the upper-cased account number.
  return Text(Address).replace(QLatin1String("%s"), Text(UpperCase(CustId)));
}

// A file of the program folder named by Exec; empty when the name leads outside the folder.
QString ProgramFolderFile(const std::string& Dir, const std::string& Exec) {
  const QDir Folder(QString::fromStdString(Dir));
  const QString Path = QDir::cleanPath(Folder.absoluteFilePath(Text(Exec)));
  // Root ends in '/', so a sibling folder sharing the prefix, such as "/opt/desk2" against
  // "/opt/desk", fails; cleanPath first folds "..", so an Exec like "../x" that climbs out is
  // caught.
  const QString Root = QDir::cleanPath(Folder.absolutePath()) + QLatin1Char('/');
  return Path.startsWith(Root) ? Path : QString();
}

TLaunchTarget Address(TLaunchTarget::TKind Kind, const QString& Target) { return {Kind, Target, {}}; }

}  // namespace

std::vector<TObjGame> ReadGames(const std::string& FileName) {
  std::vector<TObjGame> Games;
  // A missing file gives an empty list without opening the ini.
  if (!QFileInfo::exists(QString::fromStdString(FileName))) return Games;
  const TIniFile Ini(FileName);
  for (const std::string& Section : Ini.ReadSections())
    Games.push_back({Ini.ReadString(Section, "name", ""), Ini.ReadInteger(Section, "runs", 1),
                     Ini.ReadString(Section, "exec", "")});
  return Games;
}

TLaunchTarget GameTarget(const TObjGame& Game, const std::string& ProgramDir) {
  switch (Game.Runs) {
    case 0: {
      // The command line is split with double-quote grouping: the first word is the program and
      // the rest its arguments, so "\"my tool.exe\" -a" gives program "my tool.exe" and argument
      // "-a"; a blank command gives nothing to start.
      QStringList Args = QProcess::splitCommand(Text(Game.Exec));
      if (Args.isEmpty()) return {};
      const QString Program = Args.takeFirst();
      return {TLaunchTarget::Program, Program, Args};
    }
    case 1: {
      const QString Path = ProgramFolderFile(ProgramDir, Game.Exec);
      // Also refused when the path is outside the folder, names a folder, or names nothing.
      if (Path.isEmpty() || !QFileInfo(Path).isFile()) return {};
      return {TLaunchTarget::Program, Path, {}};
    }
    case 2:
      return Address(TLaunchTarget::Browser, Text(Game.Exec));
    default:
      return {};
  }
}

TLaunchTarget FundTransferTarget(const TSoftDistribution& Manifest, const std::string& CustId) {
  const QString Target = WithCustId(Manifest.CustPayUrl, CustId);
  // The deposit page and the browser are one and the same on this desk.
  if (Manifest.CustPayType == 0 || Manifest.CustPayType == 1) return Address(TLaunchTarget::Browser, Target);
  return Address(TLaunchTarget::Shell, Target);
}

TLaunchTarget FundCustodyTarget(const TSoftDistribution& Manifest, const std::string& CustId) {
  // TradeHost5 "2" is tested first and goes to the shell whatever TradeHost4B holds; otherwise a
  // "0" in either field beats a "1", so 4B "1" with 5 "0" opens the plain address without the
  // account number.
  const std::string& Target = Manifest.TradeHost5B;
  if (Manifest.TradeHost5 == "2") return Address(TLaunchTarget::Shell, Text(Target));
  if (Manifest.TradeHost4B == "0" || Manifest.TradeHost5 == "0") return Address(TLaunchTarget::Browser, Text(Target));
  if (Manifest.TradeHost4B == "1" || Manifest.TradeHost5 == "1")
    return Address(TLaunchTarget::Browser, WithCustId(Target, CustId));
  return {};
}

TLaunchTarget FirstInstalled(const QStringList& Names) {
  for (const QString& Name : Names) {
    // Names are tried in list order, so an earlier name wins when several are installed.
    const QString Found = QStandardPaths::findExecutable(Name);
    if (!Found.isEmpty()) return {TLaunchTarget::Program, Found, {}};
  }
  return {};
}

TLaunchTarget CalculatorTarget() {
  return FirstInstalled({"calc.exe", "gnome-calculator", "kcalc", "galculator", "xcalc"});
}

TLaunchTarget TextEditorTarget() {
  return FirstInstalled({"notepad.exe", "gnome-text-editor", "gedit", "kate", "mousepad", "xedit"});
}

bool Launch(const TLaunchTarget& Target) {
  // An empty Target is refused whatever its Kind.
  if (Target.Target.isEmpty()) return false;
  switch (Target.Kind) {
    case TLaunchTarget::Program:
      // A program reports whether it started; Browser and Shell report true once the address has
      // been handed over.
      return QProcess::startDetached(Target.Target, Target.Args);
    case TLaunchTarget::Browser:
      // The browser path goes through OpenUrl, which reads the text as user input, while Shell
      // hands the text to QUrl as it stands.
      OpenUrl(Target.Target);
      break;
    case TLaunchTarget::Shell:
      QDesktopServices::openUrl(QUrl(Target.Target));
      break;
    case TLaunchTarget::None:
      return false;
  }
  return true;
}
