/*
 * Splits a formatted price over two labels, the tail in a font 14 points larger and bold, under a
 * title label spanning both columns. An optional third row shows the extreme with its caption. A
 * left-button release inside the panel emits clicked.
 */
#include "client/desk/orders/UBigPricePanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>

#include "client/desk/base/UGridTexts.h"
#include "client/desk/orders/UOrderDlgParts.h"

TBigPricePanel::TBigPricePanel(QWidget* Parent, const TNames& Names, const QString& Title,
                               const QString& ExtremeCaption)
    : QFrame(Parent) {
  setObjectName(Names.Panel);
  setFrameShape(QFrame::StyledPanel);
  setCursor(Qt::PointingHandCursor);
  auto* Layout = new QGridLayout(this);
  Title_ = NewLabel(this, Names.Title, Title);
  Title_->setAlignment(Qt::AlignCenter);
  Title_->setAutoFillBackground(true);
  Head_ = NewLabel(this, Names.Head);
  Tail_ = NewLabel(this, Names.Tail);
  QFont Big = Tail_->font();
  Big.setPointSize(Big.pointSize() + 14);
  Big.setBold(true);
  Tail_->setFont(Big);
  Head_->setAlignment(Qt::AlignRight | Qt::AlignBottom);
  Tail_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  Layout->addWidget(Title_, 0, 0, 1, 2);
  Layout->addWidget(Head_, 1, 0);
  Layout->addWidget(Tail_, 1, 1);
  // With no Extreme name the panel has neither the caption nor the extreme label, and Extreme_
  // stays null, so ShowExtreme then does nothing.
  if (!Names.Extreme) return;
  Layout->addWidget(NewLabel(this, Names.ExtremeCaption, ExtremeCaption), 2, 0);
  Extreme_ = NewLabel(this, Names.Extreme);
  Layout->addWidget(Extreme_, 2, 1);
}

QString TBigPricePanel::Title() const { return Title_->text(); }

void TBigPricePanel::SetTitle(const QString& Text) { Title_->setText(Text); }

void TBigPricePanel::SetTitleStyle(const QString& StyleSheet) { Title_->setStyleSheet(StyleSheet); }

void TBigPricePanel::ShowPrice(double Price, int Digit) {
  const QString Text = PriceText(Price, Digit);
  // The tail is the text's last two characters, or three when Digit is 1. For example "1.08505"
  // splits into "1.085" and "05", and "123.4" into "12" and "3.4". qMax keeps the head's length
  // from going negative when the text is shorter than the tail.
  const int TailLength = Digit == 1 ? 3 : 2;
  Head_->setText(Text.left(qMax(0, Text.size() - TailLength)));
  Tail_->setText(Text.right(TailLength));
}

void TBigPricePanel::ShowExtreme(double Price, int Digit) {
  if (Extreme_) Extreme_->setText(PriceText(Price, Digit));
}

void TBigPricePanel::mouseReleaseEvent(QMouseEvent* Event) {
  // Counts only a release that is still inside the panel, so pressing and then dragging off does
  // not click. The base handler still runs either way.
  if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint())) emit clicked();
  QFrame::mouseReleaseEvent(Event);
}
