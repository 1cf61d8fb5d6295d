/*
 * Shows a frameless splash window for an update run and lets the user interrupt it. The
 * constructor paints the background, builds the labels and wires the engine's callbacks.
 * FormCreate starts Timer1, whose single tick runs the whole update on the GUI thread. The
 * engine's OnWork pumps events, so the animation timer and clicks on the close picture are handled
 * while the run blocks. When the run returns, the target is started and the application quits.
 */
#include "updater/UUpdateClient.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include "Public/AnsiCodec.h"
#include "Public/SoftDistribution.h"
#include "updater/UUpdateEngine.h"

namespace {

constexpr int kFormWidth = 417;
constexpr int kFormHeight = 344;
constexpr int kCloseSize = 17;
constexpr int kBackColorValue = 7032358;

const char* const kStatusStarting = "系统正在启动. . . ";
const char* const kStatusChecking = "检查系统更新";
const char* const kStatusDone = "更新完成.";
const char* const kStatusUpdating[] = {"正在更新", "正在更新 .", "正在更新 . .", "正在更新 . . ."};
const char* const kAbortQuestion = "程序正在更新,是否中断操作?";
const char* const kAskCaption = "询问";

// Colour values hold red in the low byte and blue in the third.
QColor ColorOfValue(int Value) { return QColor(Value & 0xFF, (Value >> 8) & 0xFF, (Value >> 16) & 0xFF); }

// A base fill, a gradient over the top 70 pixels from a lighter shade down to the base, and a
// separator 44 pixels above the bottom, inset 24 pixels each side.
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

// A white rounded outline with a cross inset 5 pixels, on a transparent square.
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
  // A PixelSize of 0 keeps the inherited font size.
  if (PixelSize > 0) Font.setPixelSize(PixelSize);
  Font.setBold(Bold);
  Label->setFont(Font);
  return Label;
}

// The manifest's strings pass through GbkToUtf8, since fromStdString reads its bytes as UTF-8.
QString FromGbk(const std::string& Bytes) { return QString::fromStdString(GbkToUtf8(Bytes)); }

}  // namespace

TfrmUpdateClient::TfrmUpdateClient(const std::string& ProgramDir, QWidget* Parent)
    : QWidget(Parent, Qt::FramelessWindowHint),
      Engine_(std::make_unique<TUpdateEngine>(ProgramDir)) {
  setObjectName("frmUpdateClient");
  setWindowTitle("Update");
  setFixedSize(kFormWidth, kFormHeight);
  QPalette Colors = palette();
  Colors.setColor(QPalette::Window, ColorOfValue(kBackColorValue));
  Colors.setColor(QPalette::WindowText, Qt::white);
  setPalette(Colors);
  setAutoFillBackground(true);

  // Created first, so the labels made after it are drawn on top of it.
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
  // A label has no click signal; eventFilter turns a release on it into Image2Click.
  Image2->installEventFilter(this);

  Timer1 = new QTimer(this);
  // Used as a single delay: Timer1Timer stops it before running the update.
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TfrmUpdateClient::Timer1Timer);
  Timer2 = new QTimer(this);
  Timer2->setInterval(1000);
  connect(Timer2, &QTimer::timeout, this, &TfrmUpdateClient::Timer2Timer);
  // Both callbacks run on this thread, from inside Engine_->RunUpdate.
  Engine_->OnStateChanged = [this](TUpdateState State) { EngineStateChanged(State); };
  // Keeps the window alive during transfers, so the close picture and the animation work.
  Engine_->OnWork = [] { QCoreApplication::processEvents(); };

  if (QScreen* Screen = QGuiApplication::primaryScreen())
    move(Screen->availableGeometry().center() - rect().center());
  FormCreate();
}

TfrmUpdateClient::~TfrmUpdateClient() = default;

void TfrmUpdateClient::FormCreate() {
  const TSoftDistribution& Distribution = Engine_->Distribution();
  lblTitle->setText(FromGbk(Distribution.SoftName));
  QGuiApplication::setApplicationDisplayName(lblTitle->text());
  setWindowTitle(lblTitle->text());
  // The pauses give the splash its moment before the network work starts.
  QThread::msleep(500);
  Label1->setText(FromGbk(Distribution.CompanyName));
  QThread::msleep(500);
  // The update starts only once the event loop runs and a second has passed.
  Timer1->start();
}

void TfrmUpdateClient::Timer1Timer() {
  Timer1->stop();
  // Blocks until the run ends; events run meanwhile through OnWork.
  RunUpdate();
}

void TfrmUpdateClient::RunUpdate() {
  Engine_->RunUpdate();
  // The target is launched whatever the run's result; the engine skips a second start if the start
  // deadline already launched it.
  LaunchTarget();
}

void TfrmUpdateClient::SetStatus(const QString& Text) {
  Label2->setText(Text);
  emit StatusChanged(Text);
  // Repaints at once, even when called from inside the blocking run.
  QCoreApplication::processEvents();
}

void TfrmUpdateClient::EngineStateChanged(TUpdateState State) {
  switch (State) {
    case TUpdateState::Checking:
      SetStatus(QString::fromUtf8(kStatusChecking));
      break;
    case TUpdateState::Downloading:
      // The first tick replaces the checking text with frame 0, since that text matches no frame.
      Timer2->start();
      break;
    case TUpdateState::TargetStarted:
      // The program runs now: the window gives way, and the update ends out of sight.
      Timer2->stop();
      hide();
      break;
    case TUpdateState::Finished:
      // Stopped however the downloads ended: the animation must not overwrite the final status.
      Timer2->stop();
      SetStatus(QString::fromUtf8(kStatusDone));
      break;
  }
}

void TfrmUpdateClient::LaunchTarget() {
  Engine_->LaunchTarget();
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
  // The question box runs its own event loop, so the run may still be inside RunUpdate while it
  // waits.
  if (Engine_->Running()) {
    // The transfer fails, the sequence runs to its end and still starts the program.
    Engine_->Abort();
    // Closing only hides the window; when RunUpdate returns, Timer1Timer still launches the target
    // and quits.
    close();
  } else {
    // Not started yet: skip the update, but the program is started all the same.
    LaunchTarget();
  }
}

bool TfrmUpdateClient::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == Image2 && Event->type() == QEvent::MouseButtonRelease) {
    Image2Click();
    // Consumes the release, so the label does not handle it too.
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}
