/*
 * Gives the program folder with a trailing slash, taken from the executable's directory or from a
 * test override; file() appends a relative path to it. An empty test folder clears the override.
 */
#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& overridePath()
{
    static QString p;
    return p;
}

QString withSlash(QString p)
{
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}
}

QString ProgramFolder::path()
{
    if (!overridePath().isEmpty())
        return overridePath();
    return withSlash(QCoreApplication::applicationDirPath());
}

QString ProgramFolder::file(const QString& relative)
{
    return path() + relative;
}

void ProgramFolder::setForTests(const QString& folder)
{
    overridePath() = folder.isEmpty() ? QString() : withSlash(QDir(folder).absolutePath());
}
