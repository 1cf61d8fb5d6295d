// The updater's window: shows an update run (TUpdateEngine) and lets the user interrupt it.
#pragma once

#include <memory>
#include <string>

#include <QWidget>

class QLabel;
class QTimer;
class TUpdateEngine;
enum class TUpdateState;

class TfrmUpdateClient : public QWidget {
  Q_OBJECT

 public:
  // ProgramDir is the folder to keep up to date: the manifest's, the update list's files'
  // and the started program's. Throws when its "Distribution.dst" cannot be loaded.
  explicit TfrmUpdateClient(const std::string& ProgramDir, QWidget* Parent = nullptr);
  ~TfrmUpdateClient() override;

  void RunUpdate();
  void LaunchTarget();
  void SetStatus(const QString& Text);
  // The run the window shows; its limits may be set before the run starts.
  TUpdateEngine& Engine() { return *Engine_; }

 signals:
  void StatusChanged(const QString& Text);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void FormCreate();
  void Timer1Timer();
  void Timer2Timer();
  void Image2Click();
  void EngineStateChanged(TUpdateState State);

  QLabel* Image1 = nullptr;
  QLabel* lblTitle = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Image2 = nullptr;
  QTimer* Timer1 = nullptr;
  QTimer* Timer2 = nullptr;
  std::unique_ptr<TUpdateEngine> Engine_;
};
