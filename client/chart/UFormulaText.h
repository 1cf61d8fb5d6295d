// Text rules shared by the formula compiler and the evaluator: case folding, quotes, the
// target marker, the attribute tail, operators and the cutting of lists.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace formula {

constexpr size_t npos = std::string::npos;

// Folds ASCII letters, leaving the second byte of a GBK character alone (it may fall in
// the range of the letters).
std::string Lower(const std::string& S);
// Blanks outside single quotes removed and letters outside them upper-cased.
std::string Normalize(const std::string& S);

// Every occurrence of From (ASCII case ignored when NoCase) replaced by To.
void ReplaceAll(std::string& S, const std::string& From, const std::string& To,
                bool NoCase = false);

// The words AND and OR turned into & and |, where the language takes them as operators.
void ReplaceAndOr(std::string& S);

bool IsOperatorChar(char Ch);

// Operators outside quotes, <= and >= counting once, a '-' after '(' or ',' (or at the start
// when the text begins an argument) not counting.
int CountOperators(const std::string& S, bool StartsArgument = false);

// The target marker: position and length (2 for ":=", else 1), or {npos, 0}. With
// RequireParen an '=' only counts when a '(' follows it.
std::pair<size_t, size_t> FindTargetMarker(const std::string& S, bool RequireParen);

// Where the attribute tail of an expression starts (its leading ','), or npos.
size_t AttributeStart(const std::string& Expr);

// Cuts Text at Sep; the first quoted literal of Text, and each repetition of it, is not cut.
std::vector<std::string> CutProtected(const std::string& Text, char Sep);

}  // namespace formula
