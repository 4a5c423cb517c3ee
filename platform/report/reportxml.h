#pragma once

#include "platform/report/reportmodel.h"

#include <QByteArray>
#include <QString>

// The ".fr3" template file: our own XML band format. The writer is canonical (fixed attribute order,
// defaults left out), so reading what it wrote and writing again gives the same bytes. The reader is
// strict: an unknown element, attribute or value raises ReportError naming the line, so a typing slip
// in a hand-edited template is reported instead of silently dropped.
namespace ReportXml {
QByteArray write(const ReportDocument& document);
// `source` names the file in messages.
ReportDocument read(const QByteArray& xml, const QString& source);
ReportDocument readFile(const QString& path);
// Written to a temporary file and renamed, so a failed save leaves the old template whole.
void writeFile(const ReportDocument& document, const QString& path);
}
