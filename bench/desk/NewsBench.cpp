// Opening a news item: the detail window shown over an item's description and painted once,
// offscreen, for an ordinary description and for descriptions a hostile feed might carry. Every
// case must stay well under 100 ms: the window is laid out on the desk's only thread.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QString>

#include "client/desk/news/UFormNewsDetail.h"
#include "client/desk/news/URSSFeed.h"

namespace {

QApplication& App() {
  static int Argc = 1;
  static char Name[] = "bench_news";
  static char* Argv[] = {Name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication Application(Argc, Argv);
  return Application;
}

QString Nested(const QString& Open, const QString& Close, int Levels) {
  return Open.repeated(Levels) + "x" + Close.repeated(Levels);
}

// What the dealer's own feed carries.
QString Ordinary() {
  return "<p>EURUSD trades at <b>1.0950</b> as dealers weigh the latest data. Support and resistance "
         "levels remain in focus; see <a href=\"https://news.example.com/eurusd\">the chart</a>.</p>";
}

// The largest description a feed may carry, made of many small paragraphs.
QString Flat() { return QString("<p>Gold <b>up</b></p>").repeated(int(kMaxFeedBytes / 20)); }

const struct {
  const char* Name;
  QString (*Html)();
} kDescriptions[] = {
    {"ordinary", Ordinary},
    // 661 bytes: the layout time of nested tables doubles with every level.
    {"tables20", [] { return Nested("<table><tr><td>", "</td></tr></table>", 20); }},
    {"tables300", [] { return Nested("<table><tr><td>", "</td></tr></table>", 300); }},
    {"lists2000", [] { return Nested("<ul><li>", "</li></ul>", 2000); }},
    {"bold60000", [] { return Nested("<b>", "</b>", 60000); }},
    {"breaks500000", [] { return QString("x<br>").repeated(500000); }},
    {"flat2MiB", Flat},
    {"spans2MiB", [] { return QString("<span class=\"x\">").repeated(int(kMaxFeedBytes / 17)); }},
};

void BM_NewsDetailOpen(benchmark::State& State) {
  App();
  const auto& Description = kDescriptions[State.range(0)];
  State.SetLabel(Description.Name);
  const QString Html = Description.Html();
  TFormNewsDetail Detail;
  for (auto _ : State) {
    Detail.ShowNews("2013.03.05 14:20", "Gold climbs", Html);
    benchmark::DoNotOptimize(Detail.grab());
    Detail.hide();
  }
}
BENCHMARK(BM_NewsDetailOpen)->DenseRange(0, int(std::size(kDescriptions)) - 1)->Unit(benchmark::kMillisecond);

}  // namespace
