/*
 * Replaces the captions of a form and of its named children with texts from TSYSResources under
 * one owner key. Each lookup is keyed by the child's object name and given the current caption as
 * its default. GetCaption and SetCaption test the same widget kinds in the same order, and a tab
 * page's caption is its tab's text. Redrawing stays off while the captions change.
 */
#include "client/desk/base/ULocalizeForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

#include "client/desk/base/UDeskUtils.h"
#include "client/model/USYSResources.h"

namespace {

// An object whose "Tag" property equals kKeepCaptionTag keeps its caption; a missing property
// reads as 0.
bool KeepsCaption(const QObject* Object) { return Object->property("Tag").toInt() == kKeepCaptionTag; }

// A tab page's caption is the text of its tab.
QTabWidget* TabOwner(const QWidget* Page, int& Index) {
  if (!Page->parentWidget()) return nullptr;
  // A page's parent is the tab widget's internal stack, so the tab widget is two levels up; a page
  // it does not hold gives index -1 and null.
  auto* tabs = qobject_cast<QTabWidget*>(Page->parentWidget()->parentWidget());
  Index = tabs ? tabs->indexOf(const_cast<QWidget*>(Page)) : -1;
  return Index >= 0 ? tabs : nullptr;
}

// False when the object has no caption of its own: either no such property, or an action
// supplies it.
bool GetCaption(QObject* Object, QString& Caption) {
  if (auto* action = qobject_cast<QAction*>(Object)) {
    // Separators have no text of their own and are skipped.
    if (action->isSeparator()) return false;
    Caption = action->text();
  } else if (auto* tool = qobject_cast<QToolButton*>(Object); tool && tool->defaultAction()) {
    return false;
  } else if (auto* button = qobject_cast<QAbstractButton*>(Object)) {
    Caption = button->text();
  } else if (auto* label = qobject_cast<QLabel*>(Object)) {
    Caption = label->text();
  } else if (auto* group = qobject_cast<QGroupBox*>(Object)) {
    Caption = group->title();
  } else if (auto* menu = qobject_cast<QMenu*>(Object)) {
    Caption = menu->title();
  } else if (auto* widget = qobject_cast<QWidget*>(Object)) {
    int index = -1;
    QTabWidget* tabs = TabOwner(widget, index);
    if (!tabs) return false;
    Caption = tabs->tabText(index);
  } else {
    return false;
  }
  return true;
}

void SetCaption(QObject* Object, const QString& Caption) {
  if (auto* action = qobject_cast<QAction*>(Object)) {
    action->setText(Caption);
  } else if (auto* button = qobject_cast<QAbstractButton*>(Object)) {
    button->setText(Caption);
  } else if (auto* label = qobject_cast<QLabel*>(Object)) {
    label->setText(Caption);
  } else if (auto* group = qobject_cast<QGroupBox*>(Object)) {
    group->setTitle(Caption);
  } else if (auto* menu = qobject_cast<QMenu*>(Object)) {
    menu->setTitle(Caption);
  } else if (auto* widget = qobject_cast<QWidget*>(Object)) {
    int index = -1;
    if (QTabWidget* tabs = TabOwner(widget, index)) tabs->setTabText(index, Caption);
  }
}

void LocalizeChild(QObject* Child, TSYSResources& Resources, const std::string& Owner) {
  // Unnamed children are skipped because the object name is the lookup key.
  if (Child->objectName().isEmpty() || KeepsCaption(Child)) return;
  QString caption;
  if (!GetCaption(Child, caption)) return;
  // Empty captions and "-" are left as they are.
  if (caption.isEmpty() || caption == QLatin1String("-")) return;
  const std::string text =
      Resources.GetText(Owner, QStringToGbk(Child->objectName()), QStringToGbk(caption));
  // An empty text from the lookup leaves the caption unchanged.
  if (!text.empty()) SetCaption(Child, GbkToQString(text));
}

// Redrawing resumes however the localization ends.
class TUpdatesSuspended {
 public:
  explicit TUpdatesSuspended(QWidget* Form) : Form_(Form), Was_(Form->updatesEnabled()) {
    Form_->setUpdatesEnabled(false);
  }
  // The earlier state is restored, so a form whose updates were already off stays that way.
  ~TUpdatesSuspended() { Form_->setUpdatesEnabled(Was_); }

 private:
  QWidget* Form_;
  bool Was_;
};

}  // namespace

void LocalizeForm(QWidget* Form, TSYSResources& Resources, const std::string& ClassId) {
  // Without a ClassId, the form's object name is the owner key.
  const std::string owner = ClassId.empty() ? QStringToGbk(Form->objectName()) : ClassId;
  TUpdatesSuspended suspended(Form);
  if (!KeepsCaption(Form)) {
    const std::string text =
        Resources.GetText(owner, "Caption", QStringToGbk(Form->windowTitle()));
    // Unlike the children's captions, the title is set to whatever text the lookup returns.
    Form->setWindowTitle(GbkToQString(text));
  }
  // findChildren walks depth-first in the order the children were made.
  for (QObject* child : Form->findChildren<QObject*>()) LocalizeChild(child, Resources, owner);
}
