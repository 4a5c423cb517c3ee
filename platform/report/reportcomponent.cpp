/*
 * Holds one template and the datasets registered by name, and sends every output through
 * prepareReport. prepareReport runs the engine over the current template and datasets, so each
 * output lays the report out afresh. Datasets are keyed by lower-cased name, while a second map
 * keeps the spelling each was registered with for datasetNames. The designer works on a copy, and
 * only a saved template replaces the component's document and file name.
 */
#include "platform/report/reportcomponent.h"

#include "platform/dialogs.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportengine.h"
#include "platform/report/reporterror.h"
#include "platform/report/reportoutput.h"
#include "platform/report/reportpreview.h"
#include "platform/report/reportxml.h"
#include "platform/report/templatelookup.h"

#include <QApplication>
#include <QFileInfo>

namespace {
// What the component holds before any template is loaded: an empty A4 page with a title band, so the
// designer opened on it has somewhere to put objects.
ReportDocument emptyReport()
{
    ReportDocument doc;
    ReportBand title;
    title.type = BandType::ReportTitle;
    title.name = QStringLiteral("RaporBasligi");
    title.height = 20;
    doc.bands.append(title);
    return doc;
}
}

ReportComponent::ReportComponent(QObject* parent) : QObject(parent), document_(emptyReport())
{
}

ReportComponent::~ReportComponent() = default;

QString ReportComponent::findTemplate(const QString& name)
{
    return TemplateLookup::find(name);
}

void ReportComponent::loadFromFile(const QString& name)
{
    const QString path = findTemplate(name);
    // The message names the path the name would map to, since no file was found. Neither the
    // document nor the file name changes.
    if (path.isEmpty())
        throw ReportError(QStringLiteral("Rapor şablonu bulunamadı: %1").arg(TemplateLookup::templatePath(name)));
    // fileName_ is assigned only after reading, so a read that throws leaves both members as they
    // were.
    document_ = ReportXml::readFile(path);
    fileName_ = path;
}

void ReportComponent::setDocument(const ReportDocument& document, const QString& fileName)
{
    document_ = document;
    fileName_ = fileName;
}

void ReportComponent::addDataset(const QString& name, std::unique_ptr<ReportDataSource> source)
{
    // Names that differ only in case share a key, so a later registration replaces both entries.
    // The source's ownership moves into a shared_ptr.
    datasets_.insert(name.toLower(), std::shared_ptr<ReportDataSource>(std::move(source)));
    datasetNames_.insert(name.toLower(), name);
}

ReportDataSource* ReportComponent::dataset(const QString& name) const
{
    return datasets_.value(name.toLower()).get();
}

QStringList ReportComponent::datasetNames() const
{
    QStringList names = datasetNames_.values();
    // Sorted because the order of a hash's values is unspecified.
    names.sort(Qt::CaseInsensitive);
    return names;
}

RenderedReport ReportComponent::prepareReport()
{
    QHash<QString, ReportDataSource*> sources;
    // The engine gets raw pointers only; the component keeps ownership, so the sources stay alive
    // through the run.
    for (auto it = datasets_.cbegin(); it != datasets_.cend(); ++it)
        sources.insert(it.key(), it.value().get());
    return ReportEngine(document_, sources).run();
}

QString ReportComponent::title() const
{
    // completeBaseName drops only the last suffix: "raporlar/fis.v2.fr3" gives "fis.v2". With no
    // file name the title is empty.
    return fileName_.isEmpty() ? QString() : QFileInfo(fileName_).completeBaseName();
}

void ReportComponent::showReport()
{
    ReportPreview preview(prepareReport(), title(), QApplication::activeWindow());
    // The preview receives the mailer so that it offers e-mail only when one is set.
    preview.setMailer(mailer_);
    Dialogs::execModal(preview);
}

bool ReportComponent::print()
{
    return ReportPreview::printWithDialog(prepareReport(), QApplication::activeWindow());
}

void ReportComponent::print(QPrinter& printer)
{
    const RenderedReport report = prepareReport();
    // The printer is set up from the laid-out pages before printing.
    ReportOutput::setupPrinter(printer, report);
    ReportOutput::print(report, printer);
}

void ReportComponent::exportPdf(const QString& path)
{
    ReportOutput::exportPdf(prepareReport(), path, title());
}

QStringList ReportComponent::exportJpeg(const QString& path)
{
    return ReportOutput::exportJpeg(prepareReport(), path);
}

void ReportComponent::exportText(const QString& path)
{
    ReportOutput::exportText(prepareReport(), path);
}

void ReportComponent::exportXlsx(const QString& path)
{
    ReportOutput::exportXlsx(prepareReport(), path);
}

void ReportComponent::exportRtf(const QString& path)
{
    ReportOutput::exportRtf(prepareReport(), path);
}

void ReportComponent::mailReport()
{
    if (!mailer_)
        throw ReportError(QStringLiteral("Raporu e-posta ile gönderme bu programda tanımlı değil."));
    mailer_(prepareReport(), title());
}

void ReportComponent::designReport()
{
    ReportDesigner designer(document_, fileName_, QApplication::activeWindow());
    Dialogs::execModal(designer);
    // Closing without saving leaves the component untouched. A save replaces both the document and
    // the file name, since the designer may have chosen a new file.
    if (designer.hasSaved())
        setDocument(designer.savedDocument(), designer.fileName());
}
