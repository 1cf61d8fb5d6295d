// Keeps the trader's input out of an operation in progress.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// A synchronous request pumps events while it waits, so a click would otherwise land in the
// middle of the operation that is waiting (a second order, a closing window). While a guard
// lives, every mouse, key, wheel and shortcut event of the application is swallowed except
// those aimed at Cancel (when there is one), and the wait cursor shows; both are undone on every
// way out of the scope.
class TWaitGuard : public QObject {
 public:
  explicit TWaitGuard(QWidget* Cancel = nullptr);
  ~TWaitGuard() override;
  TWaitGuard(const TWaitGuard&) = delete;
  TWaitGuard& operator=(const TWaitGuard&) = delete;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  bool AimedAtCancel(QObject* Watched) const;

  QPointer<QWidget> Cancel_;
};
