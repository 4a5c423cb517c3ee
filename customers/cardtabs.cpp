/*
 * Builds the customer card's three side tabs over shared datasets of dm: follow-ups coloured by
 * their end date, health rows whose body-area lists feed a memo, and application rows kept dated
 * today while edited. Each tab's constructor wires its navigator and signals once. Its getir
 * method reopens its dataset filtered on a customer, and close closes it. The health and
 * application tabs take the customer from CardCustomer::currentOrZero, so with no customer they
 * bind 0.
 */
#include "customers/cardtabs.h"

#include "app/conversions.h"
#include "app/tdm.h"
#include "platform/datagrid.h"
#include "platform/datanavigator.h"
#include "platform/datasetmodel.h"
#include "platform/guarded.h"
#include "platform/readonlydelegate.h"
#include "platform/turkishformats.h"

#include "ui_carikartform.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <stdexcept>

std::optional<FollowUpColour> takiprengi(const QVariant& bitistarih)
{
    QDate tarih;
    // Date values are used as they are. Any other value is read as text, first in the short
    // Turkish form, then as ISO from only its first ten characters, so a time written after the
    // date is ignored.
    if (bitistarih.metaType().id() == QMetaType::QDate || bitistarih.metaType().id() == QMetaType::QDateTime) {
        tarih = bitistarih.toDate();
    } else {
        const QString metin = bitistarih.toString().trimmed();
        tarih = TurkishFormat::parseShortDate(metin);
        if (!tarih.isValid())
            tarih = QDate::fromString(metin.left(10), Qt::ISODate);
    }
    // A Null value or text in neither form gives no colour, and the row keeps the grid's own.
    if (!tarih.isValid())
        return std::nullopt;
    int gun = 0;
    // The day count is taken from the short text form of the date. If gunfarki rejects that text,
    // the row stays uncoloured and the error goes no further.
    try {
        gun = gunfarki(TurkishFormat::shortDate(tarih));
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
    // The bands are tested from the smallest up, so each covers the days past the one before: a
    // count of 10 fails the first test and gives green with white text.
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
const QString Tarih = QStringLiteral("tarih");
}

void keyColumnReadOnly(QAbstractItemView* grid)
{
    grid->setItemDelegateForColumn(0, new ReadOnlyDelegate(grid));   // a key column is shown, never typed into
}

void navigatorOver(DataNavigator* navigator, Dataset* dataset)
{
    navigator->setDataset(dataset);
    navigator->setVisibleButtons({DataNavigator::Prior, DataNavigator::Next, DataNavigator::Insert, DataNavigator::Delete,
                                  DataNavigator::Edit, DataNavigator::Post, DataNavigator::Cancel, DataNavigator::Refresh});
}

// --- follow-ups ---

FollowUpTab::FollowUpTab(Ui::Tcarikartform& ui, QObject* parent) : QObject(parent), ui_(ui)
{
    navigatorOver(ui_.DBNavigator1, &dm->uhtakipquery);
    keyColumnReadOnly(ui_.DBAdvGrid3);
    // Follow-ups coloured by the days to their end date.
    ui_.DBAdvGrid3->datasetModel()->setCellHook([](const QModelIndex& i, int role) -> QVariant {
        // Only the two colour roles are answered. Any other role, or a row past the dataset's end,
        // gets an empty QVariant, which leaves the grid's own value.
        if (role != Qt::BackgroundRole && role != Qt::ForegroundRole)
            return {};
        const Dataset& q = dm->uhtakipquery;
        // The column is looked up on every call, so a query without bitistarih leaves every row
        // uncoloured.
        const int bitis = q.fieldIndex(QStringLiteral("bitistarih"));
        if (bitis < 0 || i.row() >= q.recordCount())
            return {};
        const std::optional<FollowUpColour> renk = takiprengi(q.valueAt(i.row(), bitis));
        if (!renk)
            return {};
        return role == Qt::BackgroundRole ? renk->zemin : renk->yazi;
    });
}

void FollowUpTab::takipgetir(const QString& cari)
{
    dm->uhtakipquery.reopen({QStringLiteral("Select *  from urunhizmettakip where id is not null"),
                             QStringLiteral(" and  cari =:cari"), QStringLiteral(" order by bitistarih desc ")},
                            {{QStringLiteral("cari"), cari}});
}

// --- health ---

HealthTab::HealthTab(Ui::Tcarikartform& ui, CardCustomer customer, QObject* parent)
    : QObject(parent), ui_(ui), customer_(std::move(customer))
{
    navigatorOver(ui_.DBNavigator3, &dm->hastaquery);
    connect(ui_.suiListBox1, &QListWidget::itemDoubleClicked, this, guarded([this] { suiListBox1DblClick(); }));
    connect(ui_.suiListBox2, &QListWidget::itemDoubleClicked, this, guarded([this] { suiListBox2DblClick(); }));
}

void HealthTab::hastagetir()
{
    // currentOrZero binds 0 when the card has no customer, so the list holds no row of another
    // customer.
    dm->hastaquery.reopen({QStringLiteral(" Select * from hastaislemler where id is not null "), QStringLiteral(" and cari=:cari")},
                          {{QStringLiteral("cari"), customer_.currentOrZero()}});
}

void HealthTab::close()
{
    dm->hastaquery.close();
}

void HealthTab::AdvOfficePage4Show()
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
    // The chosen item goes after a comma: memo text "A" and item "B" give "A, B". An empty memo
    // gives ", B".
    const QString metin = memo->toPlainText() + QStringLiteral(", ") + secili->text();
    if (!dm->hastaquery.isOpen()) {
        const QSignalBlocker sessiz(memo);   // no row to write to
        memo->setPlainText(metin);
        return;
    }
    // With the list open, the signals go through and the bound memo's text reaches the current
    // health row.
    memo->setPlainText(metin);
}
}

void HealthTab::suiListBox1DblClick()
{
    yapilacakEkle(ui_.DBMemo1, ui_.suiListBox1);
}

void HealthTab::suiListBox2DblClick()
{
    yapilacakEkle(ui_.DBMemo1, ui_.suiListBox2);
}

// --- application tracking ---

ApplicationTab::ApplicationTab(Ui::Tcarikartform& ui, CardCustomer customer, QObject* parent)
    : QObject(parent), ui_(ui), customer_(std::move(customer))
{
    navigatorOver(ui_.DBNavigator4, &dm->Uygulamatakipquery);
    Dataset& uygulama = dm->Uygulamatakipquery;
    // Field changes arrive as indexes. An index outside the field list is dropped, and the others
    // are passed on by name.
    connect(&uygulama, &Dataset::fieldChanged, this, guarded([this](int alan) {
        const Dataset& q = dm->Uygulamatakipquery;
        if (alan >= 0 && alan < q.fieldCount())
            DataSource7DataChange(q.fieldNames().at(alan));
    }));
    // A state change passes an empty name, which is never tarih, so the date can be set as soon as
    // editing starts.
    connect(&uygulama, &Dataset::stateChanged, this, guarded([this] { DataSource7DataChange(QString()); }));
}

void ApplicationTab::uygulamagetir()
{
    // The key of the rows is uygulamatakip's own id: the customer brings only the columns shown with it,
    // never an `id` or `aciklama` of its own that a post could take for the row's.
    try {
        dm->Uygulamatakipquery.reopen({QStringLiteral("Select ut.*, c.cari_kodu, c.cari_adi, c.cari_soyadi from uygulamatakip ut "
                                                      "inner join cari c on ut.cari=c.id where ut.id is not null"),
                                       QStringLiteral(" and ut.cari= :ch")},
                                      {{QStringLiteral("ch"), customer_.currentOrZero()}});
    } catch (const std::exception&) {
        // The list stays closed; the tab shows nothing.
    }
}

void ApplicationTab::close()
{
    dm->Uygulamatakipquery.close();
}

void ApplicationTab::AdvOfficePage5Show()
{
    uygulamagetir();
    const Dataset& q = dm->Uygulamatakipquery;
    if (!q.isOpen() || q.isEmpty()) {
        const QSignalBlocker sessiz(ui_.DBDateEdit1);   // shown, not written: there is no row
        ui_.DBDateEdit1->setDate(QDate::currentDate());
    }
}

void ApplicationTab::DataSource7DataChange(const QString& field)
{
    Dataset& q = dm->Uygulamatakipquery;
    // A change to tarih itself is ignored, so writing the date here never starts another pass
    // through this check. Outside editing, or on a query without the column, nothing is written.
    if (!q.isEditing() || field.compare(Tarih, Qt::CaseInsensitive) == 0 || !q.hasField(Tarih))
        return;
    const QDate bugun = QDate::currentDate();
    // Writing only when the date differs leaves the row untouched on the other field changes.
    if (q.value(Tarih).toDate() != bugun)
        q.setValue(Tarih, bugun);
}
