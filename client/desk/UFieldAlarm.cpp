#include "client/desk/UFieldAlarm.h"

#include <QLabel>

// A per-widget style sheet, because the application's style sheet outranks the palette.
void SetFieldAlarm(QLabel* Label, bool On) { Label->setStyleSheet(On ? QStringLiteral("color: #FF0000;") : QString()); }

void RaiseFieldAlarm(QLabel* Label, QWidget* Field) {
  SetFieldAlarm(Label, true);
  Field->setFocus();
}
