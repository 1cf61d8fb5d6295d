// Text helpers at the bottom of the foundation: the ini reader needs them, and the rest of
// the flat library (ToolsUtils.h, which passes them on) needs the ini reader.
#pragma once

#include <string>

// --- Text ----------------------------------------------------------------------------------
// Texts are bytes; case folding touches ASCII letters only, so GBK bytes pass unchanged.

inline char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// S without leading and trailing blanks and control characters (bytes up to ' ').
std::string Trim(const std::string& S);
std::string UpperCase(const std::string& S);
std::string LowerCase(const std::string& S);
bool SameText(const std::string& A, const std::string& B);
std::string IfThenStr(bool Cond, const std::string& A, const std::string& B);

// --- Numbers -------------------------------------------------------------------------------

// A decimal number with optional sign and exponent, blanks around it allowed ('.' is the
// decimal separator); Value is left alone when S is not one.
bool TryStrToFloat(const std::string& S, double& Value);
