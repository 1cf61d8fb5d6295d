// The frame of the new order and the position dialogs: a bold title "Label1" over the page
// control "PageControl1", which holds the dialog's entry pages and after them the waiting, the
// done and the failed page. An entry page shows with its sibling entry tabs, a result page alone.
#pragma once

#include <QString>
#include <vector>

class QDialog;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

class TOrderPages {
 public:
  // The object names of one dialog's result controls, as its language entries know them.
  struct TNames {
    const char* WaitingButton;
    const char* DoneText;
    const char* DoneButton;
    const char* FailedCaption;
    const char* FailedText;
    const char* FailedButton;
  };

  explicit TOrderPages(QDialog* Dialog);
  TOrderPages(const TOrderPages&) = delete;
  TOrderPages& operator=(const TOrderPages&) = delete;

  // The parent of the entry pages the dialog builds.
  QTabWidget* Control() const { return Control_; }
  void SetTitle(const QString& Text);
  // The entry pages come first, in their tab order; then the result pages, once.
  void AddEntryPage(QWidget* Page, const char* Caption);
  // LeaveQuestion is what the waiting page's cancel asks before the dialog goes.
  void AddResultPages(const TNames& Names, const QString& LeaveQuestion);

  QWidget* Current() const;
  bool Waiting() const;
  void ShowEntry(QWidget* Page);
  void ShowWaiting();
  // A result page's OK takes Enter and Space.
  void ShowDone(const QString& Sentence);
  // Its OK returns to the entry page the order was sent from.
  void ShowFailed(const QString& Reason);

 private:
  bool IsEntry(const QWidget* Page) const;
  void Show(QWidget* Page);
  void ShowResult(QWidget* Page, QPushButton* Ok);
  QWidget* AddMessagePage(const char* Name, const char* Caption, const char* LabelName, const char* ButtonName,
                          const char* ButtonCaption, QLabel*& Label, QPushButton*& Button);

  QDialog* Dialog_;
  QLabel* Title_;
  QTabWidget* Control_;
  std::vector<QWidget*> Entries_;
  QWidget* WaitingPage_ = nullptr;
  QWidget* DonePage_ = nullptr;
  QWidget* FailedPage_ = nullptr;
  QLabel* DoneText_ = nullptr;
  QLabel* FailedText_ = nullptr;
  QPushButton* DoneButton_ = nullptr;
  QPushButton* FailedButton_ = nullptr;
  QWidget* SentFrom_ = nullptr;
};
