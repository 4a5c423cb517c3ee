#pragma once

#include "platform/report/reportdatasource.h"

#include <QList>
#include <QString>
#include <QStringList>

class Dataset;
class ReportComponent;
class Tdm;

// The program's side of the shared report component `frxReport1`: the report datasets the templates
// read, each over a live dataset of the data module `dm`, the "Rapor Düzenle" entries, and the two
// things a menu does with a template: design it or preview it.
namespace Reports {

// A report dataset: the name the templates use and the data-module dataset it reads.
struct Binding {
    QString name;
    Dataset Tdm::*dataset;
};
// The twenty report datasets, in the order of the main window's table.
const QList<Binding>& bindings();

// The one call the main window makes: binds every report dataset over `dm` (each starting from its first
// row) and lets the preview mail the report through the company's mail settings.
void setUp(ReportComponent& component);

// From the next print on, the named report dataset's data bands start from the row the screen stands
// on (PositionedRow) or again from the first row. ReportError for a name that is no report dataset.
void setStart(ReportComponent& component, const QString& name, RowReportSource::Start start);

// One entry of the "Rapor Düzenle" menu.
struct DesignEntry {
    QString menu;           // the submenu: "Cari Raporlar", "Stok Raporları", ...
    QString caption;        // "Cari Listesi"
    QString templateName;   // as the menu names it: "raporlar/carilistesi.fr3", "raporlar\servisgirisfisi.fr3"
    bool checkFirst;        // load only an existing file; otherwise design what the component holds
};
// The seventeen entries in menu order.
const QList<DesignEntry>& designEntries();
const DesignEntry* designEntry(const QString& caption);   // nullptr when no entry has that caption

// "Rapor Düzenle": loads the template and opens the designer modally. A missing template raises the
// component's load error, except for the entries that check first.
void raporduzenle(ReportComponent& component, const QString& templateName);

// "Raporla" and the screens' print buttons: loads the template and shows the preview. The report datasets
// named in fromPositionedRow start from the row their screen stands on for this preview only.
void raporla(ReportComponent& component, const QString& templateName, const QStringList& fromPositionedRow = {});

}
