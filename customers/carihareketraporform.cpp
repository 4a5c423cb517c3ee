/*
 * Runs a dialog that lists customer movements joined to their customers in the shared `cariquery`,
 * filtered by four text boxes, the group combo and an optional date range. The first
 * non-spontaneous show runs the query once and then sets both date pickers to today. Each press of
 * "Carileri Sorgula" rebuilds the statement and its parameters from nothing. A cell hook colours
 * rows by debt. Closing with any result closes both the shared movement and customer queries.
 */
#include "customers/carihareketraporform.h"

#include "app/conversions.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/datasetexport.h"
#include "platform/amount.h"
#include "platform/databinder.h"
#include "platform/datagrid.h"
#include "platform/datasetmodel.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"

#include "ui_carihareketraporform.h"

#include <QDate>
#include <QShowEvent>

PELMORA_REGISTER_FORM(TCarihareketraporform);

TCarihareketraporform::TCarihareketraporform(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TCarihareketraporform>())
{
    ui->setupUi(this);
    new FormKeyHandler(this);   // Enter moves on, Esc closes
    // Dataset names in the form are resolved through `dm`, giving null when it is not built.
    DataBinder binder([](const QString& name) { return dm ? dm->dataset(name) : nullptr; });
    binder.bind(this);
    // The report's columns come from its own statement (the customer joined to the movements), not from
    // the designed text of `cariquery`, so its grid is tied here.
    ui->DBAdvGrid1->bind(&dm->cariquery,
                         {QStringLiteral("Id|İ. No|"), QStringLiteral("Cari_Kodu|Cari Kodu|"), QStringLiteral("Adsoyad|Ad Soyad|"),
                          QStringLiteral("aciklama|Açıklama|"), QStringLiteral("Tarih|Tarih|dd.MM.yyyy"),
                          QStringLiteral("borc|Borç|#,##0.00"), QStringLiteral("alacak|Alacak|#,##0.00"),
                          QStringLiteral("Toplam|Toplam|#,##0.00"), QStringLiteral("ba|BA|"),
                          QStringLiteral("odemesekli|Ödeme Şekli|"), QStringLiteral("parabirimi|Para Birimi|"),
                          QStringLiteral("islem|İşlem|")});
    ui->ComboBox1->addItems({QStringLiteral("MÜŞTERİ"), QStringLiteral("PERSONEL")});
    // With no selection the combo's text is empty, so it adds no group filter until a group is
    // picked.
    ui->ComboBox1->setCurrentIndex(-1);

    // Rows that owe light blue with black text, the others green with white text.
    ui->DBAdvGrid1->datasetModel()->setCellHook([](const QModelIndex& i, int role) -> QVariant {
        if (role != Qt::BackgroundRole && role != Qt::ForegroundRole)
            return {};
        const Dataset& q = dm->cariquery;
        // The column is looked up on every call; while the statement has no `borc` column the grid
        // keeps its default colours.
        const int borc = q.fieldIndex(QStringLiteral("borc"));
        if (borc < 0)
            return {};
        // A `borc` of 0,00 counts as not owing and gives green with white text; 12,50 gives light
        // blue with black.
        const bool borclu = !Amount::fromVariant(q.valueAt(i.row(), borc)).isZero();
        if (role == Qt::BackgroundRole)
            return borclu ? QColor(166, 202, 240) : QColor(0, 128, 0);
        return borclu ? QColor(Qt::black) : QColor(Qt::white);
    });
    connect(ui->XiButton1, &QPushButton::clicked, this, guarded([this] { XiButton1Click(); }));
    connect(ui->XiButton2, &QPushButton::clicked, this, guarded([this] { XiButton2Click(); }));
    // "Yazdır" has no action of its own.
}

TCarihareketraporform::~TCarihareketraporform() = default;

void TCarihareketraporform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // `acildi` limits the first query to one run; spontaneous shows, such as a restore by the
    // window system, are skipped.
    if (event->spontaneous() || acildi)
        return;
    acildi = true;
    runGuarded([this] {
        XiButton1Click();
        ui->DateTimePicker1->setDate(QDate::currentDate());
        ui->DateTimePicker2->setDate(QDate::currentDate());
    });
}

void TCarihareketraporform::done(int result)
{
    // Closing runs guarded, so a failure while closing the queries still lets the dialog finish.
    runGuarded([] {
        dm->carihareketquery.close();
        dm->cariquery.close();
    });
    QDialog::done(result);
}

void TCarihareketraporform::XiButton1Click()
{
    Dataset& q = dm->cariquery;
    q.close();
    // Old parameters are cleared so a filter dropped since the last run leaves none behind.
    q.clearParams();
    QStringList sql{QStringLiteral("Select concat(cari_adi,' ',cari_soyadi ) as adsoyad, c.cari_kodu, Firma_Adi, grup, ch.* "
                                   "from carihareketler ch inner join cari c where ch.cari=c.id ")};
    const std::pair<QLineEdit*, const char*> kutular[] = {{ui->Edit1, "Cari_Kodu"}, {ui->Edit2, "Cari_Adi"},
                                                          {ui->Edit3, "Cari_Soyadi"}, {ui->Edit4, "Firma_Adi"}};
    QVariantMap degerler;
    const auto benzer = [&](const QString& sutun, const QString& metin) {
        // An empty box adds no condition and takes no parameter name.
        if (metin.isEmpty())
            return;
        // Names count up from the filters already added: with only "Cari_Adi" and "Grup" filled
        // they become `f1` and `f2`, and each value gets wildcards on both sides.
        const QString ad = QStringLiteral("f%1").arg(degerler.size() + 1);
        sql << QStringLiteral(" and  %1 like :%2").arg(sutun, ad);
        degerler.insert(ad, QStringLiteral("%") + metin + QStringLiteral("%"));
    };
    for (const auto& [kutu, sutun] : kutular)
        benzer(QString::fromLatin1(sutun), kutu->text());
    benzer(QStringLiteral("Grup"), ui->ComboBox1->currentText());
    sql << QStringLiteral(" and silindi=0");
    // The date parameters are added after the `f` names, so the numbering above is not shifted by
    // them.
    if (ui->CheckBox1->isChecked()) {
        sql << QStringLiteral(" and ch.tarih>= :tarih1") << QStringLiteral(" and  ch.tarih<= :tarih2");
        degerler.insert(QStringLiteral("tarih1"), TarihSet(ui->DateTimePicker1->date()));
        degerler.insert(QStringLiteral("tarih2"), TarihSet(ui->DateTimePicker2->date()));
    }
    sql << QStringLiteral(" order by tarih desc ");
    q.setSql(sql);
    for (auto it = degerler.cbegin(); it != degerler.cend(); ++it)
        q.param(it.key()) = it.value();
    q.open();
}

void TCarihareketraporform::XiButton2Click()
{
    Dataset& q = dm->cariquery;
    // A closed query exports nothing; the default file name is the only option given.
    if (!q.isOpen())
        return;
    DatasetExport::toWorkbook(q, {.defaultName = QStringLiteral("carihareketleri.xlsx")});
}
