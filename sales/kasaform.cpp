/*
 * Runs the cash box screen. The shared kasalarquery lists the boxes, and each change of its
 * current row (afterScroll) reloads the shared kasaquery with that box's movements and refreshes
 * the totals. Entries open a group of edit boxes that either posts a new movement for the current
 * box (Kaydet) or rewrites the movement bilgidoldur loaded. The id of that movement is held in
 * duzenlenenId between Düzenle and Düzelt, and the tabs stay disabled while the group is open.
 * Searches, printing, Excel export and the type chart work on kasaquery or grafikquery, while the
 * MoneyForms helpers do the summing, type lists, deletion and chart drawing.
 */
#include "sales/kasaform.h"

#include "app/amountinput.h"
#include "app/conversions.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/postingsession.h"
#include "app/tdm.h"
#include "platform/buttonkeys.h"
#include "platform/databinder.h"
#include "platform/datanavigator.h"
#include "platform/datasetexport.h"
#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/likepattern.h"
#include "postings/moneyentries.h"
#include "sales/moneyforms.h"

#include "ui_kasaform.h"

#include <QChartView>
#include <QShowEvent>

PELMORA_REGISTER_FORM(Tkasaform);

namespace {
// The direction texts stored in the islem column; the SQL in istatistik and istatistikt spells the
// same literals, so both must change together.
const QString Gelir = QStringLiteral("GELİR");
const QString Gider = QStringLiteral("GİDER");

// Indexes of the kasaSayfalar tabs; sekmeKurali, yeniKasaButtonClick, kasaSayfalarChange and
// grafik switch or test pages by these numbers.
enum Sayfa { KartSayfasi = 0, HareketSayfasi = 1, GrafikSayfasi = 2 };
}

Tkasaform::Tkasaform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tkasaform>())
{
    ui->setupUi(this);
    // The dataset bilgidoldur reads runs on Tdm::MyConnection1.
    hareket_.setConnectionName(Tdm::MyConnection1);
    AmountInput::showBookedWhenLeft(ui->tutarEdit);
    new FormKeyHandler(this);
    auto* keys = new ButtonKeys(this);
    keys->add(Qt::Key_F2, ui->yeniKasaButton);
    keys->add(Qt::Key_F3, ui->kasaGirisButton);
    keys->add(Qt::Key_F4, ui->kasaCikisButton);
    keys->add(Qt::Key_F5, ui->duzenleButton);
    keys->add(Qt::Key_Delete, ui->silButton);
    keys->add(Qt::Key_F6, ui->yazdirButton);

    // Widgets are bound to the dataset dm returns for each name.
    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);
    // Column 5 of the movement grid holds the direction; DirectionColours paints GELİR rows light
    // and every other row grey.
    ui->kasaHareketGrid->setItemDelegate(new MoneyForms::DirectionColours(5, ui->kasaHareketGrid));
    ui->ggturCombo->setEditable(true);   // a stored type that is no longer listed still shows

    grafikView = new QChartView(ui->grafikSayfasi);
    grafikView->setObjectName(QStringLiteral("kasaGrafik"));
    ui->grafikLayout->addWidget(grafikView);

    // On creation: both filter dates today, the entry group hidden.
    ui->baslangicTarihiEdit->setDate(QDate::currentDate());
    ui->bitisTarihiEdit->setDate(QDate::currentDate());
    ui->girisCikisGroup->hide();

    // Each handler runs inside guarded, so one helper connects a click to a member function
    // pointer; e.g. tikla(ui->silButton, &Tkasaform::silButtonClick) calls silButtonClick on every
    // click.
    const auto tikla = [this](QAbstractButton* button, void (Tkasaform::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, guarded([this, handler] { (this->*handler)(); }));
    };
    tikla(ui->yeniKasaButton, &Tkasaform::yeniKasaButtonClick);
    tikla(ui->kasaGirisButton, &Tkasaform::kasaGirisButtonClick);
    tikla(ui->kasaCikisButton, &Tkasaform::kasaCikisButtonClick);
    tikla(ui->duzenleButton, &Tkasaform::duzenleButtonClick);
    tikla(ui->silButton, &Tkasaform::silButtonClick);
    tikla(ui->yazdirButton, &Tkasaform::yazdirButtonClick);
    tikla(ui->excelButton, &Tkasaform::excelButtonClick);
    tikla(ui->kaydetButton, &Tkasaform::kaydetButtonClick);
    tikla(ui->duzeltButton, &Tkasaform::duzeltButtonClick);
    tikla(ui->vazgecButton, &Tkasaform::vazgecButtonClick);
    tikla(ui->turEkleButton, &Tkasaform::turEkleButtonClick);
    // Sorgula runs the filtered search directly, without the all-box totals of istatistik.
    tikla(ui->sorgulaButton, &Tkasaform::istatistikt);
    connect(ui->kapatButton, &QAbstractButton::clicked, this, &QDialog::close);
    connect(ui->kasalarGrid, &QAbstractItemView::doubleClicked, this, guarded([this] { kasalarGridDblClick(); }));
    connect(ui->kasaSayfalar, &QTabWidget::currentChanged, this, guarded([this](int page) { kasaSayfalarChange(page); }));

    // Boxes are never deleted: the navigator offers no delete.
    ui->DBNavigator1->setDataset(&dm->kasalarquery);
    ui->DBNavigator1->setVisibleButtons({DataNavigator::Prior, DataNavigator::Next, DataNavigator::Insert, DataNavigator::Edit,
                                         DataNavigator::Post, DataNavigator::Cancel, DataNavigator::Refresh});

    // Every move of the box list's current row reloads that box's movements and totals through
    // kasaSec.
    connect(&dm->kasalarquery, &Dataset::afterScroll, this, guarded([this] { kasaSec(); }));
}

Tkasaform::~Tkasaform() = default;

void Tkasaform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show the application asks for reloads the lists; a spontaneous show from the window
    // system keeps the current state.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Tkasaform::FormShow()
{
    Dataset& kasalar = dm->kasalarquery;
    // Only the first 100 boxes by id are loaded, and the movements below are the newest 100 of the
    // current box; with no box the movement list keeps whatever it held.
    kasalar.reopen(QStringLiteral(" select * from kasalar order by id asc limit 100 "));
    if (!kasalar.isEmpty()) {
        Dataset& hareketler = dm->kasaquery;
        hareketler.reopen({QStringLiteral(" select * from kasa where id is not null"), QStringLiteral(" and kasa=:kasa"),
                           QStringLiteral(" order by id desc limit 100 ")},
                          {{QStringLiteral("kasa"), kasalar.value(QStringLiteral("Id"))}});
    }
    // Dates are reset on every show, not only on creation, so a reopened screen starts from today
    // again.
    ui->baslangicTarihiEdit->setDate(QDate::currentDate());
    ui->bitisTarihiEdit->setDate(QDate::currentDate());
    ui->islemTarihiEdit->setDate(QDate::currentDate());
    // Totals, the tab rule and the type lists come after the datasets are open, since they read
    // kasalarquery's state.
    istatistik();
    sekmeKurali();
    ggturgetir();
}

// Without a box there are no movements to show.
void Tkasaform::sekmeKurali()
{
    // A closed box list and an empty one both count as no box; then the movement tab is hidden and
    // the card page shown.
    const bool kasaVar = dm->kasalarquery.isOpen() && !dm->kasalarquery.isEmpty();
    ui->kasaSayfalar->setTabVisible(HareketSayfasi, kasaVar);
    ui->kasaSayfalar->setCurrentIndex(kasaVar ? HareketSayfasi : KartSayfasi);
}

void Tkasaform::kasalarGridDblClick()
{
    sekmeKurali();
}

void Tkasaform::kasaSec()
{
    Dataset& kasalar = dm->kasalarquery;
    // Skipped while the box row is being edited, e.g. after the insert of yeniKasaButtonClick, and
    // when there is no row to read an Id from.
    if (kasalar.isEditing() || !kasalar.isOpen() || kasalar.isEmpty())
        return;
    ui->kasaAdiLabel->setText(kasalar.value(QStringLiteral("kasaadi")).toString());
    Dataset& hareketler = dm->kasaquery;
    // Same newest-100 list as FormShow, then both totals run; istatistikt reloads kasaquery again
    // under the search conditions, so the filtered list is what stays shown.
    hareketler.reopen({QStringLiteral(" select * from kasa where id is not null"), QStringLiteral(" and kasa=:kasa"),
                       QStringLiteral(" order by id desc limit 100 ")},
                      {{QStringLiteral("kasa"), kasalar.value(QStringLiteral("Id"))}});
    istatistik();
    istatistikt();
}

void Tkasaform::istatistik()
{
    // With no box the parameter is an empty QVariant, so the per-box sums below match no row.
    const QVariant kasa = dm->kasalarquery.isOpen() && !dm->kasalarquery.isEmpty()
        ? dm->kasalarquery.value(QStringLiteral("Id")) : QVariant();
    const QString gelirSql = QStringLiteral("Select sum(tutar) as gelir  from kasa where islem='GELİR'");
    const QString giderSql = QStringLiteral("Select sum(tutar) as gider  from kasa where islem='GİDER'");

    // All-box totals ignore the selection; e.g. income 1500 and expense 400 over every box show
    // 1100 as the net.
    const Amount tumGelir = MoneyForms::sumOrZero({gelirSql}, {});
    const Amount tumGider = MoneyForms::sumOrZero({giderSql}, {});
    MoneyForms::showTotals(*ui->tumGelirLabel, *ui->tumGiderLabel, *ui->tumToplamLabel, tumGelir, tumGider);

    const QString kasaKosulu = QStringLiteral(" and kasa= :kasa");
    const Amount gelir = MoneyForms::sumOrZero({gelirSql, kasaKosulu}, {{QStringLiteral("kasa"), kasa}});
    const Amount gider = MoneyForms::sumOrZero({giderSql, kasaKosulu}, {{QStringLiteral("kasa"), kasa}});
    MoneyForms::showTotals(*ui->kasaGelirLabel, *ui->kasaGiderLabel, *ui->kasaToplamLabel, gelir, gider);
}

// The movement list of the selected box under the description and date conditions, with or without
// the type condition.
void Tkasaform::hareketSorgusu(bool turKosulu, const char* siralama)
{
    Dataset& q = dm->kasaquery;
    // The query is rebuilt from scratch: closing and clearing the parameters keeps a condition of
    // an earlier search from surviving into this one.
    q.close();
    q.clearParams();
    q.setSql(QStringLiteral(" Select *  from kasa where id is not null "));
    if (!ui->aramaEdit->text().isEmpty()) {
        q.addSql(QStringLiteral(" and aciklama like :aranan"));
        q.param(QStringLiteral("aranan")) = LikePattern::contains(ui->aramaEdit->text());
    }
    if (ui->tarihliSorgulaCheck->isChecked()) {
        q.addSql(QStringLiteral(" and (tarih between :tarih1 and :tarih2)"));
        q.param(QStringLiteral("tarih1")) = TarihSet(ui->baslangicTarihiEdit->date());
        q.param(QStringLiteral("tarih2")) = TarihSet(ui->bitisTarihiEdit->date());
    }
    const QString tur = ui->turFiltreCombo->currentText();
    // The placeholder Seçiniz and an empty text both mean no type condition; yazdirButtonClick
    // passes false to drop it altogether.
    if (turKosulu && !tur.isEmpty() && tur != QStringLiteral("Seçiniz")) {
        q.addSql(QStringLiteral(" and ggtur like :ggtur"));
        q.param(QStringLiteral("ggtur")) = LikePattern::contains(tur);
    }
    // The box condition is always added last before the ordering; istatistikt reads its parameter
    // back.
    q.addSql(QStringLiteral(" and kasa= :kasa"));
    q.param(QStringLiteral("kasa")) = dm->kasalarquery.isOpen() && !dm->kasalarquery.isEmpty()
        ? dm->kasalarquery.value(QStringLiteral("Id")) : QVariant();
    // siralama is appended as raw SQL, so callers pass only the literals desc or asc.
    q.addSql(QStringLiteral(" order by id ") + QString::fromLatin1(siralama));
    q.open();
}

void Tkasaform::istatistikt()
{
    // Must run first: the totals below reuse the kasa parameter this call set on kasaquery.
    hareketSorgusu(true, "desc");

    // The query totals take the description and date conditions, not the type.
    QStringList kosullar;
    QVariantMap degerler;
    if (!ui->aramaEdit->text().isEmpty()) {
        kosullar << QStringLiteral(" and aciklama like :aranan");
        degerler.insert(QStringLiteral("aranan"), LikePattern::contains(ui->aramaEdit->text()));
    }
    if (ui->tarihliSorgulaCheck->isChecked()) {
        kosullar << QStringLiteral(" and (tarih between :tarih1 and :tarih2)");
        degerler.insert(QStringLiteral("tarih1"), TarihSet(ui->baslangicTarihiEdit->date()));
        degerler.insert(QStringLiteral("tarih2"), TarihSet(ui->bitisTarihiEdit->date()));
    }
    degerler.insert(QStringLiteral("kasa"), dm->kasaquery.param(QStringLiteral("kasa")));
    // Income and expense are summed under the same description and date conditions; e.g. a search
    // for kira between two dates totals only matching rows of the current box, whatever type is
    // chosen.
    const Amount gelir = MoneyForms::sumOrZero(QStringList{QStringLiteral("Select sum(tutar) as gelir  from kasa where id is not null")}
                                    + kosullar + QStringList{QStringLiteral(" and  islem='GELİR'"), QStringLiteral(" and kasa= :kasa")},
                                degerler);
    const Amount gider = MoneyForms::sumOrZero(QStringList{QStringLiteral("Select sum(tutar) as gider  from kasa where id is not null")}
                                    + kosullar + QStringList{QStringLiteral(" and  islem='GİDER'"), QStringLiteral(" and kasa= :kasa")},
                                degerler);
    MoneyForms::showTotals(*ui->sorguGelirLabel, *ui->sorguGiderLabel, *ui->sorguToplamLabel, gelir, gider);
}

void Tkasaform::kasayenile()
{
    Dataset& q = dm->kasaquery;
    // Shows today's movements of every box, not only the selected one, newest first; it replaces
    // whatever search kasaquery held.
    q.reopen({QStringLiteral("Select *  from kasa where  (tarih  =:bugun)"), QStringLiteral(" order by id desc")},
             {{QStringLiteral("bugun"), TarihSet(QDate::currentDate())}});
}

void Tkasaform::ggturgetir()
{
    MoneyForms::fillTypeLists({ui->turFiltreCombo, ui->ggturCombo});
}

MoneyForms::EntryGroup Tkasaform::girisGrubu() const
{
    return {ui->girisCikisGroup, ui->kaydetButton, ui->duzeltButton, ui->islemDurumuLabel, ui->islemDurumuCombo};
}

void Tkasaform::girisAc(const QString& yon)
{
    // The label carries the direction kaydetButtonClick later posts.
    ui->islemDurumuLabel->setText(yon);
    ggturgetir();
    girisGrubu().open(false);
    // Tabs are disabled while the group is open so the box cannot change under the entry; Kaydet,
    // Düzelt and Vazgeç enable them again.
    ui->kasaSayfalar->setEnabled(false);
}

void Tkasaform::kasaGirisButtonClick()
{
    girisAc(Gelir);
    // Only the income entry resets the transaction date to today; the expense entry keeps the date
    // already in the edit.
    ui->islemTarihiEdit->setDate(QDate::currentDate());
}

void Tkasaform::kasaCikisButtonClick()
{
    girisAc(Gider);
}

// Every value of the entry group fits its column; otherwise the refusal naming the box is shown.
bool Tkasaform::girisSigar(const Amount& tutar) const
{
    return girisKutulari().fit(QStringLiteral("kasa"), QStringLiteral("tutar"), tutar);
}

// The entry group's values, with the amount as read and checked.
MoneyEntry Tkasaform::girilen(const QVariant& kasa, const QString& yon, const Amount& tutar) const
{
    return girisKutulari().entry(kasa, yon, tutar);
}

MoneyForms::EntryFields Tkasaform::girisKutulari() const
{
    return {ui->aciklamaMemo, ui->evrakNoEdit, ui->islemTarihiEdit, ui->ggturCombo};
}

void Tkasaform::kaydetButtonClick()
{
    // The checks run in order: a readable amount, every field fitting its column, then an existing
    // box that is not being edited; each refusal returns before anything is written.
    const auto tutar = AmountInput::amountOrRefuse(ui->tutarEdit->text(), QStringLiteral("Tutar"));
    if (!tutar || !girisSigar(*tutar))
        return;
    Dataset& kasalar = dm->kasalarquery;
    if (!kasalar.isOpen() || kasalar.isEmpty() || kasalar.isEditing()) {
        Dialogs::message(QStringLiteral("Lütfen Kasa Kaydı Yapınız"));
        return;
    }
    // The box is the current row of the box list and the direction is the label girisAc set.
    const MoneyEntry giris = girilen(kasalar.value(QStringLiteral("Id")), ui->islemDurumuLabel->text(), *tutar);
    // If the posting throws, nothing below runs and the group stays open with its values.
    postInTransaction([&](const Session& s) { postCashEntry(s, giris); });
    ui->girisCikisGroup->hide();
    istatistik();
    // After posting, the movement list switches to today's movements of every box rather than the
    // selected box's list.
    kasayenile();
    ui->aciklamaMemo->clear();
    ui->evrakNoEdit->clear();
    ui->tutarEdit->clear();
    ui->kasaSayfalar->setEnabled(true);
}

void Tkasaform::duzenleButtonClick()
{
    if (!dm->kasaquery.isOpen() || dm->kasaquery.isEmpty())
        return;   // nothing to edit
    // Opens the group in edit mode, showing Düzelt and the direction choice, before loading the
    // current movement into it.
    girisGrubu().open(true);
    bilgidoldur();
}

void Tkasaform::bilgidoldur()
{
    // Cleared first and set again only at the end, so any early return leaves Düzelt with nothing
    // to write.
    duzenlenenId = QVariant();
    const QVariant id = dm->kasaquery.value(QStringLiteral("Id"));
    if (id.isNull() || id.toString().isEmpty())
        return;
    ggturgetir();
    Dataset& q = hareket_;
    // The movement is reread by id through hareket_ rather than taken from the grid row.
    q.reopen({QStringLiteral("Select *  from kasa where id is not null"), QStringLiteral(" and Id = :id")},
             {{QStringLiteral("id"), id}});
    if (q.isEmpty()) {
        q.close();
        Dialogs::message(QStringLiteral("Müşteri Bilgilerinde Hata"), QStringLiteral("Hata"), QMessageBox::Warning);
        return;
    }
    ui->aciklamaMemo->setPlainText(q.value(QStringLiteral("Aciklama")).toString());
    ui->evrakNoEdit->setText(q.value(QStringLiteral("evrakno")).toString());
    ui->tutarEdit->setText(AmountInput::plainText(q.field(QStringLiteral("tutar")).asAmount()));
    // A stored type missing from the list gives index -1; setEditText still shows the stored text,
    // which the editable combo allows.
    ui->ggturCombo->setCurrentIndex(ui->ggturCombo->findText(q.value(QStringLiteral("ggtur")).toString()));
    ui->ggturCombo->setEditText(q.value(QStringLiteral("ggtur")).toString());
    ui->islemTarihiEdit->setDate(q.field(QStringLiteral("tarih")).asDate());
    const QString islem = q.value(QStringLiteral("islem")).toString();
    ui->islemDurumuLabel->setText(islem);
    // Any direction other than GELİR selects GİDER in the choice.
    ui->islemDurumuCombo->setCurrentText(islem == Gelir ? Gelir : Gider);
    q.close();
    duzenlenenId = id;
}

void Tkasaform::duzeltButtonClick()
{
    // Without a movement loaded by bilgidoldur there is nothing to rewrite.
    if (duzenlenenId.isNull())
        return;
    const auto tutar = AmountInput::amountOrRefuse(ui->tutarEdit->text(), QStringLiteral("Tutar"));
    if (!tutar || !girisSigar(*tutar))
        return;
    // The account is passed empty and the direction comes from the choice, not the label, since
    // edit mode shows the choice.
    const MoneyEntry giris = girilen(QVariant(), ui->islemDurumuCombo->currentText(), *tutar);
    postInTransaction([&](const Session& s) { postCashEdit(s, duzenlenenId, giris); });
    // Cleared after the posting so a second press cannot rewrite the same movement.
    duzenlenenId = QVariant();
    Dialogs::message(QStringLiteral("Kayıt Güncellenmiştir."));
    ui->girisCikisGroup->hide();
    if (dm->kasaquery.isOpen())
        dm->kasaquery.refresh();
    istatistik();
    kasayenile();
    ui->kasaSayfalar->setEnabled(true);
}

void Tkasaform::vazgecButtonClick()
{
    duzenlenenId = QVariant();
    ui->girisCikisGroup->hide();
    ui->kasaSayfalar->setEnabled(true);
}

void Tkasaform::silButtonClick()
{
    // deleteMovement refuses movements that carry an evrakno; the totals and today's list are
    // reloaded whether or not anything was deleted.
    MoneyForms::deleteMovement(dm->kasaquery, QStringLiteral("kasa"),
                               QStringLiteral("İlgili Hareketi Silmek İstediğinize Emin Misiniz?"));
    istatistik();
    kasayenile();
}

void Tkasaform::yazdirButtonClick()
{
    // Reloads kasaquery oldest first without the type condition; the report is previewed only when
    // rows exist, and the grid keeps this list afterwards.
    hareketSorgusu(false, "asc");
    if (!dm->kasaquery.isEmpty())
        MoneyForms::preview(QStringLiteral("raporlar/kasahareketraporu.fr3"));
}

void Tkasaform::excelButtonClick()
{
    // Exports whatever kasaquery holds at the moment, the last search or today's list.
    if (dm->kasaquery.isOpen())
        DatasetExport::toWorkbook(dm->kasaquery, {.defaultName = QStringLiteral("kasahareketleri.xlsx")});
}

void Tkasaform::turEkleButtonClick()
{
    FormRegistry::instance().open(QStringLiteral("Tgelirgiderturform"), this);
    // The type lists are refilled after the call returns, so newly added types appear.
    ggturgetir();
}

void Tkasaform::yeniKasaButtonClick()
{
    // Switches to the card page, then appends a new row to the shared box list; kasaSec ignores
    // that row while it is being edited.
    ui->kasaSayfalar->setCurrentIndex(KartSayfasi);
    dm->kasalarquery.insert();
}

void Tkasaform::kasaSayfalarChange(int page)
{
    // The chart is rebuilt each time its tab is entered.
    if (page == GrafikSayfasi)
        grafik();
}

void Tkasaform::grafik()
{
    Dataset& q = dm->grafikquery;
    // Sums per type over every box, not only the selected one.
    q.reopen(QStringLiteral(" select sum(tutar) as toplam, ggtur from kasa group by ggtur "));
    // With no rows no chart is drawn; the message is shown and the card page brought back.
    if (!MoneyForms::fillTypeChart(*grafikView, q)) {
        Dialogs::message(QStringLiteral("Grafik Oluşturmak için veriler hazır değil. Daha sonra tekrar deneyiniz"));
        ui->kasaSayfalar->setCurrentIndex(KartSayfasi);
    }
}

// A box left in edit would hold the shared dataset for the next screen: unposted changes are dropped.
void Tkasaform::done(int result)
{
    runGuarded([] {
        if (dm->kasalarquery.isEditing())
            dm->kasalarquery.cancel();
    });
    QDialog::done(result);
}
