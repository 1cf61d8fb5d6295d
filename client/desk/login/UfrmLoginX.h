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
  void LanguageChange();
  enum class TAttemptEnd { Done, LoginFailed, DownloadFailed, Cancelled };
  class TBusyHold;

  void LogInClick();
  TAttemptEnd RunAttempt(const std::string& Password, std::string& ErrorText);
  void SetBusy(bool Busy);
  void CancelClick();
  void TogglePanels();
  void OptionCancelClick();
  // The firewall's host, port, user and password mean something only with a firewall type.
  void ProxyTypeChange();
  void RegisterClick();
  void AgreementClick();
  bool TakeFirewallSettings();
  void SaveChoices(int ServerIndex, int NetLine);

  TAppDM& DM_;

  QLabel* Background_;
  QLabel* CloseMark_;
  QLabel* SoftName_;
  QWidget* MainPanel_;
  QComboBox* AccountType_;
  QLabel* RegisterLink_;
  QComboBox* Language_;
  QLabel* AgreementLink_;
  QCheckBox* Agreed_;
  QComboBox* Account_;
  QCheckBox* Remember_;
  QLabel* PasswordLabel_;
  QLineEdit* Password_;
  QPushButton* LogIn_;
  QPushButton* Settings_;
  QPushButton* Cancel_;
  QLabel* HomePage_;
  QProgressBar* Progress_;

  QWidget* OptionPanel_;
  QComboBox* NetLine_;
  QComboBox* Server_;
  QComboBox* ProxyType_;
  QLineEdit* ProxyHost_;
  QLineEdit* ProxyPort_;
  QLineEdit* ProxyUser_;
  QLineEdit* ProxyPassword_;
  QPushButton* OptionOk_;
  QPushButton* OptionCancel_;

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
