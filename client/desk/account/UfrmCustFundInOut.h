// The dealer's deposit and withdrawal page in a window of its own.
#pragma once

#include <QDialog>

class QWebEngineView;
class TSYSResources;

class TfrmCustFundInOut : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmCustFundInOut(TSYSResources& Resources, QWidget* Parent = nullptr);

  // Whether Address is a web page (http or https): only those are opened, so that a manifest
  // cannot make the window read the trader's own files.
  static bool IsWebAddress(const QString& Address);
  // Navigates to Address, a web address; the caller shows the window modally.
  void Navigate(const QString& Address);
  QWebEngineView* Browser() const { return Browser_; }

 private:
  QWebEngineView* Browser_;
};
