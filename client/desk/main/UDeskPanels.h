// The building blocks the main window's areas share: banded panels, grid hosts, grids in the
// desk's look, and grid context menus.
#pragma once

#include <QWidget>

class QHBoxLayout;
class QMenu;
class QVBoxLayout;
class TQVColGrid;
class TSYSResources;

// A panel whose first row is a band of controls; what follows the band fills the rest.
struct TBandedPanel {
  QWidget* Panel;
  QVBoxLayout* Layout;
  QWidget* Band;
  QHBoxLayout* BandLayout;
};

TBandedPanel NewBandedPanel(QWidget* Panel, const char* BandName);
// An empty named page that a grid fills later.
QWidget* NewGridHost(QWidget* Parent, const char* Name);
void BindPopup(TQVColGrid* Grid, QMenu* Popup);
// Titles the grid and puts it in its host.
void FillGridHost(QWidget* Host, TQVColGrid* Grid);

// Every grid of the window: the desk's look, its data sources, localized titles, and its host
// filled with it.
template <class TGrid, class TSetSources>
TGrid* NewGrid(QWidget* Host, TSYSResources* Resources, TSetSources SetSources) {
  auto* Grid = new TGrid(Host);
  Grid->SYSResources = Resources;
  Grid->ApplyLook();
  SetSources(*Grid);
  FillGridHost(Host, Grid);
  return Grid;
}
