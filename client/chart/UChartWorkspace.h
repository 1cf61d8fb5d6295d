// A chart tab as the workspace keeps it: product, periods, chart kind, the indicators with the
// values the chart runs them with, and the drawn objects by time.
#pragma once

#include "client/model/UWorkspace.h"

class TIndicators;
class TQVChartTabSheet;

TWorkspaceChart SaveChartTab(const TQVChartTabSheet& Sheet, const TIndicators& Library);

// Gives a tab just opened for Saved's product what Saved kept: the indicators in place of the
// layout file's, their values where they differ from the library's, the chart kind, the tab's
// opening period and the drawn objects, placed when the bars arrive. The tick line is the
// manager's to bring to the front.
void RestoreChartTab(TQVChartTabSheet& Sheet, const TWorkspaceChart& Saved, const TIndicators& Library);
