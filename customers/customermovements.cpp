/*
 * The movements tab of the customer card lists dm->carihareketquery for the current customer,
 * narrowed by an optional date range and seven text filters, and shows the debit, credit and
 * balance sums in the labels. Scrolling the movements runs carihareketDataChange, which enables
 * the invoice actions and, through planinYeri and taksitgetir, shows an installment row's plan
 * from dm->taksitquery. The operation buttons open Tcariislemform with an operation number, and
 * each operation that writes ends in hareketlerisonrasi, which recalculates the totals and
 * refreshes or reloads the list. Deletion and invoicing post in one transaction through
 * postThenRefresh.
 */
#include "customers/customermovements.h"

#include "app/conversions.h"
#include "app/customerbalance.h"
#include "app/formregistry.h"
#include "app/movementinvoice.h"
#include "app/postingsession.h"
#include "app/recordhelpers.h"
#include "app/tdm.h"
#include "platform/amount.h"
#include "platform/columnlimits.h"
#include "platform/datagrid.h"
#include "platform/datasetmodel.h"
#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/inputrefusal.h"
#include "platform/turkishformats.h"
#include "postings/movementdelete.h"
#include "postings/statements.h"

#include "ui_carikartform.h"

#include <QColor>
#include <stdexcept>

namespace {
// The islem values compared exactly with the selected row's "islem" to choose the enabled invoice
// actions and whether the installment plan shows.
const QString FaturaIslem = QStringLiteral("FATURA");
const QString HizliSatisIslem = QStringLiteral("HIZLI SATIŞ");
const QString TaksitIslem = QStringLiteral("TAKSİT");
const QString SilSorusu = QStringLiteral("Aktif Kaydı, Tüm Alt Hareketleri İle Silmek İstediğinize Emin Misiniz? ");
// The columns of the seven filter boxes, in their order.
const QStringList HareketSutunlari = {QStringLiteral("aciklama"), QStringLiteral("tarih"),   QStringLiteral("borc"),
                                      QStringLiteral("alacak"),   QStringLiteral("toplam"),  QStringLiteral("bakiye"),
                                      QStringLiteral("odemesekli")};
}

CustomerMovementsTab::CustomerMovementsTab(Ui::Tcarikartform& ui, CardCustomer customer, QWidget* card)
    : QObject(card), ui_(ui), customer_(std::move(customer)), card_(card)
{
    // Rows that owe are red, the others green; installments paid green, open red; white text.
    const auto renk = [](bool kirmizi, int role) -> QVariant {
        if (role == Qt::BackgroundRole)
            return QColor(kirmizi ? Qt::red : Qt::darkGreen);
        if (role == Qt::ForegroundRole)
            return QColor(Qt::white);
        return {};
    };
    // The colour reads the dataset value at the view's row number; a missing "borc" column leaves
    // the default colours, and a non-zero debit paints the row red.
    ui_.DBAdvGrid2->datasetModel()->setCellHook([renk](const QModelIndex& i, int role) -> QVariant {
        if (role != Qt::BackgroundRole && role != Qt::ForegroundRole)
            return {};
        const Dataset& q = dm->carihareketquery;
        const int borc = q.fieldIndex(QStringLiteral("borc"));
        if (borc < 0)
            return {};
        return renk(!Amount::fromVariant(q.valueAt(i.row(), borc)).isZero(), role);
    });
    // The installments come from the plan joined to its rows, not from the designed text of `taksitquery`.
    ui_.DBAdvGrid7->bind(&dm->taksitquery, {QStringLiteral("aciklama|Açıklama|"), QStringLiteral("tutar|Tutar|#,##0.00"),
                                            QStringLiteral("tarih|Tarih|dd.MM.yyyy"), QStringLiteral("odendi|Ödenme|0=Ödenmedi;1=Ödendi")});
    // "odendi" of zero means open and paints red, any other value green.
    ui_.DBAdvGrid7->datasetModel()->setCellHook([renk](const QModelIndex& i, int role) -> QVariant {
        if (role != Qt::BackgroundRole && role != Qt::ForegroundRole)
            return {};
        const Dataset& q = dm->taksitquery;
        const int odendi = q.fieldIndex(QStringLiteral("odendi"));
        if (odendi < 0)
            return {};
        return renk(Amount::fromVariant(q.valueAt(i.row(), odendi)).isZero(), role);
    });
    // Sorting stays off, so a view row keeps the dataset row number that the colour hooks read.
    ui_.DBAdvGrid2->setSortingEnabled(false);
    ui_.DBAdvGrid2->addActions({ui_.Faturalandir1, ui_.FaturayiGoster1});
    ui_.DBAdvGrid7->addAction(ui_.TaksitOde1);
    // The plan box starts hidden; planinYeri alone shows it.
    ui_.AdvGroupBox5->setVisible(false);
    // Switching pages re-checks the plan, since it shows only while the movements page is current.
    connect(ui_.AdvOfficePager1, &QTabWidget::currentChanged, this, [this] { planinYeri(); });

    // Each member handler runs inside guarded, as every other connection here does.
    const auto bagla = [this](QAbstractButton* dugme, void (CustomerMovementsTab::*is)()) {
        connect(dugme, &QAbstractButton::clicked, this, guarded([this, is] { (this->*is)(); }));
    };
    bagla(ui_.XiButton6, &CustomerMovementsTab::XiButton6Click);
    bagla(ui_.XiButton9, &CustomerMovementsTab::XiButton9Click);
    bagla(ui_.AdvGlowButton19, &CustomerMovementsTab::AdvGlowButton19Click);
    const auto islem = [this](QAbstractButton* dugme, int tip) {
        connect(dugme, &QAbstractButton::clicked, this, guarded([this, tip] { hareketislemi(tip); }));
    };
    // The numbers go to Tcariislemform as "islemtipi"; 6 is used by TaksitOde1Click for collecting
    // an installment.
    islem(ui_.XiButton10, 1);   // "Cariyi Borçlandır"
    islem(ui_.XiButton7, 2);    // "Cariden Tahsilat Yap"
    islem(ui_.XiButton11, 3);   // "Cariye Ödeme Yap"
    islem(ui_.XiButton12, 4);   // "Cariye Taksitli Satış"
    islem(ui_.XiButton8, 5);    // "Cariyi Alacaklandır"
    connect(ui_.Faturalandir1, &QAction::triggered, this, guarded([this] { Faturalandir1Click(); }));
    connect(ui_.FaturayiGoster1, &QAction::triggered, this, guarded([this] { FaturayiGoster1Click(); }));
    connect(ui_.TaksitOde1, &QAction::triggered, this, guarded([this] { TaksitOde1Click(); }));
    // Every keystroke in a filter box reruns the list query and the totals.
    for (QLineEdit* kutu : hareketfiltreleri())
        connect(kutu, &QLineEdit::textChanged, this, guarded([this] { carisorgu(); }));
    connect(&dm->carihareketquery, &Dataset::afterScroll, this, guarded([this] { carihareketDataChange(); }));
    connect(&dm->taksitquery, &Dataset::afterScroll, this, guarded([this] { taksitDataChange(); }));
}

QList<QLineEdit*> CustomerMovementsTab::hareketfiltreleri() const
{
    // The order must match HareketSutunlari: box i filters column i.
    return {ui_.suiEdit37, ui_.suiEdit38, ui_.suiEdit39, ui_.suiEdit40, ui_.suiEdit41, ui_.suiEdit42, ui_.suiEdit43};
}

void CustomerMovementsTab::hareketfiltresiekle(QStringList& sql, QVariantMap& degerler) const
{
    const QList<QLineEdit*> kutular = hareketfiltreleri();
    for (int i = 0; i < kutular.size(); ++i) {
        const QString metin = kutular[i]->text();
        if (metin.isEmpty())
            continue;
        // Parameters are named by box position, so only filled boxes add one; "kira" in the third
        // box adds " and  borc like :f3" bound to "%kira%".
        const QString ad = QStringLiteral("f%1").arg(i + 1);
        sql << QStringLiteral(" and  %1 like :%2").arg(HareketSutunlari[i], ad);
        degerler.insert(ad, QStringLiteral("%") + metin + QStringLiteral("%"));
    }
}

void CustomerMovementsTab::tarihraligiekle(QStringList& sql, QVariantMap& degerler) const
{
    // With the box unchecked no date condition is added; when checked, both dates are inclusive
    // ends of the between.
    if (!ui_.CheckBox1->isChecked())
        return;
    sql << QStringLiteral(" and tarih between :tarih1") << QStringLiteral(" and  :tarih2");
    degerler.insert(QStringLiteral("tarih1"), TarihSet(ui_.RzDateTimeEdit1->date()));
    degerler.insert(QStringLiteral("tarih2"), TarihSet(ui_.RzDateTimeEdit2->date()));
}

QVariant CustomerMovementsTab::secilihareket() const
{
    const Dataset& q = dm->carihareketquery;
    // A null id tells callers there is no selected movement.
    if (!q.isOpen() || q.isEmpty())
        return {};
    return q.value(QStringLiteral("id"));
}

void CustomerMovementsTab::AdvOfficePager12Show()
{
    // Showing the page always resets the order to newest first.
    hareketsirasi = QStringLiteral("desc");
    carihareketgetir();
    // The totals are only computed when a customer is current.
    if (!customer_.current().isNull())
        cariharekethesapla();
}

void CustomerMovementsTab::carihareketgetir()
{
    QStringList sql{QStringLiteral("Select *  from carihareketler where id is not null"), QStringLiteral(" and  cari = :cari")};
    QVariantMap degerler{{QStringLiteral("cari"), customer_.currentOrZero()}};
    tarihraligiekle(sql, degerler);
    // The order is one of two fixed words, whatever the module text holds.
    sql << QStringLiteral(" order by id ") + (hareketsirasi == QLatin1String("asc") ? QStringLiteral("asc") : QStringLiteral("desc"));
    dm->carihareketquery.reopen(sql, degerler);
    carihareketDataChange();
}

void CustomerMovementsTab::loadForReport()
{
    QStringList sql{QStringLiteral("Select *  from carihareketler where id is not null"), QStringLiteral(" and cari= :cari")};
    // The current customer is bound as it is, without the 0 used elsewhere; unlike
    // carihareketgetir the text filters apply and the order is oldest first.
    QVariantMap degerler{{QStringLiteral("cari"), customer_.current()}};
    tarihraligiekle(sql, degerler);
    hareketfiltresiekle(sql, degerler);
    sql << QStringLiteral(" order by id asc");
    dm->carihareketquery.reopen(sql, degerler);
    carihareketDataChange();
}

void CustomerMovementsTab::carisorgu()
{
    Dataset& q = dm->carihareketquery;
    q.close();
    // Parameters are cleared before new ones are set, so a filter emptied since the last run
    // leaves no stale value.
    q.clearParams();
    QStringList sql{QStringLiteral("Select * from carihareketler where Id is not null"), QStringLiteral(" and cari= :cari")};
    QVariantMap degerler;
    // This query takes the text filters but not the date range.
    hareketfiltresiekle(sql, degerler);
    const QVariant cari = customer_.current();
    // A missing customer binds 0.
    q.param(QStringLiteral("cari")) = cari.isNull() ? QVariant(0) : cari;
    for (auto it = degerler.cbegin(); it != degerler.cend(); ++it)
        q.param(it.key()) = it.value();
    q.setSql(sql);
    q.open();
    carihareketDataChange();
    cariharekethesapla();
}

void CustomerMovementsTab::cariharekethesapla()
{
    try {
        const QVariant cari = customer_.current();
        const Statements st(currentSession());
        if (!cari.isNull()) {
            const auto satir = st.first({QStringLiteral("select cari_adi, cari_soyadi from cari where id= :id")},
                                        {{QStringLiteral("id"), cari}});
            // The name label changes only when the customer row is found.
            if (satir)
                ui_.Label47->setText(satir->text(QStringLiteral("cari_adi")) + QLatin1Char(' ')
                                     + satir->text(QStringLiteral("cari_soyadi")));
        }
        // The totals use the same date range and filters as a filtered list, built on one
        // condition list shared by both sums.
        QStringList kosul{QStringLiteral(" and  cari = :cari")};
        QVariantMap degerler{{QStringLiteral("cari"), cari.isNull() ? QVariant(0) : cari}};
        tarihraligiekle(kosul, degerler);
        hareketfiltresiekle(kosul, degerler);
        const auto toplam = [&](const QString& sutun) {
            const auto satir = st.first(QStringList{QStringLiteral("Select Sum(%1) as borctutar  from carihareketler where Id is not null").arg(sutun)}
                                            + kosul,
                                        degerler);
            // A missing result row gives an empty Amount.
            return satir ? satir->amount(QStringLiteral("borctutar")) : Amount();
        };
        const Amount borc = toplam(QStringLiteral("borc"));
        const Amount alacak = toplam(QStringLiteral("alacak"));
        // The balance is debit minus credit: 1500 owed and 400 paid give 1100 for the balance
        // label and status.
        const Amount bakiye = borc - alacak;
        const QString tl = QStringLiteral(" TL");
        ui_.Label49->setText(TurkishFormat::money(borc) + tl);
        ui_.Label51->setText(TurkishFormat::money(alacak) + tl);
        ui_.Label53->setText(CustomerBalance::amountText(bakiye));
        ui_.Label55->setText(CustomerBalance::status(bakiye));
    } catch (const std::exception&) {
        // The balance group keeps what it showed.
    }
}

void CustomerMovementsTab::carihareketDataChange()
{
    const Dataset& q = dm->carihareketquery;
    // An empty or closed list disables both invoice actions and lets planinYeri hide the plan.
    if (!q.isOpen() || q.isEmpty()) {
        ui_.FaturayiGoster1->setEnabled(false);
        ui_.Faturalandir1->setEnabled(false);
        planinYeri();
        return;
    }
    const QString islem = q.value(QStringLiteral("islem")).toString();
    // "FATURA" and "HIZLI SATIŞ" can be shown as invoices; every kind but "TAKSİT" and "FATURA"
    // can be invoiced, so a "HIZLI SATIŞ" row enables both actions.
    ui_.FaturayiGoster1->setEnabled(islem == FaturaIslem || islem == HizliSatisIslem);
    ui_.Faturalandir1->setEnabled(islem != TaksitIslem && islem != FaturaIslem);
    const bool taksit = islem == TaksitIslem;
    planinYeri();
    // The plan is reloaded only for an installment row; for other rows taksitquery keeps its old
    // rows while the box is hidden.
    if (taksit)
        taksitgetir();
}

// An installment sale's plan shows under the movements while their page shows; the customer list under
// the pages then keeps room for fewer rows, so the movements and the installments keep room for several
// each on a 1366 x 768 screen. (A plan on a page not shown would still ask the pages for its height.)
void CustomerMovementsTab::planinYeri()
{
    const Dataset& q = dm->carihareketquery;
    const bool plan = ui_.AdvOfficePager1->currentWidget() == ui_.AdvOfficePager12 && q.isOpen() && !q.isEmpty()
                      && q.value(QStringLiteral("islem")).toString() == TaksitIslem;
    ui_.AdvGroupBox5->setVisible(plan);
    // The customer list's room follows the plan: SideListRows while the plan shows, MainListRows
    // otherwise.
    ui_.DBAdvGrid1->keepRoomForRows(plan ? DataGrid::SideListRows : DataGrid::MainListRows);
}

void CustomerMovementsTab::taksitgetir()
{
    try {
        Dataset& q = dm->taksitquery;
        // The join is filtered by the selected movement's id, which is null when the list is
        // empty.
        q.reopen({QStringLiteral("Select * from taksithareketler th inner join taksitler t on th.taksitid=t.id where t.id is not null"),
                  QStringLiteral(" and carihareketid= :ch")}, {{QStringLiteral("ch"), secilihareket()}});
    } catch (const std::exception&) {
        // The installment box stays as it was.
    }
    // The pay action is re-evaluated even after a failed reload, from whatever taksitquery still
    // holds.
    taksitDataChange();
}

void CustomerMovementsTab::taksitDataChange()
{
    const Dataset& q = dm->taksitquery;
    // Only an installment with a non-null "odendi" of 0 can be paid.
    ui_.TaksitOde1->setEnabled(q.isOpen() && !q.isEmpty() && !q.value(QStringLiteral("odendi")).isNull()
                               && q.value(QStringLiteral("odendi")).toInt() == 0);
}

void CustomerMovementsTab::hareketlerisonrasi()
{
    cariharekethesapla();
    Dataset& q = dm->carihareketquery;
    if (q.isOpen()) {
        // Refresh keeps the current query, filters and order; a list never opened is loaded from
        // scratch instead.
        q.refresh();
        carihareketDataChange();
    } else {
        carihareketgetir();
    }
}

void CustomerMovementsTab::hareketislemi(int islemtipi)
{
    const QVariant cari = customer_.current();
    // Without a customer the operation would post a movement that belongs to nobody.
    if (cari.isNull()) {
        Dialogs::message(QStringLiteral("Lütfen önce bir cari seçiniz."));
        return;
    }
    FormRegistry::instance().open(QStringLiteral("Tcariislemform"), card_,
                                  {{QStringLiteral("cariid"), cari.toInt()}, {QStringLiteral("islemtipi"), islemtipi}});
    // The list and totals are refreshed after the form returns, whatever it did.
    hareketlerisonrasi();
}

void CustomerMovementsTab::XiButton6Click()
{
    const QString id = customer_.listed();
    // With no listed customer "0" is passed on.
    RecordHelpers(*dm).formyonlendir(QStringLiteral("1"), id.isEmpty() ? QStringLiteral("0") : id);
}

void CustomerMovementsTab::AdvGlowButton19Click()
{
    const QVariant cari = customer_.current();
    // Asked for by the user: every movement compared, so a balance stored wrong before is put right too.
    if (!cari.isNull())
        RecordHelpers(*dm).yuruyenbakiye(cari, RecordRoutines::BalanceFrom::FirstMovement);
    cariharekethesapla();
}

void CustomerMovementsTab::TaksitOde1Click()
{
    const Dataset& q = dm->taksitquery;
    // The enabled check keeps a shortcut from paying an installment that is already paid.
    if (!ui_.TaksitOde1->isEnabled() || !q.isOpen() || q.isEmpty())
        return;
    if (Dialogs::question(QStringLiteral("Bu Taksiti Tahsil Etmek İstediğinize Emin Misiniz? "), QStringLiteral("Tahsilat"))
        != QMessageBox::Yes)
        return;
    const QVariant cari = customer_.current();
    // The first "id" of the join is the installment's own.
    FormRegistry::instance().open(QStringLiteral("Tcariislemform"), card_,
                                  {{QStringLiteral("cariid"), cari.isNull() ? 0 : cari.toInt()},
                                   {QStringLiteral("taksithareketid"), q.value(QStringLiteral("id")).toInt()},
                                   {QStringLiteral("islemtipi"), 6}});
    hareketlerisonrasi();
}

void CustomerMovementsTab::FaturayiGoster1Click()
{
    const auto fatura = invoiceOfMovement(dm->carihareketquery);
    // A movement with no invoice does nothing.
    if (!fatura)
        return;
    QVariantMap alanlar{{QStringLiteral("faturatur"), 0}, {QStringLiteral("faturaid"), *fatura}};
    const QVariant cari = customer_.current();
    // "cariid" is passed only when a customer is current.
    if (!cari.isNull())
        alanlar.insert(QStringLiteral("cariid"), cari.toInt());
    FormRegistry::instance().open(QStringLiteral("Tfaturaform"), card_, alanlar);
}

void CustomerMovementsTab::XiButton9Click()
{
    const QVariant id = secilihareket();
    // No selected movement, no question.
    if (id.isNull())
        return;
    if (Dialogs::question(SilSorusu, QStringLiteral("Silme İşlemi")) != QMessageBox::Yes)
        return;
    // Rolled back on a failure: the movement and everything posted with it are as they were.
    postThenRefresh([&](const Session& s) { postMovementDelete(s, id.toLongLong()); });
}

void CustomerMovementsTab::Faturalandir1Click()
{
    const Dataset& q = dm->carihareketquery;
    // The enabled check stops installment and invoice rows from being invoiced through a shortcut.
    if (!ui_.Faturalandir1->isEnabled() || !q.isOpen() || q.isEmpty())
        return;
    const QVariant cari = customer_.current();
    if (cari.isNull())
        return;
    const qint64 hareket = q.value(QStringLiteral("id")).toLongLong();
    const Amount toplam = Amount::fromVariant(q.value(QStringLiteral("toplam")));
    if (Dialogs::question(QStringLiteral("Bu işlemı onaylarsanız, İlgili kayıt silinecek ve açık fatura altına aktarılacaktır. Emin Misiniz?"))
        != QMessageBox::Yes)
        return;

    // Every answer is taken before anything is written, so a refused rate leaves no draft behind.
    MovementInvoicing v;
    v.movementId = hareket;
    v.customerId = cari.toLongLong();
    // "İptal" gives the default, as the classic input box does.
    v.rateText = Dialogs::input(QStringLiteral("Lütfen Kdv oranını Giriniz"), QStringLiteral("Kdv Oranı"), QStringLiteral("18"))
                     .value_or(QStringLiteral("18"));
    // An empty answer also falls back to "18".
    if (v.rateText.isEmpty())
        v.rateText = QStringLiteral("18");
    const auto oran = Amount::tryParseTurkish(v.rateText);
    // Text that does not parse, or a negative rate, is refused before anything is written; "8"
    // passes, "-1" does not.
    if (!oran || *oran < Amount()) {
        Dialogs::message(InputRefusal::quantity(QStringLiteral("Kdv Oranı")));
        return;
    }
    v.rate = *oran;
    v.vatExcluded = Dialogs::question(QStringLiteral("Bu işleme Kdv Uygulanacaktır (HARİÇ). Onaylıyor Musunuz?  "),
                                      QStringLiteral("KDV HARİÇ/DAHİL"))
        == QMessageBox::Yes;
    // Answering no keeps the movement after the draft invoice is made.
    v.deleteMovement = Dialogs::question(SilSorusu, QStringLiteral("Silme İşlemi")) == QMessageBox::Yes;

    try {
        // The net and VAT amounts are checked against the invoice detail columns first; a refusal
        // shows its message and nothing is posted.
        const InvoicingAmounts tutar = invoicingAmounts(toplam, v.rate, v.vatExcluded);
        const QSqlDatabase db = currentSession().database();
        ColumnLimits::checkText(db, QStringLiteral("faturadetay"), QStringLiteral("kdv"), v.rateText, QStringLiteral("Kdv Oranı"));
        ColumnLimits::checkAmount(db, QStringLiteral("faturadetay"), QStringLiteral("fiyat"), tutar.net, QStringLiteral("Toplam"));
        ColumnLimits::checkAmount(db, QStringLiteral("faturadetay"), QStringLiteral("aratoplam"), tutar.net, QStringLiteral("Toplam"));
        ColumnLimits::checkAmount(db, QStringLiteral("faturadetay"), QStringLiteral("kdvtutari"), tutar.vat, QStringLiteral("Kdv"));
    } catch (const std::invalid_argument& e) {
        Dialogs::message(QString::fromUtf8(e.what()));
        return;
    } catch (const std::out_of_range& e) {
        Dialogs::message(QString::fromUtf8(e.what()));
        return;
    }
    // Rolled back on a failure: no draft, no line, the movement as it was.
    postThenRefresh([&](const Session& s) { acikfaturaid = QString::number(postMovementInvoicing(s, v)); });
}

void CustomerMovementsTab::postThenRefresh(const std::function<void(const Session&)>& posting)
{
    try {
        // A refused posting shows its text and still refreshes, so the list shows the state that
        // caused the refusal; a database error shows as an error and skips the refresh.
        postInTransaction(posting);
    } catch (const PostingRefused& e) {
        Dialogs::message(e.text());   // refused as things stand now, which the list then shows
    } catch (const DbError& e) {
        Dialogs::error(e.text());
        return;
    }
    hareketlerisonrasi();
}
