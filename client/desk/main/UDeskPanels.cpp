/*
 * Shared helpers that build panels with a top band of controls, hosts that are named now and
 * filled with a grid later, and grid context menus. NewGridHost gives the host a vertical layout,
 * and FillGridHost depends on that layout.
 */
#include "client/desk/main/UDeskPanels.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include "client/desk/grids/UQVColGrid.h"

TBandedPanel NewBandedPanel(QWidget* Panel, const char* BandName) {
  auto* Layout = new QVBoxLayout(Panel);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  auto* Band = new QWidget(Panel);
  Band->setObjectName(BandName);
  auto* BandLayout = new QHBoxLayout(Band);
  BandLayout->setContentsMargins(4, 2, 4, 2);
  Layout->addWidget(Band);
  return {Panel, Layout, Band, BandLayout};
}

QWidget* NewGridHost(QWidget* Parent, const char* Name) {
  auto* Host = new QWidget(Parent);
  Host->setObjectName(Name);
  auto* Layout = new QVBoxLayout(Host);
  Layout->setContentsMargins(0, 0, 0, 0);
  return Host;
}

void FillGridHost(QWidget* Host, TQVColGrid* Grid) {
  Grid->LoadTitles();
  // The host must come from NewGridHost, because this adds the grid to the layout made there.
  Host->layout()->addWidget(Grid);
}

void BindPopup(TQVColGrid* Grid, QMenu* Popup) {
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(Grid, &QWidget::customContextMenuRequested, Grid,
                   [Grid, Popup](const QPoint& At) { Popup->popup(Grid->viewport()->mapToGlobal(At)); });
}
