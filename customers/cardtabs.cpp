#include "customers/cardtabs.h"

#include "app/conversions.h"
#include "app/tdm.h"
#include "customers/carikartform.h"
#include "platform/datagrid.h"
#include "platform/datanavigator.h"
#include "platform/datasetmodel.h"
#include "platform/guarded.h"
#include "platform/turkishformats.h"

#include "ui_carikartform.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <stdexcept>

std::optional<FollowUpColour> takiprengi(const QVariant& bitistarih)
{
    QDate tarih;
    if (bitistarih.metaType().id() == QMetaType::QDate || bitistarih.metaType().id() == QMetaType::QDateTime) {
        tarih = bitistarih.toDate();
    } else {
        const QString metin = bitistarih.toString().trimmed();
        tarih = TurkishFormat::parseShortDate(metin);
        if (!tarih.isValid())
            tarih = QDate::fromString(metin.left(10), Qt::ISODate);
    }
    if (!tarih.isValid())
        return std::nullopt;
    int gun = 0;
    try {
        gun = gunfarki(TurkishFormat::shortDate(tarih));
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
    if (gun <= 3)
        return FollowUpColour{QColor(0, 0, 255), Qt::white};
    if (gun <= 15)
        return FollowUpColour{QColor(0, 128, 0), Qt::white};
    if (gun <= 30)
        return FollowUpColour{QColor(255, 255, 0), Qt::black};
    // The classic desktop's grey-text colour: Linux desktops have no such system colour.
    return FollowUpColour{QColor(109, 109, 109), Qt::black};
}

namespace {
// A key column is shown, never typed into.
class SaltOkunur : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};

const QString Tarih = QStringLiteral("tarih");
}

void Tcarikartform::yantablarikur()
{
    const QList<DataNavigator::Button> dugmeler{DataNavigator::Prior, DataNavigator::Next,  DataNavigator::Insert,
                                                DataNavigator::Delete, DataNavigator::Edit, DataNavigator::Post,
                                                DataNavigator::Cancel, DataNavigator::Refresh};
    const std::pair<DataNavigator*, Dataset*> gezginler[] = {{ui->DBNavigator1, &dm->uhtakipquery},
                                                              {ui->DBNavigator2, &dm->Dosyalarquery},
                                                              {ui->DBNavigator3, &dm->hastaquery},
                                                              {ui->DBNavigator4, &dm->Uygulamatakipquery}};
    for (const auto& [gezgin, ds] : gezginler) {
        gezgin->setDataset(ds);
        gezgin->setVisibleButtons(dugmeler);
    }
    for (DataGrid* grid : {ui->DBAdvGrid3, ui->DBAdvGrid4})
        grid->setItemDelegateForColumn(0, new SaltOkunur(grid));

    // Follow-ups coloured by the days to their end date.
    DatasetModel* takip = ui->DBAdvGrid3->datasetModel();
    takip->setCellHook([](const QModelIndex& i, int role) -> QVariant {
        if (role != Qt::BackgroundRole && role != Qt::ForegroundRole)
            return {};
        const Dataset& q = dm->uhtakipquery;
        const int bitis = q.fieldIndex(QStringLiteral("bitistarih"));
        if (bitis < 0 || i.row() >= q.recordCount())
            return {};
        const std::optional<FollowUpColour> renk = takiprengi(q.valueAt(i.row(), bitis));
        if (!renk)
            return {};
        return role == Qt::BackgroundRole ? renk->zemin : renk->yazi;
    });

    connect(ui->XiButton20, &QAbstractButton::clicked, this, guarded([this] { XiButton20Click(); }));
    connect(ui->XiButton22, &QAbstractButton::clicked, this, guarded([this] { XiButton22Click(); }));
    connect(ui->suiListBox1, &QListWidget::itemDoubleClicked, this, guarded([this] { suiListBox1DblClick(); }));
    connect(ui->suiListBox2, &QListWidget::itemDoubleClicked, this, guarded([this] { suiListBox2DblClick(); }));
    connect(ui->AdvOfficePager1, &QTabWidget::currentChanged, this, guarded([this](int index) {
        if (programla)
            return;
        QWidget* sayfa = ui->AdvOfficePager1->widget(index);
        if (sayfa == ui->AdvOfficePage3)
            AdvOfficePage3Show();
        else if (sayfa == ui->AdvOfficePage4)
            AdvOfficePage4Show();
        else if (sayfa == ui->AdvOfficePage5)
            AdvOfficePage5Show();
    }));
    Dataset& uygulama = dm->Uygulamatakipquery;
    connect(&uygulama, &Dataset::fieldChanged, this, guarded([this](int alan) {
        const Dataset& q = dm->Uygulamatakipquery;
        if (alan >= 0 && alan < q.fieldCount())
            DataSource7DataChange(q.fieldNames().at(alan));
    }));
    connect(&uygulama, &Dataset::stateChanged, this, guarded([this] { DataSource7DataChange(QString()); }));
}

// --- health ---

void Tcarikartform::hastagetir()
{
    const QVariant cari = hareketcarisi();
    dm->hastaquery.reopen({QStringLiteral(" Select * from hastaislemler where id is not null "), QStringLiteral(" and cari=:cari")},
                          {{QStringLiteral("cari"), cari.isNull() ? QVariant(0) : cari}});
}

void Tcarikartform::AdvOfficePage4Show()
{
    hastagetir();
}

namespace {
// The memo is bound: the text goes into the health row (a new one when the customer has none yet).
void yapilacakEkle(QPlainTextEdit* memo, QListWidget* liste)
{
    const QListWidgetItem* secili = liste->currentItem();
    if (!secili)
        return;
    const QString metin = memo->toPlainText() + QStringLiteral(", ") + secili->text();
    if (!dm->hastaquery.isOpen()) {
        const QSignalBlocker sessiz(memo);   // no row to write to
        memo->setPlainText(metin);
        return;
    }
    memo->setPlainText(metin);
}
}

void Tcarikartform::suiListBox1DblClick()
{
    yapilacakEkle(ui->DBMemo1, ui->suiListBox1);
}

void Tcarikartform::suiListBox2DblClick()
{
    yapilacakEkle(ui->DBMemo1, ui->suiListBox2);
}

// --- application tracking ---

void Tcarikartform::uygulamagetir()
{
    // The key of the rows is uygulamatakip's own id: the customer brings only the columns shown with it,
    // never an `id` or `aciklama` of its own that a post could take for the row's.
    try {
        const QVariant cari = hareketcarisi();
        dm->Uygulamatakipquery.reopen({QStringLiteral("Select ut.*, c.cari_kodu, c.cari_adi, c.cari_soyadi from uygulamatakip ut "
                                                      "inner join cari c on ut.cari=c.id where ut.id is not null"),
                                       QStringLiteral(" and ut.cari= :ch")},
                                      {{QStringLiteral("ch"), cari.isNull() ? QVariant(0) : cari}});
    } catch (const std::exception&) {
        // The list stays closed; the tab shows nothing.
    }
}

void Tcarikartform::AdvOfficePage5Show()
{
    uygulamagetir();
    const Dataset& q = dm->Uygulamatakipquery;
    if (!q.isOpen() || q.isEmpty()) {
        const QSignalBlocker sessiz(ui->DBDateEdit1);   // shown, not written: there is no row
        ui->DBDateEdit1->setDate(QDate::currentDate());
    }
}

void Tcarikartform::DataSource7DataChange(const QString& field)
{
    Dataset& q = dm->Uygulamatakipquery;
    if (!q.isEditing() || field.compare(Tarih, Qt::CaseInsensitive) == 0 || !q.hasField(Tarih))
        return;
    const QDate bugun = QDate::currentDate();
    if (q.value(Tarih).toDate() != bugun)
        q.setValue(Tarih, bugun);
}
