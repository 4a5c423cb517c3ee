#pragma once

#include "platform/report/renderedreport.h"

#include <QStringList>

class QPrinter;

// The pages sent to a printer or written to files. Every function raises ReportError (Turkish) when the
// file cannot be written.
namespace ReportOutput {
// Full pages of the report's paper size; called before the printer dialog, so the user may still change it.
void setupPrinter(QPrinter& printer, const RenderedReport& report);
// Prints the printer's page range (all pages when none was chosen).
void print(const RenderedReport& report, QPrinter& printer);
void exportPdf(const RenderedReport& report, const QString& path, const QString& title = QString());
// One image a page: "rapor.jpg" for one page; "rapor_1.jpg", "rapor_2.jpg", ... for more. Returns the files.
QStringList exportJpeg(const RenderedReport& report, const QString& path, double dpi = 150);
// The texts of each page in lines and columns; pages are separated by a form feed.
void exportText(const RenderedReport& report, const QString& path);
// The texts and pictures row by row, placed with tab stops; lines, frames and barcodes are left out.
void exportRtf(const RenderedReport& report, const QString& path);
// The texts in rows and columns of one sheet; numbers stay numbers with their display format.
void exportXlsx(const RenderedReport& report, const QString& path);
}
