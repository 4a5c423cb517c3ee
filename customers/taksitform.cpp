/*
 * Installment view with two pages: the plans still owed, with the selected plan's installments
 * below, and every installment of those plans by date. Scrolling the plan list reloads the
 * installment list, and a page change reopens that page's list. The search rebuilds the shown
 * page's statement with its filters. Both installment grids colour rows by paid state and work out
 * the days left for each date as the row is drawn. Printing, export and collection use the row the
 * shown page stands on, and all three lists are closed when the dialog ends.
 */
#include "customers/taksitform.h"

#include "app/amountinput.h"
#include "app/anaekranform.h"
#include "app/conversions.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/reports.h"
#include "app/tdm.h"
#include "platform/amount.h"
#include "platform/databinder.h"
#include "platform/datagrid.h"
#include "platform/datasetexport.h"
#include "platform/datasetmodel.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/likepattern.h"
#include "platform/turkishformats.h"

#include "ui_taksitform.h"

#include <QShowEvent>
#include <tuple>

PELMORA_REGISTER_FORM(Ttaksitform);

namespace {
const QString KalanGunAlani = QStringLiteral("KalanGun");

int sutun(const DatasetModel& model, const QString& field)
{
    const auto& columns = model.columns();
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// The installment grids: paid rows green, the others red, white text; "Kalan Gün" worked out from the
// row's "Tarih" cell whenever the row is drawn.
void taksitGridiHazirla(DataGrid* grid, Dataset* ds)
{
    DatasetModel* model = grid->datasetModel();
    const int tarihSutunu = sutun(*model, QStringLiteral("tarih"));
    const int kalanSutunu = sutun(*model, KalanGunAlani);
    model->setCellHook([ds, tarihSutunu, kalanSutunu](const QModelIndex& i, int role) -> QVariant {
        // For display, only the "KalanGun" column gets a value here, worked from the same row's
        // "tarih" text; an unreadable or missing date gives an empty value.
        if (role == Qt::DisplayRole) {
            if (i.column() != kalanSutunu)
                return {};
            const auto gun = Ttaksitform::kalanGun(i.sibling(i.row(), tarihSutunu).data(Qt::DisplayRole).toString());
            return gun ? QVariant(QString::number(*gun)) : QVariant();
        }
        if (role != Qt::BackgroundRole && role != Qt::ForegroundRole)
            return {};
        // Looked up at each draw; a dataset without "odendi" gets no colours.
        const int odendi = ds->fieldIndex(QStringLiteral("odendi"));
        if (odendi < 0)
            return {};
        if (role == Qt::ForegroundRole)
            return QColor(Qt::white);
        // Model row i is read as the dataset's row i.
        return Ttaksitform::odendiMi(ds->valueAt(i.row(), odendi)) ? QColor(0, 128, 0) : QColor(Qt::red);
    });
}
}

Ttaksitform::Ttaksitform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Ttaksitform>())
{
    ui->setupUi(this);
    new FormKeyHandler(this);   // Enter moves on, Esc closes
    DataBinder binder([](const QString& name) { return dm ? dm->dataset(name) : nullptr; });
    binder.bind(this);
    ui->ComboBox1->addItems({QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<")});
    // The order of the three operators must match the fixed list the search picks by index.
    ui->ComboBox1->setCurrentIndex(0);
    ui->PageControl1->setCurrentIndex(0);

    taksitGridiHazirla(ui->DBAdvGrid2, &dm->taksitlerquery);
    taksitGridiHazirla(ui->DBAdvGrid3, &dm->hizliislemquery);

    // Each scroll of the plan list reloads the installments of the plan now selected.
    connect(&dm->taksitquery, &Dataset::afterScroll, this, guarded([this] { planTaksitleri(); }));
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, guarded([this](int index) { sayfaDegisti(index); }));
    connect(ui->XiButton1, &QPushButton::clicked, this, guarded([this] { XiButton1Click(); }));
    connect(ui->AdvGlowButton1, &QPushButton::clicked, this, guarded([this] { AdvGlowButton1Click(); }));
    connect(ui->AdvGlowButton2, &QPushButton::clicked, this, guarded([this] { AdvGlowButton2Click(); }));
    connect(ui->taksitOdeButton, &QPushButton::clicked, this, guarded([this] { taksitOdeButtonClick(); }));
}

Ttaksitform::~Ttaksitform() = default;

std::optional<int> Ttaksitform::kalanGun(const QString& tarih, const QDate& bugun)
{
    // Surrounding spaces are dropped before parsing; text that is no short date gives no count.
    const QDate vade = TurkishFormat::parseShortDate(tarih.trimmed());
    if (!vade.isValid())
        return std::nullopt;
    return kalangun(vade, bugun);
}

bool Ttaksitform::odendiMi(const QVariant& odendi)
{
    // Null counts as unpaid. Dots are removed first, so "1.000,00" reads as 1000,00 and counts as
    // paid; "0", or text that is no amount, counts as unpaid.
    const QString metin = odendi.isNull() ? QStringLiteral("0") : odendi.toString().remove(QLatin1Char('.'));
    const auto sayi = Amount::tryParseTurkish(metin);
    return sayi && !sayi->isZero();
}

void Ttaksitform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Ttaksitform::FormShow()
{
    // The current page's list is opened first, then both date pickers are set to now.
    sayfaDegisti(ui->PageControl1->currentIndex());
    ui->DateTimePicker1->setDateTime(QDateTime::currentDateTime());
    ui->DateTimePicker2->setDateTime(QDateTime::currentDateTime());
}

void Ttaksitform::done(int result)
{
    // Guarded, so a failure while closing a list does not keep the dialog open.
    runGuarded([] {
        dm->taksitquery.close();
        dm->taksitlerquery.close();
        dm->hizliislemquery.close();
    });
    QDialog::done(result);
}

bool Ttaksitform::tumTaksitlerSayfasi() const
{
    // The page is identified by its widget, not by the index passed to sayfaDegisti.
    return ui->PageControl1->currentWidget() == ui->TabSheet2;
}

void Ttaksitform::sayfaDegisti(int)
{
    if (tumTaksitlerSayfasi())
        tumTaksitleriAc();
    else
        planlariAc();
}

void Ttaksitform::planlariAc()
{
    Dataset& q = dm->taksitquery;
    q.clearParams();
    // Only plans with an amount still left are listed.
    q.setSql({QStringLiteral(" Select * from taksitler t inner join cari c on t.cari=c.id where t.id is not null"),
              QStringLiteral(" and t.kalan > 0 ")});
    q.open();
}

void Ttaksitform::tumTaksitleriAc()
{
    Dataset& q = dm->hizliislemquery;
    q.clearParams();
    // The left join keeps installments whose customer row is missing; rows are ordered by their
    // date.
    q.setSql({QStringLiteral(" select * from taksithareketler th inner join taksitler t on th.taksitid=t.id left join cari c on t.cari=c.id "),
              QStringLiteral(" where t.kalan>0 "), QStringLiteral(" order by th.tarih ")});
    q.open();
}

// Follows the plan grid. With no plan listed the installments of a plan no longer shown would stay
// on screen, so the list is emptied instead.
void Ttaksitform::planTaksitleri()
{
    const Dataset& plan = dm->taksitquery;
    Dataset& q = dm->taksitlerquery;
    if (!plan.isOpen() || plan.isEmpty()) {
        q.close();
        return;
    }
    q.clearParams();
    QStringList sql{QStringLiteral(" Select * from taksithareketler where taksitid= :tid and id is not null")};
    // RadioButton2 limits the list to paid installments and RadioButton3 to unpaid ones; otherwise
    // every installment of the plan is listed.
    if (ui->RadioButton2->isChecked())
        sql << QStringLiteral(" and odendi=1");
    else if (ui->RadioButton3->isChecked())
        sql << QStringLiteral(" and odendi=0");
    q.setSql(sql);
    // Bound from the plan row the grid stands on.
    q.param(QStringLiteral("tid")) = plan.value(QStringLiteral("id"));
    q.open();
}

void Ttaksitform::XiButton1Click()
{
    const bool tumu = tumTaksitlerSayfasi();
    // On the all-installments page the total filters one installment's amount; on the plan page it
    // filters the plan's total debt.
    const QString tutarAlani = tumu ? QStringLiteral("tutar") : QStringLiteral("toplamborc");
    // The amount is read before anything runs: a text that is no amount never reaches the server.
    std::optional<Amount> toplam;
    const QString toplamMetni = ui->Edit4->text().trimmed();
    if (!toplamMetni.isEmpty()) {
        toplam = Amount::tryParseTurkish(toplamMetni);
        if (!toplam) {
            Dialogs::error(AmountInput::badAmountMessage(QStringLiteral("TOPLAM")));
            return;
        }
    }

    // The search replaces the shown page's statement with the same base its opener uses, plus the
    // filters.
    Dataset& q = tumu ? dm->hizliislemquery : dm->taksitquery;
    QStringList sql;
    if (tumu)
        sql << QStringLiteral(" select * from taksithareketler th inner join taksitler t on th.taksitid=t.id left join cari c on t.cari=c.id ")
            << QStringLiteral(" where t.kalan>0 ");
    else
        sql << QStringLiteral(" Select * from taksitler t inner join cari c on t.cari=c.id where t.id is not null")
            << QStringLiteral(" and t.kalan > 0 ");
    QVariantMap degerler;
    const std::tuple<QLineEdit*, const char*, const char*> isimler[] = {
        {ui->Edit1, " and cari_adi like :adi", "adi"},
        {ui->Edit2, " and cari_soyadi like :soyadi", "soyadi"},
        {ui->Edit3, " and firma_adi like :firma", "firma"},
    };
    for (const auto& [kutu, kosul, ad] : isimler) {
        if (kutu->text().isEmpty())
            continue;
        sql << QString::fromLatin1(kosul);
        // Each filled name box adds a contains match; an empty box adds nothing.
        degerler.insert(QString::fromLatin1(ad), LikePattern::contains(kutu->text()));
    }
    if (ui->CheckBox1->isChecked()) {
        // Both ends are inclusive, compared on the plan's transaction date.
        sql << QStringLiteral(" and t.islemtarihi>= :tarih1") << QStringLiteral(" and  t.islemtarihi<= :tarih2");
        degerler.insert(QStringLiteral("tarih1"), TarihSet(ui->DateTimePicker1->date()));
        degerler.insert(QStringLiteral("tarih2"), TarihSet(ui->DateTimePicker2->date()));
    }
    if (toplam) {
        // The operator comes from the fixed list, never from typed text.
        static const QStringList islecler{QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<")};
        const int i = ui->ComboBox1->currentIndex();
        const QString islec = i >= 0 && i < islecler.size() ? islecler.at(i) : islecler.first();
        // Example: "1.500,00" with ">" on the plan page gives " and toplamborc > :toplam", with
        // the parsed amount bound. An index outside the list falls back to "=".
        sql << QStringLiteral(" and %1 %2 :toplam").arg(tutarAlani, islec);
        degerler.insert(QStringLiteral("toplam"), toplam->toSql());
    } else {
        // With no total typed, rows whose amount is zero are left out.
        sql << QStringLiteral(" and %1 <> 0").arg(tutarAlani);
    }
    // The paid filter and the date order apply only to the all-installments statement.
    if (tumu) {
        if (ui->RadioButton2->isChecked())
            sql << QStringLiteral(" and odendi=1");
        else if (ui->RadioButton3->isChecked())
            sql << QStringLiteral(" and odendi=0");
        sql << QStringLiteral(" order by th.tarih ");
    }
    // Parameters are cleared before the new statement is set, so no earlier value stays bound.
    q.clearParams();
    q.setSql(sql);
    for (auto it = degerler.cbegin(); it != degerler.cend(); ++it)
        q.param(it.key()) = it.value();
    q.open();
}

// The template prints the plan the grid stands on (fields outside a data band read the current row)
// with the installments listed below it.
void Ttaksitform::AdvGlowButton1Click()
{
    const Dataset& plan = dm->taksitquery;
    // With no plan or no report component, the button does nothing.
    if (!plan.isOpen() || plan.isEmpty() || !anaekranform || !anaekranform->frxReport1)
        return;
    Reports::raporla(*anaekranform->frxReport1, QStringLiteral("raporlar/taksitformu.fr3"));
}

// The shown page's list: every field's name in row 1, then a row per record in field order.
void Ttaksitform::AdvGlowButton2Click()
{
    const bool tumu = tumTaksitlerSayfasi();
    const Dataset& q = tumu ? dm->hizliislemquery : dm->taksitquery;
    if (!q.isOpen())
        return;
    // Exports the shown page's list as it is filtered at that moment.
    DatasetExport::toWorkbook(q, {.defaultName = tumu ? QStringLiteral("taksithareketleri.xlsx") : QStringLiteral("taksitler.xlsx")});
}

// The view itself writes nothing: the installment the shown page stands on is collected by the account
// operations (kind 6), as on the customer card, and the list is read again afterwards.
void Ttaksitform::taksitOdeButtonClick()
{
    const bool tumu = tumTaksitlerSayfasi();
    Dataset& q = tumu ? dm->hizliislemquery : dm->taksitlerquery;
    // On the plan page the installment comes from the lower list; on the other page it comes from
    // the joined row.
    if (!q.isOpen() || q.isEmpty()) {
        Dialogs::message(QStringLiteral("Lütfen önce bir taksit seçiniz."));
        return;
    }
    // A paid installment is refused before any question is asked.
    if (odendiMi(q.value(QStringLiteral("odendi")))) {
        Dialogs::message(QStringLiteral("Bu taksit daha önce tahsil edilmiştir."));
        return;
    }
    // The first "id" of either statement is the installment's own; the customer is the plan's.
    const int taksit = q.value(QStringLiteral("id")).toInt();
    // On the plan page the customer is read from the selected plan row.
    const int cari = (tumu ? q.value(QStringLiteral("cari")) : dm->taksitquery.value(QStringLiteral("cari"))).toInt();
    if (Dialogs::question(QStringLiteral("Bu Taksiti Tahsil Etmek İstediğinize Emin Misiniz? "), QStringLiteral("Tahsilat"))
        != QMessageBox::Yes)
        return;
    // Opens the account operations form with the customer, the installment and operation kind 6.
    FormRegistry::instance().open(QStringLiteral("Tcariislemform"), this,
                                  {{QStringLiteral("cariid"), cari},
                                   {QStringLiteral("taksithareketid"), taksit},
                                   {QStringLiteral("islemtipi"), 6}});
    // The list is read again after the open call returns, so the installment's paid state is read
    // anew.
    q.refresh();
}
