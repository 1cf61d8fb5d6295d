// The desk's pictures, drawn once on first use and kept for the run: "CHART", "NEWS",
// "TICK_UP", "TICK_DOWN", "ARROW_UP3", "ARROW_DOWN3". An unknown name gives a null pixmap.
#pragma once

#include <QPixmap>
#include <QString>

QPixmap DeskPicture(const QString& Name);
