/*
 * Builds the named labels, edits and check boxes the order dialogs lay out, and sizes read-only
 * edits to fit their text. Writes prices, lots and distances, falling back when the product is
 * unknown. Looks up the dialogs' words in one list indexed by TOrderWord. Checks a stop or limit
 * level against its bound and writes the broken rule from that list.
 */
#include "client/desk/orders/UOrderDlgParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionFrame>

#include "Public/AnsiCodec.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/model/UProducts.h"
#include "client/model/USYSResources.h"

QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Text) {
  auto* Label = new QLabel(Text, Parent);
  Label->setObjectName(Name);
  return Label;
}

QLineEdit* NewReadOnlyEdit(QWidget* Parent, const char* Name) {
  auto* Edit = new QLineEdit(Parent);
  Edit->setObjectName(Name);
  Edit->setReadOnly(true);
  return Edit;
}

QCheckBox* NewCheckBox(QWidget* Parent, const char* Name, const char* Caption) {
  auto* Box = new QCheckBox(QString::fromUtf8(Caption), Parent);
  Box->setObjectName(Name);
  return Box;
}

QLabel* NewFaultLine(QWidget* Parent, const char* Name) {
  QLabel* Line = NewLabel(Parent, Name);
  // One line's height is reserved while the label is empty, so the page does not jump when a rule
  // appears.
  Line->setMinimumHeight(Line->fontMetrics().height());
  return Line;
}

// The width QLineEdit itself would ask for a text: the text, the two pixels it keeps clear on
// either side, its margins, and the frame and padding the style (the skin's sheet) draws around.
void ShowWholeText(QLineEdit* Edit, const QString& Text) {
  Edit->setText(Text);
  // Puts the cursor at the start so the beginning of the text shows even before the width has
  // grown.
  Edit->setCursorPosition(0);
  const QFontMetrics Metrics = Edit->fontMetrics();
  const QMargins Around = Edit->textMargins() + Edit->contentsMargins();
  const int Width = Metrics.horizontalAdvance(Text) + 2 * 2 + Around.left() + Around.right();
  QStyleOptionFrame Option;
  Option.initFrom(Edit);
  // Sets the frame width QLineEdit itself passes to the style, so sizeFromContents adds the same
  // frame it would draw.
  Option.lineWidth = Edit->hasFrame() ? Edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &Option, Edit) : 0;
  Edit->setMinimumWidth(
      Edit->style()->sizeFromContents(QStyle::CT_LineEdit, &Option, QSize(Width, Metrics.height()), Edit).width());
}

void FillQtyCombo(QComboBox* Combo, const std::vector<TQtyChoice>& Choices, int Index) {
  // Clearing and adding items move the current index and would emit the combo's change signals;
  // the blocker silences them until it goes out of scope.
  const QSignalBlocker Quiet(Combo);
  Combo->clear();
  for (const TQtyChoice& Choice : Choices) Combo->addItem(QString::fromStdString(Choice.Text), Choice.Units);
  Combo->setCurrentIndex(Index);
}

QString DialogPriceText(double Price, const TProductItem* Product) {
  // Without a product the shortest exact form is used, so 1.085 reads "1.085" with no padded
  // zeros.
  return Product ? PriceText(Price, Product->Digit) : QString::number(Price, 'g', QLocale::FloatingPointShortest);
}

QString DialogLotsText(double Amount, const TProductItem* Product) {
  return Product ? LotsText(*Product, Amount) : QString();
}

QString DistanceHint(const QString& Prefix, double Distance, int Digit) {
  // Only an exact 0 gives an empty hint; any other distance, however small, is written at Digit
  // decimals.
  return Distance == 0 ? QString() : Prefix + " " + PriceText(Distance, Digit);
}

QStringList OrderWords(TSYSResources* Resources) {
  static const char* const Words[][2] = {
      {"ResultMarketOrder", "市价订单"},
      {"ResultPendingOrder", "委托订单"},
      {"ResultAtPrice", "于价位:"},
      {"ResultAt", "于价位"},
      {"ResultSucceeded", "成功"},
      {"ResultClose", "平仓"},
      {"HintFromMarket", "距离当前价格"},
      {"HintFromEntry", "距离委托价"},
      {"LimitEntry", "止盈"},
      {"StopEntry", "止损"},
      {"LeaveWaiting", "无法取消您的操作,系统已经接受你的请求,\n关闭这个窗口,并不会影响订单的执行"},
      {"StopAtMost", "止损价不得高于 %1"},
      {"StopAtLeast", "止损价不得低于 %1"},
      {"LimitAtMost", "止盈价不得高于 %1"},
      {"LimitAtLeast", "止盈价不得低于 %1"},
  };
  QStringList Texts;
  // The rows must stay in the order of TOrderWord, since callers index the list by it. Each
  // default is passed in GBK as the lookup's fallback and converted back.
  for (const auto& [Key, Default] : Words)
    Texts << (Resources ? GbkToQString(Resources->GetText("", Key, Utf8ToGbk(Default))) : QString::fromUtf8(Default));
  return Texts;
}

// A style sheet of the edit's own: the skin's sheet sets the edits' text colour, and a sheet
// outranks the palette.
void SetEditAlarm(QWidget* Edit, bool On) { Edit->setStyleSheet(On ? QStringLiteral("color: #FF0000;") : QString()); }

bool LevelAllowed(double Level, double Unchanged, const TOrderBound& Bound, int Digit) {
  // No level and an unchanged level pass before the bound is consulted, so an existing level
  // outside a new bound can still be resent.
  return Level == 0 || Level == Unchanged || WithinBound(Level, Bound.Price, Bound.AtLeast, Digit);
}

QString BoundRule(const QStringList& Words, bool Stop, const TOrderBound& Bound, int Digit) {
  // The rule follows from the kind of level and the bound's side. Words must be the list
  // OrderWords returned, and its %1 takes the bound's price.
  const TOrderWord Rule = Stop ? (Bound.AtLeast ? owStopAtLeast : owStopAtMost)
                               : (Bound.AtLeast ? owLimitAtLeast : owLimitAtMost);
  return Words[Rule].arg(PriceText(Bound.Price, Digit));
}
