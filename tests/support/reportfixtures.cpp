/*
 * Helpers for report tests: pdfPages turns a PDF into the text of each page through the pdftotext
 * tool, printedTexts collects the text items a report renders, and ShippedTemplate puts a built
 * template into the program folder for the life of one object.
 */
#include "tests/support/reportfixtures.h"

#include "platform/programfolder.h"
#include "platform/report/reportcomponent.h"

#include <QDir>
#include <QFile>

#include <QProcess>
#include <QTest>

QStringList pdfPages(const QString& pdfPath)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfPath,
                                          QStringLiteral("-")});
    // A tool that is missing, runs past 30 seconds or exits non-zero gives an empty list, with its
    // error text in the warning.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning("pdftotext failed: %s", p.readAllStandardError().constData());
        return {};
    }
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    // For "a\fb\f" the split gives "a", "b" and an empty tail, and only that tail is dropped.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();   // pdftotext ends every page with a form feed
    return pages;
}

QStringList printedTexts(ReportComponent& report)
{
    QStringList texts;
    for (const RenderedPage& page : report.prepareReport())
        for (const RenderedItem& item : page.items)
            if (item.kind == RenderedItem::Kind::Text)
                texts << item.text;
    return texts;
}

ShippedTemplate::ShippedTemplate(const QString& name)
    : path_(ProgramFolder::file(QStringLiteral("raporlar/") + name))
{
    QDir().mkpath(ProgramFolder::file(QStringLiteral("raporlar")));
    // QFile::copy does not overwrite, so a copy left by an earlier case is removed first.
    QFile::remove(path_);
    ok_ = QFile::copy(QStringLiteral(PELMORA_BUILT_PROGRAM_DIR "/raporlar/") + name, path_);
}

ShippedTemplate::~ShippedTemplate()
{
    QFile::remove(path_);
}
