/*
 * Bulk price change for stocks. Filtrele rebuilds the shared stokquery from the search boxes, and
 * each scroll of that list reopens stokfiyatlarquery for the highlighted stock. Fiyatları Değiştir
 * builds the same filter again with the alias s. It first counts the prices that would no longer
 * fit the column, and only when there are none does it update them all in one transaction. Raporla
 * hands the open list to the main window's report.
 */
#include "stock/sfiyatguncelleform.h"

#include "app/anaekranform.h"
#include "app/companystatements.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/postingsession.h"
#include "app/reports.h"
#include "app/tdm.h"
#include "platform/amount.h"
#include "platform/databinder.h"
#include "platform/dataset.h"
#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "postings/postingretry.h"
#include "postings/statements.h"
#include "stock/stockfilter.h"
#include "stock/stocklistcolours.h"

#include "ui_sfiyatguncelleform.h"

#include <QFocusEvent>
#include <QShowEvent>
#include <optional>
#include <stdexcept>

PELMORA_REGISTER_FORM(Tsfiyatguncelleform);

namespace {
const QString Seciniz = QStringLiteral("SEÇİNİZ");

// The new price of a row, one per kind and direction. The typed rate is bound as an exact decimal, so
// "10" on 20 gives exactly 22 and not a floating-point neighbour of it.
QString yeniFiyat(bool yuzde, bool arttir)
{
    // Percent form: 20 lowered by 10 gives 20-(20/100*10) = 18; fixed form: 20 raised by 10 gives
    // 30.
    if (yuzde)
        return arttir ? QStringLiteral("fiyat+ (fiyat/100*cast(:oran as decimal(19,4)))")
                      : QStringLiteral("fiyat- (fiyat/100*cast(:oran as decimal(19,4)))");
    return arttir ? QStringLiteral("fiyat+cast(:oran as decimal(19,4))") : QStringLiteral("fiyat-cast(:oran as decimal(19,4))");
}

// `stokfiyatlar.fiyat` is DECIMAL(15,4): a price that rounds to this or beyond would not fit.
const QString FiyatSiniri = QStringLiteral("100000000000");

// The outcome is kept outside the try block, so the overflow message is shown only after the
// database work is over.
enum class Sonuc { Tamam, Sigmiyor };
}

Tsfiyatguncelleform::Tsfiyatguncelleform(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tsfiyatguncelleform>())
{
    ui->setupUi(this);
    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);
    stoklisterenklendir(ui->stokGrid, 6, 7);   // "Stok Adeti" and "Kritik Adet"
    new FormKeyHandler(this, FormKeyHandler::Keys::EnterAndEsc);

    // The handlers run through guarded; the exceptions raised further down, such as an unreadable
    // rate, are left to it.
    connect(ui->filtreleButton, &QAbstractButton::clicked, this, guarded([this] { filtrele(); }));
    connect(ui->fiyatlariDegistirButton, &QAbstractButton::clicked, this,
            guarded([this] { fiyatlariDegistirButtonClick(); }));
    connect(ui->raporlaButton, &QAbstractButton::clicked, this, guarded([this] { raporlaButtonClick(); }));
    // The three text boxes pass their focus events to eventFilter, which lists the stocks again
    // when one of them is left.
    for (QLineEdit* e : {ui->barkodEdit, ui->stokKoduEdit, ui->stokAdiEdit})
        e->installEventFilter(this);
    // Following the list's current row keeps the price grid on the highlighted stock.
    connect(&dm->stokquery, &Dataset::afterScroll, this, guarded([this] { stokqueryAfterScroll(); }));
}

Tsfiyatguncelleform::~Tsfiyatguncelleform() = default;

void Tsfiyatguncelleform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show that the program asks for fills the combos; a spontaneous one from the window
    // system leaves the user's choices as they are.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

// Leaving the barcode, code or name box lists the stocks again.
bool Tsfiyatguncelleform::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Losing focus by switching windows or opening a popup keeps the list; tabbing or clicking
        // elsewhere lists the stocks again.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            runGuarded([this] { filtrele(); });
    }
    // The event still goes on, so the box loses focus as usual.
    return QDialog::eventFilter(watched, event);
}

void Tsfiyatguncelleform::FormShow()
{
    const Statements st = companyStatements();
    const auto doldur = [&st](QComboBox* combo, const QString& sql, const QString& alan) {
        const QStringList metinler = columnTexts(st.select({sql}), alan);
        combo->clear();
        combo->addItems(metinler);
        // Each combo starts with no choice, so an untouched group or unit adds no condition and an
        // untouched price title is refused.
        combo->setCurrentIndex(-1);
    };
    doldur(ui->grupCombo, QStringLiteral(" select * from gruplar where id is not null"), QStringLiteral("grupadi"));
    doldur(ui->birimCombo, QStringLiteral(" select * from birimler where id is not null"), QStringLiteral("birimadi"));
    // The titles offered are those some stock already has; a title that no stock uses cannot be
    // chosen.
    doldur(ui->fiyatTuruCombo, QStringLiteral(" select distinct(fiyatbaslik) from stokfiyatlar"), QStringLiteral("fiyatbaslik"));
}

StockFilter Tsfiyatguncelleform::filtre(const QString& tablo) const
{
    StockFilter f;
    f.barkod = ui->barkodEdit->text();
    f.kod = ui->stokKoduEdit->text();
    f.ad = ui->stokAdiEdit->text();
    // An empty combo text is no filter at all, not a filter that leaves out stocks without a group.
    if (!ui->grupCombo->currentText().isEmpty())
        f.grup = ui->grupCombo->currentText();
    if (!ui->birimCombo->currentText().isEmpty())
        f.birim = ui->birimCombo->currentText();
    f.fiyatAlt = ui->fiyatAltEdit->text();
    f.fiyatUst = ui->fiyatUstEdit->text();
    // filtrele passes an empty alias, so its columns stay bare; the price change passes s because
    // its statement joins the price rows.
    f.tablo = tablo;
    return f;
}

void Tsfiyatguncelleform::filtrele()
{
    Dataset& stok = dm->stokquery;
    // A pending edit on the list is dropped before its SQL is replaced.
    if (stok.isEditing())
        stok.cancel();
    // A price bound that is not a number raises here and leaves the dataset as it was.
    filtre(QString()).apply(
        stok, {QStringLiteral("select * from stokkartlar where Id is not null "), QStringLiteral(" and silindi=0")});
    stok.addSql(QStringLiteral(" order by id desc"));
    stok.open();
}

void Tsfiyatguncelleform::stokqueryAfterScroll()
{
    Dataset& stok = dm->stokquery;
    Dataset& fiyatlar = dm->stokfiyatlarquery;
    // An unsaved price edit is dropped before the grid is reloaded for another stock.
    if (fiyatlar.isEditing())
        fiyatlar.cancel();
    // With no highlighted stock the price grid is emptied, so it does not keep showing the
    // previous stock's rows.
    if (!stok.isOpen() || stok.isEmpty()) {
        fiyatlar.close();
        return;
    }
    fiyatlar.reopen({QStringLiteral(" select * from stokfiyatlar where id is not null"), QStringLiteral(" and stokid= :sid")},
                    {{QStringLiteral("sid"), stok.value(QStringLiteral("id"))}});
}

// One statement changes the title on every matching stock, so either every price changes or none does.
// The filter is the one the boxes hold now, whatever the list was last filtered with.
void Tsfiyatguncelleform::fiyatlariDegistirButtonClick()
{
    const QString baslik = ui->fiyatTuruCombo->currentText();
    if (baslik.isEmpty() || baslik == Seciniz) {
        Dialogs::message(QStringLiteral("Lütfen Fiyat Türü Seçiniz"));
        return;
    }
    // The rate is read the Turkish way, with a comma as the decimal mark: 2,5 is two and a half.
    const std::optional<Amount> oran = Amount::tryParseTurkish(ui->oranEdit->text().trimmed());
    if (!oran)
        throw std::invalid_argument(
            QStringLiteral("\"Oran\" alanına geçerli bir sayı yazınız (örnek: 2,5).").toStdString());
    // The alias s is needed because stokfiyatlar also has columns with the stock card's names,
    // such as birim.
    const StockFilter f = filtre(QStringLiteral("s"));
    const QString yeni = yeniFiyat(ui->yuzdeRadio->isChecked(), ui->arttirRadio->isChecked());
    const QStringList kosullar{QStringLiteral(" where sf.id is not null"), QStringLiteral(" and fiyatbaslik= :fbaslik "),
                               QStringLiteral(" and s.silindi=0")};
    // The count and the update share every condition and bound value, so both judge the same set
    // of rows.
    const auto hazirla = [&](const QString& bas) {
        StockFilter::Statement s = f.statement(QStringList{bas} + kosullar);
        s.values.insert(QStringLiteral("fbaslik"), baslik);
        s.values.insert(QStringLiteral("oran"), oran->toSql());
        return s;
    };
    Sonuc sonuc = Sonuc::Tamam;
    try {
        // A bad price bound raises here, before anything is read or written.
        StockFilter::Statement sayim =
            hazirla(QStringLiteral("select count(*) as sayi from stokfiyatlar sf inner join stokkartlar s on sf.stokid=s.id"));
        sayim.lines << QStringLiteral(" and abs(round(%1, 4)) >= %2").arg(yeni, FiyatSiniri);
        const Statements st = companyStatements();
        const qlonglong sigmayan = st.first(sayim.lines, sayim.values)->integer(QStringLiteral("sayi"));
        if (sigmayan > 0) {
            sonuc = Sonuc::Sigmiyor;
        } else {
            const StockFilter::Statement guncelle = hazirla(
                QStringLiteral("Update stokfiyatlar sf inner join stokkartlar s on sf.stokid=s.id set") + QStringLiteral(" fiyat=") + yeni
                + QLatin1Char(' '));
            postInTransaction([&](const Session& s) { Statements(s).exec(guncelle.lines, guncelle.values); });
        }
    } catch (const DbError& e) {
        if (isLockConflict(e))
            throw;   // told in Turkish by the error box: another workstation held the prices both times
        // Any other database error ends with a general message, and the list is not refreshed.
        Dialogs::message(QStringLiteral("İşlem sırasında hata ile karşılaşıldı."));
        return;
    }
    if (sonuc == Sonuc::Sigmiyor) {
        Dialogs::message(QStringLiteral("Yeni fiyatlardan en az biri fiyat alanına sığmıyor (en çok 99.999.999.999,9999). "
                                        "Hiçbir fiyat değiştirilmedi."));
        return;
    }
    Dialogs::message(QStringLiteral("İşlem başarı ile tamamlandı."));
    // Refreshing shows the new prices of the listed cards; a list that is closed stays closed.
    if (dm->stokquery.isOpen())
        dm->stokquery.refresh();
}

void Tsfiyatguncelleform::raporlaButtonClick()
{
    const Dataset& stok = dm->stokquery;
    if (!stok.isOpen() || stok.isEmpty())
        return;
    // Without the main window or its report component, the click does nothing.
    if (!anaekranform || !anaekranform->frxReport1)
        return;
    Reports::raporla(*anaekranform->frxReport1, QStringLiteral("raporlar/Stokfiyatlar.fr3"));
}
