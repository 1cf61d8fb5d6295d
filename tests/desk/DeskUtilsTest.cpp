#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "client/desk/UDeskLanguage.h"
#include "client/desk/UDeskUtils.h"

TEST(DeskUtils, GbkBridgeRoundTrips) {
  struct Case {
    QString Text;
  };
  const Case Cases[] = {{QString()}, {QStringLiteral("EURUSD")}, {QStringLiteral("欧元美元 1.2345")},
                        {QStringLiteral("信息：帐号")}};
  for (const auto& C : Cases) {
    const std::string Gbk = QStringToGbk(C.Text);
    EXPECT_EQ(GbkToQString(Gbk), C.Text) << C.Text.toStdString();
  }
  // GBK holds a CJK character in two bytes; the bridge must not hand UTF-8 to the records.
  EXPECT_EQ(QStringToGbk(QStringLiteral("信息")).size(), 4u);
}

// What a window left at its own size by a missing window manager is given instead.
TEST(DeskUtils, WindowLeftSmallCoversTheWorkingArea) {
  QWidget Window;
  Window.resize(300, 200);
  Window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
  const QRect Area = Window.screen()->availableGeometry();
  ASSERT_FALSE(Window.frameGeometry().contains(Area));
  CoverAvailableGeometry(Window);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Window.frameGeometry() == Area; }))
      << Window.frameGeometry().width() << "x" << Window.frameGeometry().height();
}

// Qt's standard buttons and the locale follow the language picked at login.
TEST(DeskUtils, QtTextsFollowTheChosenLanguage) {
  struct Case {
    const char* Word;
    QLocale::Territory Territory;
    bool Translated;
  } Cases[] = {{"Simplified", QLocale::China, true},
               {"Traditional", QLocale::Taiwan, true},
               {"English", QLocale::UnitedStates, false}};
  for (const Case& C : Cases) {
    SetQtLanguage(C.Word);
    EXPECT_EQ(QLocale().territory(), C.Territory) << C.Word;
    const QString Yes = QCoreApplication::translate("QPlatformTheme", "&Yes");
    EXPECT_EQ(Yes != QStringLiteral("&Yes"), C.Translated) << C.Word << " " << Yes.toStdString();
  }
}
