// The quote panel: a scrolling area of price tiles, one per product, arranged in as many columns
// as fit and widened to fill the width. The chosen product's tile is framed.
#pragma once

#include <QScrollArea>
#include <string>
#include <vector>

#include "client/desk/base/UTradeType.h"
#include "client/model/UTick.h"

class TProducts;
class TSYSResources;
class TQVTickControl;

class TQVRatePanel : public QScrollArea {
  Q_OBJECT

 public:
  explicit TQVRatePanel(QWidget* Parent = nullptr);

  TSYSResources* SYSResources = nullptr;  // not owned
  const std::string ResourceOwner = "TQVRatePanel";
  // Puts tradable products before the others: in two columns side by side when two columns fit.
  bool GroupTradable = true;
  // Seconds from the machine's clock to the dealer's, for the tiles' quote times.
  int ClockShift = 0;
  QPixmap UpImage;
  QPixmap DownImage;

  void SetProducts(TProducts* Value);
  TProducts* Products() const { return Products_; }
  void Reload();
  void ArrangeTiles();
  void ApplyTick(const TTick& Tick);
  int IndexOfSymbol(const std::string& Symbol) const;
  const std::string& CurrentSymbol() const { return CurrentSymbol_; }
  // Chooses the product's tile without reporting it: the other quote view chose it already.
  void SelectSymbol(const std::string& Symbol);
  // The tiles' price halves send an order at a click (OneClick) and take clicks at all (Enabled).
  void SetTrading(bool OneClick, bool Enabled);
  int TileCount() const { return int(Tiles_.size()); }
  TQVTickControl* Tile(int Index) const { return Tiles_[size_t(Index)]; }

 signals:
  void OnSymbolTrade(QObject* Sender, const std::string& Symbol, TTradeType TradeType);
  void OnSymbolSelected(QObject* Sender, const std::string& Symbol);
  void OnSymbolNewChart(QObject* Sender, const std::string& Symbol);

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  QString Caption(const char* Key, const char* Default) const;
  TQVTickControl* NewTile(const std::string& Symbol);
  // Every click that does something on a tile chooses its product first, so that the frame
  // always shows what the window's actions act on.
  void Choose(TQVTickControl* Tile);
  void MarkChosen();

  TProducts* Products_ = nullptr;      // not owned
  std::vector<TQVTickControl*> Tiles_;  // children of the canvas
  std::string CurrentSymbol_;
  bool OneClick_ = false;
  bool TradeEnabled_ = true;
};
