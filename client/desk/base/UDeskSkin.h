// The desk's one look, applied to the whole application once at start, and the colours that
// the grids and tiles paint themselves with, kept here so that every surface shares them.
#pragma once

#include <QtGui/qrgb.h>

class QApplication;

void ApplyDeskSkin(QApplication& App);

namespace DeskColors {
constexpr QRgb Frame = qRgb(29, 35, 42);
constexpr QRgb FrameText = qRgb(227, 232, 238);
constexpr QRgb Border = qRgb(58, 68, 80);
// Data surfaces: grid rows alternate between the two bands.
constexpr QRgb Band = qRgb(27, 33, 40);
constexpr QRgb BandAlt = qRgb(34, 42, 51);
constexpr QRgb Selection = qRgb(44, 78, 112);
// The skin's accent (the chosen tab, the default button, a focused field): also the frame of
// the chosen quote tile.
constexpr QRgb Accent = qRgb(224, 160, 48);
constexpr QRgb PositionSelection = qRgb(112, 74, 24);
// Rising prices are red and falling prices green, the desk's convention; bright enough to read
// as text on the dark bands, and deep enough as a flash background to carry white digits.
constexpr QRgb Rise = qRgb(255, 92, 92);
constexpr QRgb Fall = qRgb(52, 204, 112);
constexpr QRgb RiseFlash = qRgb(150, 32, 40);
constexpr QRgb FallFlash = qRgb(22, 112, 60);
constexpr QRgb FlashText = qRgb(255, 255, 255);
constexpr QRgb BidCell = qRgb(26, 42, 60);
constexpr QRgb AskCell = qRgb(52, 32, 40);
constexpr QRgb Inactive = qRgb(128, 128, 128);
}  // namespace DeskColors
