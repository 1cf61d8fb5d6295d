// The workspace file as a disk may hold it after a crash, an edit or an attack: any bytes either
// give a workspace within its bounds or are refused with the field named, and what is read
// writes back to JSON that reads to the very same workspace.
#include <QJsonDocument>
#include <cstdlib>

#include "client/model/UWorkspace.h"

namespace {

bool WithinBounds(const TWorkspace& W) {
  if (W.Charts.size() > size_t(TWorkspace::kMaxCharts) || W.Grids.size() > size_t(TWorkspace::kMaxGrids)) return false;
  for (const TWorkspaceChart& C : W.Charts)
    if (C.Shapes.size() > size_t(TWorkspace::kMaxShapes) || C.Indicators.size() > size_t(TWorkspace::kMaxIndicators))
      return false;
  return W.HiddenSymbols.size() <= TWorkspace::kMaxSymbols && W.SymbolOrder.size() <= TWorkspace::kMaxSymbols;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // The desk reads no more than this of the file.
  if (Size > size_t(TWorkspace::kMaxFileBytes)) return 0;
  const QJsonDocument Document = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)));
  if (!Document.isObject()) return 0;
  TWorkspace First;
  QString Fault;
  if (!ParseWorkspace(Document.object(), First, Fault)) {
    if (Fault.isEmpty() || !(First == TWorkspace())) std::abort();
    return 0;
  }
  if (!WithinBounds(First)) std::abort();
  const QJsonDocument Written(WorkspaceJson(First));
  TWorkspace Second;
  if (!ParseWorkspace(QJsonDocument::fromJson(Written.toJson()).object(), Second, Fault) || !(Second == First))
    std::abort();
  return 0;
}
