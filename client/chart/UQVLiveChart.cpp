#include "client/chart/UQVLiveChart.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Public/ToolsUtils.h"
#include "client/chart/UChartDataContainer.h"
#include "client/chart/UChartShapes.h"

namespace {
const QColor Maroon(128, 0, 0);
// The line keeps hours of quotes, though it draws at most a hundred: beyond these the oldest go,
// a block at a time, so that a day of quotes does not grow the terminal by a gigabyte.
constexpr size_t kMaxPoints = 10000;
constexpr size_t kTrimBlock = 1000;
}

TQVLiveChart::TQVLiveChart(QWidget* Parent)
    : QWidget(Parent), Store_(new TChartDataContainer(this)) {
  connect(Store_, &TChartDataContainer::OnLoaded, this, &TQVLiveChart::Loaded);
}

void TQVLiveChart::OpenChart(const std::string& Name, const std::string& Sym, int Dig,
                             const std::string& DSym) {
  DisplayName = Name;
  Symbol = Sym;
  Digits = Dig;
  DSymbol = DSym;
  Store_->SetRequest(MakeHistoryRequest(DSymbol, 0, Digits, TimeZone));
  Store_->Symbol = Symbol;
  Store_->RequestHistory();
}

void TQVLiveChart::Loaded() {
  Points_.clear();
  for (int I = 0; I < Store_->Count(); ++I) {
    TTick Point{};
    Point.Bid = Point.Ask = Store_->GetBar(I)->Open;
    Point.Time = int32_t(Store_->GetBar(I)->Time);
    Points_.push_back(Point);
  }
  TrimPoints();
  update();
}

void TQVLiveChart::TrimPoints() {
  if (Points_.size() <= kMaxPoints + kTrimBlock) return;
  Points_.erase(Points_.begin(), Points_.end() - std::ptrdiff_t(kMaxPoints));
}

void TQVLiveChart::ApplyTick(const TTick& Tick) {
  if (!SameSymbol(TickSymbol(Tick), Symbol)) return;
  if (Tick.Time == LastTime_ && CompareValue4(LastBid_, Tick.Bid) == 0) return;
  Points_.push_back(Tick);
  TrimPoints();
  LastTime_ = Tick.Time;
  LastBid_ = Tick.Bid;
  repaint();
}

// Quotes are stamped with the machine's clock; the line shows them by the dealer's.
int64_t TQVLiveChart::ShownTime(int64_t Time) const {
  return Time + int64_t(TimeZone - LocalZoneHours()) * 3600;
}

void TQVLiveChart::paintEvent(QPaintEvent*) {
  QImage Image(size(), QImage::Format_RGB32);
  Render(Image);
  QPainter(this).drawImage(0, 0, Image);
}

void TQVLiveChart::Render(QImage& Image) const {
  const int W = Image.width(), H = Image.height();
  const int Dig = std::clamp(Digits, 0, 10);
  QPainter P(&Image);
  P.fillRect(0, 0, W, H, Qt::black);
  P.setPen(Maroon);
  P.drawRect(0, 0, W - 1, H - 1);
  P.drawRect(0, TopHeigh, W - 1, H - 1 - TopHeigh);
  P.setPen(QColor(192, 192, 192));
  P.drawLine(0, TopHeigh, W - 1, TopHeigh);

  double Low = 0, High = 0;
  for (const TTick& T : Points_) {
    if (!std::isfinite(T.Bid)) continue;
    if (Low == 0 || T.Bid < Low) Low = T.Bid;
    if (High == 0 || T.Bid > High) High = T.Bid;
  }
  const double Margin = (High - Low) / 10 * 2.5;
  const double Bottomv = Low - Margin, Topv = High + Margin, Step = (Topv - Bottomv) / 10;
  P.setFont(ChartFont());
  // The scale widens for prices longer than its usual width holds (gold at two decimals).
  const int Widest = P.fontMetrics().horizontalAdvance(QString::number(Bottomv + 9 * Step, 'f', Dig));
  const int Top = TopHeigh + 1, Right = W - std::max(RightWidth, Widest + 6), Bottom = H;
  P.setPen(Maroon);
  P.drawRect(0, Top, Right, Bottom - Top - 1);
  const double Cell = (Bottom - Top) / 10.0;
  P.setPen(QPen(Maroon, 1, Qt::DotLine));
  for (int I = 1; I <= 9; ++I) P.drawLine(0, Top + int(I * Cell), Right + 3, Top + int(I * Cell));

  P.setPen(Qt::red);
  for (int I = 1; I <= 9; ++I)
    P.drawText(Right + 3, Bottom - int(Cell * I) - 6 + P.fontMetrics().ascent(),
               QString::number(Bottomv + I * Step, 'f', Dig));

  // A plot narrower than 40 pixels has no room for a single step: nothing is drawn on it.
  const int Usable = Right - 35;
  const int Steps = std::min(100, Usable / 5);
  if (Steps > 0 && !Points_.empty()) {
    const int Px = Usable / Steps, Visible = Usable / Px;
    const size_t First = Points_.size() > size_t(Visible) ? Points_.size() - size_t(Visible) : 0;
    const double Factor = Topv > Bottomv ? (Bottom - Top) / (Topv - Bottomv) : 0;
    auto Y = [&](double Bid) { return Bottom - int((Bid - Bottomv) * Factor); };
    P.setPen(Qt::white);
    QPoint Prev;
    for (size_t I = First; I < Points_.size(); ++I) {
      const QPoint Pt(int(I - First) * Px + 5, Y(Points_[I].Bid));
      if (I > First) P.drawLine(Prev, Pt);
      Prev = Pt;
    }
    const QString Last = QString::number(Points_.back().Bid, 'f', Dig);
    const QRect Box(Right + 1, Prev.y() - 6, P.fontMetrics().horizontalAdvance(Last) + 2, 12);
    P.fillRect(Box, Qt::blue);
    P.setPen(Qt::white);
    P.drawText(Box, Qt::AlignCenter, Last);
  }

  QString Title = Caption + ":  " + ChartText(DisplayName) + " ";
  if (!Points_.empty() && Points_.back().Bid > 0)
    Title = Caption + ":  " + ChartText(DisplayName) + "  " + QString::number(Points_.back().Bid, 'f', Dig) +
            "  " + QString::fromStdString(FormatUnixTime(ShownTime(Points_.back().Time)));
  // The classic window colour, white: the desk's dark palette would draw it black on black.
  P.setPen(Qt::white);
  P.drawText(2, P.fontMetrics().ascent(), Title);
}
