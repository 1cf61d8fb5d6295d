// Column definitions of the account-statement tables that the record lists fill.
#pragma once

#include <vector>

enum class TStatementColumnKind { Text, Integer, Float, DateTime };

struct TStatementColumn {
  const char* Name;
  TStatementColumnKind Kind;
  int Size = 0;  // characters, text columns only
};
