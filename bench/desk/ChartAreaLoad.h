// The chart area's load, shared by the benchmarks that stand on it: the dealer simulator publishing
// 30 products every 60 ms (500 ticks a second) to a logged-in main window with five chart tabs
// open, each with two indicator panes.
#pragma once

#include <string>

class QApplication;
class TAppDM;
class TfrmExplorer;
class TProgramFolder;

constexpr int kLoadTickMs = 60;
constexpr int kLoadCharts = 5;

// The benchmark program's application, offscreen, with a configuration folder of its own so that
// every run starts from the default desk. Never destroyed: the web engine's clean-up at
// the exit of a program whose application outlives main crashes.
QApplication& LoadApp();

// This process's user and system time so far, in seconds.
double CpuSeconds();

// This process's resident memory now, in MiB; -1 when /proc does not tell.
double ResidentMiB();

// Seed sections of the products beside the 11 of the shipped seed: dollar-quoted pairs that move on
// every quote step like the shipped ones.
std::string LoadExtraProducts();

// The indicator library and the two indicator panes (MACD, KDJ) every chart opens with.
bool WriteLoadIndicators(const TProgramFolder& Folder);

// Opens charts of the products after the first until kLoadCharts are open, and waits until every
// chart has its bars; false when they did not load.
bool OpenLoadCharts(TfrmExplorer& Window, TAppDM& DM);
