// The chart view driven with QTest: zoom, scrolling keys, panning, crosshair, drawing tools,
// indicators and the template.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "client/chart/UAddStr.h"
#include "client/chart/UChartShapes.h"
#include "client/chart/UGP.h"
#include "client/chart/UGS.h"
#include "client/chart/UIndicators.h"
#include "client/chart/UfrmChartObjs.h"
#include "client/model/USYSResources.h"
#include "tests/chart/GSTestUtil.h"

namespace {

// A view of W x H pixels holding N daily bars that wave around 100 times Unit.
struct TView {
  TGP Gp;
  explicit TView(int N, int W = 600, int H = 400, int Panes = 1, double Unit = 1) {
    Gp.SetTechWindows(Panes);
    Gp.resize(W, H);
    std::vector<double> D, T, O, Hi, L, C;
    for (int I = 0; I < N; ++I) {
      const double Mid = 100 + 10 * std::sin(I / 9.0);
      D.push_back(20240101 + I % 28);
      T.push_back(0);
      O.push_back((Mid - 0.5) * Unit);
      C.push_back((Mid + (I % 2 ? 0.5 : -0.8)) * Unit);
      Hi.push_back((Mid + 1) * Unit);
      L.push_back((Mid - 1) * Unit);
    }
    Gp.AppendSeries("date", D.data(), N, false);
    Gp.AppendSeries("time", T.data(), N, false);
    Gp.AppendSeries("open", O.data(), N, false);
    Gp.AppendSeries("high", Hi.data(), N, false);
    Gp.AppendSeries("low", L.data(), N, false);
    Gp.AppendSeries("close", C.data(), N, true);
    Gp.show();
    Gp.setFocus();
    QApplication::processEvents();
    Gp.Render();
  }
  int LastVisible() { return Gp.LeftBar() + Gp.VisibleBars() - 1; }
  // One more bar, as a tick that starts a bar hands it on.
  void AddBar() {
    for (const char* Name : {"date", "time", "open", "high", "low"}) Gp.PutValue(Name, true, 100, false);
    Gp.PutValue("close", true, 100, true);
  }
};

void Save(const QImage& Image, const char* Name) {
  QDir().mkpath(QMX_BINARY_DIR "/screenshots/chart");
  Image.save(QString(QMX_BINARY_DIR "/screenshots/chart/") + Name + ".png");
}

}  // namespace

TEST(GP, ZoomKeepsTheRightEdgeAndStaysWithinItsLimits) {
  TView V(500);
  EXPECT_EQ(V.Gp.VisibleBars(), 99);  // (600 - 55 - 50) / 5
  const int Last = V.LastVisible();
  QTest::keyClick(&V.Gp, Qt::Key_Up);
  V.Gp.Render();
  EXPECT_EQ(V.Gp.Scale(), 10);
  EXPECT_EQ(V.LastVisible(), Last);
  for (int I = 0; I < 10; ++I) QTest::keyClick(&V.Gp, Qt::Key_Plus);
  EXPECT_EQ(V.Gp.Scale(), 160);  // 80 * 6 < 600 still doubles; 160 * 6 does not
  V.Gp.Render();
  EXPECT_EQ(V.Gp.Scale(), 80) << "fewer than four bars fit: the repaint halves the width";
  for (int I = 0; I < 10; ++I) QTest::keyClick(&V.Gp, Qt::Key_Down);
  EXPECT_EQ(V.Gp.Scale(), 1);
  V.Gp.Render();
  EXPECT_GE(V.Gp.LeftBar(), 0);
}

TEST(GP, HomeEndAndPagesScroll) {
  TView V(500);
  QTest::keyClick(&V.Gp, Qt::Key_Home);
  V.Gp.Render();
  EXPECT_EQ(V.Gp.LeftBar(), 0);
  QTest::keyClick(&V.Gp, Qt::Key_PageDown);
  V.Gp.Render();
  EXPECT_EQ(V.Gp.LeftBar(), 99);
  QTest::keyClick(&V.Gp, Qt::Key_End);
  V.Gp.Render();
  EXPECT_EQ(V.Gp.LeftBar(), 500 - 99);
  QTest::keyClick(&V.Gp, Qt::Key_PageUp);
  V.Gp.Render();
  EXPECT_EQ(V.Gp.LeftBar(), 500 - 2 * 99);
}

TEST(GP, DraggingPansOneBarPerPixelAndStopsAtTheStart) {
  TView V(500);
  QTest::keyClick(&V.Gp, Qt::Key_Home);
  QTest::keyClick(&V.Gp, Qt::Key_PageDown);
  V.Gp.Render();
  ASSERT_EQ(V.Gp.LeftBar(), 99);
  QTest::mousePress(&V.Gp, Qt::LeftButton, {}, QPoint(200, 100));
  QTest::mouseMove(&V.Gp, QPoint(230, 100));
  EXPECT_EQ(V.Gp.LeftBar(), 69);
  QTest::mouseMove(&V.Gp, QPoint(400, 100));
  EXPECT_EQ(V.Gp.LeftBar(), 0);
  QTest::mouseRelease(&V.Gp, Qt::LeftButton, {}, QPoint(400, 100));
}

// New bars move the view to them only while auto-scroll is on and the view shows the newest bar;
// a view scrolled back by hand, or any view with auto-scroll off, stays. End shows the newest bar
// again, and with auto-scroll on the view follows from there.
TEST(GP, NewBarsMoveOnlyAViewThatFollows) {
  struct Case {
    const char* Name;
    bool AutoScroll;
    Qt::Key Scroll;  // a key the trader scrolls with first, if any
    bool Moves;
  };
  const Case Cases[] = {
      {"following", true, Qt::Key_unknown, true},
      {"scrolled back by hand", true, Qt::Key_PageUp, false},
      {"auto-scroll off", false, Qt::Key_unknown, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TView V(500);
    V.Gp.SetAutoScroll(C.AutoScroll);
    if (C.Scroll != Qt::Key_unknown) QTest::keyClick(&V.Gp, C.Scroll);
    V.Gp.Render();
    const int Left = V.Gp.LeftBar();
    for (int I = 0; I < 30; ++I) V.AddBar();
    V.Gp.Render();
    EXPECT_EQ(V.Gp.LeftBar() != Left, C.Moves);
    QTest::keyClick(&V.Gp, Qt::Key_End);
    V.Gp.Render();
    EXPECT_EQ(V.LastVisible(), 529);
    V.AddBar();
    V.Gp.Render();
    EXPECT_EQ(V.LastVisible(), C.AutoScroll ? 530 : 529);
  }
}

// Scrolled back to the first bars, the blue mark on the price scale still shows the newest close,
// not that of the last bar in view.
TEST(GP, LastPriceMarkShowsTheNewestClose) {
  TView V(500);
  QTest::keyClick(&V.Gp, Qt::Key_Home);
  const QImage& Image = V.Gp.Render();
  Save(Image, "view_scrolled_back");
  const TGSPlot& Plot = V.Gp.Display(0).Plot;
  const TValueScale Scale{QRect(QPoint(Plot.Left, Plot.Top), QPoint(Plot.Right, Plot.Bottom)), Plot.HighValue,
                          Plot.LowValue};
  const Tbian& Close = *V.Gp.PriceEngine().FindSeries("close");
  const int Expected = std::clamp(Scale.Y(Close.Values[size_t(Close.Count - 1)]), Plot.Top, Plot.Bottom);
  std::vector<int> Rows;
  for (int Y = 0; Y < Image.height(); ++Y)
    if ((Image.pixel(Plot.Right + 3, Y) & 0xFFFFFF) == 0x0000FF) Rows.push_back(Y);
  ASSERT_FALSE(Rows.empty());
  EXPECT_NEAR((Rows.front() + Rows.back()) / 2.0, Expected, 2);
}

TEST(GP, LeftKeyPutsTheCrosshairOnTheSecondToLastBar) {
  TView V(500);
  ASSERT_FALSE(V.Gp.ShowCursor());
  QTest::keyClick(&V.Gp, Qt::Key_Left);
  EXPECT_TRUE(V.Gp.ShowCursor());
  const QImage& Image = V.Gp.Render();
  EXPECT_EQ(V.Gp.Display(0).Plot.CursorBar, 498);
  Save(Image, "view_crosshair");
  QTest::keyClick(&V.Gp, Qt::Key_Escape);
  EXPECT_FALSE(V.Gp.ShowCursor());
}

TEST(GP, TrendLineIsDrawnPickedAndDeleted) {
  TView V(120, 600, 400);
  V.Gp.StartDrawing(2, 0xC0C0C0);
  const QPoint P1(150, 250), P2(350, 120);
  QTest::mousePress(&V.Gp, Qt::LeftButton, {}, P1);
  QTest::mouseMove(&V.Gp, P2);
  QTest::mouseRelease(&V.Gp, Qt::LeftButton, {}, P2);
  EXPECT_FALSE(V.Gp.Drawing());
  const auto& Objects = V.Gp.Display(0).Objects;
  ASSERT_EQ(Objects.size(), 1u);
  const TGSPlot& Plot = V.Gp.Display(0).Plot;
  EXPECT_EQ(Objects[0].Type, 2);
  EXPECT_EQ(Objects[0].Bars[0], (P1.x() - Plot.Left) / V.Gp.Scale() + V.Gp.LeftBar());
  EXPECT_NEAR(Objects[0].Values[0],
              Plot.HighValue - (P1.y() - Plot.Top) * (Plot.HighValue - Plot.LowValue) / (Plot.Bottom - Plot.Top), 1e-3);
  const QImage& Image = V.Gp.Render();
  Save(Image, "view_trendline");
  // The line passes near the middle of the two points.
  const QPoint Mid = (P1 + P2) / 2;
  int Silver = 0;
  for (int Y = Mid.y() - 3; Y <= Mid.y() + 3; ++Y)
    for (int X = Mid.x() - 3; X <= Mid.x() + 3; ++X) Silver += (Image.pixel(X, Y) & 0xFFFFFF) == 0xC0C0C0;
  EXPECT_GT(Silver, 0);

  const int X1 = Plot.Left + (Objects[0].Bars[0] - V.Gp.LeftBar()) * V.Gp.Scale() + V.Gp.Scale() / 2;
  QTest::mouseClick(&V.Gp, Qt::LeftButton, {}, QPoint(X1, P1.y()));
  EXPECT_EQ(V.Gp.SelectedObject(), 0);
  QTest::keyClick(&V.Gp, Qt::Key_Delete);
  EXPECT_TRUE(V.Gp.Display(0).Objects.empty());
}

// A percentage-lines object on a five-decimal pair under the crosshair: every level is drawn
// on the row of its price.
TEST(GP, PercentageLinesDrawEachLevelAtItsPrice) {
  TView V(120, 600, 400, 1, 0.011);
  V.Gp.Digits = 5;
  V.Gp.StartDrawing(XXLine::Percentage, 0xC0C0C0);
  const QPoint P1(150, 300), P2(350, 90);
  QTest::mousePress(&V.Gp, Qt::LeftButton, {}, P1);
  QTest::mouseMove(&V.Gp, P2);
  QTest::mouseRelease(&V.Gp, Qt::LeftButton, {}, P2);
  const auto& Objects = V.Gp.Display(0).Objects;
  ASSERT_EQ(Objects.size(), 1u);
  V.Gp.SetShowCursor(true);
  QTest::mouseMove(&V.Gp, QPoint(260, 200));
  const QImage& Image = V.Gp.Render();
  Save(Image, "view_percentage_crosshair");
  const TGSPlot& Plot = V.Gp.Display(0).Plot;
  const TValueScale Scale{QRect(QPoint(Plot.Left, Plot.Top), QPoint(Plot.Right, Plot.Bottom)), Plot.HighValue,
                          Plot.LowValue};
  for (const TSectionLevel& Level : SectionLevels(XXLine::Percentage, Objects[0].Values[0], Objects[0].Values[1], 5)) {
    SCOPED_TRACE(Level.Label.toStdString());
    // The pane rounds its rows its own way: a level may land one row off the scale's.
    int Silver = 0;
    for (int Y = Scale.Y(Level.Value) - 1; Y <= Scale.Y(Level.Value) + 1; ++Y) {
      int Row = 0;
      for (int X = Plot.Left; X < Plot.Right; ++X) Row += (Image.pixel(X, Y) & 0xFFFFFF) == 0xC0C0C0;
      Silver = std::max(Silver, Row);
    }
    EXPECT_GE(Silver, (Plot.Right - Plot.Left) / 3) << "a dotted line, one pixel in three at least";
  }
}

// The context menu's commands act by what they are, not by their caption, so they work in
// every language.
TEST(GP, TranslatedMenuCommandsAct) {
  TSYSResources Resources;
  Resources.SetDefault("TGP", "ZoomIn", true, "Zoom In");
  Resources.SetDefault("TGP", "OhlcBars", true, "Bar Chart");
  Resources.SetDefault("TGP", "TrendLine", true, "Trend Line");
  TView V(120);
  V.Gp.SYSResources = &Resources;
  // Opens the menu over the price pane and triggers the entry, in a submenu too, of Caption.
  const auto Choose = [&](const QString& Caption) {
    QContextMenuEvent Event(QContextMenuEvent::Mouse, QPoint(100, 100), V.Gp.mapToGlobal(QPoint(100, 100)));
    QApplication::sendEvent(&V.Gp, &Event);
    const std::unique_ptr<QMenu> Menu(V.Gp.findChild<QMenu*>());
    for (QAction* Entry : Menu->findChildren<QAction*>())
      if (Entry->text() == Caption) return Entry->trigger(), true;
    return false;
  };
  const int Scale = V.Gp.Scale();
  ASSERT_TRUE(Choose("Zoom In"));
  EXPECT_EQ(V.Gp.Scale(), 2 * Scale);
  ASSERT_TRUE(Choose("Bar Chart"));
  EXPECT_EQ(V.Gp.Display(0).BarStyle, 1);
  ASSERT_TRUE(Choose("Trend Line"));
  EXPECT_TRUE(V.Gp.Drawing());
}

TEST(GP, TextToolAsksForItsText) {
  TView V(120);
  V.Gp.StartDrawing(24, 0xC0C0C0);
  QTimer::singleShot(0, [] {
    auto* Dialog = qobject_cast<TAddStr*>(QApplication::activeModalWidget());
    ASSERT_NE(Dialog, nullptr);
    EXPECT_EQ(Dialog->windowTitle(), "添加文字");
    Dialog->Memo->setPlainText("支撑位");
    QTest::mouseClick(Dialog->OkButton, Qt::LeftButton);
  });
  QTest::mousePress(&V.Gp, Qt::LeftButton, {}, QPoint(200, 200));
  QTest::mouseRelease(&V.Gp, Qt::LeftButton, {}, QPoint(200, 200));
  ASSERT_EQ(V.Gp.Display(0).Objects.size(), 1u);
  EXPECT_EQ(V.Gp.Display(0).Objects[0].Text, Gbk("支撑位"));
  EXPECT_EQ(V.Gp.Display(0).Objects[0].FontSize, 8);
  Save(V.Gp.Render(), "view_text");
}

// A tick's close is in the indicators by the next picture of the view, which is when they run.
TEST(GP, ATicksCloseReachesTheIndicatorsByTheNextPicture) {
  TIndicators Lib;
  ASSERT_TRUE(Lib.LoadFromFile(QMX_SOURCE_DIR "/data/Chart.ind"));
  TView V(300, 800, 600);
  V.Gp.SetIndicatorLibrary(&Lib);
  V.Gp.AddIndicator("ma", true);
  const auto Last = [&](const char* Name) {
    const Tbian* Series = V.Gp.PriceEngine().FindSeries(Name);
    const int Bars = V.Gp.PriceEngine().BarCount();
    return Series && Bars > 0 && int(Series->Values.size()) >= Bars ? Series->Values[size_t(Bars - 1)] : -1.0;
  };
  const double Average = Last("ma1"), Close = Last("close");
  ASSERT_GT(Average, 0);
  V.Gp.PutValue("close", false, 1000, true);
  V.Gp.grab();
  // The last bar's five-bar average moves by a fifth of its close's move.
  EXPECT_NEAR(Last("ma1"), Average + (1000 - Close) / 5, 1e-6);
}

TEST(GP, IndicatorsFillPanesAndTheTemplateKeepsTheirNames) {
  TIndicators Lib;
  ASSERT_TRUE(Lib.LoadFromFile(QMX_SOURCE_DIR "/data/Chart.ind"));
  TView V(300, 800, 600);
  V.Gp.SetIndicatorLibrary(&Lib);
  V.Gp.AddIndicator("ma", false);
  V.Gp.AddIndicator("MACD", false);
  V.Gp.AddIndicator("Ma", false);
  V.Gp.AddIndicator("kdj", true);
  EXPECT_EQ(V.Gp.IndicatorNames, (std::vector<std::string>{"MA", "MACD", "KDJ"}));
  EXPECT_EQ(V.Gp.TechWindows(), 3);
  EXPECT_NE(V.Gp.PriceEngine().FindSeries("ma1"), nullptr);
  EXPECT_NE(V.Gp.Engine(1).FindSeries("dif"), nullptr);
  EXPECT_NE(V.Gp.Engine(2).FindSeries("k"), nullptr);
  Save(V.Gp.Render(), "view_indicators");
  V.Gp.AddIndicator("RSI", true);
  V.Gp.AddIndicator("CCI", true);
  EXPECT_EQ(V.Gp.IndicatorNames.size(), 4u) << "no more once four panes are shown";

  // The object list removes the unchecked indicator and the panes follow.
  QTimer::singleShot(0, [] {
    auto* Dialog = qobject_cast<TfrmChartObjs*>(QApplication::activeModalWidget());
    ASSERT_NE(Dialog, nullptr);
    ASSERT_EQ(Dialog->List->topLevelItemCount(), 4);
    Dialog->List->topLevelItem(2)->setCheckState(0, Qt::Unchecked);  // KDJ
    QTest::mouseClick(Dialog->OkButton, Qt::LeftButton);
  });
  V.Gp.EditIndicatorList();
  EXPECT_EQ(V.Gp.IndicatorNames, (std::vector<std::string>{"MA", "MACD", "RSI"}));
  EXPECT_EQ(V.Gp.TechWindows(), 3);
  EXPECT_NE(V.Gp.Engine(2).FindSeries("rsi1"), nullptr);

  const std::string File = testing::TempDir() + "/chartind.dat";
  ASSERT_TRUE(V.Gp.SaveTemplate(File));
  std::ifstream In(File, std::ios::binary);
  std::stringstream Text;
  Text << In.rdbuf();
  EXPECT_EQ(Text.str(), "MA\r\nMACD\r\nRSI\r\n");
}
