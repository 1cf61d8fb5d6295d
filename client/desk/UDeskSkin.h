// The desk's one look, applied to the whole application once at start.
#pragma once

class QApplication;

void ApplyDeskSkin(QApplication& App);
