/*
 * Fills the cash report screen. raportur selects either the per-box report or the per-month
 * report. The per-box report is written cell by cell into a string grid whose row 0 holds the
 * titles, and the per-month report is loaded into the shared islemquery by one grouped query.
 * FormShow sets the date range and the visible tab for the chosen kind, and Raporla runs the
 * matching report over the dates then in the edits. The per-box report asks hesapla for each box's
 * income and expense separately.
 */
#include "sales/kasaraporform.h"

#include "app/companystatements.h"
#include "app/conversions.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/columnsizer.h"
#include "platform/databinder.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/turkishformats.h"

#include "ui_kasaraporform.h"

#include <QKeyEvent>
#include <QShowEvent>
#include <QTableWidgetItem>

PELMORA_REGISTER_FORM(Tkasaraporform);

namespace {
enum Sayfa { GunlukSayfa = 0, DonemselSayfa = 1 };
}

Tkasaraporform::Tkasaraporform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tkasaraporform>())
{
    ui->setupUi(this);
    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);

    // A string grid: row 0 holds the titles.
    ui->gunlukGrid->horizontalHeader()->hide();
    ui->gunlukGrid->verticalHeader()->hide();
    // Six columns match the six titles; the two rows hold the titles and one empty row until a
    // report sizes the grid.
    ui->gunlukGrid->setColumnCount(6);
    ui->gunlukGrid->setRowCount(2);
    ColumnSizer::attach(ui->gunlukGrid);
    const QStringList basliklar{QStringLiteral("Kasa No"), QStringLiteral("Kasa Adı"), QStringLiteral("Gelir"),
                                QStringLiteral("Gider"), QStringLiteral("Total"), QStringLiteral("Tarih")};
    for (int c = 0; c < basliklar.size(); ++c) {
        auto* item = new QTableWidgetItem(basliklar[c]);
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
        ui->gunlukGrid->setItem(0, c, item);
    }
    connect(ui->raporlaButton, &QAbstractButton::clicked, this, guarded([this] { raporlaButtonClick(); }));
}

Tkasaraporform::~Tkasaraporform() = default;

void Tkasaraporform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

// Unlike most forms this one stays open on Esc.
void Tkasaraporform::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tkasaraporform::FormShow()
{
    const QDate bugun = QDate::currentDate();
    // Kind 1 covers today only; kind 2 runs from 1 January of this year to the date aysonu gives
    // for today.
    if (raportur == 1) {
        ui->baslangicEdit->setDate(bugun);
        ui->bitisEdit->setDate(bugun);
    } else if (raportur == 2) {
        ui->baslangicEdit->setDate(QDate(bugun.year(), 1, 1));
        ui->bitisEdit->setDate(aysonu(bugun));
    }
    // With any other raportur both tabs are hidden and Raporla does nothing.
    ui->raporSayfalar->setTabVisible(GunlukSayfa, raportur == 1);
    ui->raporSayfalar->setTabVisible(DonemselSayfa, raportur == 2);
    ui->raporSayfalar->setCurrentIndex(raportur == 2 ? DonemselSayfa : GunlukSayfa);
}

void Tkasaraporform::raporlaButtonClick()
{
    if (raportur == 1)
        gunluk();
    else if (raportur == 2)
        donemsel();
}

Amount Tkasaraporform::hesapla(const QString& islem, const QVariant& kasa)
{
    // The direction, the box and the date range from the edits are fixed conditions; between
    // includes both end dates.
    const auto r = companyStatements().first(
        {QStringLiteral("Select sum(tutar) as islemsonuc From kasa where id is not null "), QStringLiteral(" and islem=:islem "),
         QStringLiteral(" and kasa=:kasa "), QStringLiteral(" and tarih between :tarih1 and :tarih2 ")},
        {{QStringLiteral("islem"), islem}, {QStringLiteral("kasa"), kasa},
         {QStringLiteral("tarih1"), TarihSet(ui->baslangicEdit->date())},
         {QStringLiteral("tarih2"), TarihSet(ui->bitisEdit->date())}});
    // Without a row the result is a zero Amount.
    return r ? r->amount(QStringLiteral("islemsonuc")) : Amount();
}

void Tkasaraporform::gunluk()
{
    Dataset& kasalar = dm->kasalarquery;
    // Reloads the shared box list with every box, without the 100-row limit the cash screen uses.
    kasalar.reopen(QStringLiteral(" select * from kasalar where id is not null"));
    if (kasalar.isEmpty()) {
        Dialogs::message(QStringLiteral("Herhangi bir kasa bulunamadı"));
        return;
    }
    QTableWidget& grid = *ui->gunlukGrid;
    // One row per box plus the title row; e.g. three boxes give four rows, with the boxes in rows
    // 1 to 3.
    grid.setRowCount(kasalar.recordCount() + 1);
    gridtemizle(grid);
    const QString tarihler = TurkishFormat::shortDate(ui->baslangicEdit->date()) + QStringLiteral(" - ")
        + TurkishFormat::shortDate(ui->bitisEdit->date());
    int satir = 1;
    // Two queries run per box; the net column is income minus expense, e.g. 500 and 200 give 300,
    // and every row repeats the same date range text.
    for (kasalar.first(); !kasalar.eof(); kasalar.next(), ++satir) {
        const QVariant kasa = kasalar.value(QStringLiteral("Id"));
        const Amount gelir = hesapla(QStringLiteral("GELİR"), kasa);
        const Amount gider = hesapla(QStringLiteral("GİDER"), kasa);
        const QStringList hucreler{kasa.toString(), kasalar.value(QStringLiteral("kasaadi")).toString(),
                                   TurkishFormat::money(gelir), TurkishFormat::money(gider),
                                   TurkishFormat::money(gelir - gider), tarihler};
        for (int c = 0; c < hucreler.size(); ++c)
            grid.setItem(satir, c, new QTableWidgetItem(hucreler[c]));
    }
}

// One row per month name over every box, so the same month of two years falls into one row.
void Tkasaraporform::donemsel()
{
    static const char* const aylar[] = {"OCAK", "ŞUBAT", "MART", "NİSAN", "MAYIS", "HAZİRAN",
                                        "TEMMUZ", "AĞUSTOS", "EYLÜL", "EKİM", "KASIM", "ARALIK"};
    QString ay = QStringLiteral(" select  case extract(month from kasa.tarih)");
    // Month numbers 1 to 12 are mapped to names, e.g. month 2 becomes ŞUBAT, and the rows group by
    // that name.
    for (int m = 0; m < 12; ++m)
        ay += QStringLiteral(" when %1 then '%2'").arg(m + 1).arg(QString::fromUtf8(aylar[m]));
    ay += QStringLiteral(" end as ay,");

    Dataset& q = dm->islemquery;
    // Durum is KAR only when income is strictly greater, so equal income and expense show ZARAR;
    // rows are ordered by each month's earliest date in the range.
    q.reopen({ay,
              QStringLiteral(" sum(case when islem='GELİR' then tutar else 0 end) as Gelir,"),
              QStringLiteral(" sum(case when islem='GİDER' then tutar else 0 end) as Gider,"),
              QStringLiteral(" sum(case when islem='GELİR' then tutar else 0 end)"
                             " - sum(case when islem='GİDER' then tutar else 0 end) as Total,"),
              QStringLiteral(" case when sum(case when islem='GELİR' then tutar else 0 end)"
                             " > sum(case when islem='GİDER' then tutar else 0 end) then 'KAR' else 'ZARAR' end as Durum"),
              QStringLiteral(" from kasa where id is not null "),
              QStringLiteral(" and tarih between :tarih1 and :tarih2 "),
              QStringLiteral(" group by ay order by min(kasa.tarih) ")},
             {{QStringLiteral("tarih1"), TarihSet(ui->baslangicEdit->date())},
              {QStringLiteral("tarih2"), TarihSet(ui->bitisEdit->date())}});
}
