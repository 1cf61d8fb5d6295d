// Where a trailing stop puts a position's stop at the product's current quotes, and whether that
// moves it: a trailing stop only ever tightens a stop, never loosens one.
#pragma once

class TProductItem;

// The least distance a trailing stop of the product may keep, in points (units of its last
// decimal): its minimum stop distance, which the modify request is checked against, and at least
// one point.
int MinTrailingPoints(const TProductItem& Product);
// The stop a trailing stop of Points sets for a position of Side (0 sell, 1 buy): the bid less
// the distance for a buy, the ask plus it for a sell, in the product's decimals; 0 while the
// product has no quote to close at.
double TrailingLevel(const TProductItem& Product, int Side, int Points);
// Whether Level is a tighter stop than Stop for a position of Side: higher for a buy, lower for a
// sell, by at least one point of Digit decimals. No level (0) tightens nothing; any level tightens
// no stop (0).
bool TightensStop(int Side, double Level, double Stop, int Digit);
