/*
 * Turns template names and paths written Windows-style into existing files. templatePath adds the
 * report folder and the ".fr3" extension, and normalized makes the path absolute from the program
 * folder with forward slashes. resolve returns that path at once when it is a file; otherwise it
 * rebuilds the path from the root one part at a time, matching each missing part against the
 * folded names in its directory.
 */
#include "platform/report/templatelookup.h"

#include "platform/programfolder.h"
#include "platform/turkishformats.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString folded(const QString& name)
{
    // Both sides of every comparison go through this, so names that differ only in letter case or
    // in Turkish letters compare equal.
    return TurkishFormat::foldToAscii(name).toLower();
}

QString normalized(const QString& path)
{
    QString p = path.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!QDir::isAbsolutePath(p))
        p = ProgramFolder::path() + p;
    return QDir::cleanPath(p);
}
}

QString TemplateLookup::resolve(const QString& path)
{
    if (path.trimmed().isEmpty())
        return {};
    const QString full = normalized(path);
    if (QFileInfo(full).isFile())
        return full;
    // Walk from the root, taking each part as it is when it exists and else the one entry whose name
    // folds to the same text.
    QString current = QStringLiteral("/");
    const QStringList parts = full.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        QString next = QDir(current).filePath(parts[i]);
        if (!QFileInfo::exists(next)) {
            next.clear();
            const QDir dir(current);
            // Only the final part may match a file and earlier parts only folders, so a file can
            // never stand in for a folder step.
            const auto filters = (last ? QDir::Files : QDir::Dirs) | QDir::NoDotAndDotDot | QDir::Hidden;
            for (const QString& entry : dir.entryList(filters)) {
                if (folded(entry) == folded(parts[i])) {
                    next = dir.filePath(entry);
                    break;
                }
            }
            if (next.isEmpty())
                return {};
        }
        current = next;
    }
    // When the last part exists exactly but is a folder, current names that folder and the result
    // is empty.
    return QFileInfo(current).isFile() ? current : QString();
}

QString TemplateLookup::templatePath(const QString& name)
{
    QString p = name.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A name with no separator, such as "servisgirisfisi", becomes "raporlar/servisgirisfisi.fr3"
    // once the next step adds the extension.
    if (!p.contains(QLatin1Char('/')))
        p = QStringLiteral("raporlar/") + p;
    if (QFileInfo(p).suffix().isEmpty())
        p += QStringLiteral(".fr3");
    return normalized(p);
}

QString TemplateLookup::find(const QString& name)
{
    return resolve(templatePath(name));
}
