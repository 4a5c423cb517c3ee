/*
 * Writes a rendered report into one worksheet named "Rapor" with libxlsxwriter, one spreadsheet
 * row per textRows row across all pages. Column starts are found once from the left edges of all
 * texts in the report, and each text goes into the column its left edge falls into. Texts that
 * share a cell are joined with spaces. A lone item holding a number becomes a numeric cell, with
 * its number format converted to Excel's notation. Cell formats are shared through a cache keyed
 * on their style.
 */
#include "platform/report/reporterror.h"
#include "platform/report/reportformat.h"
#include "platform/report/reportoutput.h"
#include "platform/report/reporttextrows.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>
#include <xlsxwriter.h>

namespace {
constexpr double kColumnSnap = 2.0;   // mm: texts starting this close share a column
constexpr double kMmPerCharacter = 1.9;   // Excel measures column widths in characters of its default font

// Our number formats in Excel's notation: the same digits pattern, literal text around it quoted.
QByteArray excelFormat(const QString& format)
{
    // Only number formats are converted; any other format returns empty, which leaves the cell
    // without a number format. Example: "#,##0.00 kg" gives #,##0.00" kg". The digit pattern is
    // kept and the literal text around it is quoted, with any quotes inside it dropped.
    if (ReportFormat::kindOf(format) != ReportFormat::Kind::Number)
        return {};
    static const QRegularExpression core(QStringLiteral("[#0][#0,.]*"));
    const QRegularExpressionMatch m = core.match(format);
    const auto quoted = [](const QString& s) {
        return s.isEmpty() ? QString() : QLatin1Char('"') + QString(s).remove(QLatin1Char('"')) + QLatin1Char('"');
    };
    return (quoted(format.left(m.capturedStart())) + m.captured(0) + quoted(format.mid(m.capturedEnd()))).toUtf8();
}

class Formats {
public:
    explicit Formats(lxw_workbook* workbook) : workbook_(workbook) {}

    // The formats belong to the workbook. The cache returns the same lxw_format for items with
    // equal bold, italic, underline, alignment and number format, so each distinct style is added
    // only once.
    lxw_format* get(const RenderedItem& item, bool number)
    {
        const QByteArray numberFormat = number ? excelFormat(item.format) : QByteArray();
        const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                                .arg(item.font.bold)
                                .arg(item.font.italic)
                                .arg(int(item.hAlign))
                                .arg(QString::fromUtf8(numberFormat))
                                .arg(item.font.underline);
        if (lxw_format* f = formats_.value(key))
            return f;
        lxw_format* f = workbook_add_format(workbook_);
        if (item.font.bold)
            format_set_bold(f);
        if (item.font.italic)
            format_set_italic(f);
        if (item.font.underline)
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        if (item.hAlign == HAlign::Center)
            format_set_align(f, LXW_ALIGN_CENTER);
        else if (item.hAlign == HAlign::Right)
            format_set_align(f, LXW_ALIGN_RIGHT);
        if (!numberFormat.isEmpty())
            format_set_num_format(f, numberFormat.constData());
        formats_.insert(key, f);
        return f;
    }

private:
    lxw_workbook* workbook_;
    QHash<QString, lxw_format*> formats_;
};

// Clusters all text left edges into column starts: a sorted edge within 2 mm of the last start
// joins it. Example: edges 10, 11.5, 13 and 40 give starts 10, 13 and 40, because 11.5 is within 2
// mm of 10 but 13 is not.
QVector<double> columnsOf(const RenderedReport& report)
{
    QVector<double> lefts;
    for (const RenderedPage& page : report)
        for (const TextRow& row : textRows(page))
            for (const RenderedItem* item : row.items)
                lefts.append(item->rect.left());
    std::sort(lefts.begin(), lefts.end());
    QVector<double> columns;
    for (double x : lefts)
        if (columns.isEmpty() || x > columns.last() + kColumnSnap)
            columns.append(x);
    return columns;
}

int columnOf(const QVector<double>& columns, double x)
{
    int c = 0;
    while (c + 1 < columns.size() && columns[c + 1] <= x + kColumnSnap)
        ++c;
    return c;
}
}

void ReportOutput::exportXlsx(const RenderedReport& report, const QString& path)
{
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook)
        throw ReportError(QStringLiteral("Excel dosyası yazılamadı: %1").arg(path));
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Rapor");
    Formats formats(workbook);
    const QVector<double> columns = columnsOf(report);
    for (qsizetype c = 0; c < columns.size(); ++c) {
        // A column's width is the distance to the next start, converted to characters, with a
        // minimum of 2. The last column gets 30 mm, about 15.8 characters.
        const double width = c + 1 < columns.size() ? columns[c + 1] - columns[c] : 30;
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qMax(2.0, width / kMmPerCharacter), nullptr);
    }

    // One row counter runs across all pages, so each page continues on the same sheet without
    // gaps.
    lxw_row_t r = 0;
    for (const RenderedPage& page : report) {
        for (const TextRow& row : textRows(page)) {
            // Texts falling into one column share its cell.
            QHash<int, QVector<const RenderedItem*>> cells;
            for (const RenderedItem* item : row.items)
                cells[columnOf(columns, item->rect.left())].append(item);
            // Each cell is written to its own column, so the hash's iteration order does not
            // affect the result.
            for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
                const auto& items = it.value();
                const lxw_col_t c = lxw_col_t(it.key());
                const RenderedItem& first = *items.first();
                std::optional<Amount> number;
                // Only a lone item with a valid number becomes numeric. If numberOf throws, the
                // cell falls back to the item's text.
                try {
                    if (items.size() == 1 && first.number.isValid())
                        number = ReportFormat::numberOf(first.number);
                } catch (const std::exception&) {
                }
                if (number) {
                    // Numeric cells carry the converted number format; text cells get only bold,
                    // italic, underline and alignment.
                    worksheet_write_number(sheet, r, c, number->toDouble(), formats.get(first, true));
                } else {
                    QStringList texts;
                    for (const RenderedItem* item : items)
                        texts.append(item->text);
                    worksheet_write_string(sheet, r, c, texts.join(QLatin1Char(' ')).toUtf8().constData(),
                                           formats.get(first, false));
                }
            }
            ++r;
        }
    }
    // workbook_close writes the file and frees the workbook. A failure is reported with
    // libxlsxwriter's own message.
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        throw ReportError(QStringLiteral("Excel dosyası yazılamadı: %1 (%2)").arg(path, QString::fromUtf8(lxw_strerror(error))));
}
