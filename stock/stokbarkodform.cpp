/*
 * Label printing for stocks. The query button fills the shared stokquery. Double-clicking a stock,
 * or adding the whole list, copies rows into the label grid, which always ends in one empty row;
 * each row gets the typed copy count and the price of the chosen title. Printing first checks
 * every row. Then, in one transaction, it empties stoketiketler, writes one row per copy and opens
 * the report on those rows.
 */
#include "stock/stokbarkodform.h"

#include "app/anaekranform.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/postingsession.h"
#include "app/reports.h"
#include "app/companystatements.h"
#include "app/tdm.h"
#include "platform/amount.h"
#include "platform/columnlimits.h"
#include "platform/columnsizer.h"
#include "platform/databinder.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/report/reportcomponent.h"
#include "stock/stockfilter.h"
#include "stock/stocklistcolours.h"
#include "stock/stockquantity.h"

#include "ui_stokbarkodform.h"

#include <QShowEvent>
#include <QTableWidget>
#include <stdexcept>

PELMORA_REGISTER_FORM(TStokbarkodform);

namespace {
QStringList adlar(const QString& sql, const char* alan)
{
    // Runs the SQL on the company database and returns the texts of the given column.
    return columnTexts(companyStatements().select({sql}), QString::fromLatin1(alan));
}

// The search combos start without a choice: an empty text adds no condition.
void doldur(QComboBox* c, const QStringList& adlar)
{
    c->clear();
    c->addItems(adlar);
    c->setCurrentIndex(-1);
}

// One label row checked before anything is written.
struct LabelRequest {
    QString stokkodu, barkod, stokadi;
    Amount fiyat;
    int adet = 0;
};
}

TStokbarkodform::TStokbarkodform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TStokbarkodform>())
{
    ui->setupUi(this);
    ColumnSizer::attach(ui->etiketGrid);
    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);
    stoklisterenklendir(ui->stokGrid);
    for (QLineEdit* e : {ui->fiyatAltEdit, ui->fiyatUstEdit})
        NumericKeyFilter::install(e);
    new FormKeyHandler(this, FormKeyHandler::Keys::EnterAndEsc);
    // The grid starts with its single empty row, which all the list code relies on.
    listeyiBosalt();

    // Every button slot goes through guarded, as the grid's double click does.
    const auto tikla = [this](QAbstractButton* b, std::function<void()> is) {
        connect(b, &QAbstractButton::clicked, this, guarded(std::move(is)));
    };
    tikla(ui->stokSorgulaButton, [this] { stokSorgulaButtonClick(); });
    tikla(ui->listeyiEkleButton, [this] { listeyiEkleButtonClick(); });
    tikla(ui->yeniListeButton, [this] { yeniListeButtonClick(); });
    tikla(ui->barkodYazdirButton, [this] { barkodYazdirButtonClick(); });
    connect(ui->stokGrid, &QAbstractItemView::doubleClicked, this, guarded([this] { stokGridDblClick(); }));
}

TStokbarkodform::~TStokbarkodform() = default;

QTableWidget* TStokbarkodform::etiketListesi() const
{
    return ui->etiketGrid;
}

void TStokbarkodform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TStokbarkodform::FormShow()
{
    ui->fiyatCombo->clear();
    ui->fiyatCombo->addItems(adlar(QStringLiteral(" select distinct(fiyatbaslik) from stokfiyatlar"), "fiyatbaslik"));
    // The first title is chosen at once, so added labels get a price; with no titles the combo
    // stays empty and every price reads 0.
    ui->fiyatCombo->setCurrentIndex(ui->fiyatCombo->count() > 0 ? 0 : -1);
    // Only main groups (ustgrup 0) are offered for the search.
    doldur(ui->sorguGrupCombo, adlar(QStringLiteral(" select * from gruplar  where id is not null and ustgrup=0"), "grupadi"));
    doldur(ui->sorguBirimCombo, adlar(QStringLiteral(" select * from birimler where id is not null"), "birimadi"));
}

void TStokbarkodform::stokSorgulaButtonClick()
{
    // This is the same filter as the price update screen, read from this form's boxes and with no
    // table alias.
    StockFilter f;
    f.barkod = ui->sorguBarkodEdit->text();
    f.kod = ui->sorguKodEdit->text();
    f.ad = ui->sorguAdEdit->text();
    if (!ui->sorguGrupCombo->currentText().isEmpty())
        f.grup = ui->sorguGrupCombo->currentText();
    if (!ui->sorguBirimCombo->currentText().isEmpty())
        f.birim = ui->sorguBirimCombo->currentText();
    f.fiyatAlt = ui->fiyatAltEdit->text();
    f.fiyatUst = ui->fiyatUstEdit->text();
    Dataset& stok = dm->stokquery;
    if (stok.isEditing())
        stok.cancel();
    // An unreadable price bound raises before the list is touched.
    f.apply(stok, {QStringLiteral("select * from stokkartlar where Id is not null "), QStringLiteral(" and silindi=0")});
    stok.open();
}

// --- the label list ---

void TStokbarkodform::listeyiBosalt()
{
    // clearContents keeps the column headers; the one remaining row is the empty row that new
    // stocks go into.
    ui->etiketGrid->clearContents();
    ui->etiketGrid->setRowCount(1);
}

QString TStokbarkodform::hucre(int satir, int sutun) const
{
    const QTableWidgetItem* item = ui->etiketGrid->item(satir, sutun);
    // A cell that was never filled reads as empty text.
    return item ? item->text() : QString();
}

QString TStokbarkodform::etiketFiyati(const QVariant& stokid) const
{
    // The price comes from the title chosen when the row is added; changing the title later leaves
    // the prices of existing rows as they are.
    const auto q = companyStatements().first({QStringLiteral(" select * from stokfiyatlar where fiyatbaslik=:fbas and stokid=:sid")},
                                             {{QStringLiteral("fbas"), ui->fiyatCombo->currentText()}, {QStringLiteral("sid"), stokid}});
    // A title the stock has no price for, or a price row left empty, labels at 0.
    return !q || q->isNull(QStringLiteral("fiyat")) ? QStringLiteral("0") : sayiMetni(q->amount(QStringLiteral("fiyat")));
}

// Reads the grid's row without moving `stokquery`, so the screens that follow its current row stay put.
void TStokbarkodform::listeyeEkle(int stokSatiri)
{
    Dataset& stok = dm->stokquery;
    const auto deger = [&stok, stokSatiri](const char* alan) {
        // A column the query lacks, or a Null value, gives empty text.
        const int i = stok.fieldIndex(QString::fromLatin1(alan));
        const QVariant v = i < 0 ? QVariant() : stok.valueAt(stokSatiri, i);
        return v.isNull() ? QString() : v.toString();
    };
    const QString kod = deger("Stok_Kodu");
    QTableWidget* liste = ui->etiketGrid;
    // The last row is the empty one, so only the rows before it are searched.
    const int bosSatir = liste->rowCount() - 1;
    int satir = -1;
    for (int i = 0; i < bosSatir; ++i)
        if (hucre(i, StokKodu) == kod) {
            satir = i;
            break;
        }
    if (satir >= 0) {
        Dialogs::message(QStringLiteral("Bu Stok Daha Önce Eklenmiş. Stok Bilgileri Güncellendi"));
    } else {
        // Example: with rows 0 and 1 filled and row 2 empty, the new stock fills row 2, numbered
        // 3, and row 3 becomes the empty row.
        satir = bosSatir;
        liste->setRowCount(liste->rowCount() + 1);
    }
    // The first cell is the row's number counted from 1; the copy count is whatever miktarEdit
    // holds and is checked only when printing.
    const QString degerler[SutunSayisi] = {QString::number(satir + 1), kod, deger("BarkodNo"), deger("Stok_Adi"),
                                           ui->miktarEdit->text(), etiketFiyati(deger("Id"))};
    for (int s = 0; s < SutunSayisi; ++s)
        liste->setItem(satir, s, new QTableWidgetItem(degerler[s]));
}

void TStokbarkodform::stokGridDblClick()
{
    const Dataset& stok = dm->stokquery;
    if (!stok.isOpen() || stok.isEmpty())
        return;
    listeyeEkle(stok.recNo());
}

void TStokbarkodform::listeyiEkleButtonClick()
{
    const Dataset& stok = dm->stokquery;
    if (!stok.isOpen())
        return;
    // Every listed record is added; each one already in the list shows the duplicate message
    // again.
    for (int i = 0; i < stok.recordCount(); ++i)
        listeyeEkle(i);
}

void TStokbarkodform::yeniListeButtonClick()
{
    // Yes empties the list for a new run; No closes the form.
    if (Dialogs::question(QStringLiteral("Yeni bir etiket basım işlemi yapmak İster misiniz?"),
                          QStringLiteral("Etiket İşlemi Başlat"))
        == QMessageBox::Yes)
        listeyiBosalt();
    else
        close();
}

// Every row is checked first, so a bad copy count or price writes nothing and empties nobody's labels.
void TStokbarkodform::barkodYazdirButtonClick()
{
    QList<LabelRequest> etiketler;
    const int bosSatir = ui->etiketGrid->rowCount() - 1;
    for (int i = 0; i < bosSatir; ++i) {
        LabelRequest e;
        e.stokkodu = hucre(i, StokKodu);
        e.barkod = hucre(i, BarkodKodu);
        e.stokadi = hucre(i, StokAdi);
        bool tamsayi = false;
        // Only whole numbers pass: "3" does, while "2,5" and an empty cell do not.
        e.adet = hucre(i, Miktar).trimmed().toInt(&tamsayi);
        if (!tamsayi) {
            Dialogs::message(QStringLiteral("%1. satırdaki etiket miktarı (\"%2\") tam sayı değil. Lütfen miktarı düzeltip listeyi yeniden ekleyiniz.")
                                 .arg(i + 1)
                                 .arg(hucre(i, Miktar)),
                             QStringLiteral("Hata"), QMessageBox::Warning);
            return;
        }
        QString fiyat = hucre(i, SatisFiyati);
        // Points are turned into commas before the Turkish parse, so "12.5" reads as 12,5.
        const auto a = Amount::tryParseTurkish(fiyat.replace(QLatin1Char('.'), QLatin1Char(',')));
        if (!a) {
            Dialogs::message(QStringLiteral("%1. satırdaki etiket fiyatı (\"%2\") geçerli bir tutar değil.").arg(i + 1).arg(hucre(i, SatisFiyati)),
                             QStringLiteral("Hata"), QMessageBox::Warning);
            return;
        }
        // The column's range comes from the connection; when none is found, the price is not
        // range-checked.
        const auto limit = ColumnLimits::find(dm->connection(), QStringLiteral("stoketiketler"), QStringLiteral("fiyat"));
        if (limit && !limit->fits(*a)) {
            Dialogs::message(QStringLiteral("%1. satırdaki etiket fiyatı (\"%2\") %3 ile %4 arasında olmalıdır.")
                                 .arg(i + 1)
                                 .arg(hucre(i, SatisFiyati), limit->smallestText(), limit->largestText()),
                             QStringLiteral("Hata"), QMessageBox::Warning);
            return;
        }
        e.fiyat = *a;
        etiketler << e;
    }

    Dataset& q = dm->Stoketiketquery;
    // Each try starts from an emptied table and list, so a retried one writes every label once.
    postInTransaction([&](const Session&) {
        // Every label in the table is deleted, not only those of this list.
        companyStatements().exec({QStringLiteral("delete from stoketiketler")});
        if (q.isEditing())
            q.cancel();
        q.reopen(QStringLiteral("Select *  from stoketiketler"));
        for (const LabelRequest& e : etiketler)
            for (int n = 0; n < e.adet; ++n) {
                q.append();
                q.setValue(QStringLiteral("stokkodu"), e.stokkodu);
                q.setValue(QStringLiteral("barkod"), e.barkod);
                q.setValue(QStringLiteral("stokadi"), e.stokadi);
                q.setValue(QStringLiteral("fiyat"), e.fiyat.toSql());
                q.post();
            }
        // Read back inside the transaction: the preview shows these rows whatever another workstation
        // prints next.
        q.open();
    });
    // If every count was 0, the table is empty and no report opens.
    if (q.isEmpty() || !anaekranform || !anaekranform->frxReport1)
        return;
    Reports::raporla(*anaekranform->frxReport1, QStringLiteral("raporlar/stoketiket.fr3"));
}
