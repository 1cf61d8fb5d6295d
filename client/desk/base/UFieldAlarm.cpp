#include "client/desk/base/UFieldAlarm.h"

#include <QLabel>

namespace {
const char kNormalStyle[] = "NormalStyle";
}

void SetNormalStyle(QLabel* Label, const char* StyleSheet) {
  Label->setProperty(kNormalStyle, QString::fromUtf8(StyleSheet));
  Label->setStyleSheet(QString::fromUtf8(StyleSheet));
}

// A per-widget style sheet, because the application's style sheet outranks the palette.
void SetFieldAlarm(QLabel* Label, bool On) {
  Label->setStyleSheet(On ? QStringLiteral("color: #FF0000;") : Label->property(kNormalStyle).toString());
}

void RaiseFieldAlarm(QLabel* Label, QWidget* Field) {
  SetFieldAlarm(Label, true);
  Field->setFocus();
}
