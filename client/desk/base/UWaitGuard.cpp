#include "client/desk/base/UWaitGuard.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

bool IsInput(QEvent::Type Type) {
  switch (Type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
      return true;
    default:
      return false;
  }
}

}  // namespace

TWaitGuard::TWaitGuard(QWidget* Cancel) : Cancel_(Cancel) {
  qApp->installEventFilter(this);
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

TWaitGuard::~TWaitGuard() {
  QApplication::restoreOverrideCursor();
  qApp->removeEventFilter(this);
}

// Input reaches a widget through its window first: the window's copy passes, so that Cancel can
// receive its own; every widget but Cancel and its children is refused its copy.
bool TWaitGuard::AimedAtCancel(QObject* Watched) const {
  auto* Widget = qobject_cast<QWidget*>(Watched);
  if (!Widget) return Watched->isWindowType();
  return Cancel_ && (Widget == Cancel_ || Cancel_->isAncestorOf(Widget));
}

bool TWaitGuard::eventFilter(QObject* Watched, QEvent* Event) {
  // Shortcuts are delivered to their actions, not to a widget: none may start anything now.
  if (Event->type() == QEvent::Shortcut) return true;
  if (!IsInput(Event->type())) return false;
  return !AimedAtCancel(Watched);
}
