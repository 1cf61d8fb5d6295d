// The big price panel of the order dialogs: a coloured title over the price cut in two, its
// tail written large, and under it, where the dialog asks for one, the day's extreme. A click on
// the panel or on any of its labels is the dialog's order.
#pragma once

#include <QFrame>
#include <QString>

class QLabel;

class TBigPricePanel : public QFrame {
  Q_OBJECT

 public:
  // The object names of one panel's controls; a panel without an Extreme has no extreme line.
  struct TNames {
    const char* Panel;
    const char* Title;
    const char* Head;
    const char* Tail;
    const char* ExtremeCaption = nullptr;
    const char* Extreme = nullptr;
  };

  // Title and ExtremeCaption are the built-in texts.
  TBigPricePanel(QWidget* Parent, const TNames& Names, const QString& Title = {},
                 const QString& ExtremeCaption = {});

  QString Title() const;
  void SetTitle(const QString& Text);
  void SetTitleStyle(const QString& StyleSheet);
  // The price with Digit decimals: the last two characters large, or three when Digit is 1.
  void ShowPrice(double Price, int Digit);
  void ShowExtreme(double Price, int Digit);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* Event) override;

 private:
  QLabel* Title_;
  QLabel* Head_;
  QLabel* Tail_;
  QLabel* Extreme_ = nullptr;
};
