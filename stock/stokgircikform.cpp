/*
 * Records one manual stock entry or exit for the stock secilistok; islemtipi 1 is an entry and any
 * other value is an exit. FormShow fills the depot and unit combos and the unit's multiplier, then
 * hesapla derives Toplam Adet as Miktar × Temel Miktar and İşlem Tutarı as price × Toplam Adet,
 * rounded to two decimals. Leaving a numeric box or choosing a unit reruns these steps. Saving
 * repeats the same computation and checks each value against its column. It then posts the
 * movement in a transaction, refreshes the data module's stock and movement lists and closes.
 * Parse and overflow failures are thrown as std::invalid_argument with a Turkish message.
 */
#include "stock/stokgircikform.h"

#include "app/amountinput.h"
#include "app/columnfit.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/companystatements.h"
#include "app/postingsession.h"
#include "app/tdm.h"
#include "app/workstationsettings.h"
#include "platform/amount.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/inputrefusal.h"
#include "platform/turkishformats.h"
#include "postings/manualstockmovement.h"
#include "stock/depoform.h"

#include "ui_stokgircikform.h"

#include <QFocusEvent>
#include <QShortcut>
#include <stdexcept>

PELMORA_REGISTER_FORM(Tstokgircikform);

namespace {
const QString MiktarAdi = QStringLiteral("Miktar");
const QString TemelMiktarAdi = QStringLiteral("Temel Miktar");

// A count as typed in the box of that caption; anything but a whole number is refused by its name.
qint64 tamSayi(const QString& text, const QString& caption)
{
    bool ok = false;
    // toLongLong accepts a leading minus, so "-5" passes here, while a blank box or "1,5" is
    // refused.
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw std::invalid_argument(InputRefusal::wholeNumber(caption).toStdString());
    return n;
}

// Miktar × Temel Miktar, refused rather than wrapped around when it does not fit.
qint64 carp(qint64 a, qint64 b)
{
    qint64 n = 0;
    // The builtin reports when the exact product does not fit in qint64, e.g. 4000000000 ×
    // 4000000000, instead of letting it wrap.
    if (__builtin_mul_overflow(a, b, &n))
        throw std::invalid_argument(QStringLiteral("\"Toplam Adet\" çok büyük: \"Miktar\" alanını küçültünüz.").toStdString());
    return n;
}

// "Ürün Fiyatı" as leaving the box shows it: a point typed as the only separator is the decimal comma
// ("1.5" is 1,5), while with a comma the points are thousands points ("1.500,50").
QString fiyatMetni(const QString& text)
{
    QString t = text.trimmed();
    // Example: "1.5" becomes "1,5", while "1.500,50" is left as typed.
    if (!t.contains(QLatin1Char(',')))
        t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

// The one reading of "Ürün Fiyatı", for the totals on screen and for what is saved alike.
Amount fiyatOku(const QString& text)
{
    if (const auto a = Amount::tryParseTurkish(fiyatMetni(text)))
        return *a;
    throw std::invalid_argument(AmountInput::badAmountMessage(QStringLiteral("Ürün Fiyatı")).toStdString());
}

Amount islemTutari(const Amount& fiyat, qint64 toplamAdet)
{
    try {
        // An overflow in the multiplication or the rounding is turned into invalid_argument, so it
        // is handled like the other input errors.
        return fiyat.mul(toplamAdet).rounded(2);
    } catch (const std::overflow_error&) {
        throw std::invalid_argument(QStringLiteral("\"İşlem Tutarı\" çok büyük.").toStdString());
    }
}
}

Tstokgircikform::Tstokgircikform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tstokgircikform>())
{
    ui->setupUi(this);
    new FormKeyHandler(this, FormKeyHandler::Keys::EnterAndEsc);
    auto* f4 = new QShortcut(QKeySequence(Qt::Key_F4), this);
    // F4 clicks the button, so it takes the same guarded path as a mouse click.
    connect(f4, &QShortcut::activated, this, [this] { ui->kaydetButton->click(); });
    connect(ui->kaydetButton, &QPushButton::clicked, this, guarded([this] { kaydetButtonClick(); }));
    connect(ui->depoEkleButton, &QPushButton::clicked, this, guarded([this] { depoEkleButtonClick(); }));
    // Choosing a unit reruns the Miktar exit, so the multiplier and the totals follow the new
    // unit.
    connect(ui->birimCombo, &QComboBox::activated, this, guarded([this] { miktarEditExit(); }));
    // Focus leaving any of these four boxes recomputes the totals through eventFilter.
    for (QLineEdit* e : {ui->miktarEdit, ui->urunFiyatiEdit, ui->temelMiktarEdit, ui->toplamAdetEdit})
        e->installEventFilter(this);
}

Tstokgircikform::~Tstokgircikform() = default;

void Tstokgircikform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show the program causes fills the form. A window system show, such as restoring the
    // dialog, keeps the typed values.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

bool Tstokgircikform::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Losing focus to another window or to a popup, such as the unit combo's list, is not
        // treated as leaving the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == ui->miktarEdit)
                runGuarded([this] { miktarEditExit(); });
            else if (watched == ui->urunFiyatiEdit)
                runGuarded([this] { urunFiyatiEditExit(); });
            else
                runGuarded([this] { hesapla(); });
        }
    }
    // The event is always passed on, never consumed.
    return QDialog::eventFilter(watched, event);
}

void Tstokgircikform::FormShow()
{
    ui->tarihEdit->setDate(QDate::currentDate());
    ui->urunAdiLabel->setText(QString::number(secilistok));
    ui->islemTuruCombo->setCurrentText(islemtipi == 1 ? QStringLiteral("GİRİŞ") : QStringLiteral("ÇIKIŞ"));
    depogetir();
    birimgetir();
    // The first unit is chosen, so the base quantity and the totals follow it from the start.
    temelMiktarGetir();
    hesapla();
}

// Active depots only; the workstation's purchase depot is chosen for entries and exits alike.
void Tstokgircikform::depogetir()
{
    const Records depolar = companyStatements().select(
        {QStringLiteral(" select * from depolar where id is not null "), QStringLiteral(" and durum= :durum")},
        {{QStringLiteral("durum"), QStringLiteral("AKTİF")}});
    ui->depoCombo->clear();
    ui->depoCombo->addItems(columnTexts(depolar, QStringLiteral("depoadi")));
    const int alis = ui->depoCombo->findText(WorkstationSettings().read(QStringLiteral("Program"), QStringLiteral("alisdepo")));
    // When the setting names no listed depot, the first depot is chosen.
    ui->depoCombo->setCurrentIndex(alis >= 0 ? alis : 0);
}

void Tstokgircikform::birimgetir()
{
    ui->birimCombo->clear();
    // ADET is always index 0, which FormShow and birimgetir select. Global units follow it, then
    // the card's own units, newest first, so a name can appear more than once.
    ui->birimCombo->addItem(QStringLiteral("ADET"));
    const Statements st = companyStatements();
    ui->birimCombo->addItems(
        columnTexts(st.select({QStringLiteral("Select *  from birimler where id is not null")}), QStringLiteral("birimadi")));
    ui->birimCombo->addItems(columnTexts(st.select({QStringLiteral("Select *  from stokbirimler where id is not null"),
                                                    QStringLiteral(" and  stokid = :stid"), QStringLiteral(" order by id desc")},
                                                   {{QStringLiteral("stid"), secilistok}}),
                                         QStringLiteral("birimadi")));
    ui->birimCombo->setCurrentIndex(0);
}

bool Tstokgircikform::miktarKontrol()
{
    const QString miktar = ui->miktarEdit->text().trimmed();
    // Zero is accepted. A blank or negative count gets the message and is reset to 0, while
    // non-numeric text throws from tamSayi instead.
    if (!miktar.isEmpty() && tamSayi(miktar, MiktarAdi) >= 0)
        return true;
    Dialogs::message(QStringLiteral("Lütfen Stok Hareket Adeti Giriniz"));
    // The reset to 0 is shown at once as zero totals; hesapla can still throw here on a bad price.
    ui->miktarEdit->setText(QStringLiteral("0"));
    hesapla();
    return false;
}

// Base units per one of the chosen unit: the card's own multiplier for it, or 1.
void Tstokgircikform::temelMiktarGetir()
{
    const auto q = companyStatements().first({QStringLiteral("Select *  from stokbirimler where id is not null"),
                                              QStringLiteral(" and  stokid = :stid"), QStringLiteral(" and  birimadi = :bad")},
                                             {{QStringLiteral("stid"), secilistok}, {QStringLiteral("bad"), ui->birimCombo->currentText()}});
    // A unit the card does not define, ADET included, gets 1. A card unit with carpan 12 gives 12.
    const qint64 carpan = q ? q->integer(QStringLiteral("carpan")) : 1;
    ui->temelMiktarEdit->setText(QString::number(carpan));
}

void Tstokgircikform::miktarEditExit()
{
    // The result is ignored: a refused count has already been reset to 0, and the multiplier and
    // totals proceed with it.
    miktarKontrol();
    temelMiktarGetir();
    hesapla();
}

void Tstokgircikform::urunFiyatiEditExit()
{
    // The box is rewritten in its decimal-comma form, so the text shown is exactly what fiyatOku
    // reads.
    ui->urunFiyatiEdit->setText(fiyatMetni(ui->urunFiyatiEdit->text()));
    hesapla();
}

// The price is per base unit.
void Tstokgircikform::hesapla()
{
    // Example: Miktar 3 of a unit with multiplier 12 gives Toplam Adet 36, and a price of 2,50
    // gives İşlem Tutarı 90,00.
    const qint64 toplam = carp(tamSayi(ui->miktarEdit->text(), MiktarAdi), tamSayi(ui->temelMiktarEdit->text(), TemelMiktarAdi));
    ui->toplamAdetEdit->setText(QString::number(toplam));
    const Amount fiyat = fiyatOku(ui->urunFiyatiEdit->text());
    // Only shown: saving computes the total again from the typed values.
    ui->islemTutariEdit->setText(TurkishFormat::money(islemTutari(fiyat, toplam)));
}

void Tstokgircikform::depoEkleButtonClick()
{
    TDepoform form(this);
    Dialogs::execModal(form);
    // Reloading after the depot dialog reselects the workstation's purchase depot, not the depot
    // chosen before.
    depogetir();
}

void Tstokgircikform::kaydetButtonClick()
{
    // What is written is what the screen computes from the typed values now, checked before writing.
    if (!miktarKontrol())
        return;
    // Temel Miktar is read again from the card for the current unit, replacing whatever the box
    // holds. hesapla then throws on a bad price before anything is written.
    temelMiktarGetir();
    hesapla();

    ManualStockMovement m;
    m.stockId = secilistok;
    m.side = islemtipi == 1 ? StockSide::In : StockSide::Out;
    m.description = ui->aciklamaEdit->text();
    m.quantity = tamSayi(ui->miktarEdit->text(), MiktarAdi);
    m.unit = ui->birimCombo->currentText();
    m.multiplier = tamSayi(ui->temelMiktarEdit->text(), TemelMiktarAdi);
    // This is the same product as hesapla's, so the saved total equals the Toplam Adet on screen.
    m.baseQuantity = carp(m.quantity, m.multiplier);
    m.price = fiyatOku(ui->urunFiyatiEdit->text());
    m.total = islemTutari(m.price, m.baseQuantity);
    m.date = ui->tarihEdit->date();
    m.depot = ui->depoCombo->currentText();
    // Each value against the column it is written to, before anything is written.
    const QString h = QStringLiteral("stokhareketleri");
    // The first check that fails stops the save before anything is written. Toplam Adet is checked
    // against both stokhareketleri.stokadet and stokkartlar.adet.
    if (!ColumnFit::fits(h, QStringLiteral("miktar"), m.quantity, QStringLiteral("Miktar"))
        || !ColumnFit::fits(h, QStringLiteral("temelmiktar"), m.multiplier, QStringLiteral("Temel Miktar"))
        || !ColumnFit::fits(h, QStringLiteral("stokadet"), m.baseQuantity, QStringLiteral("Toplam Adet"))
        || !ColumnFit::fits(QStringLiteral("stokkartlar"), QStringLiteral("adet"), m.baseQuantity, QStringLiteral("Toplam Adet"))
        || !ColumnFit::fits(h, QStringLiteral("urunfiyati"), m.price, QStringLiteral("Ürün Fiyatı"))
        || !ColumnFit::fits(h, QStringLiteral("islemtutari"), m.total, QStringLiteral("İşlem Tutarı"))
        || !ColumnFit::fitsText(h, QStringLiteral("aciklama"), m.description, QStringLiteral("Açıklama")))
        return;
    postInTransaction([&](const Session& s) { postManualStockMovement(s, m); });
    Dataset& stok = dm->stokquery;
    // A list that is open and not being edited is refreshed, so it shows the new movement; a list
    // in the middle of an edit is left alone, so its pending edit stays.
    if (stok.isOpen() && !stok.isEditing())
        stok.refresh();
    Dataset& hareketler = dm->stokhareketquery;
    if (hareketler.isOpen() && !hareketler.isEditing())
        hareketler.refresh();
    accept();
}
