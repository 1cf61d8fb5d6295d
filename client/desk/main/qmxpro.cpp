// qmxpro: the trading client. It starts only when the updater (or a developer) asks for it,
// logs in through the login dialog and then runs the main window until the user leaves.
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "Public/DebugLog.h"
#include "Public/ToolsUtils.h"
#include "client/desk/base/UDeskSkin.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/main/UfrmExplorer.h"
#include "client/desk/login/UfrmLoginX.h"
#include "client/session/UAppDM.h"
#include "client/session/UStartSwitches.h"

namespace {

// Exceptions that reach the message loop are logged and swallowed: the desk keeps running.
class TQmxApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* Receiver, QEvent* Event) override {
    try {
      return QApplication::notify(Receiver, Event);
    } catch (const std::exception& E) {
      DebugLogFmt("Application Error: %s", E.what());
    } catch (...) {
      DebugLog("Application Error: unknown exception");
    }
    return false;
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  // The deposit page's web engine shares its drawing context; it must be said before the
  // application object exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  TQmxApplication App(argc, argv);
  const QString Icon = QString::fromStdString(JoinPath({AppDir(), "qmx.ico"}));
  if (QFile::exists(Icon)) QApplication::setWindowIcon(QIcon(Icon));
  QCoreApplication::setApplicationName(QStringLiteral("Orvalle Trade System"));

  const std::vector<std::string> Args(argv + 1, argv + argc);
  const TStartMode Mode = StartModeOf(Args);
  if (!Mode.MayStart) return 0;

  ApplyDeskSkin(App);
  TAppDM DM(AppDir(), Mode.DebugMode);
  DM.DataModuleCreate();
  {
    TfrmLoginX Login(DM);
    if (!Login.Execute()) return 0;
  }
  TfrmExplorer Main(DM);
  ShowMaximized(Main);
  return App.exec();
}
