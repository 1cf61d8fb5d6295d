/*
 * Converts the engine's UTF-8 source texts into the client's GBK bytes.
 */
#include "client/chart/UFormulaMessage.h"

#include "Public/AnsiCodec.h"

std::string FormulaText(const char* Utf8) { return Utf8ToGbk(Utf8); }
