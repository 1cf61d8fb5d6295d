#include "updater/UUpdateClient.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include "Public/AnsiCodec.h"
#include "Public/DebugLog.h"
#include "Public/SoftDistribution.h"
#include "Public/ToolsUtils.h"
#include "updater/UFtpClient.h"
#include "updater/UUpdateItem.h"

namespace {

const char* const kFtpUser = "ftpacct";
const char* const kFtpPassword = "Jb4nqTe8wYx";
const char* const kLaunchSwitch = "-QMXUM";
const char* const kAdminProgram = "qmxadmin";
const char* const kManagerProgram = "qmxmanager";
const char* const kClientProgram = "qmxpro";

constexpr int kFormWidth = 417;
constexpr int kFormHeight = 344;
constexpr int kCloseSize = 17;
constexpr int kBackColorValue = 7032358;
// An update list is a few records per file; anything near this size is not one.
constexpr int64_t kMaxUpdateListSize = 16 << 20;

const char* const kStatusStarting = "系统正在启动. . . ";
const char* const kStatusChecking = "检查系统更新";
const char* const kStatusDone = "更新完成.";
const char* const kStatusUpdating[] = {"正在更新", "正在更新 .", "正在更新 . .", "正在更新 . . ."};
const char* const kAbortQuestion = "程序正在更新,是否中断操作?";
const char* const kAskCaption = "询问";

std::string ProgramFile(const char* Name) {
#ifdef _WIN32
  return std::string(Name) + ".exe";
#else
  return Name;
#endif
}

// Colour values hold red in the low byte and blue in the third.
QColor ColorOfValue(int Value) { return QColor(Value & 0xFF, (Value >> 8) & 0xFF, (Value >> 16) & 0xFF); }

QPixmap BackgroundPicture() {
  QPixmap Picture(kFormWidth, kFormHeight);
  const QColor Back = ColorOfValue(kBackColorValue);
  Picture.fill(Back);
  QPainter Painter(&Picture);
  QLinearGradient Band(0, 0, 0, 70);
  Band.setColorAt(0, Back.lighter(140));
  Band.setColorAt(1, Back);
  Painter.fillRect(0, 0, kFormWidth, 70, Band);
  Painter.setPen(Back.lighter(160));
  Painter.drawLine(24, kFormHeight - 44, kFormWidth - 24, kFormHeight - 44);
  return Picture;
}

QPixmap ClosePicture() {
  QPixmap Picture(kCloseSize, kCloseSize);
  Picture.fill(Qt::transparent);
  QPainter Painter(&Picture);
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.setPen(QPen(Qt::white, 1));
  Painter.drawRoundedRect(QRectF(0.5, 0.5, kCloseSize - 1, kCloseSize - 1), 3, 3);
  Painter.setPen(QPen(Qt::white, 2));
  Painter.drawLine(QPointF(5, 5), QPointF(kCloseSize - 5, kCloseSize - 5));
  Painter.drawLine(QPointF(kCloseSize - 5, 5), QPointF(5, kCloseSize - 5));
  return Picture;
}

QLabel* NewLabel(QWidget* Parent, const char* Name, int PixelSize, bool Bold, const QRect& Rect) {
  auto* Label = new QLabel(Parent);
  Label->setObjectName(Name);
  Label->setGeometry(Rect);
  Label->setAlignment(Qt::AlignCenter);
  QFont Font = Label->font();
  if (PixelSize > 0) Font.setPixelSize(PixelSize);
  Font.setBold(Bold);
  Label->setFont(Font);
  return Label;
}

QString FromGbk(const std::string& Bytes) { return QString::fromStdString(GbkToUtf8(Bytes)); }

bool WriteAll(int Fd, const char* Data, size_t Len) {
  while (Len > 0) {
    ssize_t Written = write(Fd, Data, Len);
    if (Written < 0 && errno == EINTR) continue;
    if (Written <= 0) return false;
    Data += Written;
    Len -= size_t(Written);
  }
  return true;
}

mode_t DefaultFileMode() {
  mode_t Mask = umask(0);
  umask(Mask);
  return 0666 & ~Mask;
}

// The download goes to a temporary file beside Target and replaces it only when complete,
// so a failed or aborted transfer never leaves a cut-off program file behind.
bool DownloadToFile(TFtpClient& Ftp, const std::string& Remote, const std::string& Target, mode_t Mode) {
  std::string Temp = Target + ".XXXXXX";
  int Fd = mkstemp(Temp.data());
  if (Fd < 0) return false;
  bool Ok = Ftp.Get(Remote, [Fd](const char* Data, size_t Len) { return WriteAll(Fd, Data, Len); });
  Ok = fchmod(Fd, Mode) == 0 && Ok;
  Ok = close(Fd) == 0 && Ok;
  if (Ok && rename(Temp.c_str(), Target.c_str()) == 0) return true;
  unlink(Temp.c_str());
  return false;
}

}  // namespace

TfrmUpdateClient::TfrmUpdateClient(const std::string& ProgramDir, QWidget* Parent)
    : QWidget(Parent, Qt::FramelessWindowHint),
      ProgramDir_(ProgramDir),
      FtpClient(std::make_unique<TFtpClient>()) {
  setObjectName("frmUpdateClient");
  setWindowTitle("Update");
  setFixedSize(kFormWidth, kFormHeight);
  QPalette Colors = palette();
  Colors.setColor(QPalette::Window, ColorOfValue(kBackColorValue));
  Colors.setColor(QPalette::WindowText, Qt::white);
  setPalette(Colors);
  setAutoFillBackground(true);

  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(0, 0, kFormWidth, kFormHeight);
  Image1->setPixmap(BackgroundPicture());
  lblTitle = NewLabel(this, "lblTitle", 19, true, QRect(0, 22, kFormWidth, 30));
  Label2 = NewLabel(this, "Label2", 24, true, QRect(10, 150, kFormWidth - 20, 40));
  Label2->setText(QString::fromUtf8(kStatusStarting));
  Label1 = NewLabel(this, "Label1", 0, false, QRect(0, kFormHeight - 34, kFormWidth, 20));
  Image2 = new QLabel(this);
  Image2->setObjectName("Image2");
  Image2->setGeometry(kFormWidth - kCloseSize - 6, 6, kCloseSize, kCloseSize);
  Image2->setPixmap(ClosePicture());
  Image2->setCursor(Qt::PointingHandCursor);
  Image2->installEventFilter(this);

  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TfrmUpdateClient::Timer1Timer);
  Timer2 = new QTimer(this);
  Timer2->setInterval(1000);
  connect(Timer2, &QTimer::timeout, this, &TfrmUpdateClient::Timer2Timer);
  FtpClient->OnWork = [this] { FtpClientWork(); };

  if (QScreen* Screen = QGuiApplication::primaryScreen())
    move(Screen->availableGeometry().center() - rect().center());
  FormCreate();
}

TfrmUpdateClient::~TfrmUpdateClient() = default;

void TfrmUpdateClient::FormCreate() {
  Distribution = std::make_unique<TSoftDistribution>();
  const std::string ManifestFile = JoinPath({ProgramDir_, "Distribution.dst"});
  if (!Distribution->LoadFromFile(ManifestFile)) DebugLogFmt("%s does not decode", ManifestFile.c_str());
  lblTitle->setText(FromGbk(Distribution->SoftName));
  QGuiApplication::setApplicationDisplayName(lblTitle->text());
  setWindowTitle(lblTitle->text());
  // The pauses give the splash its moment before the network work starts.
  QThread::msleep(500);
  UpdateItems = std::make_unique<TUpdateItems>();
  Label1->setText(FromGbk(Distribution->CompanyName));
  QThread::msleep(500);
  Timer1->start();
}

void TfrmUpdateClient::Timer1Timer() {
  Timer1->stop();
  RunUpdate();
}

void TfrmUpdateClient::RunUpdate() {
  Running_ = true;
  try {
    if (CheckForUpdates()) DownloadAll();
  } catch (const std::exception& E) {
    DebugLogFmt("RunUpdate: %s", E.what());
  }
  Running_ = false;
  // Stopped however the downloads ended: the animation must not overwrite the final status.
  Timer2->stop();
  SetStatus(QString::fromUtf8(kStatusDone));
  LaunchTarget();
}

void TfrmUpdateClient::SetStatus(const QString& Text) {
  Label2->setText(Text);
  emit StatusChanged(Text);
  QCoreApplication::processEvents();
}

bool TfrmUpdateClient::CheckForUpdates() {
  UpdateItems->Clear();
  FtpClient->Username = kFtpUser;
  FtpClient->Password = kFtpPassword;
  FtpClient->Host = Distribution->UpdateHost;
  FtpClient->Port = Distribution->UpdatePort;
  SetStatus(QString::fromUtf8(kStatusChecking));
  if (!FtpClient->Connect()) {
    DebugLogFmt("Update server %s:%d not reachable", FtpClient->Host.c_str(), FtpClient->Port);
    return false;
  }
  const std::string ListName = UpdateListName();
  const int64_t Size = FtpClient->Size(ListName);
  if (Size <= 0) return true;
  std::string Block;
  if (Size > kMaxUpdateListSize || !FtpClient->Get(ListName, Block, kMaxUpdateListSize)) {
    DebugLogFmt("Update list %s not downloaded", ListName.c_str());
    return false;
  }
  // A list cut short or damaged is no list: none of it is applied.
  if (!UpdateItems->LoadFromStream(Block)) {
    DebugLogFmt("Update list %s does not decode", ListName.c_str());
    UpdateItems->Clear();
    return false;
  }
  return true;
}

bool TfrmUpdateClient::DownloadAll() {
  Timer2->start();
  for (int I = 0; I < UpdateItems->Count(); ++I)
    if (!UpdateFile(*UpdateItems->Items(I))) return false;
  Timer2->stop();
  return true;
}

bool TfrmUpdateClient::UpdateFile(const TUpdateItem& Item) {
  if (!IsSafeLocalName(Item)) {
    DebugLogFmt("Refused update item outside the program folder: %s %s", Item.DesPath.c_str(),
                Item.FileName.c_str());
    return false;
  }
  const std::string Remote = NormalizePath(Item.SourcePath + "/" + Item.FileName);
  const std::string Local = JoinPath({ProgramDir_, Item.DesPath, Item.FileName});
  mode_t Mode = DefaultFileMode();
  struct stat Info;
  if (stat(Local.c_str(), &Info) == 0) {
    if (SameText(FileMD5(Local), Item.CheckSum)) return true;
    Mode = Info.st_mode & 07777;
    std::error_code Error;
    if (!std::filesystem::remove(Local, Error)) {
      DebugLogFmt("Cannot delete %s", Local.c_str());
      return false;
    }
  }
  if (FtpClient->Size(Remote) <= 0) return true;
  if (DownloadToFile(*FtpClient, Remote, Local, Mode)) return true;
  DebugLogFmt("Download of %s failed", Remote.c_str());
  return false;
}

void TfrmUpdateClient::LaunchTarget() {
  const char* Target = ProgramExists(kAdminProgram)     ? kAdminProgram
                       : ProgramExists(kManagerProgram) ? kManagerProgram
                                                        : kClientProgram;
  const QString Program = QString::fromStdString(JoinPath({ProgramDir_, ProgramFile(Target)}));
  if (!QProcess::startDetached(Program, {kLaunchSwitch}, QString::fromStdString(ProgramDir_)))
    DebugLogFmt("Cannot start %s", Program.toLocal8Bit().constData());
  close();
  QCoreApplication::quit();
}

void TfrmUpdateClient::Timer2Timer() {
  const QString Current = Label2->text();
  int Next = 0;
  for (int I = 0; I < 4; ++I)
    if (Current == QString::fromUtf8(kStatusUpdating[I])) Next = (I + 1) % 4;
  Label2->setText(QString::fromUtf8(kStatusUpdating[Next]));
}

void TfrmUpdateClient::Image2Click() {
  // The update must not start underneath the question and launch the program twice.
  const bool Waiting = Timer1->isActive();
  Timer1->stop();
  const auto Answer = QMessageBox::question(this, QString::fromUtf8(kAskCaption),
                                            QString::fromUtf8(kAbortQuestion),
                                            QMessageBox::Yes | QMessageBox::No);
  if (Answer != QMessageBox::Yes) {
    if (Waiting) Timer1->start();
    return;
  }
  if (Running_) {
    // The transfer fails, the sequence runs to its end and still starts the program.
    FtpClient->Abort();
    close();
  } else {
    // Not started yet: skip the update, but the program is started all the same.
    LaunchTarget();
  }
}

void TfrmUpdateClient::FtpClientWork() { QCoreApplication::processEvents(); }

bool TfrmUpdateClient::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == Image2 && Event->type() == QEvent::MouseButtonRelease) {
    Image2Click();
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}

std::string TfrmUpdateClient::UpdateListName() const {
  if (ProgramExists(kAdminProgram)) return Distribution->AdminUpdateFile;
  if (ProgramExists(kClientProgram)) return Distribution->ClientUpdateFile;
  return Distribution->ManageUpdateFile;
}

bool TfrmUpdateClient::ProgramExists(const char* Name) const {
  std::error_code Error;
  return std::filesystem::exists(JoinPath({ProgramDir_, ProgramFile(Name)}), Error);
}
