// The readable form of a language file: one entry a line, "ClassId<TAB>ResID<TAB>text" in UTF-8,
// in the file's own order, so that a translation can be written and reviewed as plain text.
#pragma once

#include <string>

#include "client/model/USYSResources.h"

// A language file's entries as they stand in the file: no defaults, no sorting.
using TLanguageEntries = TCollectionOf<TResItem, TCollectionEx>;

// The table of Entries, texts turned from GBK into UTF-8, with a comment header.
std::string DumpLanguageTable(const TLanguageEntries& Entries);

// Appends the entries of Table to Entries, texts turned into GBK. False at the first line that
// is not an entry, is not UTF-8, holds a character GBK cannot hold, or repeats a pair; Error
// then names the line.
bool ParseLanguageTable(const std::string& Table, TLanguageEntries& Entries, std::string& Error);
