/*
 * Maps the trader's language word to a locale, makes it Qt's default, and installs Qt's own
 * "qtbase" translation for any language other than English.
 */
#include "client/desk/base/UDeskLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include "Public/DebugLog.h"

namespace {

// Any word other than the two Chinese ones, including an empty or unknown one, gives US English.
QLocale LocaleOf(const std::string& Word) {
  if (Word == "Simplified") return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
  if (Word == "Traditional") return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
  return QLocale(QLocale::English, QLocale::UnitedStates);
}

}  // namespace

void SetQtLanguage(const std::string& Word) {
  // One translator is reused across calls. It is removed first, so a second call replaces the
  // language instead of stacking translations, and English leaves it uninstalled; QPointer turns
  // null if the translator is deleted, and it is made again.
  static QPointer<QTranslator> Translator;
  if (!Translator) Translator = new QTranslator(QCoreApplication::instance());
  QCoreApplication::removeTranslator(Translator);

  const QLocale Locale = LocaleOf(Word);
  QLocale::setDefault(Locale);
  if (Locale.language() == QLocale::English) return;
  if (Translator->load(Locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(Translator);
  else
    DebugLogFmt("Qt translation for %s not found", Word.c_str());
}
