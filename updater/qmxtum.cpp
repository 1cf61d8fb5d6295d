// qmxtum: brings the program folder up to date from the update server, then starts the client.
#include <filesystem>

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include "Public/DebugLog.h"
#include "Public/ToolsUtils.h"
#include "updater/UUpdateClient.h"

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  const std::string Icon = JoinPath({AppDir(), "qmx.ico"});
  std::error_code Error;
  if (std::filesystem::exists(Icon, Error)) App.setWindowIcon(QIcon(QString::fromStdString(Icon)));
  try {
    TfrmUpdateClient Form(AppDir());
    Form.show();
    return App.exec();
  } catch (const std::exception& E) {
    // Without its manifest the updater knows neither server nor list: nothing to run.
    DebugLogFmt("qmxtum: %s", E.what());
    QMessageBox::critical(nullptr, QString(), QString::fromLocal8Bit(E.what()));
    return 1;
  }
}
