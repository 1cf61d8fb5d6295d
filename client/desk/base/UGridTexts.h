// The number and time texts of the desk: every money figure and percentage on a grid, the
// status line or a dialog is written by these, so that one figure reads alike everywhere.
#pragma once

#include <QString>

#include "Public/PropTable.h"

class TProductItem;

// Thousands separators and 2 decimals.
QString MoneyText(double Value, bool BlankIfZero = false);
// The money format followed by "%".
QString PercentText(double Value);
// Exactly Digits decimals.
QString PriceText(double Value, int Digits, bool BlankIfZero = false, bool Thousands = false);
// Amount in lots of the product: 2 decimals below 0.1, else 1.
QString LotsText(const TProductItem& Product, double Amount, bool Thousands = false);
// "yyyy.mm.dd hh:nn", empty for 0; a time without date as "hh:nn:ss", or "hh:nn" when Short.
QString DateTimeText(TDateTime Value, bool Short = false);
