// Invalid input turns the field's label red until the next attempt.
#pragma once

class QLabel;
class QWidget;

// A label's own style, which the alarm replaces while it is on.
void SetNormalStyle(QLabel* Label, const char* StyleSheet);
// Red (colour value 255) on, the label's normal colour off.
void SetFieldAlarm(QLabel* Label, bool On);
// Marks Label red and moves the focus to Field.
void RaiseFieldAlarm(QLabel* Label, QWidget* Field);
