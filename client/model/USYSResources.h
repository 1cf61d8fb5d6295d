// Localized texts: message texts by name or id, server reply codes as sentences, form and
// grid captions, read from a language file over built-in simplified-Chinese defaults.
#pragma once

#include <string>

#include "Public/Serializer.h"

class TResItem : public TCollectionItemEx {
 public:
  const char* ClassName() const override { return "TResItem"; }
  const TPropTable* PropTable() const override;

  std::string ClassId;   // owner: a form or grid name, empty for global texts
  std::string ResID;     // key within the owner; message ids in decimal
  std::string Resource;  // the text, GBK
};

class TSYSResources : public TCollectionOf<TResItem, TCollectionEx> {
 public:
  // Registers the built-in defaults.
  TSYSResources();
  const char* ClassName() const override { return "TSYSResources"; }

  // Reads the language file named by FileName over a cleared table (a missing file is no
  // error), adds the defaults the file lacks and sorts by owner, then key.
  bool LoadFromFile() override;

  // The text of the first entry matching both keys case-insensitively, even when empty; an
  // absent pair is added with Default, so later lookups and SaveToFile see it.
  std::string GetText(const std::string& ClassId, const std::string& ResID, const std::string& Default);
  std::string GetTextById(const std::string& ClassId, int Id, const std::string& Default);
  void SetDefault(const std::string& ClassId, const std::string& ResID, bool Overwrite,
                  const std::string& Text);
  void SetDefaultById(const std::string& ClassId, int Id, bool Overwrite, const std::string& Text);

  // The language's position in the login dialog's list: 0 English, 1 simplified Chinese,
  // 2 traditional Chinese, from the language file's name.
  int LanguageIndex() const;

 private:
  TResItem* FindPair(const std::string& ClassId, const std::string& ResID) const;
  void RegisterDefaults();
  void SortEntries();
};
