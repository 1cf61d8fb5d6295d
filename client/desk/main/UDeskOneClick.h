// One-click trading: a switch, off until the trader turns it on and confirms once that orders will
// go without a dialog, remembered per account. While it is on, the chart's Sell and Buy buttons and
// the quote tiles' price halves send a market order of the lots chosen beside them at once; a
// second click within the double-click time opens the order dialog instead. The orders go the
// order dialog's way; what is sent and anything refused is told in the journal and as a notice.
#pragma once

#include <QObject>
#include <QStringList>
#include <string>
#include <vector>

#include "client/session/UOrderEntry.h"
#include "client/session/UOrderResult.h"

class QAction;
class QComboBox;
class QTimer;
class QWidget;
class TAppDM;
class TDeskJournal;
class TDeskTradingFile;

class TDeskOneClick : public QObject, public TOrderResultReceiver {
  Q_OBJECT

 public:
  // Window owns the switch and the lots boxes until they are placed.
  TDeskOneClick(TAppDM& DM, TDeskTradingFile& File, TDeskJournal& Journal, QWidget* Window);
  ~TDeskOneClick() override;

  // The checkable switch, for a menu and a tool band.
  QAction* Switch() const { return actOneClick_; }
  bool On() const;
  // A caption and a list of lots for a place that trades at a click: shown while the switch is on,
  // greyed while the session is not current. Every box shows the one choice.
  QWidget* NewLotsBox(const char* CaptionName, const char* ListName);
  // A click on Side (0 sell, 1 buy) of Symbol while the switch is on.
  void Click(const std::string& Symbol, int Side);
  void SetSessionCurrent(bool Current);

  void DoOrderResult(const TOrderResult& Result) override;

 signals:
  void OnSwitched(bool On);
  // A double click: the trader wants the order dialog of Symbol.
  void OnDialog(const std::string& Symbol);
  void OnNotice(const QString& Text);

 private:
  void Toggled(bool On);
  bool Confirmed();
  void ChooseLots(int Index);
  void ClickTimeout();
  void Send(const std::string& Symbol, int Side);
  // A line for the journal that must not be missed: also a notice.
  void Tell(const QString& Line);

  TAppDM& DM_;
  TDeskTradingFile& File_;
  TDeskJournal& Journal_;
  QWidget* Window_;
  QStringList Texts_;  // in the order of the one-click text table
  QAction* actOneClick_;
  std::vector<TQtyChoice> Choices_;
  int LotsIndex_ = 0;
  std::vector<QWidget*> LotsBoxes_;
  std::vector<QComboBox*> LotsLists_;
  // The click waiting to be told from a double click.
  QTimer* ClickTimer_;
  std::string ClickSymbol_;
  int ClickSide_ = 0;
};
