/*
 * Names backup files by their timestamp, writes the company database's script to such a file
 * through the data module's login, and replays a script file into that database. Both `write` and
 * `restore` report a failed dump by throwing std::runtime_error with the dump's error text.
 */
#include "app/backupfile.h"

#include "app/tdm.h"
#include "platform/dump.h"
#include "platform/turkishformats.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

QString BackupFile::name(const QString& folder, const QDateTime& at, Kind kind)
{
    const QString tarih = TurkishFormat::shortDate(at.date());   // dd.MM.yyyy
    const QString saat = TurkishFormat::longTime(at.time());     // HH:mm:ss
    // Cuts by fixed positions, so it relies on shortDate giving dd.MM.yyyy and longTime giving
    // HH:mm:ss. Only the separators change: 05.03.2024 and 14:07:09 become 05-03-2024_14-07-09.
    const QString ad = tarih.mid(0, 2) + QLatin1Char('-') + tarih.mid(3, 2) + QLatin1Char('-') + tarih.mid(6, 4)
        + QLatin1Char('_') + saat.mid(0, 2) + QLatin1Char('-') + saat.mid(3, 2) + QLatin1Char('-') + saat.mid(6, 4)
        + (kind == Kind::Manual ? QStringLiteral("pelmora.sql") : QStringLiteral("_pelmora.sql"));
    return QDir::cleanPath(folder + QLatin1Char('/') + ad);
}

QString BackupFile::write(const QString& folder, Kind kind)
{
    // An empty folder would put the file at the root of the file system.
    if (folder.trimmed().isEmpty())
        throw std::runtime_error("no backup folder");
    if (!QFileInfo(folder).isDir())
        throw std::runtime_error("backup folder missing");
    // The name has one-second resolution, so two writes of the same kind within one second produce
    // the same path.
    const QString file = name(folder, QDateTime::currentDateTime(), kind);
    QString error;
    if (!Dump::backup(dm->myLogin, file, &error))
        throw std::runtime_error(error.toStdString());
    return file;
}

void BackupFile::restore(const QString& file)
{
    QString error;
    if (!Dump::replay(dm->myLogin, file, &error))
        throw std::runtime_error(error.toStdString());
}
