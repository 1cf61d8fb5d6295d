#include "client/desk/base/UDeskSkin.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

void ApplyDeskSkin(QApplication& App) {
  // The desk names the faces of its original platform; these are the nearest shipped here.
  const QStringList cjk = {QStringLiteral("WenQuanYi Micro Hei")};
  QFont::insertSubstitutions(QStringLiteral("宋体"), cjk);
  for (const char* face : {"Tahoma", "Microsoft Sans Serif", "MS Sans Serif"})
    QFont::insertSubstitutions(QString::fromLatin1(face), {QStringLiteral("DejaVu Sans Condensed"), cjk[0]});

  // The library's resources are linked statically and must be registered by hand.
  Q_INIT_RESOURCE(desk);
  App.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

  QPalette pal;
  pal.setColor(QPalette::Window, QColor(DeskColors::Frame));
  pal.setColor(QPalette::WindowText, QColor(DeskColors::FrameText));
  pal.setColor(QPalette::Base, QColor(DeskColors::Band));
  pal.setColor(QPalette::AlternateBase, QColor(DeskColors::BandAlt));
  pal.setColor(QPalette::Text, QColor(DeskColors::FrameText));
  pal.setColor(QPalette::Button, QColor(43, 50, 59));
  pal.setColor(QPalette::ButtonText, QColor(238, 242, 246));
  pal.setColor(QPalette::Highlight, QColor(47, 111, 179));
  pal.setColor(QPalette::HighlightedText, Qt::white);
  pal.setColor(QPalette::ToolTipBase, QColor(43, 58, 74));
  pal.setColor(QPalette::ToolTipText, Qt::white);
  pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
  pal.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(107, 119, 133));
  App.setPalette(pal);
  // The style draws the edge of a check box's square and of a radio button's circle in the window
  // colour darkened, which on the dark frame leaves an unticked box invisible: the marks get a
  // light window colour of their own for that edge, around the edits' dark well.
  QPalette marks = pal;
  marks.setColor(QPalette::Window, QColor(176, 188, 202));
  marks.setColor(QPalette::Base, QColor(17, 22, 27));
  App.setPalette(marks, "QCheckBox");
  App.setPalette(marks, "QRadioButton");

  QFont font = App.font();
  font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), font.family()});
  font.setPointSize(9);
  App.setFont(font);

  QFile sheet(QStringLiteral(":/desk/skin/desk.qss"));
  if (sheet.open(QIODevice::ReadOnly)) App.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}
