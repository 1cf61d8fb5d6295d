// The About box: the product's and the dealer's names, the version and the dealer's statement.
#pragma once

#include <QDialog>

class TSoftDistribution;
class TSYSResources;

class TfrmAbout : public QDialog {
  Q_OBJECT

 public:
  TfrmAbout(const TSoftDistribution& Manifest, TSYSResources& Resources, QWidget* Parent = nullptr);
};

// The dealer's statement with every "<CompShortName>", in any letter case, replaced by the
// dealer's short name.
QString AboutStatement(const TSoftDistribution& Manifest);
// "Version: %d.%d%d Build %d" of the running program, empty when it carries no version.
QString AboutVersionLine();
