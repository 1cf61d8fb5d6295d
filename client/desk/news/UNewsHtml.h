// A news item's description as the detail window shows it. The description is HTML from a
// server outside the dealer's programs, and the viewer lays it out on the desk's only thread:
// nested tables cost twice as much per level, and a few hundred bytes of them held the desk for
// minutes. No I/O and no widgets here.
#pragma once

#include <QString>

// Nesting of the markup that is kept; deeper elements lose their markup, not their text.
constexpr int kMaxNewsNesting = 8;
// What the viewer gets at most: characters, markup included, and lines (paragraphs, list items
// and line breaks). A description beyond either is cut and ends in "…".
constexpr qsizetype kMaxNewsHtmlLength = 32 * 1024;
constexpr int kMaxNewsLines = 1000;

// The description's text with its simple markup only: b, i, u, em, strong, p, br, lists and
// links to http or https addresses, nested at most kMaxNewsNesting deep and without any
// attribute but a link's address. Tables, blocks and every other element are dropped and their
// text kept (cells apart by a blank, rows and blocks by a line break); scripts, style sheets,
// comments and the head are dropped with their text. Linear in the description's length.
QString SafeNewsHtml(const QString& Description);
