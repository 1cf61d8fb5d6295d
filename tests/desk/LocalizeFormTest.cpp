/*
 * Checks that LocalizeForm replaces the captions of a form's title, named widgets, actions, menus
 * and tab pages with GBK texts looked up in a TSYSResources table, under the form's object name or
 * a section passed in. The fixture builds one dialog with each kind of control. Several controls
 * must keep their text even though the table has entries for them: a label tagged with
 * kKeepCaptionTag, a tool button that takes its caption from its action, a menu separator and an
 * unnamed label. Each test runs LocalizeForm once and compares the captions that result.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "Public/AnsiCodec.h"
#include "client/desk/base/ULocalizeForm.h"
#include "client/model/USYSResources.h"

namespace {

// LocalizeForm finds captions by object name, so every control that should be looked up is created
// through this helper. Parent may be null, as for the tab page, which addTab then reparents.
template <class T>
T* Named(QWidget* Parent, const char* Name) {
  auto* w = new T(Parent);
  w->setObjectName(Name);
  return w;
}

struct LocalizeFixture : ::testing::Test {
  LocalizeFixture() {
    Form.setObjectName("frmProbe");
    Form.setWindowTitle("Probe");
    Named<QLabel>(&Form, "Label1")->setText("Account");
    auto* kept = Named<QLabel>(&Form, "Label2");
    kept->setText("Keep me");
    // The tag marks this label as one to leave alone. Its table entry still exists, so any lookup
    // of it would show up as a changed caption.
    kept->setProperty("Tag", kKeepCaptionTag);
    Named<QPushButton>(&Form, "btnOk")->setText("OK");
    (new QLabel(&Form))->setText("Unnamed");
    Action = new QAction("Close", &Form);
    Action->setObjectName("actClose");
    auto* tool = Named<QToolButton>(&Form, "tbClose");
    tool->setDefaultAction(Action);
    Menu = Named<QMenu>(&Form, "mnuFile");
    Menu->setTitle("File");
    Separator = Menu->addSeparator();
    Separator->setObjectName("N1");
    auto* tabs = Named<QTabWidget>(&Form, "Tabs");
    tabs->addTab(Named<QWidget>(nullptr, "tsQuotes"), "Quotes");
    Tabs = tabs;

    // The entries for Label2, tbClose and N1 exist only so that a wrong lookup would change a
    // visible caption. Texts are stored GBK-encoded through Utf8ToGbk, the encoding the table
    // holds.
    for (const auto& [key, text] : std::vector<std::pair<const char*, const char*>>{
             {"Caption", "探针"}, {"Label1", "帐号"}, {"Label2", "不该出现"}, {"btnOk", "确定"},
             {"actClose", "关闭"}, {"tbClose", "不该出现"}, {"mnuFile", "文件"}, {"N1", "不该出现"},
             {"tsQuotes", "报价"}})
      Resources.SetDefault("frmProbe", key, true, Utf8ToGbk(text));
  }
  // This helper assumes a QLabel of that name exists; findChild returns null otherwise.
  QString Text(const char* Name) { return Form.findChild<QLabel*>(Name)->text(); }

  TSYSResources Resources;
  QDialog Form;
  QAction* Action;
  QMenu* Menu;
  QAction* Separator;
  QTabWidget* Tabs;
};

TEST_F(LocalizeFixture, CaptionsComeFromTheTableUnderTheFormsName) {
  LocalizeForm(&Form, Resources);
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("探针"));
  EXPECT_EQ(Text("Label1"), QStringLiteral("帐号"));
  EXPECT_EQ(Text("Label2"), QStringLiteral("Keep me"));
  EXPECT_EQ(Form.findChild<QPushButton*>("btnOk")->text(), QStringLiteral("确定"));
  EXPECT_EQ(Action->text(), QStringLiteral("关闭"));
  // The tool button's own entry is ignored; its text follows the translated action.
  EXPECT_EQ(Form.findChild<QToolButton*>("tbClose")->text(), QStringLiteral("关闭"));  // from its action
  EXPECT_EQ(Menu->title(), QStringLiteral("文件"));
  EXPECT_TRUE(Separator->isSeparator());
  // The separator stays a separator with empty text, even though the table holds an N1 entry.
  EXPECT_EQ(Separator->text(), QString());
  EXPECT_EQ(Tabs->tabText(0), QStringLiteral("报价"));
  // Updates must be enabled again once localizing has finished.
  EXPECT_TRUE(Form.updatesEnabled());
}

TEST_F(LocalizeFixture, MissingKeysKeepTheirCaptionsAndAreHarvested) {
  // The section frmOther starts empty, so no caption changes. The current captions are written
  // into that section instead, but kept-caption controls are skipped.
  LocalizeForm(&Form, Resources, "frmOther");
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("Probe"));
  EXPECT_EQ(Text("Label1"), QStringLiteral("Account"));
  EXPECT_EQ(Resources.GetText("frmOther", "Label1", "?"), "Account");
  EXPECT_EQ(Resources.GetText("frmOther", "Label2", "?"), "?");  // Tag 99 is never looked up
}

TEST_F(LocalizeFixture, FormWithTag99KeepsItsTitle) {
  Form.setProperty("Tag", kKeepCaptionTag);
  LocalizeForm(&Form, Resources);
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("Probe"));
  EXPECT_EQ(Text("Label1"), QStringLiteral("帐号"));
}

TEST_F(LocalizeFixture, EmptyTextInTheTableLeavesTheCaption) {
  // An empty entry for Label1 replaces the fixture's translation and counts as no translation.
  Resources.SetDefault("frmProbe", "Label1", true, "");
  LocalizeForm(&Form, Resources);
  EXPECT_EQ(Text("Label1"), QStringLiteral("Account"));
}

}  // namespace
