#include "service/urunhizmetform.h"

#include "app/anaekranform.h"
#include "app/companystatements.h"
#include "app/conversions.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/reports.h"
#include "app/tdm.h"
#include "platform/databinder.h"
#include "platform/datagrid.h"
#include "platform/datanavigator.h"
#include "platform/datasetexport.h"
#include "platform/datasetmodel.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/likepattern.h"
#include "platform/readonlydelegate.h"
#include "platform/report/reportcomponent.h"
#include "platform/turkishformats.h"

#include "ui_urunhizmetform.h"

#include <QApplication>
#include <QLineEdit>
#include <QShowEvent>
#include <stdexcept>
#include <tuple>

PELMORA_REGISTER_FORM(Turunhizmetform);

namespace {
const QString Bitis = QStringLiteral("bitistarih");
const QString Kalan = QStringLiteral("Kalan");

// Cells shown but never typed into: the key and the customer's name, which the join brings.
int sutun(const DatasetModel& model, const QString& field)
{
    const auto& columns = model.columns();
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}
}

Turunhizmetform::Turunhizmetform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Turunhizmetform>())
{
    ui->setupUi(this);
    new FormKeyHandler(this);
    ui->AdvPanel1->hide();

    Dataset& liste = dm->uhtakipquery;
    // The data module gives a posted follow-up the customer card's current customer. That is right for
    // a row the card adds; a row edited here keeps its own customer instead of taking whichever
    // customer another screen left current.
    veriModuluKurali = liste.beforePost();
    liste.setBeforePost([kural = veriModuluKurali](Dataset& d) {
        if (d.state() == Dataset::State::Insert && kural)
            kural(d);
    });

    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);

    DataGrid* grid = ui->DBAdvGrid1;
    DatasetModel* model = grid->datasetModel();
    for (const char* field : {"Id", "carim"})
        grid->setItemDelegateForColumn(sutun(*model, QString::fromLatin1(field)), new ReadOnlyDelegate(grid));
    const int bitisSutunu = sutun(*model, Bitis);
    const int kalanSutunu = sutun(*model, Kalan);
    // "Kalan" and the row colours are worked out from the "Bitiş Tarihi" cell whenever a row is drawn,
    // so they follow every change of the end date.
    model->setCellHook([bitisSutunu, kalanSutunu](const QModelIndex& i, int role) -> QVariant {
        if (role != Qt::DisplayRole && role != Qt::BackgroundRole && role != Qt::ForegroundRole)
            return {};
        if (role == Qt::DisplayRole && i.column() != kalanSutunu)
            return {};
        const QString bitis = i.sibling(i.row(), bitisSutunu).data(Qt::DisplayRole).toString();
        if (role == Qt::DisplayRole) {
            const std::optional<int> gun = kalan(bitis);
            return gun ? QVariant(QString::number(*gun)) : QVariant();
        }
        const std::optional<RowColour> renk = satirrengi(bitis);
        if (!renk)
            return {};
        return role == Qt::BackgroundRole ? renk->zemin : renk->yazi;
    });

    grid->addActions({ui->SureyiUzat1, ui->UrunHizmetSil1});
    connect(ui->SureyiUzat1, &QAction::triggered, this, guarded([this] { SureyiUzat1Click(); }));
    connect(ui->UrunHizmetSil1, &QAction::triggered, this, guarded([this] { UrunHizmetSil1Click(); }));
    connect(ui->XiButton1, &QPushButton::clicked, this, guarded([this] { XiButton1Click(); }));
    connect(ui->AdvGlowButton1, &QPushButton::clicked, this, guarded([this] { AdvGlowButton1Click(); }));
    connect(ui->XiButton2, &QPushButton::clicked, this, guarded([this] { XiButton2Click(); }));
    connect(ui->XiButton3, &QPushButton::clicked, this, guarded([this] { XiButton3Click(); }));
    connect(ui->bugunButton, &QPushButton::clicked, this, [this] { ui->RzDateTimeEdit3->setDate(QDate::currentDate()); });
    connect(ui->AdvGlowButton2, &QPushButton::clicked, this, guarded([this] { AdvGlowButton2Click(); }));

    // A row entered here is typed below the listed ones and takes the customer the data module's rule gives.
    model->setInsertRowShown(true);
    ui->DBNavigator1->setDataset(&liste);
    ui->DBNavigator1->setVisibleButtons({DataNavigator::Prior, DataNavigator::Next, DataNavigator::Insert,
                                         DataNavigator::Delete, DataNavigator::Edit, DataNavigator::Post,
                                         DataNavigator::Cancel, DataNavigator::Refresh});
}

Turunhizmetform::~Turunhizmetform()
{
    runGuarded([] { dm->uhtakipquery.cancel(); });   // taken down without closing: nothing left in edit
    dm->uhtakipquery.setBeforePost(veriModuluKurali);
}

void Turunhizmetform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Turunhizmetform::FormShow()
{
    ui->RzDateTimeEdit1->setDate(QDate::currentDate());
    ui->RzDateTimeEdit2->setDate(QDate::currentDate());
    listele();
}

std::optional<int> Turunhizmetform::kalan(const QString& bitisTarihi, const QDate& bugun)
{
    const QDate bitis = TurkishFormat::parseShortDate(bitisTarihi.trimmed());
    if (!bitis.isValid())
        return std::nullopt;
    return kalangun(bitis, bugun);
}

std::optional<Turunhizmetform::RowColour> Turunhizmetform::satirrengi(const QString& bitisTarihi)
{
    int gun = 0;
    try {
        gun = gunfarki(bitisTarihi.trimmed());
    } catch (const std::exception&) {
        return std::nullopt;   // no end date to go by: the grid's own colours
    }
    const QColor beyaz(Qt::white), siyah(Qt::black);
    if (gun == 0)
        return RowColour{QColor(255, 0, 0), beyaz};
    if (gun <= 3)
        return RowColour{QColor(0, 0, 255), beyaz};
    if (gun <= 15)
        return RowColour{QColor(0, 128, 0), beyaz};
    if (gun <= 30)
        return RowColour{QColor(255, 255, 0), siyah};
    return RowColour{QApplication::palette("QMenuBar").color(QPalette::Window), siyah};
}

// The 100 follow-ups that end first, deleted ones and those of a missing customer left out.
void Turunhizmetform::listele()
{
    if (!ui->DBAdvGrid1->postPendingEdit())
        return;
    Dataset& q = dm->uhtakipquery;
    q.clearParams();
    QStringList sql{QStringLiteral("select c.firma_adi as carim ,ut.* from urunhizmettakip ut inner join cari c on ut.cari=c.id "),
                    QStringLiteral(" where ut.Id is not null "), QStringLiteral(" and ut.silindi=0 ")};
    const std::tuple<QLineEdit*, const char*, const char*> kosullar[] = {
        {ui->suiEdit1, " and cari_adi like :adi", "adi"},
        {ui->suiEdit2, " and cari_soyadi like :soyadi", "soyadi"},
        {ui->suiEdit4, " and urunhizmetadi like :aciklama", "aciklama"},
        {ui->suiEdit3, " and firma_adi like :firma", "firma"},
    };
    for (const auto& [kutu, kosul, ad] : kosullar) {
        if (kutu->text().isEmpty())
            continue;
        sql << QString::fromLatin1(kosul);
        q.param(QString::fromLatin1(ad)) = LikePattern::contains(kutu->text());
    }
    if (ui->suiCheckBox1->isChecked()) {
        sql << QStringLiteral(" and bitistarih>= :ilktarih") << QStringLiteral(" and  bitistarih<= :sontarih");
        q.param(QStringLiteral("ilktarih")) = TarihSet(ui->RzDateTimeEdit1->date());
        q.param(QStringLiteral("sontarih")) = TarihSet(ui->RzDateTimeEdit2->date());
    }
    sql << QStringLiteral(" order by ut.bitistarih asc limit 100");
    q.setSql(sql);
    q.open();
}

void Turunhizmetform::XiButton1Click()
{
    listele();
}

// The listed follow-ups as the cash form exports its movements: field names in row 1, a row each.
void Turunhizmetform::AdvGlowButton2Click()
{
    if (!ui->DBAdvGrid1->postPendingEdit())
        return;
    Dataset& q = dm->uhtakipquery;
    if (q.isOpen())
        DatasetExport::toWorkbook(q, {.defaultName = QStringLiteral("urunhizmettakip.xlsx")});
}

bool Turunhizmetform::satirVar() const
{
    const Dataset& q = dm->uhtakipquery;
    return q.isOpen() && !q.isEmpty();
}

void Turunhizmetform::AdvGlowButton1Click()
{
    if (!satirVar() || !anaekranform)
        return;
    Reports::raporla(*anaekranform->frxReport1, QStringLiteral("raporlar/uhtakip.fr3"));
}

// The panel takes the screen while it is open, so the row it extends stays the current one.
void Turunhizmetform::uzatmapaneli(bool goster)
{
    ui->AdvPanel1->setVisible(goster);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->AdvGroupBox1, ui->DBAdvGrid1, ui->DBNavigator1})
        w->setEnabled(!goster);
}

void Turunhizmetform::SureyiUzat1Click()
{
    if (!ui->DBAdvGrid1->postPendingEdit() || !satirVar())
        return;
    const QDate bitis = dm->uhtakipquery.field(Bitis).asDate();
    ui->RzDateTimeEdit3->setDate(bitis.isValid() ? bitis : QDate::currentDate());
    uzatmapaneli(true);
}

void Turunhizmetform::calistir(const QString& sql, const QVariant& id, const QVariant& tarih)
{
    QVariantMap degerler{{QStringLiteral("id"), id}};
    if (tarih.isValid())
        degerler.insert(QStringLiteral("tarih"), tarih);
    companyStatements().exec({sql}, degerler);
}

// Any date is taken, an earlier one too. A failure leaves the panel open with the chosen date.
void Turunhizmetform::XiButton2Click()
{
    if (!satirVar())
        return;
    calistir(QStringLiteral(" Update urunhizmettakip set bitistarih=:tarih where id= :id"),
             dm->uhtakipquery.value(QStringLiteral("id")), TarihSet(ui->RzDateTimeEdit3->date()));
    dm->uhtakipquery.refresh();
    uzatmapaneli(false);
}

void Turunhizmetform::XiButton3Click()
{
    uzatmapaneli(false);
}

void Turunhizmetform::UrunHizmetSil1Click()
{
    if (!ui->DBAdvGrid1->postPendingEdit() || !satirVar())
        return;
    if (Dialogs::question(QStringLiteral("Bu İşlemi Silmek İstediğinize Emin Misiniz ? "), QStringLiteral("Silme İşlemi"))
        != QMessageBox::Yes)
        return;
    calistir(QStringLiteral(" Update urunhizmettakip set silindi=1, ogiptal=1 where id= :id"),
             dm->uhtakipquery.value(QStringLiteral("id")));
    dm->uhtakipquery.refresh();
}

// Leaving the window leaves the row: an edit typed into the grid is posted, and a refused one keeps
// the window open with the row still in edit.
void Turunhizmetform::done(int result)
{
    if (dm->uhtakipquery.isEditing() && !runGuarded([] { dm->uhtakipquery.post(); }))
        return;
    QDialog::done(result);
}
