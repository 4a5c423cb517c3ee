/*
 * Writes a rendered report as plain UTF-8 text, one line per textRows row. Items are placed in
 * character columns computed from their millimetre positions and their alignment. The leftmost
 * text across all pages becomes column 0. A form feed separates pages, and a gap of more than 5 mm
 * between rows adds an empty line.
 */
#include "platform/report/reporterror.h"
#include "platform/report/reportoutput.h"
#include "platform/report/reporttextrows.h"

#include <QSaveFile>
#include <limits>

namespace {
constexpr double kCharWidth = 2.0;   // mm a character takes: about a 10 pt font
constexpr double kBlankLineGap = 5.0;   // mm of empty paper that become an empty line

// Multi-line texts are joined with spaces, so one item never breaks its row's line.
QString oneLine(const QString& text)
{
    return text.split(QLatin1Char('\n')).join(QLatin1Char(' ')).trimmed();
}
}

void ReportOutput::exportText(const RenderedReport& report, const QString& path)
{
    double left = std::numeric_limits<double>::max();
    // Each row holds at least one item, because textRows creates a row only together with its
    // first item, so first() always has an element.
    for (const RenderedPage& page : report)
        for (const TextRow& row : textRows(page))
            left = qMin(left, row.items.first()->rect.left());

    QString out;
    for (qsizetype p = 0; p < report.size(); ++p) {
        if (p > 0)
            out += QLatin1Char('\f');
        double previousBottom = -1;
        for (const TextRow& row : textRows(report[p])) {
            if (previousBottom >= 0 && row.top - previousBottom > kBlankLineGap)
                out += QLatin1Char('\n');
            previousBottom = row.bottom;
            QString line;
            for (const RenderedItem* item : row.items) {
                const QString text = oneLine(item->text);
                const double x = item->rect.left() - left;
                const double w = item->rect.width();
                // Left-aligned text starts at its left edge, right-aligned text ends at its right
                // edge, and centred text is centred. Example with left at 10 mm: an item at 30 mm,
                // 20 mm wide, holding "12.50" starts at column 10 when left-aligned, at 20-5 = 15
                // when right-aligned, and at 15-2 = 13 when centred.
                int column = item->hAlign == HAlign::Left     ? qRound(x / kCharWidth)
                    : item->hAlign == HAlign::Right           ? qRound((x + w) / kCharWidth) - int(text.size())
                                                              : qRound((x + w / 2) / kCharWidth) - int(text.size()) / 2;
                // Keeps at least one space after the previous item; a text that would overlap it
                // is pushed right instead.
                column = qMax(column, line.isEmpty() ? 0 : int(line.size()) + 1);
                line = line.leftJustified(column, QLatin1Char(' ')) + text;
            }
            out += line + QLatin1Char('\n');
        }
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out.toUtf8()) < 0 || !f.commit())
        throw ReportError(QStringLiteral("Metin dosyası yazılamadı: %1 (%2)").arg(path, f.errorString()));
}
