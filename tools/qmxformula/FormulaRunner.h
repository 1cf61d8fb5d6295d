// Runs formula programs over bars read from CSV text, for indicator authors and for
// checking the shipped library without the terminal.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

class TGS;

struct TBar {
  double Date = 0, Time = 0, Open = 0, High = 0, Low = 0, Close = 0, Vol = 0;
};

struct TBarSet {
  std::vector<TBar> Bars;
  bool HasVol = false;
};

// Lines "date,time,open,high,low,close[,vol]"; a first line that is not numeric is a
// header. Only the newest MaxBars bars are kept, as the engine holds no more. False, with
// Error naming the line, on a malformed line.
bool ReadBarsCsv(std::istream& In, TBarSet& Set, std::string& Error);

void FeedBars(TGS& Gs, const TBarSet& Set);

// The output lines that are series, as CSV ("date,time," + their names, one row a bar),
// then "[draw]" and the draw list.
void WriteResults(TGS& Gs, std::ostream& Out);

enum class TRunResult { Ok = 0, CompileError = 1, RunError = 2 };

// Compiles Text, runs it over the bars and writes the results to Out; errors (the
// compiler's or the run's, with their line) go to Err as UTF-8.
TRunResult RunProgram(const std::string& Text, const TBarSet& Set, std::ostream& Out,
                      std::ostream& Err);
