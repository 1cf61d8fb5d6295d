// The files the desk keeps per account beyond the dealer's books (workspace, alerts, trading
// switches): readable JSON in the user's configuration folder, one folder an account, written
// atomically and bounded when read.
#pragma once

#include <QJsonObject>
#include <QString>

class TAccountFiles {
 public:
  // Root is the folder that holds one folder an account.
  TAccountFiles(QString Root, int Account);
  // "<user configuration folder>/orvalle-qmx/accounts".
  static QString DefaultRoot();

  QString Folder() const { return Folder_; }
  QString PathOf(const QString& Name) const;

  // A missing file reads as an empty object. A file larger than MaxBytes, unreadable or not one
  // JSON object is set aside as "<name>.broken" and Complaint says what happened (for the journal);
  // otherwise Complaint is left empty.
  QJsonObject ReadObject(const QString& Name, qint64 MaxBytes, QString& Complaint) const;
  // Writes through a temporary file renamed over the old one; false with Error when it cannot.
  bool WriteObject(const QString& Name, const QJsonObject& Object, QString& Error) const;
  // Moves a file its reader refused to "<name>.broken"; the complaint for the journal.
  QString SetAside(const QString& Name, const QString& Why) const;

 private:

  QString Folder_;
};
