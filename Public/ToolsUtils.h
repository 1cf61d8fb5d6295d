// The flat library of routines both programs call: text helpers, paths next to the program,
// the password digest, the compressed buffer, number and time formatting, quantity-choice
// lists, small validators, process lookup and termination, file version and digest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Public/DateTime.h"
// The text helpers belong to this library; they sit lower so that the ini reader can use them.
#include "Public/TextUtils.h"

// --- Paths -------------------------------------------------------------------------------
// Both '/' and '\' separate; the routines write '/'. A byte that is the second half of a
// double-byte GBK character is never taken for a '\'.

// The full path of the running program.
std::string ExeFileName();
// The folder of the running program, without a trailing separator.
std::string AppDir();
// S without one trailing separator, when its last whole character is one.
std::string StripTrailingBackslash(const std::string& S);
// Every separator becomes '/', then each pair "//" becomes "/" in one left-to-right pass.
std::string NormalizePath(const std::string& S);
// The parts, each followed by a separator, normalized twice, without the trailing separator:
// JoinPath({AppDir(), "CntConfig.ini"}) names the file next to the program.
std::string JoinPath(const std::vector<std::string>& Parts);

// --- Digests -----------------------------------------------------------------------------

// The first 16 lower-case hex digits of the MD5 of the trimmed, upper-cased password.
std::string PasswordDigest(const std::string& Password);
// The lower-case hex MD5 of a file's contents; empty when it cannot be read.
std::string FileMD5(const std::string& FileName);

// --- Compressed buffer -------------------------------------------------------------------
// Layout: 4-byte little-endian uncompressed length, then a zlib stream of the bytes.

constexpr int kDefaultCompression = -1;  // zlib's own default level
constexpr std::size_t kMaxDecompressedSize = 64u << 20;

// Replaces Stream with its compressed buffer and returns compressed size / original size;
// an empty Stream is left alone and gives -1.
double CompressStream(std::string& Stream, int Level = kDefaultCompression);

// Replaces a compressed buffer with the bytes it holds. Throws std::runtime_error when the
// buffer is damaged, including a declared length above MaxSize: the length comes from the
// wire and is not trusted with an allocation.
void DecompressStream(std::string& Stream, std::size_t MaxSize = kMaxDecompressedSize);

// --- Numbers -----------------------------------------------------------------------------
// Rounding is half away from zero on the decimal digits of the value; '.' is the decimal
// separator and ',' the thousands separator.

// Prefix + X with Decimals (0..7) places and thousands separators; S is empty when X is
// exactly 0 and BlankIfZero is set.
void FormatAmount(int Decimals, bool BlankIfZero, const std::string& Prefix, std::string& S, double X);
// The same with Digits (0..7) places and no thousands separators.
void FormatPrice(int Digits, bool BlankIfZero, const std::string& Prefix, std::string& S, double X);
// The number of decimals of a price unit: 0.0001 -> 4, 0.01 -> 2, 1 -> 0.
int DigitsOfUnit(double Unit);
// True when A and B agree to six decimals (truncated).
bool SameValue6(double A, double B);
// -1, 0 or 1 comparing A and B rounded to four decimals.
int CompareValue4(double A, double B);

// --- Quantity choices --------------------------------------------------------------------

// The pieces of S between separators, empty ones only with KeepEmpty; an empty piece after
// the last separator is never added.
void SplitString(const std::string& S, const std::string& Sep, std::vector<std::string>& List,
                 bool KeepEmpty = false);
// SplitString, then, when MaxQty is not 0, the pieces up to the first one above MaxQty, with
// MaxQty put in front when it is not among them.
void SplitQtyList(const std::string& S, const std::string& Sep, std::vector<std::string>& List,
                  int MaxQty, bool KeepEmpty = false);
// SplitQtyList, then every entry v written as Factor * v (2 decimals below 0.1, none above 9,
// one otherwise).
void FillScaledQtyList(const std::string& S, const std::string& Sep, std::vector<std::string>& List,
                       double Factor, int MaxQty, bool KeepEmpty = false);
// The values as decimal text; when Max is not 0, up to the first value above Max.
void FillIntList(const std::vector<int>& Values, std::vector<std::string>& List, int Max);
void FillScaledIntList(const std::vector<int>& Values, std::vector<std::string>& List, double Factor,
                       int Max);
// The index of the first entry whose number equals X; 0 when none does, -1 for an empty list.
int IndexOfValue(const std::vector<std::string>& List, double X);

// --- Time --------------------------------------------------------------------------------
// Second counts are on the local clock: seconds since 1970-01-01 00:00:00 local time, with
// no zone conversion. Formats take the tokens yyyy yy mm m dd d hh h nn n ss s zzz, '/' for
// the date separator, ':' for the time separator and quoted literals; "mm" right after an
// hour token means minutes.

int64_t UnixNow();
TDateTime UnixToDateTime(int64_t Seconds);
int64_t DateTimeToUnix(TDateTime T);
// "hh:nn:ss" of a second count.
std::string FormatUnixTime(int64_t Seconds);
// The machine's standard offset from UTC in whole hours, east positive.
int LocalZoneHours();
// T moved by ToZone - FromZone hours.
TDateTime ShiftZoneHours(int FromZone, int ToZone, TDateTime T);
std::string FormatDateTime(const std::string& Fmt, TDateTime T, char DateSep = '-');
// Empty for 0, "hh:nn:ss" below 1 (a time without date), else Fmt with DateSep for '/'.
void FormatDateTimeSep(const std::string& Fmt, char DateSep, std::string& S, TDateTime T);
// The same with "hh:nn" below 1.
void FormatDateTimeSepShort(const std::string& Fmt, char DateSep, std::string& S, TDateTime T);
void FormatUnixDateTime(int64_t Seconds, const std::string& Fmt, char DateSep, std::string& S);

// --- Validators --------------------------------------------------------------------------

// 18 characters, each a digit or a letter A..X in either case.
bool IsIdCardNumber(const std::string& S);
// More than 6 characters, each a digit or '-'.
bool IsPhoneNumber(const std::string& S);

// --- Files and processes -----------------------------------------------------------------

// The numbers of a file's version and Text "Major.Minor.Release.Build". Linux executables carry
// no version block: the running program answers the version its build wrote into it
// (BuildVersion.h), any other file none, with Text empty and the numbers 0.
void FileVersion(const std::string& FileName, int& Major, int& Minor, std::string& Text, int& Release,
                 int& Build);
// The id of the first running process whose executable base name equals ExeName
// (ASCII case-insensitively); 0 when none.
uint32_t FindProcessByName(const std::string& ExeName);
// Waits up to WaitMs for the process to end by itself, then kills it.
void KillProcess(uint32_t ProcessId, int WaitMs = 5000);
void KillProcessByName(const std::string& ExeName, int WaitMs = 5000);

// --- Cutting text ------------------------------------------------------------------------

// First = trimmed text before the first SepChar, S = trimmed rest after it; without a
// separator First = trimmed S and S becomes empty.
void TakeToken(std::string& S, char SepChar, std::string& First);
// TakeToken with a separator string; when First comes out empty it takes the rest instead
// and S becomes empty.
void TakeUntil(std::string& S, const std::string& Sep, std::string& First);
// Inner = trimmed text between the first Open and the next Close, S = trimmed text after that
// Close. False, with S unchanged and Inner empty, when either is missing.
bool TakeBetween(std::string& S, const std::string& Open, const std::string& Close, std::string& Inner);

// --- Ini ---------------------------------------------------------------------------------

// One Boolean from an ini file (an integer, true when non-zero); Default when the file,
// the section or the key is missing or the value is not a number.
bool IniReadBool(const std::string& FileName, const std::string& Section, const std::string& Key,
                 bool Default);
