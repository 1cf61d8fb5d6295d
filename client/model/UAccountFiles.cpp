/*
 * Keeps JSON files in one folder per account under a root: root plus account 42 gives "<root>/42".
 * ReadObject refuses anything oversized, unreadable or not a single JSON object and passes it to
 * SetAside, whose rename makes the next read start from an empty object. WriteObject creates the
 * folder on demand and replaces a file only once the whole new text is committed.
 */
#include "client/model/UAccountFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStandardPaths>

TAccountFiles::TAccountFiles(QString Root, int Account)
    : Folder_(QDir(Root).filePath(QString::number(Account))) {}

QString TAccountFiles::DefaultRoot() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(QStringLiteral("orvalle-qmx/accounts"));
}

QString TAccountFiles::PathOf(const QString& Name) const { return QDir(Folder_).filePath(Name); }

QJsonObject TAccountFiles::ReadObject(const QString& Name, qint64 MaxBytes, QString& Complaint) const {
  QFile File(PathOf(Name));
  // The existence test comes first, so a missing file returns empty with no complaint and no
  // rename.
  if (!File.exists()) return {};
  if (File.size() > MaxBytes) {
    Complaint = SetAside(Name, QStringLiteral("larger than %1 bytes").arg(MaxBytes));
    return {};
  }
  if (!File.open(QIODevice::ReadOnly)) {
    Complaint = SetAside(Name, File.errorString());
    return {};
  }
  // Read no more than the bound even if the file grew since it was measured.
  const QByteArray Data = File.read(MaxBytes + 1);
  File.close();
  if (Data.size() > MaxBytes) {
    Complaint = SetAside(Name, QStringLiteral("larger than %1 bytes").arg(MaxBytes));
    return {};
  }
  QJsonParseError Error{};
  const QJsonDocument Document = QJsonDocument::fromJson(Data, &Error);
  if (Error.error != QJsonParseError::NoError || !Document.isObject()) {
    const QString Why = Error.error != QJsonParseError::NoError
                            ? QStringLiteral("%1 at byte %2").arg(Error.errorString()).arg(Error.offset)
                            : QStringLiteral("not a JSON object");
    Complaint = SetAside(Name, Why);
    return {};
  }
  return Document.object();
}

bool TAccountFiles::WriteObject(const QString& Name, const QJsonObject& Object, QString& Error) const {
  // mkpath also succeeds when the folder already exists, so every write may call it.
  if (!QDir().mkpath(Folder_)) {
    Error = QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(Folder_));
    return false;
  }
  QSaveFile File(PathOf(Name));
  // If open or write fails, commit is never reached and QSaveFile discards its temporary file,
  // leaving the old file untouched.
  if (!File.open(QIODevice::WriteOnly) || File.write(QJsonDocument(Object).toJson()) < 0 || !File.commit()) {
    Error = QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(File.fileName()), File.errorString());
    return false;
  }
  return true;
}

QString TAccountFiles::SetAside(const QString& Name, const QString& Why) const {
  const QString Path = PathOf(Name);
  const QString Aside = Path + QStringLiteral(".broken");
  // QFile::rename does not overwrite, so an older .broken copy is removed first; if the rename
  // still fails, the file stays in place and is refused again on the next read.
  QFile::remove(Aside);
  const bool Moved = QFile::rename(Path, Aside);
  return Moved ? QStringLiteral("%1 set aside as %2: %3")
                     .arg(QDir::toNativeSeparators(Path), QDir::toNativeSeparators(Aside), Why)
               : QStringLiteral("%1 ignored: %2").arg(QDir::toNativeSeparators(Path), Why);
}
