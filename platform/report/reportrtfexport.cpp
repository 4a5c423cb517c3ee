/*
 * Writes a rendered report as an RTF document that keeps the page layout by using tab stops. Each
 * visual row from textRows, images included, becomes one paragraph, with its items on left, right
 * or centre tab stops at their measured positions. A first pass over all pages gathers the font
 * table and the leftmost and topmost content; these become the document's left and top margins, so
 * all positions are measured from them. The second pass emits the paragraphs. It uses paragraph
 * spacing for the vertical gaps between rows and a page break before the first row of each later
 * page.
 */
#include "platform/report/reporterror.h"
#include "platform/report/reportoutput.h"
#include "platform/report/reporttextrows.h"

#include <QBuffer>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace {
// Converts millimetres to RTF twips, at 1440 per inch and 25.4 mm per inch; for example, 10 mm
// gives 567.
int twips(double mm)
{
    return qRound(mm * 1440.0 / 25.4);
}

// Text as RTF: specials escaped, everything beyond ASCII as \u with a "?" for old readers.
QByteArray escaped(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += '\\' + QByteArray(1, char(u));
        else if (c == QLatin1Char('\n'))
            out += "\\line ";
        else if (c == QLatin1Char('\t'))
            out += "\\tab ";
        else if (u < 0x80)
            out += char(u);
        else
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
    }
    return out;
}

QByteArray picture(const RenderedItem& item)
{
    // Encodes the item's image as PNG in memory and embeds it hex-encoded. picw and pich give the
    // pixel size; picwgoal and pichgoal give the displayed size, in twips, taken from the item's
    // rectangle in mm.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    item.image.save(&buffer, "PNG");
    return "{\\pict\\pngblip\\picw" + QByteArray::number(item.image.width()) + "\\pich"
        + QByteArray::number(item.image.height()) + "\\picwgoal" + QByteArray::number(twips(item.rect.width()))
        + "\\pichgoal" + QByteArray::number(twips(item.rect.height())) + ' ' + png.toHex() + '}';
}

// Returns the x that an item is aligned on at its tab stop. That is the right edge for
// right-aligned text, the centre for centred text, and otherwise the left edge, images included.
double stopOf(const RenderedItem* item)
{
    if (item->kind == RenderedItem::Kind::Text && item->hAlign == HAlign::Right)
        return item->rect.right();
    if (item->kind == RenderedItem::Kind::Text && item->hAlign == HAlign::Center)
        return item->rect.center().x();
    return item->rect.left();
}
}

void ReportOutput::exportRtf(const RenderedReport& report, const QString& path)
{
    QStringList fonts;
    // Both start at the largest double so that any item lowers them.
    double left = std::numeric_limits<double>::max();
    double top = std::numeric_limits<double>::max();
    for (const RenderedPage& page : report) {
        for (const TextRow& row : textRows(page, true)) {
            top = qMin(top, row.top);
            for (const RenderedItem* item : row.items) {
                left = qMin(left, item->rect.left());
                if (!fonts.contains(item->font.family))
                    fonts.append(item->font.family);
            }
        }
    }
    // When there is no text or image anywhere, one default font and 10 mm margins still give a
    // complete header.
    if (fonts.isEmpty()) {
        fonts.append(ReportFont().family);
        left = top = 10;
    }
    // Uses the paper size of the first page in mm, or A4 portrait for an empty report.
    const QSizeF paper = report.isEmpty() ? QSizeF(210, 297) : report.first().size;

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1254\\deff0\\uc1{\\fonttbl";
    for (qsizetype i = 0; i < fonts.size(); ++i)
        out += "{\\f" + QByteArray::number(i) + "\\fnil " + escaped(fonts[i]) + ";}";
    // The right and bottom margins are a fixed 5 mm.
    out += "}\n\\paperw" + QByteArray::number(twips(paper.width())) + "\\paperh" + QByteArray::number(twips(paper.height()))
        + "\\margl" + QByteArray::number(twips(left)) + "\\margr" + QByteArray::number(twips(5)) + "\\margt"
        + QByteArray::number(twips(top)) + "\\margb" + QByteArray::number(twips(5));
    if (paper.width() > paper.height())
        out += "\\landscape";
    out += '\n';

    for (qsizetype p = 0; p < report.size(); ++p) {
        // The first row's spacing is measured from the top margin, which is itself the smallest
        // row top.
        double previousBottom = top;
        bool firstRow = true;
        for (const TextRow& row : textRows(report[p], true)) {
            QVector<const RenderedItem*> items = row.items;
            // Items are ordered by stop position, because the Nth tab in a paragraph moves to its
            // Nth stop. The sort is stable, so items with equal stops keep their left-to-right
            // order.
            std::stable_sort(items.begin(), items.end(),
                             [](const RenderedItem* a, const RenderedItem* b) { return stopOf(a) < stopOf(b); });
            out += "\\pard\\plain";
            if (firstRow && p > 0)
                out += "\\pagebb";   // each page of the report starts a page of the document
            // The space before the paragraph is the empty height between the previous row's bottom
            // and this row's top; overlapping rows give 0.
            out += "\\sb" + QByteArray::number(twips(qMax(0.0, row.top - previousBottom))) + "\\sa0";
            for (const RenderedItem* item : items) {
                const int stop = twips(stopOf(item) - left);
                // Items at or left of the margin get no stop and begin the paragraph without a
                // tab.
                if (stop <= 0)
                    continue;
                if (item->kind == RenderedItem::Kind::Text && item->hAlign == HAlign::Right)
                    out += "\\tqr";
                else if (item->kind == RenderedItem::Kind::Text && item->hAlign == HAlign::Center)
                    out += "\\tqc";
                out += "\\tx" + QByteArray::number(stop);
            }
            out += ' ';
            for (const RenderedItem* item : items) {
                // This is the same test as in the stop loop above, so each tab written here
                // matches one defined stop.
                if (twips(stopOf(item) - left) > 0)
                    out += "\\tab ";
                if (item->kind == RenderedItem::Kind::Image) {
                    out += picture(*item);
                    continue;
                }
                // \fs counts half points, so a 10 pt font gives \fs20. Each run is its own group,
                // so its font and styles end with it.
                out += "{\\f" + QByteArray::number(fonts.indexOf(item->font.family)) + "\\fs"
                    + QByteArray::number(qRound(item->font.size * 2));
                if (item->font.bold)
                    out += "\\b";
                if (item->font.italic)
                    out += "\\i";
                if (item->font.underline)
                    out += "\\ul";
                out += ' ' + escaped(item->text) + '}';
            }
            out += "\\par\n";
            previousBottom = row.bottom;
            firstRow = false;
        }
    }
    out += "}\n";
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was and throws ReportError.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) < 0 || !f.commit())
        throw ReportError(QStringLiteral("RTF dosyası yazılamadı: %1 (%2)").arg(path, f.errorString()));
}
