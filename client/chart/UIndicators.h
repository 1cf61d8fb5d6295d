// The indicator library: the user's technical indicators with their parameters and
// programs, kept in an XML file beside the program ("Chart.ind").
#pragma once

#include <string>
#include <vector>

#include "Public/Serializer.h"

// One parameter of an indicator. Values stay text; only the engine's INPUT reads them as
// integers.
class TIndPara : public TCollectionItemEx {
 public:
  const char* ClassName() const override { return "TIndPara"; }
  const TPropTable* PropTable() const override;

  // "N:=INPUT(1,100,20,20);": range, default, then the value the engine uses.
  std::string GetInputLine() const;

  std::string SName, STitle, VRangeS, VRangeE, Value, VDefault, Remark;
};

class TIndParas : public TCollectionOf<TIndPara, TCollectionEx> {
 public:
  const char* ClassName() const override { return "TIndParas"; }
  // By SName, ignoring case; nullptr when absent.
  TIndPara* Find(const std::string& Name) const;
};

// The description of one output line; kept in the file only.
class TIndSerie : public TCollectionItemEx {
 public:
  const char* ClassName() const override { return "TIndSerie"; }
  const TPropTable* PropTable() const override;

  std::string SName, STitle, SProgram, Remark;
};

class TIndSeries : public TCollectionOf<TIndSerie, TCollectionEx> {
 public:
  const char* ClassName() const override { return "TIndSeries"; }
};

class TIndicator : public TCollectionItemEx {
 public:
  const char* ClassName() const override { return "TIndicator"; }
  const TPropTable* PropTable() const override;

  // The declared properties, then copies of the parameters and line descriptions.
  void Assign(const TIndicator& Source);
  // The header lines, one INPUT line per parameter and the program: what a chart compiles.
  std::string GetProgramText() const;

  std::string GroupName, SName, STitle;
  bool MainWin = false;
  std::string SProgram, Remark;
  TIndParas Parameters;
  TIndSeries Serieses;
};

class TIndicators : public TCollectionOf<TIndicator, TCollectionEx> {
 public:
  static constexpr const char* LibraryFile = "Chart.ind";
  static constexpr const char* LayoutFile = "chartind.dat";

  const char* ClassName() const override { return "TIndicators"; }

  // The first indicator of that name (case ignored); -1 / nullptr when none.
  int IndexOf(const std::string& Name) const;
  TIndicator* Find(const std::string& Name) const;

  // An empty FileName means the file last used. A missing or unreadable file leaves the
  // library as it was and gives false.
  bool LoadFromFile(const std::string& FileName);
  bool SaveToFile(const std::string& FileName);
  void Assign(const TIndicators& Source);

  // The layout file: the names of the indicators a chart shows, one a line.
  static std::vector<std::string> LoadLayout(const std::string& FileName);
  static bool SaveLayout(const std::string& FileName, const std::vector<std::string>& Names);
};
