/*
 * Dialog for bank account cards (bankalar) and their money movements (bankahareketleri). Cards are
 * edited in the shared dataset dm->bankalarquery. Its afterScroll reloads the movement list
 * dm->bankahareketquery and the totals for the current account. An income or expense entry is
 * typed in girisCikisGroup, checked against its column and posted in one transaction by
 * postBankEntry or postBankEdit. While the entry group is open, kilitle disables the pages and
 * toolbar. duzenlenenId carries the movement being edited from bilgidoldur to
 * grupDuzenleButtonClick.
 */
#include "sales/bankalarform.h"

#include "app/amountinput.h"
#include "app/conversions.h"
#include "app/currentuser.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/postingsession.h"
#include "app/recordhelpers.h"
#include "app/tdm.h"
#include "platform/buttonkeys.h"
#include "platform/databinder.h"
#include "platform/datasetexport.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/likepattern.h"
#include "postings/moneyentries.h"
#include "sales/moneyforms.h"

#include "ui_bankalarform.h"

#include <QChartView>
#include <QLineEdit>
#include <QShowEvent>

PELMORA_REGISTER_FORM(Tbankalarform);

namespace {
// These texts are both the direction shown on islemDurumuLabel and the islemturu values compared
// in bilgidoldur.
const QString Gelir = QStringLiteral("GELİR");
const QString Gider = QStringLiteral("GİDER");
// The value of kartmodu picks the stamp written on save: "Kayit" for YeniKayit, otherwise
// "Duzenle".
const QString YeniKayit = QStringLiteral("YENİ KAYIT");
const QString Duzenle = QStringLiteral("DÜZENLE");

// Tab indexes of bankaSayfalar; they must match the page order of the form.
enum Sayfa { KartSayfasi = 0, HareketSayfasi = 1, GrafikSayfasi = 2 };
}

Tbankalarform::Tbankalarform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tbankalarform>())
{
    ui->setupUi(this);
    // hareket_ reads a single movement for editing, apart from the shared list dataset.
    hareket_.setConnectionName(Tdm::MyConnection1);
    new FormKeyHandler(this);
    auto* keys = new ButtonKeys(this);
    keys->add(Qt::Key_F3, ui->gelirEkleButton);
    keys->add(Qt::Key_F4, ui->giderEkleButton);
    keys->add(Qt::Key_F5, ui->duzenleButton);
    keys->add(Qt::Key_Delete, ui->islemSilButton);
    keys->add(Qt::Key_F6, ui->yazdirButton);
    NumericKeyFilter::install(ui->tutarEdit);
    AmountInput::showBookedWhenLeft(ui->tutarEdit);

    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);
    ui->bankaHareketGrid->setItemDelegate(new MoneyForms::DirectionColours(3, ui->bankaHareketGrid));
    ui->ggturCombo->setEditable(true);   // a stored type that is no longer listed still shows
    ui->ggturCombo->setCurrentIndex(0);   // "Gelir Gider Türünü Seçiniz"

    // The chart view is created here and placed in the chart page's layout.
    grafikView = new QChartView(ui->grafikSayfasi);
    grafikView->setObjectName(QStringLiteral("bankaGrafik"));
    ui->grafikLayout->addWidget(grafikView);

    // The date boxes stand empty until the user picks a date.
    for (QDateEdit* e : {ui->baslangicTarihiEdit, ui->bitisTarihiEdit}) {
        MoneyForms::allowEmpty(*e);
        MoneyForms::setEmpty(*e);
    }
    // Order matters: kartDugmeleri(false) enables edit and delete, so the two lines after it must
    // follow it for those buttons to start disabled.
    ui->girisCikisGroup->hide();
    kartDugmeleri(false);
    ui->kartDuzenleButton->setEnabled(false);
    ui->kartSilButton->setEnabled(false);

    // Each button is tied to a member handler through guarded, as are the grid, tab and dataset
    // signals below.
    const auto tikla = [this](QAbstractButton* button, void (Tbankalarform::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, guarded([this, handler] { (this->*handler)(); }));
    };
    tikla(ui->yeniKayitButton, &Tbankalarform::yeniKayitButtonClick);
    tikla(ui->kartDuzenleButton, &Tbankalarform::kartDuzenleButtonClick);
    tikla(ui->kartKaydetButton, &Tbankalarform::kartKaydetButtonClick);
    tikla(ui->iptalButton, &Tbankalarform::iptalButtonClick);
    tikla(ui->toolYazdirButton, &Tbankalarform::yazdirButtonClick);
    tikla(ui->excelButton, &Tbankalarform::excelButtonClick);
    tikla(ui->excelIceriButton, &Tbankalarform::excelIceriButtonClick);
    tikla(ui->listeleButton, &Tbankalarform::istatistikt);
    tikla(ui->gelirEkleButton, &Tbankalarform::gelirEkleButtonClick);
    tikla(ui->giderEkleButton, &Tbankalarform::giderEkleButtonClick);
    tikla(ui->duzenleButton, &Tbankalarform::duzenleButtonClick);
    tikla(ui->islemSilButton, &Tbankalarform::islemSilButtonClick);
    tikla(ui->yazdirButton, &Tbankalarform::yazdirButtonClick);
    tikla(ui->kaydetButton, &Tbankalarform::kaydetButtonClick);
    tikla(ui->grupDuzenleButton, &Tbankalarform::grupDuzenleButtonClick);
    tikla(ui->vazgecButton, &Tbankalarform::vazgecButtonClick);
    tikla(ui->turEkleButton, &Tbankalarform::turEkleButtonClick);
    // "Sil" of the toolbar has no action: accounts are never deleted.
    connect(ui->kapatButton, &QAbstractButton::clicked, this, &QDialog::close);
    connect(ui->ekraniKapatButton, &QAbstractButton::clicked, this, &QDialog::close);
    connect(ui->bankalarGrid, &QAbstractItemView::doubleClicked, this, guarded([this] { bankalarGridDblClick(); }));
    connect(ui->bankaSayfalar, &QTabWidget::currentChanged, this, guarded([this](int page) { bankaSayfalarChange(page); }));
    // Scrolling the shared account dataset, by any means, reloads this screen's movements and
    // totals.
    connect(&dm->bankalarquery, &Dataset::afterScroll, this, guarded([this] { bankaSec(); }));
}

Tbankalarform::~Tbankalarform() = default;

void Tbankalarform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Data loads only on a show the application itself causes, not on one coming from the window
    // system, such as restoring the window.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Tbankalarform::FormShow()
{
    Dataset& bankalar = dm->bankalarquery;
    // Only the first 50 accounts by id are listed.
    bankalar.reopen(QStringLiteral(" select * from bankalar order by id asc limit 50"));
    // Bound fields start locked; then totals, the filtered list and the type lists are filled,
    // each for the current account.
    islembitir();
    istatistik();
    istatistikt();
    ggturgetir();
}

QVariant Tbankalarform::seciliBanka() const
{
    const Dataset& bankalar = dm->bankalarquery;
    // Null when no account is current. Bound as :banka, Null matches no row, so lists stay empty
    // and sums find nothing.
    return bankalar.isOpen() && !bankalar.isEmpty() ? bankalar.value(QStringLiteral("Id")) : QVariant();
}

void Tbankalarform::bankaSec()
{
    Dataset& bankalar = dm->bankalarquery;
    // A card in edit is skipped, so moving within an unsaved card does not reload the movements.
    if (bankalar.isEditing() || !bankalar.isOpen() || bankalar.isEmpty())
        return;
    ui->bankaAdiLabel->setText(bankalar.value(QStringLiteral("bankaadi")).toString());
    Dataset& hareketler = dm->bankahareketquery;
    // The newest 100 movements of the account are loaded. istatistikt below then reopens the same
    // dataset with the screen's filters.
    hareketler.reopen({QStringLiteral(" select * from bankahareketleri where id is not null"),
                       QStringLiteral(" and bankaid=:banka"), QStringLiteral(" order by id desc limit 100 ")},
                      {{QStringLiteral("banka"), seciliBanka()}});
    istatistik();
    istatistikt();
}

void Tbankalarform::bankalarGridDblClick()
{
    // Without an account, the movements tab is hidden and the card page shown.
    if (!dm->bankalarquery.isOpen() || dm->bankalarquery.isEmpty()) {
        ui->bankaSayfalar->setTabVisible(HareketSayfasi, false);
        ui->bankaSayfalar->setCurrentIndex(KartSayfasi);
        return;
    }
    ui->bankaAdiLabel->setText(dm->bankalarquery.value(QStringLiteral("bankaadi")).toString());
    ui->bankaSayfalar->setTabVisible(HareketSayfasi, true);
    ui->bankaSayfalar->setCurrentIndex(HareketSayfasi);
    kartDugmeleri(false);
}

// The card buttons: while a card is being written only "Kaydet" and "İptal Et" are offered.
void Tbankalarform::kartDugmeleri(bool duzenleniyor)
{
    for (QAbstractButton* b : {ui->yeniKayitButton, ui->kartDuzenleButton, ui->kartSilButton})
        b->setEnabled(!duzenleniyor);
    for (QAbstractButton* b : {ui->kartKaydetButton, ui->iptalButton})
        b->setEnabled(duzenleniyor);
}

void Tbankalarform::islemyap()
{
    // Only line edits carrying a "dataset" property are unlocked; the search and filter boxes are
    // left as they are.
    for (QLineEdit* e : ui->kartSayfasi->findChildren<QLineEdit*>())
        if (e->property("dataset").isValid())
            e->setEnabled(true);
}

void Tbankalarform::islembitir()
{
    for (QLineEdit* e : ui->kartSayfasi->findChildren<QLineEdit*>())
        if (e->property("dataset").isValid())
            e->setEnabled(false);
}

void Tbankalarform::yeniKayitButtonClick()
{
    islemyap();
    kartmodu = YeniKayit;
    dm->bankalarquery.insert();
    kartDugmeleri(true);
}

void Tbankalarform::kartDuzenleButtonClick()
{
    dm->bankalarquery.edit();
    kartmodu = Duzenle;
    islemyap();
    kartDugmeleri(true);
}

void Tbankalarform::kartKaydetButtonClick()
{
    // The card and its stamp together: a refused stamp leaves no card behind, and what was typed stays
    // on screen to be saved again.
    Dataset& bankalar = dm->bankalarquery;
    // A card still in edit is posted and stamped through kaydetveimzala. An already posted card
    // only gets its stamp, named from kartmodu, for the current id.
    if (bankalar.isEditing())
        RecordHelpers(*dm).kaydetveimzala(bankalar, currentUserId(), QStringLiteral("bankalar"));
    else
        RecordHelpers(*dm).kayitimzala(currentUserId(), QStringLiteral("bankalar"),
                                       kartmodu == YeniKayit ? QStringLiteral("Kayit") : QStringLiteral("Duzenle"),
                                       bankalar.value(QStringLiteral("id")));
    islembitir();
    kartDugmeleri(false);
}

void Tbankalarform::iptalButtonClick()
{
    // Dropping the pending insert or edit returns the dataset to the stored card.
    dm->bankalarquery.cancel();
    islembitir();
    kartDugmeleri(false);
}

void Tbankalarform::istatistik()
{
    // Totals over every account: borc is summed as income and alacak as expense.
    const Amount tumGelir = MoneyForms::sumOrZero({QStringLiteral("Select sum(borc) as gelir  from bankahareketleri ")}, {});
    const Amount tumGider = MoneyForms::sumOrZero({QStringLiteral("Select sum(alacak) as gider  from bankahareketleri")}, {});
    MoneyForms::showTotals(*ui->tumGelirLabel, *ui->tumGiderLabel, *ui->tumToplamLabel, tumGelir, tumGider);

    const QVariantMap banka{{QStringLiteral("banka"), seciliBanka()}};
    const Amount gelir = MoneyForms::sumOrZero({QStringLiteral("Select sum(borc) as gelir  from bankahareketleri where id is not null"),
                                 QStringLiteral(" and bankaid=:banka")}, banka);
    const Amount gider = MoneyForms::sumOrZero({QStringLiteral("Select sum(alacak) as gider  from bankahareketleri where id is not null "),
                                 QStringLiteral(" and bankaid= :banka")}, banka);
    MoneyForms::showTotals(*ui->bankaGelirLabel, *ui->bankaGiderLabel, *ui->bankaToplamLabel, gelir, gider);
}

void Tbankalarform::istatistikt()
{
    QStringList kosullar;
    QVariantMap degerler;
    // The filter lines and values are built once and used for the list and both sums, so the
    // totals shown cover the listed rows.
    if (!ui->aramaEdit->text().isEmpty()) {
        kosullar << QStringLiteral(" and aciklama like :aranan");
        degerler.insert(QStringLiteral("aranan"), LikePattern::contains(ui->aramaEdit->text()));
    }
    if (ui->tarihliSorgulaCheck->isChecked()) {
        // Empty date boxes compare with empty text, which matches no date.
        kosullar << QStringLiteral(" and (islemtarihi between :tarih1 and :tarih2)");
        degerler.insert(QStringLiteral("tarih1"), MoneyForms::dateText(*ui->baslangicTarihiEdit));
        degerler.insert(QStringLiteral("tarih2"), MoneyForms::dateText(*ui->bitisTarihiEdit));
    }
    degerler.insert(QStringLiteral("banka"), seciliBanka());

    Dataset& q = dm->bankahareketquery;
    q.close();
    q.clearParams();
    q.setSql(QStringList{QStringLiteral(" Select *  from bankahareketleri where id is not null ")} + kosullar);
    const QString tur = ui->turFiltreCombo->currentText();
    // An empty choice or "Seçiniz" applies no type filter; the type filter reaches only the list,
    // not the sums below.
    if (!tur.isEmpty() && tur != QStringLiteral("Seçiniz")) {
        q.addSql(QStringLiteral(" and ggtur like :ggtur"));
        q.param(QStringLiteral("ggtur")) = LikePattern::contains(tur);
    }
    q.addSql(QStringLiteral(" and bankaid= :banka"));
    q.addSql(QStringLiteral(" order by id desc"));
    // Parameters are bound only after the whole SQL text is set.
    for (auto it = degerler.begin(); it != degerler.end(); ++it)
        q.param(it.key()) = it.value();
    q.open();

    const Amount gelir = MoneyForms::sumOrZero(QStringList{QStringLiteral("Select sum(borc) as gelir  from bankahareketleri where id is not null")}
                                    + kosullar + QStringList{QStringLiteral(" and bankaid= :banka")},
                                degerler);
    const Amount gider = MoneyForms::sumOrZero(QStringList{QStringLiteral("Select sum(alacak) as gider from bankahareketleri where id is not null")}
                                    + kosullar + QStringList{QStringLiteral(" and bankaid= :banka")},
                                degerler);
    MoneyForms::showTotals(*ui->sorguGelirLabel, *ui->sorguGiderLabel, *ui->sorguToplamLabel, gelir, gider);
}

void Tbankalarform::ggturgetir()
{
    MoneyForms::fillTypeLists({ui->turFiltreCombo, ui->ggturCombo});
}

// While locked, the user can only finish or cancel the open entry.
void Tbankalarform::kilitle(bool kilitli)
{
    ui->bankaSayfalar->setEnabled(!kilitli);
    ui->aracCubugu->setEnabled(!kilitli);
}

MoneyForms::EntryGroup Tbankalarform::girisGrubu() const
{
    return {ui->girisCikisGroup, ui->kaydetButton, ui->grupDuzenleButton, ui->islemDurumuLabel, ui->islemDurumuCombo};
}

// `tur`: the list entry preselected, none when the list is shorter.
void Tbankalarform::girisAc(const QString& yon, int tur)
{
    // The label text is read back by kaydetButtonClick as the direction of the new movement.
    ui->islemDurumuLabel->setText(yon);
    ggturgetir();
    ui->islemTarihiEdit->setDate(QDate::currentDate());
    girisGrubu().open(false);
    // Income preselects entry 0 and expense entry 1. With only one type listed, expense gets -1,
    // so nothing is selected.
    ui->ggturCombo->setCurrentIndex(tur < ui->ggturCombo->count() ? tur : -1);
    kilitle(true);
}

void Tbankalarform::gelirEkleButtonClick()
{
    girisAc(Gelir, 0);
}

void Tbankalarform::giderEkleButtonClick()
{
    girisAc(Gider, 1);
}

// Every value of the entry group fits its column; otherwise the refusal naming the box is shown.
bool Tbankalarform::girisSigar(const Amount& tutar) const
{
    // Both directions are checked against the borc column's size.
    return girisKutulari().fit(QStringLiteral("bankahareketleri"), QStringLiteral("borc"), tutar);
}

// The entry group's values, with the amount as read and checked.
MoneyEntry Tbankalarform::girilen(const QVariant& banka, const QString& yon, const Amount& tutar) const
{
    return girisKutulari().entry(banka, yon, tutar);
}

MoneyForms::EntryFields Tbankalarform::girisKutulari() const
{
    return {ui->aciklamaMemo, ui->evrakNoEdit, ui->islemTarihiEdit, ui->ggturCombo};
}

void Tbankalarform::kaydetButtonClick()
{
    // Nothing is posted when the text is no amount or a value does not fit its column.
    const auto tutar = AmountInput::amountOrRefuse(ui->tutarEdit->text(), QStringLiteral("Tutar"));
    if (!tutar || !girisSigar(*tutar))
        return;
    const QVariant banka = seciliBanka();
    // No movement is posted without a selected account or while a card is in edit.
    if (banka.isNull() || dm->bankalarquery.isEditing()) {
        Dialogs::message(QStringLiteral("Lütfen Banka Kaydı Yapınız"));
        return;
    }
    const MoneyEntry giris = girilen(banka, ui->islemDurumuLabel->text(), *tutar);
    // If posting raises, the lines below are skipped, so the group stays open with the typed
    // values to try again.
    postInTransaction([&](const Session& s) { postBankEntry(s, giris); });
    ui->girisCikisGroup->hide();
    istatistik();
    // The list is refreshed and the boxes cleared only after a successful post.
    if (dm->bankahareketquery.isOpen())
        dm->bankahareketquery.refresh();
    ui->aciklamaMemo->clear();
    ui->evrakNoEdit->clear();
    ui->tutarEdit->clear();
    kilitle(false);
}

void Tbankalarform::duzenleButtonClick()
{
    // With no movement listed there is nothing to edit.
    if (!dm->bankahareketquery.isOpen() || dm->bankahareketquery.isEmpty())
        return;   // nothing to edit
    bilgidoldur();
    girisGrubu().open(true);
    kilitle(true);
}

void Tbankalarform::bilgidoldur()
{
    // Cleared first, so every early return leaves no edit target and grupDuzenleButtonClick does
    // nothing.
    duzenlenenId = QVariant();
    if (seciliBanka().toString().isEmpty())
        return;
    ggturgetir();
    const QVariant id = dm->bankahareketquery.value(QStringLiteral("Id"));
    Dataset& q = hareket_;
    // The movement is read fresh by its Id, not taken from the list's cached row.
    q.reopen({QStringLiteral("Select *  from bankahareketleri where id is not null"), QStringLiteral(" and  Id=:id")},
             {{QStringLiteral("id"), id}});
    if (q.isEmpty()) {
        q.close();
        Dialogs::message(QStringLiteral("Müşteri Bilgilerinde Hata"), QStringLiteral("Hata"), QMessageBox::Warning);
        return;
    }
    const QString islemturu = q.value(QStringLiteral("islemturu")).toString();
    // Any islemturu other than "GELİR" is read from alacak, as an expense.
    const Amount tutar = q.field(islemturu != Gelir ? QStringLiteral("alacak") : QStringLiteral("borc")).asAmount();
    ui->aciklamaMemo->setPlainText(q.value(QStringLiteral("Aciklama")).toString());
    ui->evrakNoEdit->setText(q.value(QStringLiteral("evrakno")).toString());
    ui->tutarEdit->setText(AmountInput::plainText(tutar));
    // findText gives -1 for a type no longer listed; setEditText then still shows the stored text,
    // since the combo is editable.
    ui->ggturCombo->setCurrentIndex(ui->ggturCombo->findText(q.value(QStringLiteral("ggtur")).toString()));
    ui->ggturCombo->setEditText(q.value(QStringLiteral("ggtur")).toString());
    ui->islemTarihiEdit->setDate(q.field(QStringLiteral("islemtarihi")).asDate());
    ui->islemDurumuLabel->setText(islemturu);
    ui->islemDurumuCombo->setCurrentText(islemturu == Gelir ? Gelir : Gider);
    q.close();
    // Set only after every box has been filled, marking the edit as ready to save.
    duzenlenenId = id;
}

// The side the drop-down names takes the amount; the other side keeps what it held.
void Tbankalarform::grupDuzenleButtonClick()
{
    if (duzenlenenId.isNull())
        return;
    const auto tutar = AmountInput::amountOrRefuse(ui->tutarEdit->text(), QStringLiteral("Tutar"));
    if (!tutar || !girisSigar(*tutar))
        return;
    // No account is passed; the edit is addressed by duzenlenenId, and the direction comes from
    // the drop-down, so the user can switch sides.
    const MoneyEntry giris = girilen(QVariant(), ui->islemDurumuCombo->currentText(), *tutar);
    postInTransaction([&](const Session& s) { postBankEdit(s, duzenlenenId, giris); });
    // Cleared after the post, so a second press does nothing.
    duzenlenenId = QVariant();
    Dialogs::message(QStringLiteral("Kayıt Güncellenmiştir."));
    ui->girisCikisGroup->hide();
    if (dm->bankahareketquery.isOpen())
        dm->bankahareketquery.refresh();
    istatistik();
    kilitle(false);
}

void Tbankalarform::vazgecButtonClick()
{
    // Cancelling drops the edit target and posts nothing.
    duzenlenenId = QVariant();
    ui->girisCikisGroup->hide();
    kilitle(false);
}

void Tbankalarform::islemSilButtonClick()
{
    // deleteMovement asks with this question before deleting; the totals are refreshed afterwards.
    MoneyForms::deleteMovement(dm->bankahareketquery, QStringLiteral("bankahareketleri"),
                               QStringLiteral("Silmek istediğinize emin misiniz?"));
    istatistik();
}

// The account is the one of the current movement, as the printed list belongs to it.
void Tbankalarform::yazdirButtonClick()
{
    Dataset& hareketler = dm->bankahareketquery;
    // Null when no movement is listed, which matches no row, so no preview opens.
    const QVariant banka = hareketler.isOpen() && !hareketler.isEmpty() ? hareketler.value(QStringLiteral("bankaid")) : QVariant();
    QStringList satirlar{QStringLiteral(" Select *  from bankahareketleri where id is not null ")};
    QVariantMap degerler;
    if (!ui->aramaEdit->text().isEmpty()) {
        satirlar << QStringLiteral(" and aciklama like :aranan");
        degerler.insert(QStringLiteral("aranan"), LikePattern::contains(ui->aramaEdit->text()));
    }
    if (ui->tarihliSorgulaCheck->isChecked()) {
        satirlar << QStringLiteral(" and (islemtarihi between :tarih1 and :tarih2)");
        degerler.insert(QStringLiteral("tarih1"), MoneyForms::dateText(*ui->baslangicTarihiEdit));
        degerler.insert(QStringLiteral("tarih2"), MoneyForms::dateText(*ui->bitisTarihiEdit));
    }
    // The printed list runs oldest first and replaces the on-screen query too. It leaves out the
    // type filter.
    satirlar << QStringLiteral(" and bankaid= :banka") << QStringLiteral(" order by id asc");
    degerler.insert(QStringLiteral("banka"), banka);
    hareketler.close();
    hareketler.clearParams();
    hareketler.setSql(satirlar);
    for (auto it = degerler.begin(); it != degerler.end(); ++it)
        hareketler.param(it.key()) = it.value();
    hareketler.open();
    // The report opens only when the query returned rows.
    if (!hareketler.isEmpty())
        MoneyForms::preview(QStringLiteral("raporlar/bankahareketraporu.fr3"));
}

void Tbankalarform::excelButtonClick()
{
    if (dm->bankahareketquery.isOpen())
        DatasetExport::toWorkbook(dm->bankahareketquery, {.defaultName = QStringLiteral("bankahareketleri.xlsx")});
}

void Tbankalarform::excelIceriButtonClick()
{
    FormRegistry::instance().open(QStringLiteral("Texcelform"), this, {{QStringLiteral("aktarimturu"), 5}});
}

void Tbankalarform::turEkleButtonClick()
{
    FormRegistry::instance().open(QStringLiteral("Tgelirgiderturform"), this);
    // The type lists are refilled once open returns, so new types can be chosen.
    ggturgetir();
}

void Tbankalarform::bankaSayfalarChange(int page)
{
    // The chart is built only when its tab is shown.
    if (page == GrafikSayfasi)
        grafik();
}

void Tbankalarform::grafik()
{
    grafikView->chart()->removeAllSeries();
    Dataset& q = dm->grafikquery;
    // Summed over all accounts, grouped by income or expense type.
    q.reopen(QStringLiteral(" select sum(toplam) as toplam, ggtur from bankahareketleri group by ggtur"));
    // Without chart data, a notice is shown and the card page returns.
    if (!MoneyForms::fillTypeChart(*grafikView, q)) {
        Dialogs::message(QStringLiteral("Grafik Oluşturmak için veriler hazır değil. Daha sonra tekrar deneyiniz"));
        ui->bankaSayfalar->setCurrentIndex(KartSayfasi);
    }
}

// A card left in edit would hold the shared dataset for the next screen: unposted changes are dropped.
void Tbankalarform::done(int result)
{
    runGuarded([] {
        if (dm->bankalarquery.isEditing())
            dm->bankalarquery.cancel();
    });
    QDialog::done(result);
}
