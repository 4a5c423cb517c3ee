#pragma once

#include "platform/report/renderedreport.h"
#include "platform/report/reportdatasource.h"
#include "platform/report/reportmodel.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;

// The shared report component: holds one template, the report datasets it reads by name, and shows,
// prints, exports or designs it. A screen loads its template, positions its datasets and calls
// showReport(). Every failure raises ReportError with a Turkish message for the default error box.
class ReportComponent : public QObject {
    Q_OBJECT
public:
    explicit ReportComponent(QObject* parent = nullptr);
    ~ReportComponent() override;

    // --- the template ---
    // Finds the template by name whatever its letter case and separator ("Stokhareketleri",
    // "raporlar\servisgirisfisi.fr3", or a full path) and reads it. A missing or unreadable template
    // raises ReportError and leaves the component as it was.
    void loadFromFile(const QString& name);
    // The file a template name stands for; empty when there is none (for screens that check first).
    static QString findTemplate(const QString& name);
    const QString& fileName() const { return fileName_; }
    const ReportDocument& document() const { return document_; }
    void setDocument(const ReportDocument& document, const QString& fileName = QString());

    // --- report datasets, by the names the templates use (without regard to case) ---
    void addDataset(const QString& name, std::unique_ptr<ReportDataSource> source);   // replaces one of that name
    ReportDataSource* dataset(const QString& name) const;
    QStringList datasetNames() const;

    // --- output: each lays the report out afresh over the datasets as they stand ---
    RenderedReport prepareReport();
    void showReport();                 // the preview, modal
    bool print();                      // the printer dialog, then print; false when cancelled
    void print(QPrinter& printer);     // straight to a configured printer
    void exportPdf(const QString& path);
    QStringList exportJpeg(const QString& path);   // one file a page
    void exportText(const QString& path);
    void exportXlsx(const QString& path);
    void exportRtf(const QString& path);
    // E-mail through the program's mailer, also offered by the preview; ReportError when none is set.
    void setMailer(ReportMailer mailer) { mailer_ = std::move(mailer); }
    bool canMail() const { return bool(mailer_); }
    void mailReport();

    // --- the designer, modal; a saved template becomes the component's report ---
    void designReport();

private:
    QString title() const;

    ReportDocument document_;
    QString fileName_;
    QHash<QString, std::shared_ptr<ReportDataSource>> datasets_;   // by lower-case name
    QHash<QString, QString> datasetNames_;                         // lower-case → as registered
    ReportMailer mailer_;
};
