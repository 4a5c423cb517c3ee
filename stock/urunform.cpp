/*
 * Line editor for a document named by faturaid and faturatur: the user picks a stock on the
 * selection page from stokquery, stokbilgidoldur fills code, name, price, VAT and units from the
 * card, and a change of unit, warehouse, VAT state or price title, or leaving the quantity, price,
 * VAT or discount box, recomputes the totals through satirHesapla and
 * SalesDocument::editorLineAmounts. miktardegisti keeps temelMiktarEdit at the multiplier of the
 * chosen unit, and satirHesapla reads the multiplier from there, so it has to run first after any
 * unit change. ekleButtonClick puts the boxes in their written form, checks every value and
 * derived amount against the faturadetay columns, posts the line in one transaction, reopens
 * satisquery and accepts. hesapla stores the discount in varsayilaniskonto, and FormShow starts
 * the next line from it.
 */
#include "stock/urunform.h"

#include "app/conversions.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/postingsession.h"
#include "app/recordhelpers.h"
#include "app/companystatements.h"
#include "app/tdm.h"
#include "app/workstationsettings.h"
#include "platform/amount.h"
#include "platform/columnlimits.h"
#include "platform/databinder.h"
#include "platform/dataset.h"
#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/inputlimits.h"
#include "platform/inputrefusal.h"
#include "platform/turkishformats.h"
#include "postings/lineamounts.h"
#include "postings/salesdocument.h"
#include "postings/stockcards.h"
#include "stock/kategoriform.h"
#include "stock/stockfilter.h"
#include "stock/stokekranform.h"

#include "ui_urunform.h"

#include <QFocusEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <cmath>
#include <stdexcept>
#include <tuple>
#include <utility>

PELMORA_REGISTER_FORM(Turunform);

namespace {
// The unit offered when a card or a unit list gives none.
const QString adet = QStringLiteral("ADET");

// A number as the workstation writes a float: up to 15 significant digits, no exponent, no trailing
// zeros, with the given decimal separator.
QString sayiMetni(double v, QChar ayirici = QLatin1Char(','))
{
    // A value that is infinite or not a number is refused with invalid_argument instead of being
    // written into a box as text.
    if (!std::isfinite(v))
        throw std::invalid_argument("Tutar hesaplanamadı");
    // basamak counts the digits before the decimal point, and the decimals are what remains of 15:
    // 1234,5 has 4 digits and gets 11 decimals, trimmed to "1234,5"; 0,05 gives floor(-1,3)+1 = -1
    // and so 16 decimals; the bound keeps the count between 0 and 20.
    const int basamak = v == 0 ? 1 : int(std::floor(std::log10(std::fabs(v)))) + 1;
    QString s = QString::number(v, 'f', qBound(0, 15 - basamak, 20));
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A tiny negative value rounds to "-0", e.g. -1e-16 is written with 20 zero decimals and
    // trimmed to "-0", shown as 0.
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    // QString::number always writes a point, which is swapped here for the wanted separator.
    return s.replace(QLatin1Char('.'), ayirici);
}


// `ret` is the refusal for text that is no number: the box and what to type there.
Amount ondalik(const QString& metin, const QString& ret)
{
    const auto a = Amount::tryParseTurkish(metin.trimmed());
    if (!a)
        throw std::invalid_argument(ret.toStdString());
    return *a;
}

// Only a whole number passes; "2,5" or an empty text is refused with the given text.
qint64 tamSayi(const QString& metin, const QString& ret)
{
    bool ok = false;
    const qint64 n = metin.trimmed().toLongLong(&ok);
    if (!ok)
        throw std::invalid_argument(ret.toStdString());
    return n;
}

}

// Everything satirHesapla derives from the boxes for one line, read by hesapla for the shown
// totals and by ekleButtonClick for the checks and the written line.
struct Turunform::LineValues {
    Amount miktar;
    // The multiplier as read from temelMiktarEdit.
    qint64 carpan = 1;
    double q = 0;         // base quantity
    QString kdv;          // the rate text as written, two digits below 10
    double p = 0;         // unit price without VAT
    double v = 0;         // VAT per unit, of the discounted price
    Amount iskonto;       // percent
    double d = 0;         // discount per unit
    Amount fiyat;         // "Satış Fiyatı" as typed
};

Turunform::Turunform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Turunform>())
{
    ui->setupUi(this);
    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);
    // The code and name boxes cannot take more characters than their faturadetay columns hold.
    for (const auto& [kutu, sutun] : {std::pair<QWidget*, const char*>{ui->urunKoduEdit, "urun_kodu"}, {ui->urunAdiEdit, "urun_adi"}})
        InputLimits::limitLength(kutu, dm->connection(), QStringLiteral("faturadetay"), QString::fromLatin1(sutun));
    new FormKeyHandler(this, FormKeyHandler::Keys::EnterAndEsc);

    // Each key presses its button only where the user can see it.
    const auto tus = [this](Qt::Key key, QPushButton* button) {
        auto* s = new QShortcut(QKeySequence(key), this);
        connect(s, &QShortcut::activated, this, [button] {
            // The shortcuts belong to the whole dialog and fire on either page, so this check is
            // what keeps a key from pressing a button on the page not shown.
            if (button->isVisible() && button->isEnabled())
                button->click();
        });
    };
    tus(Qt::Key_F2, ui->ekleButton);
    tus(Qt::Key_F3, ui->stoktanSecButton);
    tus(Qt::Key_F4, ui->onaylaButton);
    tus(Qt::Key_F5, ui->kategoriEkleButton);

    connect(ui->ekleButton, &QPushButton::clicked, this, guarded([this] { ekleButtonClick(); }));
    connect(ui->iptalButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->stoktanSecButton, &QPushButton::clicked, this, guarded([this] { stoktanSecButtonClick(); }));
    connect(ui->yeniStokKartiButton, &QPushButton::clicked, this, guarded([this] { yeniStokKartiButtonClick(); }));
    connect(ui->onaylaButton, &QPushButton::clicked, this, guarded([this] { stoksec(); }));
    connect(ui->stokGrid, &QAbstractItemView::doubleClicked, this, guarded([this] { stoksec(); }));
    connect(ui->vazgecButton, &QPushButton::clicked, this, guarded([this] { vazgecButtonClick(); }));
    connect(ui->kategoriEkleButton, &QPushButton::clicked, this, guarded([this] { kategoriEkleButtonClick(); }));
    connect(ui->takipCheck, &QCheckBox::toggled, ui->takipBox, &QWidget::setVisible);
    for (QLineEdit* e : {ui->barkodEdit, ui->aramaStokKoduEdit, ui->stokAdiEdit, ui->grubuEdit})
        connect(e, &QLineEdit::textChanged, this, guarded([this] { stokara(); }));

    // Typing in the quantity box only updates the multiplier and the count label; the totals wait
    // until the box is left.
    connect(ui->miktarEdit, &QLineEdit::textChanged, this, guarded([this] { miktardegisti(); }));
    // The multiplier is set before the recalculation, because satirHesapla reads it from
    // temelMiktarEdit.
    const auto birimDepo = [this] {
        miktardegisti();
        yenidenHesapla();
    };
    connect(ui->birimCombo, &QComboBox::currentTextChanged, this, guarded(birimDepo));
    connect(ui->depoCombo, &QComboBox::currentTextChanged, this, guarded(birimDepo));
    connect(ui->kdvDurumCombo, &QComboBox::currentTextChanged, this, guarded([this] { yenidenHesapla(); }));
    connect(ui->fiyatBaslikCombo, &QComboBox::currentTextChanged, this, guarded([this] { fiyatBaslikSecildi(); }));
    for (QLineEdit* e : {ui->miktarEdit, ui->satisFiyatiEdit, ui->kdvEdit, ui->iskontoEdit})
        e->installEventFilter(this);
    // textEdited fires only for the user's own typing, not for setText, so sonYazilan_ is the last
    // box typed in by hand and never a box the form filled.
    for (QLineEdit* e : {ui->miktarEdit, ui->satisFiyatiEdit, ui->iskontoEdit, ui->temelMiktarEdit, ui->kdvEdit})
        connect(e, &QLineEdit::textEdited, this, [this, e] { sonYazilan_ = e; });
}

Turunform::~Turunform() = default;

void Turunform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

bool Turunform::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == ui->miktarEdit)
                runGuarded([this] { yenidenHesapla(); });
            else if (watched == ui->satisFiyatiEdit)
                runGuarded([this] { fiyatCikis(); });
            else if (watched == ui->kdvEdit)
                runGuarded([this] { kdvCikis(); });
            else if (watched == ui->iskontoEdit)
                runGuarded([this] { iskontoCikis(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Turunform::done(int result)
{
    // The shared search dataset is closed whenever this dialog closes, however it closes.
    dm->stokquery.close();
    QDialog::done(result);
}

void Turunform::FormShow()
{
    ui->sayfalar->setCurrentWidget(ui->eklemeSayfasi);
    ui->fiyatBaslikCombo->hide();
    ui->stokBilgiBox->hide();
    ui->takipBox->setVisible(ui->takipCheck->isChecked());

    Dataset& stok = dm->stokquery;
    // With a current card in stokquery its units are offered; otherwise only ADET, with signals
    // blocked so the empty form is not recomputed yet.
    if (stok.isOpen() && !stok.isEmpty()) {
        birimdoldur(int(stok.field(QStringLiteral("Id")).asInteger()),
                    stok.field(QStringLiteral("birim")).isNull() ? adet : stok.field(QStringLiteral("birim")).asString(),
                    int(stok.field(QStringLiteral("anabirim")).asInteger()));
    } else {
        const QSignalBlocker b(ui->birimCombo);
        ui->birimCombo->clear();
        ui->birimCombo->addItem(adet);
    }
    kategoridoldur();
    ui->bitisTarihiEdit->setDate(QDate::currentDate());
    // The discount starts from the last computed line's discount, and sonIskonto_ keeps it as the
    // value iskontoCikis can return to.
    ui->iskontoEdit->setText(sayiMetni(varsayilaniskonto));
    sonIskonto_ = ui->iskontoEdit->text();
    stok.open();
    // Multiplier first, then totals, for the reason given at the unit and warehouse connections.
    miktardegisti();
    yenidenHesapla();
}

void Turunform::kategoridoldur()
{
    const QStringList kategoriler =
        columnTexts(companyStatements().select({QStringLiteral(" select * from kategoriler where id is not null")}), QStringLiteral("kategoriadi"));
    const QSignalBlocker b(ui->kategoriCombo);
    ui->kategoriCombo->clear();
    ui->kategoriCombo->addItems(kategoriler);
    // The first category is preselected whenever there is one.
    ui->kategoriCombo->setCurrentIndex(ui->kategoriCombo->count() > 0 ? 0 : -1);
}

void Turunform::stoktanSecButtonClick()
{
    ui->sayfalar->setCurrentWidget(ui->secimSayfasi);
    stokara();
    ui->barkodEdit->setFocus();
}

void Turunform::vazgecButtonClick()
{
    ui->sayfalar->setCurrentWidget(ui->eklemeSayfasi);
}

void Turunform::stokara()
{
    StockFilter filtre;
    filtre.barkod = ui->barkodEdit->text();
    filtre.kod = ui->aramaStokKoduEdit->text();
    filtre.ad = ui->stokAdiEdit->text();
    if (!ui->grubuEdit->text().isEmpty())
        filtre.grup = ui->grubuEdit->text();
    Dataset& stok = dm->stokquery;
    // Deleted cards are offered too.
    filtre.apply(stok, {QStringLiteral("select * from stokkartlar where Id is not null ")});
    // Newest cards first, at most 100 of them.
    stok.addSql(QStringLiteral(" order by id desc limit 100"));
    stok.open();
}

void Turunform::stoksec()
{
    // Nothing happens without a current row in the search result.
    if (!dm->stokquery.isOpen() || dm->stokquery.isEmpty())
        return;
    // The quantity goes back to 1 before the card is filled, and this setText also runs
    // miktardegisti through textChanged.
    ui->miktarEdit->setText(QStringLiteral("1"));
    stokbilgidoldur();
    ui->sayfalar->setCurrentWidget(ui->eklemeSayfasi);
    ui->miktarEdit->setFocus();
}

void Turunform::stokbilgidoldur()
{
    ui->fiyatBaslikCombo->show();
    ui->birimCombo->show();

    Dataset& stok = dm->stokquery;
    const Statements st = companyStatements();
    // The card is read again by the grid row's id rather than taken from the grid row.
    auto q = st.first({QStringLiteral("Select *  from stokkartlar where id is not null"), QStringLiteral(" and id=:id")},
                      {{QStringLiteral("id"), stok.field(QStringLiteral("Id")).asString()}});
    // The search lists deleted cards too, but the line keeps only the code, and the sale takes the card the
    // code names: the line shows that card's price, stock and units.
    if (q && q->integer(QStringLiteral("silindi")) != 0)
        if (auto kodunKarti = StockCards::byCode(st, q->text(QStringLiteral("Stok_Kodu"))))
            q = std::move(kodunKarti);
    if (!q) {
        Dialogs::message(QStringLiteral("Stok Bilgileri Yüklenemedi!!!"), QStringLiteral("Hata"), QMessageBox::Warning);
        miktardegisti();
        yenidenHesapla();
        return;
    }
    const int id = int(q->integer(QStringLiteral("Id")));
    const QString stokKodu = q->text(QStringLiteral("Stok_Kodu"));
    const QString stokAdi = q->text(QStringLiteral("Stok_Adi"));
    const QString kdv = q->text(QStringLiteral("kdvorani"));
    const QString birim = q->isNull(QStringLiteral("birim")) ? adet : q->text(QStringLiteral("birim"));
    const Amount stokAdet = q->amount(QStringLiteral("adet"));
    // A null kdvdurum counts as VAT included.
    const bool dahil = q->isNull(QStringLiteral("kdvdurum")) || q->text(QStringLiteral("kdvdurum")) == QStringLiteral("DAHİL");
    const int anabirim = int(q->integer(QStringLiteral("anabirim")));

    // secilistok_ is the card that the unit, price title and multiplier lookups below use.
    secilistok_ = id;
    // Kept for the out-of-stock warning in ekleButtonClick.
    stokadet_ = stokAdet;
    ui->stokKoduEdit->setText(stokKodu);
    ui->urunAdiEdit->setText(stokAdi);
    // The sales price for every kind of document; a purchase price comes only from its title.
    ui->satisFiyatiEdit->setText(sayiMetni(RecordHelpers(*dm).stokfiyatgetir(id, QString())));
    ui->kdvEdit->setText(LineAmounts::paddedRate(kdv));
    {
        const QSignalBlocker b(ui->kdvDurumCombo);
        ui->kdvDurumCombo->setCurrentText(dahil ? QStringLiteral("DAHİL") : QStringLiteral("HARİÇ"));
    }

    if (!stok.isEmpty()) {
        // Both totals come from one query over the card's movements; coalesce gives 0 for a kind
        // with no movement, e.g. 10 in and 3 out shows a remaining 7.
        const auto h = st.first({QStringLiteral("select coalesce(sum(case when islemturu=:giris then miktar end),0) as giren,"),
                                 QStringLiteral(" coalesce(sum(case when islemturu=:cikis then miktar end),0) as cikan"),
                                 QStringLiteral(" from stokhareketleri where stok_id=:stid")},
                                {{QStringLiteral("giris"), QStringLiteral("GİRİŞ")},
                                 {QStringLiteral("cikis"), QStringLiteral("ÇIKIŞ")},
                                 {QStringLiteral("stid"), id}});
        const Amount giren = h ? h->amount(QStringLiteral("giren")) : Amount();
        const Amount cikan = h ? h->amount(QStringLiteral("cikan")) : Amount();
        ui->girenLabel->setText(QStringLiteral("Giren Miktar : ") + TurkishFormat::quantity(giren) + QStringLiteral(" Adet"));
        ui->cikanLabel->setText(QStringLiteral("Çıkan Miktar : ") + TurkishFormat::quantity(cikan) + QStringLiteral(" Adet"));
        ui->kalanLabel->setText(QStringLiteral("Kalan Miktar : ") + TurkishFormat::quantity(giren - cikan) + QStringLiteral(" Adet"));
        ui->stokBilgiBox->show();
    } else {
        ui->stokBilgiBox->hide();
        ui->fiyatBaslikCombo->hide();
        ui->birimCombo->hide();
    }

    // Units come before miktardegisti, whose multiplier lookup uses the unit then current; the
    // price titles are filled with signals blocked, so the card's sales price stays until the user
    // picks a title.
    birimdoldur(id, birim, anabirim);
    depodoldur();
    fiyatbaslikdoldur();
    miktardegisti();
    yenidenHesapla();
}

// The combo holds the card's own unit first and selected, then the card's stokbirimler newest
// first with the one whose id is anabirim selected, then every general unit by name; ADET is added
// when the card has no units and again when there are no general units. Signals stay blocked
// throughout, so callers recompute themselves.
void Turunform::birimdoldur(int stokid, const QString& birim, int anabirim)
{
    const QSignalBlocker b(ui->birimCombo);
    QComboBox* c = ui->birimCombo;
    try {
        c->clear();
        c->addItem(birim);
        c->setCurrentIndex(0);
        const Statements st = companyStatements();
        const Records birimleri = st.select({QStringLiteral("Select *  from stokbirimler where id is not null"),
                                             QStringLiteral(" and  stokid = :stid"), QStringLiteral(" order by id desc")},
                                            {{QStringLiteral("stid"), stokid}});
        if (birimleri.isEmpty())
            c->addItem(adet);
        for (const Record& r : birimleri) {
            c->addItem(r.text(QStringLiteral("birimadi")));
            if (r.integer(QStringLiteral("Id")) == anabirim)
                c->setCurrentIndex(c->count() - 1);
        }
        const Records birimler =
            st.select({QStringLiteral("Select *  from birimler where id is not null"), QStringLiteral(" order by birimadi")});
        if (birimler.isEmpty())
            c->addItem(adet);
        c->addItems(columnTexts(birimler, QStringLiteral("birimadi")));
    } catch (const DbError&) {
        // A unit list that cannot be read still leaves the line a unit.
        c->clear();
        c->addItem(adet);
    }
}

void Turunform::depodoldur()
{
    const QStringList depolar = columnTexts(
        companyStatements().select({QStringLiteral(" select * from depolar where id is not null "), QStringLiteral(" and durum= :durum")},
                                   {{QStringLiteral("durum"), QStringLiteral("AKTİF")}}),
        QStringLiteral("depoadi"));
    if (depolar.isEmpty())
        return;   // the combo keeps "SEÇİNİZ"
    const QSignalBlocker b(ui->depoCombo);
    ui->depoCombo->clear();
    ui->depoCombo->addItems(depolar);
    // Document kind 2 takes the purchase warehouse from the workstation settings, any other kind
    // the sales one; a saved name that is not listed falls back to the first warehouse.
    const QString anahtar = faturatur == 2 ? QStringLiteral("alisdepo") : QStringLiteral("satisdepo");
    const int i = ui->depoCombo->findText(WorkstationSettings().read(QStringLiteral("Program"), anahtar));
    ui->depoCombo->setCurrentIndex(i >= 0 ? i : 0);
}

void Turunform::fiyatbaslikdoldur()
{
    QStringList sql{QStringLiteral("Select *  from stokfiyatlar where id is not null"), QStringLiteral(" and  stokid = :stid")};
    // Kind 1 offers tur 2 prices, kind 2 offers tur 1 prices, and any other kind offers every
    // price of the card.
    if (faturatur == 1)
        sql << QStringLiteral(" and tur= 2");
    else if (faturatur == 2)
        sql << QStringLiteral(" and tur= 1");
    sql << QStringLiteral(" order by id asc ");
    const QStringList basliklar =
        columnTexts(companyStatements().select(sql, {{QStringLiteral("stid"), secilistok_}}), QStringLiteral("fiyatbaslik"));
    const QSignalBlocker b(ui->fiyatBaslikCombo);
    ui->fiyatBaslikCombo->clear();
    ui->fiyatBaslikCombo->addItems(basliklar);
    // Preselecting the first title happens with signals blocked, so it does not overwrite the
    // price box.
    ui->fiyatBaslikCombo->setCurrentIndex(ui->fiyatBaslikCombo->count() > 0 ? 0 : -1);
}

void Turunform::fiyatBaslikSecildi()
{
    const auto q = companyStatements().first({QStringLiteral("Select *  from stokfiyatlar where id is not null"),
                                              QStringLiteral(" and  stokid = :stid"), QStringLiteral(" and fiyatbaslik = :baslik"),
                                              QStringLiteral(" order by id asc ")},
                                             {{QStringLiteral("stid"), secilistok_},
                                              {QStringLiteral("baslik"), ui->fiyatBaslikCombo->currentText()}});
    // A title with no row found gives a price of 0.
    const Amount fiyat = q ? q->amount(QStringLiteral("fiyat")) : Amount();
    ui->satisFiyatiEdit->setText(sayiMetni(fiyat.toDouble()));
    yenidenHesapla();
}

void Turunform::miktardegisti()
{
    const QString miktar = ui->miktarEdit->text();
    if (miktar.trimmed().isEmpty()) {
        // Setting "0" emits textChanged again, so this method then runs with "0".
        ui->miktarEdit->setText(QStringLiteral("0"));   // runs this step again
        return;
    }
    const auto q = companyStatements().first({QStringLiteral("Select *  from stokbirimler where id is not null"),
                                              QStringLiteral(" and  stokid = :stid"), QStringLiteral(" and  birimadi = :bad")},
                                             {{QStringLiteral("stid"), secilistok_}, {QStringLiteral("bad"), ui->birimCombo->currentText()}});
    // Only a unit of the card's own stokbirimler has a multiplier; any other unit, such as ADET or
    // a general unit, counts as 1.
    const qint64 carpan = q ? q->integer(QStringLiteral("carpan")) : 1;
    ui->temelMiktarEdit->setText(QString::number(carpan));
    // While the quantity is being typed a partial number leaves the count as it was.
    if (const auto m = Amount::tryParseTurkish(miktar.trimmed()))
        ui->toplamAdetLabel->setText(QStringLiteral("Toplam Adet : ") + TurkishFormat::quantity(m->toDouble() * double(carpan)));
}

// Throws invalid_argument with the InputRefusal text of the first box that is no number, checked
// in the order quantity, multiplier, price, discount; the multiplier must already match the
// current unit, as miktardegisti leaves it.
Turunform::LineValues Turunform::satirHesapla() const
{
    LineValues s;
    s.miktar = ondalik(ui->miktarEdit->text(), InputRefusal::quantity(QStringLiteral("Miktar")));
    s.carpan = tamSayi(ui->temelMiktarEdit->text(), InputRefusal::wholeNumber(QStringLiteral("Temel Miktar")));
    const Amount fiyat = ondalik(ui->satisFiyatiEdit->text(), InputRefusal::amount(QStringLiteral("Satış Fiyatı")));
    s.kdv = LineAmounts::paddedRate(ui->kdvEdit->text().trimmed());
    // An emptied discount edit means no discount.
    const QString iskonto = ui->iskontoEdit->text().trimmed();
    s.iskonto = iskonto.isEmpty() ? Amount() : ondalik(iskonto, InputRefusal::quantity(QStringLiteral("İskonto")));
    const SalesDocument::EditorAmounts a = SalesDocument::editorLineAmounts(
        fiyat, s.kdv, ui->kdvDurumCombo->currentText() == QStringLiteral("DAHİL"), s.iskonto, s.miktar, s.carpan);
    s.fiyat = fiyat;
    s.q = a.q;
    s.p = a.p;
    s.v = a.v;
    s.d = a.d;
    return s;
}

void Turunform::hesapla()
{
    const LineValues s = satirHesapla();
    // The discount of every computed line becomes the default for the next line this form opens.
    varsayilaniskonto = s.iskonto.toDouble();
    sonIskonto_ = ui->iskontoEdit->text();
    // Every total is a per unit value times the base quantity, e.g. p 10, v 2 and q 3 give 30, 6
    // and 36.
    const double ara = s.p * s.q;
    const double kdv = s.v * s.q;
    ui->araToplamEdit->setText(TurkishFormat::money(ara));
    ui->kdvToplamEdit->setText(TurkishFormat::money(kdv));
    ui->genelToplamEdit->setText(TurkishFormat::money(ara + kdv));
    ui->taneFiyatiLabel->setText(QStringLiteral("Tane Fiyatı : ") + TurkishFormat::money(s.p) + QStringLiteral(" TL"));
    ui->toplamAdetLabel->setText(QStringLiteral("Toplam Adet : ") + TurkishFormat::quantity(s.q));
}

bool Turunform::yenidenHesapla()
{
    try {
        hesapla();
        return true;
    } catch (const std::invalid_argument&) {
        return false;   // the shown values stay until the typed ones are numbers
    } catch (const DbError&) {
        return false;   // a rate that is no number
    }
}

void Turunform::fiyatCikis()
{
    // A price typed with a point is read with a comma instead, e.g. "12.5" becomes "12,5".
    ui->satisFiyatiEdit->setText(ui->satisFiyatiEdit->text().replace(QLatin1Char('.'), QLatin1Char(',')));
    yenidenHesapla();
}

void Turunform::kdvCikis()
{
    // The rate is written back in its padded form, two digits below 10, e.g. "8" becomes "08".
    ui->kdvEdit->setText(LineAmounts::paddedRate(ui->kdvEdit->text()));
    yenidenHesapla();
}

void Turunform::iskontoCikis()
{
    if (yenidenHesapla())
        return;
    // A discount that is no number stays as typed, as a bad price or rate does, so adding the line names
    // it; taking the previous discount back in silence let "abc" add the line with another discount.
    const QString iskonto = ui->iskontoEdit->text().trimmed();
    // Here the recalculation failed while the discount itself is empty or a number, so the failure
    // lies in another box and the discount returns to the last one that computed.
    if (iskonto.isEmpty() || Amount::tryParseTurkish(iskonto))
        ui->iskontoEdit->setText(sonIskonto_);
}

void Turunform::kategoriEkleButtonClick()
{
    Tkategoriform form(this);
    Dialogs::execModal(form);
    // The category list is read again after the category form closes, and its first entry is
    // selected again.
    kategoridoldur();
}

void Turunform::yeniStokKartiButtonClick()
{
    Tstokekranform form(this);
    Dialogs::execModal(form);
}

void Turunform::ekleButtonClick()
{
    // What is written is what the screen shows for the typed values now; a value that is not a number
    // refuses the line before anything is written.
    fiyatCikis();
    ui->kdvEdit->setText(LineAmounts::paddedRate(ui->kdvEdit->text()));
    miktardegisti();
    const LineValues s = satirHesapla();
    hesapla();

    QString depo = ui->depoCombo->currentText();
    // "SEÇİNİZ" is left only when no active warehouse was loaded, and such a line goes to MERKEZ.
    if (depo == QStringLiteral("SEÇİNİZ"))
        depo = QStringLiteral("MERKEZ");

    // Only a warning: for document kind 1 with a stock code and a stored quantity at or below
    // zero, the line is still added.
    if (faturatur == 1 && !ui->stokKoduEdit->text().isEmpty() && stokadet_ <= Amount())
        Dialogs::message(QStringLiteral("Ürün Stokta mevcut değildir. İşlem sonrası Eksi (-) stok adetine düşecektir."));

    // The line as its columns will hold it: a value past its column is refused naming the box, never cut
    // (a lax server kept 999999.9999 of a line of 1,000,000).
    {
        const QSqlDatabase db = dm->connection();
        const QString tablo = QStringLiteral("faturadetay");
        const std::tuple<QWidget*, const char*, QVariant> degerler[] = {
            {ui->urunKoduEdit, "urun_kodu", ui->urunKoduEdit->text()},
            {ui->urunAdiEdit, "urun_adi", ui->urunAdiEdit->text()},
            {ui->stokKoduEdit, "stok_kodu", ui->stokKoduEdit->text()},
            {ui->birimCombo, "birim", ui->birimCombo->currentText()},
            {ui->kdvEdit, "kdv", s.kdv},
            {ui->kategoriCombo, "uruntur", ui->kategoriCombo->currentText()},
            {ui->depoCombo, "depo", depo},
            {ui->satisFiyatiEdit, "fiyat", s.p},
            {ui->miktarEdit, "miktar", QVariant::fromValue(s.miktar)},
            {ui->temelMiktarEdit, "temelmiktar", s.carpan},
            {ui->iskontoEdit, "iskonto", QVariant::fromValue(s.iskonto)},
        };
        // Each value is checked against its faturadetay column together with the box to name when
        // it does not fit.
        for (const auto& [kutu, sutun, deger] : degerler)
            InputLimits::check(kutu, db, tablo, QString::fromLatin1(sutun), deger);
        // The amounts the typed values lead to are refused naming the box last typed in, as the line
        // grids refuse them, not the computed box nobody typed in.
        QLineEdit* yazilan = sonYazilan_ ? sonYazilan_ : ui->miktarEdit;
        const std::pair<QLineEdit*, const char*> neYazilir[] = {{ui->miktarEdit, "miktar"}, {ui->satisFiyatiEdit, "fiyat"},
                                                                {ui->iskontoEdit, "iskonto"}, {ui->temelMiktarEdit, "temel miktar"},
                                                                {ui->kdvEdit, "KDV oranı"}};
        ColumnLimits::DerivedValue d;
        d.box = InputLimits::caption(yazilan);
        for (const auto& [kutu, ad] : neYazilir)
            if (kutu == yazilan)
                d.typed = QString::fromUtf8(ad);
        // Each derived column with its description, value and whether it is money, e.g. q 3 and p
        // 10 check 30 against aratoplam.
        const std::tuple<const char*, const char*, double, bool> sonuclar[] = {
            {"sadet", "adedi", s.q, false},
            {"aratoplam", "ara toplamı", s.p * s.q, true},
            {"kdvtutari", "KDV tutarı", s.v * s.q, true},
            {"iskontotutari", "iskonto tutarı", s.d * s.q, true},
        };
        for (const auto& [sutun, sonuc, deger, para] : sonuclar) {
            d.result = QString::fromUtf8(sonuc);
            d.value = deger;
            d.money = para;
            // The first derived amount that does not fit throws before the posting, so nothing is
            // written.
            if (const auto red = ColumnLimits::derivedRefusal(db, tablo, QString::fromLatin1(sutun), d))
                throw std::invalid_argument(red->toStdString());
        }
    }

    SalesDocument::EditorLine l;
    l.documentId = faturaid.toLongLong();
    l.urunKodu = ui->urunKoduEdit->text();
    l.urunAdi = ui->urunAdiEdit->text();
    l.stokKodu = ui->stokKoduEdit->text();
    l.birim = ui->birimCombo->currentText();
    l.uruntur = ui->kategoriCombo->currentText();
    l.depo = depo;
    l.kdv = s.kdv;
    l.price = s.fiyat;
    l.vatIncluded = ui->kdvDurumCombo->currentText() == QStringLiteral("DAHİL");
    l.iskonto = s.iskonto;
    l.miktar = s.miktar;
    l.carpan = s.carpan;
    l.hizmetbitis = ui->bitisTarihiEdit->date();
    l.uhdet = ui->takipCheck->isChecked();
    // The line is posted in one transaction through addEditorLine.
    postInTransaction([&](const Session& oturum) { SalesDocument::addEditorLine(oturum, l); });

    Dataset& satis = dm->satisquery;
    satis.close();
    // Closed and opened again so the document's line list reads the new line.
    satis.open();
    // accept goes through done, which closes stokquery.
    accept();
}
