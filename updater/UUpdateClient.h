// The updater's window: checks the update server, brings the program folder up to date
// and starts the client.
#pragma once

#include <memory>
#include <string>

#include <QWidget>

class QLabel;
class QTimer;
class TFtpClient;
class TSoftDistribution;
class TUpdateItem;
class TUpdateItems;

class TfrmUpdateClient : public QWidget {
  Q_OBJECT

 public:
  // ProgramDir is the folder to keep up to date: the manifest's, the update list's files'
  // and the started program's. Throws when its "Distribution.dst" cannot be loaded.
  explicit TfrmUpdateClient(const std::string& ProgramDir, QWidget* Parent = nullptr);
  ~TfrmUpdateClient() override;

  void RunUpdate();
  bool CheckForUpdates();
  bool DownloadAll();
  bool UpdateFile(const TUpdateItem& Item);
  void LaunchTarget();
  void SetStatus(const QString& Text);

 signals:
  void StatusChanged(const QString& Text);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void FormCreate();
  void Timer1Timer();
  void Timer2Timer();
  void Image2Click();
  void FtpClientWork();
  std::string UpdateListName() const;
  bool ProgramExists(const char* Name) const;

  std::string ProgramDir_;
  QLabel* Image1 = nullptr;
  QLabel* lblTitle = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Image2 = nullptr;
  QTimer* Timer1 = nullptr;
  QTimer* Timer2 = nullptr;
  std::unique_ptr<TFtpClient> FtpClient;
  std::unique_ptr<TSoftDistribution> Distribution;
  std::unique_ptr<TUpdateItems> UpdateItems;
  bool Running_ = false;
};
