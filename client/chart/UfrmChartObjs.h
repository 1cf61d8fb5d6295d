// The object list of a chart ("对象列表"): the chart's indicators with check boxes; the
// unchecked ones leave the chart.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QTreeWidget;
class QPushButton;
class TIndicators;
class TSYSResources;

class TfrmChartObjs : public QDialog {
  Q_OBJECT

 public:
  TfrmChartObjs(const std::vector<std::string>& Names, const TIndicators* Library,
                QWidget* Parent = nullptr, TSYSResources* Resources = nullptr);

  // Removes the unchecked names from Names; true when OK was pressed and one was unchecked.
  static bool Execute(std::vector<std::string>& Names, const TIndicators* Library, QWidget* Parent,
                      TSYSResources* Resources);

  QTreeWidget* List;
  QPushButton* OkButton;
  QPushButton* CancelButton;
};
