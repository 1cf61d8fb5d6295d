// The first window: account type, language, account and password, and on a second panel the
// network line, the server and the firewall; runs the login and the account download.
#pragma once

#include <QDialog>
#include <QPoint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;
class TAppDM;

class TfrmLoginX : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmLoginX(TAppDM& DM, QWidget* Parent = nullptr);

  // Shows the dialog modally; true when the user logged in and the account arrived.
  bool Execute();

  // The progress callbacks handed to the account download.
  void DownloadStart(int Max);
  void DownloadProgress(int Step);
  void DownloadDone();

  // Also the close glyph, Escape and the window's close: an attempt under way is abandoned.
  void reject() override;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

 private:
  void BuildMainPanel();
  void BuildOptionPanel();
  void FormCreate();
  void FillServers();
  void cmblanguageChange();
  enum class TAttemptEnd { Done, LoginFailed, DownloadFailed, Cancelled };
  class TBusyHold;

  void BitBtn4Click();
  TAttemptEnd RunAttempt(const std::string& Password, std::string& ErrorText);
  void SetBusy(bool Busy);
  void btnCancelClick();
  void TogglePanels();
  void btnOptionCancelClick();
  // The firewall's host, port, user and password mean something only with a firewall type.
  void ComboBox1Change();
  void Label4Click();
  void lblConfirmClick();
  bool TakeFirewallSettings();
  void SaveChoices(int ServerIndex, int NetLine);

  TAppDM& DM_;

  QLabel* Image1;
  QLabel* Image2;
  QLabel* lblSoftName;
  QWidget* RzPanel1;
  QComboBox* cmbtype;
  QLabel* Label4;
  QComboBox* cmblanguage;
  QLabel* lblConfirm;
  QCheckBox* chbConfirm;
  QComboBox* cmbUser;
  QCheckBox* chbRemind;
  QLabel* Label10;
  QLineEdit* edtPwd;
  QPushButton* BitBtn4;
  QPushButton* BitBtn1;
  QPushButton* btnCancel;
  QLabel* lblHomePage;
  QProgressBar* ProgressBar1;

  QWidget* pnOption;
  QComboBox* cmbNet;
  QComboBox* cmbServer;
  QComboBox* ComboBox1;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QLineEdit* Edit4;
  QPushButton* AdvGlowButton1;
  QPushButton* btnOptionCancel;

  // The options panel's choices as they were when it opened, for its Cancel.
  struct TOptions {
    int Net, Server, ProxyType;
    QString Host, Port, User, Password;
  };
  TOptions OptionsAtOpen_{};
  TOptions CurrentOptions() const;
  void ShowOptions(const TOptions& Options);

  // An attempt runs inside the trading operations' waits, which keep the event loop turning: the
  // dialog stays responsive but only to a cancel, which takes effect when the wait returns.
  bool Busy_ = false;
  bool Cancelled_ = false;
  bool Dragging_ = false;
  QPoint DragOffset_;
};
