// One news item: its date and title over its text. The text is the feed's HTML with its simple
// markup only (SafeNewsHtml), shown as a document: nothing in it runs, no picture or style sheet
// is fetched, remote or local, and no description holds the desk's thread in its layout.
#pragma once

#include <QWidget>

class QLabel;
class QTextBrowser;

class TFormNewsDetail : public QWidget {
  Q_OBJECT

 public:
  explicit TFormNewsDetail(QWidget* Parent = nullptr);

  // Shows the item without being modal, centred on the main window.
  void ShowNews(const QString& Date, const QString& Title, const QString& Html);

  QLabel* lblTitle;
  QTextBrowser* HtmlViewer;
};
