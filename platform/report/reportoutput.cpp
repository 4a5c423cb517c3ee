/*
 * Sends rendered pages to a printer, a PDF file or JPEG files, each page drawn by ReportPainter.
 * Page sizes come from the rendered pages in millimetres. layoutFor turns a size into a
 * QPageLayout without margins and takes the orientation from the longer side. A device that cannot
 * be opened or a file that cannot be written raises ReportError with a Turkish message.
 */
#include "platform/report/reportoutput.h"

#include "platform/report/reporterror.h"
#include "platform/report/reportpainter.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace {
QPageLayout layoutFor(const QSizeF& mm)
{
    // A page wider than tall is stored as its portrait size plus landscape, so 297x210 becomes a
    // 210x297 sheet turned.
    const bool landscape = mm.width() > mm.height();
    const QSizeF portrait = landscape ? mm.transposed() : mm;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

QSizeF firstPageSize(const RenderedReport& report)
{
    // An empty report still gets a page size, A4 portrait.
    return report.isEmpty() ? QSizeF(210, 297) : report.first().size;
}
}

void ReportOutput::setupPrinter(QPrinter& printer, const RenderedReport& report)
{
    // In full-page mode the origin is the paper's corner, so millimetre positions land where the
    // layout put them.
    printer.setFullPage(true);
    printer.setPageLayout(layoutFor(firstPageSize(report)));
}

void ReportOutput::print(const RenderedReport& report, QPrinter& printer)
{
    // Qt gives 0 for both ends when no range was chosen, and then every page prints. The upper end
    // is clamped to the page count; a start beyond it prints nothing.
    const int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    const int to = printer.toPage() > 0 ? qMin(printer.toPage(), int(report.size())) : int(report.size());
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Yazıcıya yazdırılamadı: %1").arg(printer.printerName()));
    for (int page = from; page <= to; ++page) {
        // newPage goes only between pages, never before the first, so no blank sheet leads.
        if (page > from)
            printer.newPage();
        ReportPainter::paint(painter, report[page - 1]);
    }
    painter.end();
}

void ReportOutput::exportPdf(const RenderedReport& report, const QString& path, const QString& title)
{
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Pelmora"));
    writer.setTitle(title);
    writer.setPageLayout(layoutFor(firstPageSize(report)));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("PDF dosyası yazılamadı: %1").arg(path));
    for (qsizetype i = 0; i < report.size(); ++i) {
        if (i > 0) {
            // A later page sets its own layout before newPage, so a report mixing page sizes keeps
            // each size. The first page uses the layout set before begin.
            writer.setPageLayout(layoutFor(report[i].size));
            writer.newPage();
        }
        ReportPainter::paint(painter, report[i]);
    }
    // Both the painter's result and the presence of the file are checked before success.
    if (!painter.end() || !QFileInfo(path).isFile())
        throw ReportError(QStringLiteral("PDF dosyası yazılamadı: %1").arg(path));
}

QStringList ReportOutput::exportJpeg(const RenderedReport& report, const QString& path, double dpi)
{
    QStringList files;
    const QFileInfo info(path);
    for (qsizetype i = 0; i < report.size(); ++i) {
        // A single page keeps the path as given. More pages add _1, _2, ... to the base name and
        // keep the suffix, or use jpg: out/rapor.jpg gives out/rapor_1.jpg.
        const QString file = report.size() == 1
            ? path
            : info.dir().filePath(QStringLiteral("%1_%2.%3")
                                      .arg(info.completeBaseName())
                                      .arg(i + 1)
                                      .arg(info.suffix().isEmpty() ? QStringLiteral("jpg") : info.suffix()));
        // JPEG at quality 90, whatever the suffix says. The first failure throws, and files
        // already written stay on disk.
        if (!ReportPainter::image(report[i], dpi).save(file, "JPG", 90))
            throw ReportError(QStringLiteral("JPEG dosyası yazılamadı: %1").arg(file));
        files.append(file);
    }
    return files;
}
