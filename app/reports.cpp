/*
 * Binds each report dataset name the templates use to a dataset of the data module, and runs
 * design and preview of a template over those bindings. bindings is a fixed static table. setUp
 * registers every entry as a source over its live dataset, and setStart registers one entry again
 * with another starting row. raporla and raporduzenle wrap the component's preview or designer in
 * scoped objects: these swap bindings for the one call and put them back on exit, exceptions
 * included. Every swap is another addDataset under the same name.
 */
#include "app/reports.h"

#include "app/balancetotals.h"
#include "app/reportmail.h"
#include "app/tdm.h"
#include "platform/report/datasetreportsource.h"
#include "platform/report/reportcomponent.h"
#include "platform/report/reporterror.h"
#include "platform/report/templatelookup.h"

#include <memory>
#include <vector>

namespace {
// Case-insensitive linear search; the returned pointer points into the static table and stays
// valid for the program's life.
const Reports::Binding* bindingOf(const QString& name)
{
    for (const Reports::Binding& b : Reports::bindings())
        if (b.name.compare(name, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

// For one preview or design, the report datasets over a balance list read every customer column: the
// list fetches only what it shows, and a template may read any column. Afterwards each is bound to its
// live dataset again, from the first row, as between reports.
class EveryColumn {
public:
    // Bindings for which withEveryColumn gives no copy keep their current source. The others get a
    // source over their copy, starting at the positioned row when named in fromPositionedRow and
    // at the first row otherwise.
    EveryColumn(ReportComponent& component, const QStringList& fromPositionedRow) : component_(component)
    {
        for (const Reports::Binding& b : Reports::bindings()) {
            std::unique_ptr<Dataset> copy = BalanceTotals::withEveryColumn(dm->*(b.dataset));
            if (!copy)
                continue;
            const bool positioned = fromPositionedRow.contains(b.name, Qt::CaseInsensitive);
            component_.addDataset(b.name, std::make_unique<DatasetReportSource>(
                                              *copy, positioned ? RowReportSource::Start::PositionedRow : RowReportSource::Start::FirstRow));
            // The copy is pushed after addDataset has taken a reference to *copy. Moving the
            // unique_ptr keeps the dataset's address, and copies_ keeps it alive while the
            // component reads it.
            copies_.push_back({&b, std::move(copy)});
        }
    }
    // The body rebinds each copied name to its live dataset before the members, and with them the
    // copies, are destroyed. The component therefore never holds a source over a freed copy.
    ~EveryColumn()
    {
        for (const auto& [binding, copy] : copies_)
            component_.addDataset(binding->name, std::make_unique<DatasetReportSource>(dm->*(binding->dataset)));
    }
    // A copy would rebind the same names twice and cannot share the unique_ptrs.
    EveryColumn(const EveryColumn&) = delete;
    EveryColumn& operator=(const EveryColumn&) = delete;

private:
    ReportComponent& component_;
    std::vector<std::pair<const Reports::Binding*, std::unique_ptr<Dataset>>> copies_;
};

// A template name as the lookup reads it, so "raporlar\Servisgirisfisi.fr3" meets the entry's spelling.
QString comparable(const QString& templateName)
{
    // Backslashes become slashes before the lookup and the result is lower-cased. So
    // "raporlar\Servisgirisfisi.fr3" and "raporlar/servisgirisfisi.fr3" compare equal.
    return TemplateLookup::templatePath(QString(templateName).replace(QLatin1Char('\\'), QLatin1Char('/'))).toLower();
}
}

const QList<Reports::Binding>& Reports::bindings()
{
    // Built once on first use; names are matched case-insensitively by bindingOf.
    static const QList<Binding> list{
        {QStringLiteral("cariler"), &Tdm::cariquery},
        {QStringLiteral("carihareketler"), &Tdm::carihareketquery},
        {QStringLiteral("stoklar"), &Tdm::stokquery},
        {QStringLiteral("stokhareketler"), &Tdm::stokhareketquery},
        {QStringLiteral("faturalar"), &Tdm::faturaquery},
        // The table names faturadetay twice, over the same dataset: one binding serves both.
        {QStringLiteral("faturadetay"), &Tdm::faturadetayquery},
        {QStringLiteral("kasalar"), &Tdm::kasalarquery},
        {QStringLiteral("kasahareketler"), &Tdm::kasaquery},
        {QStringLiteral("stokfiyatlar"), &Tdm::stokfiyatlarquery},
        {QStringLiteral("taksitler"), &Tdm::taksitquery},
        {QStringLiteral("hastahareketler"), &Tdm::hastaquery},
        {QStringLiteral("uygulamatakip"), &Tdm::Uygulamatakipquery},
        {QStringLiteral("frxteknikservis"), &Tdm::tservisquery},
        {QStringLiteral("bankahareketler"), &Tdm::bankahareketquery},
        {QStringLiteral("bankalarquery"), &Tdm::bankalarquery},
        {QStringLiteral("uhtakip"), &Tdm::uhtakipquery},
        {QStringLiteral("hizlisiparis"), &Tdm::hizlisatis},
        {QStringLiteral("carianarapor"), &Tdm::anacariquery},
        {QStringLiteral("stoketiketler"), &Tdm::Stoketiketquery},
        {QStringLiteral("taksitdetay"), &Tdm::taksitlerquery},
    };
    return list;
}

void Reports::setUp(ReportComponent& component)
{
    // Each source is created with its default start, which the header describes as the first row.
    for (const Binding& b : bindings())
        component.addDataset(b.name, std::make_unique<DatasetReportSource>(dm->*(b.dataset)));
    component.setMailer(&ReportMail::send);
}

void Reports::setStart(ReportComponent& component, const QString& name, RowReportSource::Start start)
{
    // An unknown name throws before the component is touched.
    const Binding* b = bindingOf(name);
    if (!b)
        throw ReportError(QStringLiteral("\"%1\" bir rapor veri kümesi değil.").arg(name));
    // The binding's own spelling is used, so setStart with "CARILER" rebinds "cariler".
    component.addDataset(b->name, std::make_unique<DatasetReportSource>(dm->*(b->dataset), start));
}

const QList<Reports::DesignEntry>& Reports::designEntries()
{
    static const QString cari = QStringLiteral("Cari Raporlar");
    static const QString stok = QStringLiteral("Stok Raporları");
    static const QString fatura = QStringLiteral("Faturalar");
    static const QString servis = QStringLiteral("Teknik Servisi");
    static const QString kasa = QStringLiteral("Kasa Raporlar");
    // Only the two service slips use backslashes and have checkFirst set; they still match through
    // comparable.
    static const QList<DesignEntry> list{
        {cari, QStringLiteral("Cari Listesi"), QStringLiteral("raporlar/carilistesi.fr3"), false},
        {cari, QStringLiteral("Cari Bakiye Raporu"), QStringLiteral("raporlar/caribakiyeraporu.fr3"), false},
        {cari, QStringLiteral("Cari Hareket Raporu"), QStringLiteral("raporlar/carihareketraporu.fr3"), false},
        {cari, QStringLiteral("Cari Hareket Makbuzu"), QStringLiteral("raporlar/carihareketmakbuzu.fr3"), false},
        {cari, QStringLiteral("Cari Telefon Defteri"), QStringLiteral("raporlar/caritelefondefteri.fr3"), false},
        {cari, QStringLiteral("Ürün Hizmet Raporu"), QStringLiteral("raporlar/uhtakip.fr3"), false},
        {stok, QStringLiteral("Stok Listesi"), QStringLiteral("raporlar/stoklistesi.fr3"), false},
        {stok, QStringLiteral("Toplu Stok Hareketleri"), QStringLiteral("raporlar/toplustokhareket.fr3"), false},
        {stok, QStringLiteral("Stok Hareketleri"), QStringLiteral("raporlar/Stokhareketleri.fr3"), false},
        {stok, QStringLiteral("Stok Fiyatları"), QStringLiteral("raporlar/stokfiyatlar.fr3"), false},
        {stok, QStringLiteral("Barkod Dizayn"), QStringLiteral("raporlar/stoketiket.fr3"), false},
        {fatura, QStringLiteral("Fatura Dizaynı"), QStringLiteral("raporlar/fatura.fr3"), false},
        {fatura, QStringLiteral("Fatura listesi"), QStringLiteral("raporlar/faturalar.fr3"), false},
        {fatura, QStringLiteral("Sipariş Fişi"), QStringLiteral("raporlar/siparisfisi.fr3"), false},
        {servis, QStringLiteral("Servis Giriş Fişi"), QStringLiteral("raporlar\\servisgirisfisi.fr3"), true},
        {servis, QStringLiteral("Servis Çıkış Fişi"), QStringLiteral("raporlar\\serviscikisfisi.fr3"), true},
        {kasa, QStringLiteral("Kasa Hareket Raporu"), QStringLiteral("raporlar/kasahareketraporu.fr3"), false},
    };
    return list;
}

const Reports::DesignEntry* Reports::designEntry(const QString& caption)
{
    // Unlike bindingOf, the caption must match exactly, case included.
    for (const DesignEntry& e : designEntries())
        if (e.caption == caption)
            return &e;
    return nullptr;
}

void Reports::raporduzenle(ReportComponent& component, const QString& templateName)
{
    // The loop does not stop at a match, so the last matching entry decides. A template that is in
    // no entry leaves checkFirst false, so loading is always attempted.
    bool checkFirst = false;
    for (const DesignEntry& e : designEntries())
        if (comparable(e.templateName) == comparable(templateName))
            checkFirst = e.checkFirst;
    // For a checkFirst entry whose file cannot be found, loading is skipped and the designer opens
    // on what the component already holds.
    if (!checkFirst || !ReportComponent::findTemplate(templateName).isEmpty())
        component.loadFromFile(templateName);
    // Built after loading, with every copy starting at the first row. It lives until designReport
    // returns.
    const EveryColumn everyColumn(component, {});
    component.designReport();
}

void Reports::raporla(ReportComponent& component, const QString& templateName, const QStringList& fromPositionedRow)
{
    // Every name is validated before anything is loaded or rebound, so a bad name throws with no
    // start changed.
    for (const QString& name : fromPositionedRow)
        if (!bindingOf(name))
            throw ReportError(QStringLiteral("\"%1\" bir rapor veri kümesi değil.").arg(name));
    component.loadFromFile(templateName);
    // The positioned start is this preview's only: the next print reads from the first row again.
    struct Restore {
        ReportComponent& component;
        const QStringList& names;
        ~Restore()
        {
            for (const QString& name : names)
                setStart(component, name, RowReportSource::Start::FirstRow);
        }
    } restore{component, fromPositionedRow};
    // These positioned starts apply to the live datasets. For a dataset over a balance list,
    // EveryColumn then replaces the binding with a copy that is given the same positioned start.
    for (const QString& name : fromPositionedRow)
        setStart(component, name, RowReportSource::Start::PositionedRow);
    const EveryColumn everyColumn(component, fromPositionedRow);
    component.showReport();
}
