// Price and money rounding of the record lists.
#pragma once

// Value rounded to Digits decimals (0 to 15): divided by the double nearest 10^-Digits,
// rounded to the nearest integer with ties to even, multiplied back by the same double.
double RoundTo(double Value, int Digits);
