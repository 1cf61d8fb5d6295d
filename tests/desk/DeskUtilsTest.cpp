#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "client/desk/base/UDeskLanguage.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/model/UProducts.h"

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

// Money and percentages read alike wherever they are shown: separators, two decimals, and
// half a cent rounded away from zero as written, not as the binary value lies.
TEST(DeskUtils, MoneyAndPercentagesShareOneFormat) {
  struct Case {
    double Value;
    const char* Money;
    const char* Percent;
  };
  const Case Cases[] = {
      {0, "0.00", "0.00%"},
      {-1234.5, "-1,234.50", "-1,234.50%"},
      {1234567890.124, "1,234,567,890.12", "1,234,567,890.12%"},
      {0.005, "0.01", "0.01%"},
      {-0.005, "-0.01", "-0.01%"},
      {2.675, "2.68", "2.68%"},
      {1048.8, "1,048.80", "1,048.80%"},
      {-0.004, "0.00", "0.00%"},
      {999.995, "1,000.00", "1,000.00%"},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(MoneyText(C.Value), QString(C.Money)) << C.Value;
    EXPECT_EQ(PercentText(C.Value), QString(C.Percent)) << C.Value;
  }
  // Columns that leave a zero figure blank.
  EXPECT_EQ(MoneyText(0, true), QString());
  EXPECT_EQ(MoneyText(-3, true), QStringLiteral("-3.00"));
}

// A position's size reads the same in the grids and the order dialogs, and is never rounded to
// another size.
TEST(DeskUtils, LotsKeepEveryHundredth) {
  TProductItem Product;
  Product.DAmount = 100000;
  struct Case {
    double Amount;
    const char* Lots;
  };
  const Case Cases[] = {{200000, "2.0"},  {1950000, "19.5"}, {29000, "0.29"},
                        {5000, "0.05"},   {1234000, "12.34"}, {100000000, "1000.0"}};
  for (const Case& C : Cases) EXPECT_EQ(LotsText(Product, C.Amount), QString(C.Lots)) << C.Amount;
  EXPECT_EQ(LotsText(Product, 100000000, true), QStringLiteral("1,000.0"));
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
