#include "client/desk/base/UGridTexts.h"

#include <cmath>
#include <string>

#include "Public/ToolsUtils.h"
#include "client/model/UProducts.h"

QString MoneyText(double Value, bool BlankIfZero) {
  std::string s;
  FormatAmount(2, BlankIfZero, "", s, Value);
  return QString::fromStdString(s);
}

QString PercentText(double Value) { return MoneyText(Value) + QLatin1Char('%'); }

QString PriceText(double Value, int Digits, bool BlankIfZero, bool Thousands) {
  std::string s;
  if (Thousands) FormatAmount(Digits, BlankIfZero, "", s, Value);
  else FormatPrice(Digits, BlankIfZero, "", s, Value);
  return QString::fromStdString(s);
}

// Lots take one decimal, two below a tenth; a hundredth that one decimal would round away
// (0.29 lots left after a partial close) keeps its second decimal, so no size is misread.
QString LotsText(const TProductItem& Product, double Amount, bool Thousands) {
  const double lots = Product.LotsOf(Amount);
  const double Tenths = lots * 10;
  const bool Hundredths = std::fabs(Tenths - std::round(Tenths)) > 1e-6;
  return PriceText(lots, lots < 0.1 || Hundredths ? 2 : 1, false, Thousands);
}

QString DateTimeText(TDateTime Value, bool Short) {
  std::string s;
  if (Short) FormatDateTimeSepShort("yyyy/mm/dd hh:nn", '.', s, Value);
  else FormatDateTimeSep("yyyy/mm/dd hh:nn", '.', s, Value);
  return QString::fromStdString(s);
}
