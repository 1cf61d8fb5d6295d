/*
 * Checks that a TWaitGuard held across a nested event loop lets only the given Cancel button take
 * input, and that the cursor and input come back afterward. The fixture builds a window with a
 * Submit button, a line edit, an F9 shortcut and a Cancel button, and each one counts its
 * activations. WaitWith runs a gesture script from inside the loop while a guard is alive, then
 * quits the loop so the guard is destroyed on return. The tests compare the counters with what
 * should have got through.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

#include "client/desk/base/UWaitGuard.h"

namespace {

// A window with a button that starts something, a field, a shortcut and the wait's Cancel.
struct WaitGuardFixture : ::testing::Test {
  WaitGuardFixture() {
    auto* Layout = new QVBoxLayout(&Window);
    Submit = new QPushButton("Submit", &Window);
    Field = new QLineEdit(&Window);
    Cancel = new QPushButton("Cancel", &Window);
    for (QWidget* W : std::initializer_list<QWidget*>{Submit, Field, Cancel}) Layout->addWidget(W);
    Shortcut = new QAction(&Window);
    Shortcut->setShortcut(Qt::Key_F9);
    Window.addAction(Shortcut);
    QObject::connect(Submit, &QPushButton::clicked, [this] { ++Submits; });
    QObject::connect(Cancel, &QPushButton::clicked, [this] { ++Cancels; });
    QObject::connect(Shortcut, &QAction::triggered, [this] { ++Shortcuts; });
    Window.show();
    Window.activateWindow();
    // Later key clicks reach only the active window, so setup waits for activation; a failure here
    // is reported but construction goes on.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
  }

  // A synchronous request's wait: the loop runs Gestures from inside it, as a trader's clicks
  // arrive while the request waits.
  void WaitWith(QWidget* CancelButton, const std::function<void()>& Gestures) {
    TWaitGuard Guard(CancelButton);
    QEventLoop Wait;
    // A zero-delay timer parented to the loop fires only once exec() runs, so the gestures are
    // dispatched from inside the wait with the guard in force; capturing by reference is valid
    // because exec() blocks until quit().
    QTimer::singleShot(0, &Wait, [&] {
      Gestures();
      Wait.quit();
    });
    Wait.exec();
  }

  void AllGestures() {
    QTest::mouseClick(Submit, Qt::LeftButton);
    Field->setFocus();
    QTest::keyClicks(Field, "12");
    // F9 is sent to the window so that the window-level action's shortcut is what sees it.
    QTest::keyClick(&Window, Qt::Key_F9);
    QTest::mouseClick(Cancel, Qt::LeftButton);
  }

  QWidget Window;
  QPushButton* Submit;
  QLineEdit* Field;
  QPushButton* Cancel;
  QAction* Shortcut;
  int Submits = 0;
  int Cancels = 0;
  int Shortcuts = 0;
};

TEST_F(WaitGuardFixture, DuringTheWaitOnlyCancelTakesInput) {
  WaitWith(Cancel, [this] { AllGestures(); });
  EXPECT_EQ(Submits, 0);
  EXPECT_TRUE(Field->text().isEmpty());
  EXPECT_EQ(Shortcuts, 0);
  EXPECT_EQ(Cancels, 1);
}

TEST_F(WaitGuardFixture, WithoutCancelNothingTakesInput) {
  WaitWith(nullptr, [this] { AllGestures(); });
  EXPECT_EQ(Submits + Cancels + Shortcuts, 0);
}

TEST_F(WaitGuardFixture, ShowsTheWaitCursorAndUndoesEverythingAfterward) {
  QCursor* During = nullptr;
  WaitWith(Cancel, [&] { During = QApplication::overrideCursor(); });
  ASSERT_NE(During, nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // The same gestures with no guard: each counter moves by exactly one, so nothing stays blocked.
  AllGestures();
  EXPECT_EQ(Submits, 1);
  EXPECT_EQ(Field->text(), QStringLiteral("12"));
  EXPECT_EQ(Shortcuts, 1);
  EXPECT_EQ(Cancels, 1);
}

}  // namespace
