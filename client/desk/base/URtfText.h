// The agreement text ships as a rich-text (RTF) file; the widgets show HTML, so the file's
// paragraphs and bold/italic runs are carried over and everything else is dropped.
#pragma once

#include <QString>
#include <string>

// Rtf is the file's bytes; "\'hh" escapes are GBK bytes and "\uN" Unicode characters.
// Unknown control words and destination groups (font and colour tables, "\*" groups, pictures)
// are skipped; the result is well-formed HTML even for a truncated file.
QString RtfToHtml(const std::string& Rtf);
