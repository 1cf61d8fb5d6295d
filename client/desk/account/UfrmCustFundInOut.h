// The dealer's deposit and withdrawal page in a window of its own.
#pragma once

#include <QDialog>

class QWebEngineView;
class TSYSResources;

class TfrmCustFundInOut : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmCustFundInOut(TSYSResources& Resources, QWidget* Parent = nullptr);

  // Navigates to Address; the caller shows the window modally.
  void Navigate(const QString& Address);
  QWebEngineView* Browser() const { return Browser_; }

 private:
  QWebEngineView* Browser_;
};
