#include "client/desk/orders/UOrderDlgParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Public/AnsiCodec.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/model/UProducts.h"
#include "client/model/USYSResources.h"

TPricePanel::TPricePanel(QWidget* Parent) : QFrame(Parent) {
  setFrameShape(QFrame::StyledPanel);
  setCursor(Qt::PointingHandCursor);
}

void TPricePanel::mouseReleaseEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint())) emit clicked();
  QFrame::mouseReleaseEvent(Event);
}

void SplitPrice(double Price, int Digit, QString& Head, QString& Tail) {
  const QString Text = PriceText(Price, Digit);
  const int TailLength = Digit == 1 ? 3 : 2;
  Head = Text.left(qMax(0, Text.size() - TailLength));
  Tail = Text.right(TailLength);
}

void FillQtyCombo(QComboBox* Combo, const std::vector<TQtyChoice>& Choices, int Index) {
  const QSignalBlocker Quiet(Combo);
  Combo->clear();
  for (const TQtyChoice& Choice : Choices) Combo->addItem(QString::fromStdString(Choice.Text), Choice.Units);
  Combo->setCurrentIndex(Index);
}

int SelectedUnits(const QComboBox* Combo) { return Combo->currentIndex() < 0 ? 0 : Combo->currentData().toInt(); }

double SelectedLots(const QComboBox* Combo, double LotFactor) { return SelectedUnits(Combo) * LotFactor; }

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

QString DialogPriceText(double Price, const TProductItem* Product) {
  return Product ? PriceText(Price, Product->Digit) : QString::number(Price, 'g', QLocale::FloatingPointShortest);
}

QString DialogLotsText(double Amount, const TProductItem* Product) {
  return Product ? LotsText(*Product, Amount) : QString();
}

QString DistanceHint(const QString& Prefix, double Distance, int Digit) {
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
  };
  QStringList Texts;
  for (const auto& [Key, Default] : Words)
    Texts << (Resources ? GbkToQString(Resources->GetText("", Key, Utf8ToGbk(Default))) : QString::fromUtf8(Default));
  return Texts;
}

void TPriceSpinEdit::stepBy(int Steps) {
  QDoubleSpinBox::stepBy(Steps);
  emit stepped();
}

TPriceSpinEdit* NewPriceEdit(QWidget* Parent, const char* Name, int Digit) {
  auto* Edit = new TPriceSpinEdit(Parent);
  Edit->setObjectName(Name);
  Edit->setRange(0, 1e9);
  Edit->setDecimals(Digit);
  Edit->setMinimumWidth(110);
  return Edit;
}

void SetPriceEditDigits(QDoubleSpinBox* Edit, int Digit, double Step) {
  Edit->setDecimals(Digit);
  Edit->setSingleStep(Step);
}

void SetEditAlarm(QWidget* Edit, bool On) {
  QPalette Palette = Edit->palette();
  Palette.setColor(QPalette::Text, On ? QColor(255, 0, 0) : QApplication::palette(Edit).color(QPalette::Text));
  Edit->setPalette(Palette);
}

QWidget* AddMessagePage(QTabWidget* PageControl, const char* Name, const char* Caption, const char* LabelName,
                        const char* ButtonName, const char* ButtonCaption, QLabel*& Label, QPushButton*& Button) {
  auto* Page = new QWidget(PageControl);
  Page->setObjectName(Name);
  auto* Layout = new QVBoxLayout(Page);
  Label = new QLabel(Page);
  Label->setObjectName(LabelName);
  Label->setAlignment(Qt::AlignCenter);
  Label->setWordWrap(true);
  Button = new QPushButton(QString::fromUtf8(ButtonCaption), Page);
  Button->setObjectName(ButtonName);
  Layout->addStretch();
  Layout->addWidget(Label);
  Layout->addStretch();
  Layout->addWidget(Button, 0, Qt::AlignCenter);
  PageControl->addTab(Page, QString::fromUtf8(Caption));
  return Page;
}

QTabWidget* AddTitledPages(QDialog* Dialog, QLabel*& Title) {
  auto* Layout = new QVBoxLayout(Dialog);
  Title = NewLabel(Dialog, "Label1");
  QFont Font = Title->font();
  Font.setBold(true);
  Font.setPointSize(Font.pointSize() + 3);
  Title->setFont(Font);
  Layout->addWidget(Title);
  auto* Pages = new QTabWidget(Dialog);
  Pages->setObjectName("PageControl1");
  Layout->addWidget(Pages);
  return Pages;
}

QWidget* AddWaitingPage(QTabWidget* PageControl, const char* ButtonName, QPushButton*& Cancel) {
  QLabel* Text = nullptr;
  QWidget* Page = AddMessagePage(PageControl, "tbsWaiting", "等待", "Label24", ButtonName, "取消操作", Text, Cancel);
  Text->setText(QString::fromUtf8("请等待,订单正在处理...\n\n请等待系统回应,可能需要等一会"));
  return Page;
}

bool AskLeaveWaiting(QWidget* Owner, const QString& Question) { return AskYesNo(Owner, Question); }
