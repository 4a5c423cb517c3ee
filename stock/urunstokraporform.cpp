/*
 * Builds and runs a stock report dialog with a filter panel on the left and two tabs: a stock list
 * with the highlighted stock's movements beneath it, and a profit and loss list with totals.
 * Filter edits and combos call filtrele, which refreshes only the visible tab: kosullar adds the
 * shared conditions to a statement, which then opens dm->stokquery or dm->Stokkarzararquery.
 * Scrolling stokquery reloads dm->stokhareketquery, and scrolling that enables or disables the
 * invoice menu. The profit totals run the statement again without grouping and then fill the
 * shared stokalislar table inside one transaction. acildi_ and kapaniyor_ keep filtering off
 * before the first show and once closing has begun.
 */
#include "stock/urunstokraporform.h"
#include "stock/stockfilter.h"

#include "app/anaekranform.h"
#include "app/companystatements.h"
#include "app/conversions.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/postingsession.h"
#include "app/reports.h"
#include "app/tdm.h"
#include "platform/columnlimits.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/inputrefusal.h"
#include "platform/likepattern.h"
#include "platform/report/reportcomponent.h"
#include "platform/workbook.h"
#include "stock/stocklistcolours.h"
#include "stock/stockquantity.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <stdexcept>

PELMORA_REGISTER_FORM(Turunstokraporform);

namespace {
// These literals are spliced into statements as text with their quotes already in place, so they
// compare directly against sh.islemturu.
const QString giris = QStringLiteral("'GİRİŞ'");
const QString cikis = QStringLiteral("'ÇIKIŞ'");

// Σ of a movement column over the movements of one kind ("GİRİŞ" or "ÇIKIŞ").
QString toplam(const QString& tur, const QString& sutun)
{
    // Example: toplam(giris, "stokadet") gives SUM(CASE WHEN sh.islemturu = 'GİRİŞ' THEN
    // sh.stokadet ELSE 0 END). The enclosing statement must alias stokhareketleri as sh.
    return QStringLiteral("SUM(CASE WHEN sh.islemturu = %1 THEN sh.%2 ELSE 0 END)").arg(tur, sutun);
}
// The average price of a kind: its amount over its quantity; Null when nothing of that kind moved.
QString ortalama(const QString& tur)
{
    // NULLIF turns a zero quantity sum into NULL, so the division yields NULL instead of failing.
    // Example: purchases of 3 units for 300 and 2 units for 250 give 550 / 5 = 110.
    return QStringLiteral("(%1 / NULLIF(%2, 0))").arg(toplam(tur, QStringLiteral("islemtutari")),
                                                      toplam(tur, QStringLiteral("stokadet")));
}


// Closing and clearing the old parameters first means none of the previous statement's values
// carry over; every value is bound by name before the dataset opens.
void ac(Dataset& q, const QStringList& satirlar, const QVariantMap& degerler)
{
    q.close();
    q.clearParams();
    q.setSql(satirlar);
    for (auto it = degerler.cbegin(); it != degerler.cend(); ++it)
        q.param(it.key()) = it.value();
    q.open();
}

// A number cell of a row as the grid shows it ("1.500,50"); nothing when empty or not a number.
std::optional<Amount> hucre(const QModelIndex& i, int sutun)
{
    // If kolon found no such header, sutun is -1, the sibling index is invalid and its text is
    // empty, so the cell counts as missing.
    const QString metin = i.sibling(i.row(), sutun).data(Qt::DisplayRole).toString().trimmed();
    if (metin.isEmpty())
        return std::nullopt;
    return Amount::tryParseTurkish(metin);
}

// Matches the caption given in bind, not the field name, so renaming a caption in a bind list
// changes what this finds; returns -1 when nothing matches.
int kolon(const QAbstractItemModel* m, const QString& baslik)
{
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == baslik)
            return c;
    return -1;
}
}

Turunstokraporform::Turunstokraporform(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Turunstokraporform"));
    setWindowTitle(QStringLiteral("Ürün Stok Raporu"));
    resize(1200, 720);

    auto* kok = new QHBoxLayout(this);

    // --- filter panel and actions ---
    auto* sol = new QVBoxLayout;
    kok->addLayout(sol);
    auto* kriterler = new QGroupBox(QStringLiteral("Sorgulama Kriterleri"), this);
    sol->addWidget(kriterler);
    auto* form = new QFormLayout(kriterler);
    // Edits are parented to the dialog and given object names, so they can be found by name.
    const auto edit = [this](const char* ad) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(ad));
        return e;
    };
    barkodEdit_ = edit("barkodEdit");
    stokKoduEdit_ = edit("stokKoduEdit");
    stokAdiEdit_ = edit("stokAdiEdit");
    form->addRow(QStringLiteral("Barkod No"), barkodEdit_);
    form->addRow(QStringLiteral("Stok Kodu"), stokKoduEdit_);
    form->addRow(QStringLiteral("Stok Adı"), stokAdiEdit_);
    grupCombo_ = new QComboBox(this);
    grupCombo_->setObjectName(QStringLiteral("grupCombo"));
    birimCombo_ = new QComboBox(this);
    birimCombo_->setObjectName(QStringLiteral("birimCombo"));
    form->addRow(QStringLiteral("Stok Grubu"), grupCombo_);
    form->addRow(QStringLiteral("Birimi"), birimCombo_);
    fiyatAltEdit_ = edit("fiyatAltEdit");
    fiyatUstEdit_ = edit("fiyatUstEdit");
    auto* fiyatlar = new QHBoxLayout;
    fiyatlar->addWidget(fiyatAltEdit_);
    fiyatlar->addWidget(fiyatUstEdit_);
    form->addRow(QStringLiteral("Fiyat Aralığı"), fiyatlar);
    depoCombo_ = new QComboBox(this);
    depoCombo_->setObjectName(QStringLiteral("depoCombo"));
    form->addRow(QStringLiteral("Depo"), depoCombo_);
    baslangicDate_ = new QDateEdit(this);
    baslangicDate_->setObjectName(QStringLiteral("baslangicDate"));
    bitisDate_ = new QDateEdit(this);
    bitisDate_->setObjectName(QStringLiteral("bitisDate"));
    for (QDateEdit* d : {baslangicDate_, bitisDate_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    // When checked, the date range applies only to the profit statement (karZararSorgusu); the
    // stock list and the movement list ignore the dates.
    tarihCheck_ = new QCheckBox(this);
    tarihCheck_->setObjectName(QStringLiteral("tarihCheck"));
    auto* baslangic = new QHBoxLayout;
    baslangic->addWidget(baslangicDate_);
    baslangic->addWidget(tarihCheck_);
    form->addRow(QStringLiteral("Başlangıç "), baslangic);
    form->addRow(QStringLiteral("Bitiş Tarihi"), bitisDate_);
    auto* filtreleDugme = new QPushButton(QStringLiteral("Filtrele"), this);
    filtreleDugme->setObjectName(QStringLiteral("filtreleButton"));
    form->addRow(filtreleDugme);
    // sqlGoster fills this memo with the last statement and its bound values.
    sqlMemo_ = new QPlainTextEdit(QStringLiteral("SQL Yardımcınız"), this);
    sqlMemo_->setObjectName(QStringLiteral("sqlMemo"));
    sqlMemo_->setReadOnly(true);
    form->addRow(sqlMemo_);

    auto* islemler = new QGroupBox(QStringLiteral("İşlemler"), this);
    sol->addWidget(islemler);
    auto* islemDuzen = new QVBoxLayout(islemler);
    // Each action button runs its member function through guarded. autoDefault is off so that
    // Enter in a filter edit does not press the first action button.
    const auto dugme = [this, islemDuzen](const QString& baslik, const char* ad, void (Turunstokraporform::*isle)()) {
        auto* b = new QPushButton(baslik, this);
        b->setObjectName(QString::fromLatin1(ad));
        b->setAutoDefault(false);
        islemDuzen->addWidget(b);
        connect(b, &QPushButton::clicked, this, guarded([this, isle] { (this->*isle)(); }));
    };
    dugme(QStringLiteral("Stokları Güncelle"), "stoklariGuncelleButton", &Turunstokraporform::stoklariGuncelle);
    dugme(QStringLiteral("Stok Listesi"), "stokListesiButton", &Turunstokraporform::stokListesiRaporu);
    dugme(QStringLiteral("Stok Hareket Raporu"), "stokHareketRaporuButton", &Turunstokraporform::stokHareketRaporu);
    dugme(QStringLiteral("Excele Aktar"), "excelButton", &Turunstokraporform::exceleAktar);
    sol->addStretch();

    // --- pages ---
    sayfalar_ = new QTabWidget(this);
    sayfalar_->setObjectName(QStringLiteral("sayfalar"));
    kok->addWidget(sayfalar_, 1);

    // The stock list sits above and the movements of its current row below.
    auto* stokSayfasi = new QSplitter(Qt::Vertical, this);
    stokGrid_ = new DataGrid(stokSayfasi);
    stokGrid_->setObjectName(QStringLiteral("stokGrid"));
    hareketGrid_ = new DataGrid(stokSayfasi);
    hareketGrid_->setObjectName(QStringLiteral("hareketGrid"));
    sayfalar_->addTab(stokSayfasi, QStringLiteral("Stok Listesi ve Fiyatlar"));

    auto* karSayfasi = new QWidget(this);
    auto* karDuzen = new QVBoxLayout(karSayfasi);
    karGrid_ = new DataGrid(karSayfasi);
    karGrid_->setObjectName(QStringLiteral("karGrid"));
    karDuzen->addWidget(karGrid_, 1);
    auto* bilgi = new QGroupBox(QStringLiteral("Bilgilendirme"), karSayfasi);
    auto* bilgiDuzen = new QFormLayout(bilgi);
    // These labels start at "0 TL"; toplamGoster and toplamlar rewrite them.
    const auto gosterge = [bilgi](const char* ad) {
        auto* l = new QLabel(QStringLiteral("0 TL"), bilgi);
        l->setObjectName(QString::fromLatin1(ad));
        l->setStyleSheet(QStringLiteral("QLabel { background: black; color: lime; font: bold 14pt monospace; padding: 2px; }"));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    toplamSatisLabel_ = gosterge("toplamSatisLabel");
    toplamMaliyetLabel_ = gosterge("toplamMaliyetLabel");
    toplamKazancLabel_ = gosterge("toplamKazancLabel");
    bilgiDuzen->addRow(QStringLiteral("Toplam Satış Tutarı "), toplamSatisLabel_);
    bilgiDuzen->addRow(QStringLiteral("Toplam Maliyet"), toplamMaliyetLabel_);
    bilgiDuzen->addRow(QStringLiteral("Toplam Kazanç"), toplamKazancLabel_);
    karDuzen->addWidget(bilgi);
    sayfalar_->addTab(karSayfasi, QStringLiteral("Stok Kar/ Zarar Raporu"));

    // Each entry is "field|caption|format". The row colour delegates and kolon look columns up by
    // caption, so "İşlem Türü", "Maliyet" and "KAZANÇ" must stay as written here.
    hareketGrid_->bind(&dm->stokhareketquery,
                       {QStringLiteral("aciklama|Açıklama|"), QStringLiteral("islemturu|İşlem Türü|"),
                        QStringLiteral("urunfiyati|Ürün Fiyatı|#,##0.00"), QStringLiteral("miktar|Miktar|#,##0.###"),
                        QStringLiteral("miktarbirim|Birim|"), QStringLiteral("stokadet|STOK SAYISI|#,##0.###"),
                        QStringLiteral("tarih|Tarih|dd.MM.yyyy"), QStringLiteral("depo|Depo|"), QStringLiteral("islem|islem|")});
    karGrid_->bind(&dm->Stokkarzararquery,
                   {QStringLiteral("Stok_Kodu|Stok Kodu|"), QStringLiteral("Stok_Adi|Stok Adı|"),
                    QStringLiteral("giren|Giren Miktar|#,##0.###"), QStringLiteral("cikan|Çıkan Miktar|#,##0.###"),
                    QStringLiteral("kalan|Kalan|#,##0.###"), QStringLiteral("alistutar|Alış Tutarı|#,##0.00"),
                    QStringLiteral("satistutar|Satış Tutarı|#,##0.00"), QStringLiteral("alistoplam|Maliyet|#,##0.00"),
                    QStringLiteral("satistoplam|Toplam Satış|#,##0.00"), QStringLiteral("kazanc|KAZANÇ|#,##0.00")});
    for (DataGrid* g : {stokGrid_, hareketGrid_, karGrid_})
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Colours: a movement in green, anything else maroon; a profit row green when its gain passes its cost.
    hareketGrid_->setItemDelegate(new RowColours(
        [](const QModelIndex& i) -> std::optional<RowColour> {
            const int tur = kolon(i.model(), QStringLiteral("İşlem Türü"));
            if (tur < 0)
                return std::nullopt;
            if (i.sibling(i.row(), tur).data().toString() == QStringLiteral("GİRİŞ"))
                return RowColour{Qt::black, QColor(0, 128, 0)};
            return RowColour{Qt::white, QColor(128, 0, 0)};
        },
        hareketGrid_));
    karGrid_->setItemDelegate(new RowColours(
        [](const QModelIndex& i) -> std::optional<RowColour> {
            // Both cells are parsed back from their displayed text. A row with an empty gain or
            // cost, as when nothing of a kind moved and the average is NULL, keeps the default
            // colours.
            const auto kazanc = hucre(i, kolon(i.model(), QStringLiteral("KAZANÇ")));
            const auto maliyet = hucre(i, kolon(i.model(), QStringLiteral("Maliyet")));
            if (!kazanc || !maliyet)
                return std::nullopt;
            return RowColour{Qt::white, *kazanc > *maliyet ? QColor(0, 128, 0) : QColor(Qt::red)};
        },
        karGrid_));

    // The action starts disabled; only faturaMenusuGuncelle turns it on.
    hareketMenu_ = new QMenu(this);
    faturaAction_ = hareketMenu_->addAction(QStringLiteral("Faturayı Göster"));
    faturaAction_->setObjectName(QStringLiteral("faturaAction"));
    faturaAction_->setEnabled(false);
    hareketGrid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // An item view reports the request position in viewport coordinates, so the position is mapped
    // from the viewport to global coordinates.
    connect(hareketGrid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { hareketMenu_->popup(hareketGrid_->viewport()->mapToGlobal(p)); });
    connect(faturaAction_, &QAction::triggered, this, guarded([this] { faturayiGoster(); }));

    new FormKeyHandler(this);   // Enter moves on, Esc closes

    connect(filtreleDugme, &QPushButton::clicked, this, guarded([this] { filtrele(); }));
    // The three text filters requery on every keystroke and again when focus leaves them (see
    // eventFilter).
    for (QLineEdit* e : {barkodEdit_, stokKoduEdit_, stokAdiEdit_}) {
        connect(e, &QLineEdit::textChanged, this, guarded([this] { filtrele(); }));
        e->installEventFilter(this);
    }
    // The price edits, depot combo and dates are not connected; they take effect on Filtrele or on
    // the next change to a connected filter.
    for (QComboBox* c : {grupCombo_, birimCombo_})
        connect(c, &QComboBox::currentTextChanged, this, guarded([this] { filtrele(); }));
    // Moving the stock row reloads its movements, and moving the movement row updates the invoice
    // action.
    connect(&dm->stokquery, &Dataset::afterScroll, this, guarded([this] { hareketListesi(); }));
    connect(&dm->stokhareketquery, &Dataset::afterScroll, this, guarded([this] { faturaMenusuGuncelle(); }));
}

Turunstokraporform::~Turunstokraporform() = default;

void Turunstokraporform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, such as restoring from minimized, are ignored, and acildi_ makes FormShow
    // run only once.
    if (event->spontaneous() || acildi_)
        return;
    // acildi_ is set before FormShow, so any filter signal raised during FormShow would already
    // query. This is why FormShow blocks the group and unit combos.
    acildi_ = true;
    runGuarded([this] { FormShow(); });
}

bool Turunstokraporform::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost because the window deactivated or a popup opened does not requery, so
        // switching windows or opening a menu does not reload the lists.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            runGuarded([this] { filtrele(); });
    }
    return QDialog::eventFilter(watched, event);
}

void Turunstokraporform::FormShow()
{
    const Statements st = companyStatements();
    const QStringList gruplar = columnTexts(st.select({QStringLiteral(" select * from gruplar where id is not null")}), QStringLiteral("grupadi"));
    const QStringList birimler = columnTexts(st.select({QStringLiteral(" select * from birimler where id is not null")}), QStringLiteral("birimadi"));
    // Only active depots are loaded. Their order in depolar_ fixes the depoN columns in both
    // stokKolonlari and stokListesi.
    depolar_ = columnTexts(st.select({QStringLiteral(" select * from depolar where id is not null  and durum= :durum")},
                                     {{QStringLiteral("durum"), QStringLiteral("AKTİF")}}),
                           QStringLiteral("depoadi"));
    {
        // Filling the combos is not a change of the filter.
        const QSignalBlocker g(grupCombo_), b(birimCombo_);
        grupCombo_->clear();
        grupCombo_->addItems(gruplar);
        grupCombo_->setCurrentIndex(-1);
        birimCombo_->clear();
        birimCombo_->addItems(birimler);
        birimCombo_->setCurrentIndex(-1);
    }
    depoCombo_->clear();
    // Index 0 means all depots. stokListesi subtracts 1 from the index, and hareketListesi adds a
    // depot condition only when the index is above 0.
    depoCombo_->addItem(QStringLiteral("SEÇİNİZ"));
    depoCombo_->addItems(depolar_);
    depoCombo_->setCurrentIndex(0);
    baslangicDate_->setDate(QDate::currentDate());
    bitisDate_->setDate(QDate::currentDate());
    // Only the columns are bound here; no list is queried until the first filter runs.
    stokKolonlari();
}

// The six stock columns, then one per active depot.
void Turunstokraporform::stokKolonlari()
{
    QStringList kolonlar{QStringLiteral("Stok_Kodu|Stok Kodu|"), QStringLiteral("Stok_Adi|Stok Adı|"),
                         QStringLiteral("Grubu|Grubu|"), QStringLiteral("Birim|Birimi|"),
                         QStringLiteral("adet|Stok Adeti|#,##0.###"), QStringLiteral("minseviye|Kritik Adet|#,##0.###")};
    for (int n = 0; n < depolar_.size(); ++n)
        kolonlar << QStringLiteral("depo%1|%2|#,##0.###").arg(n).arg(QString(depolar_[n]).replace(QLatin1Char('|'), QLatin1Char('/')));
    stokGrid_->bind(&dm->stokquery, kolonlar);
    // 4 and 5 are the positions of Stok Adeti and Kritik Adet in the list above; reordering the
    // first six columns means changing them here too.
    stoklisterenklendir(stokGrid_, 4, 5);
}

void Turunstokraporform::done(int result)
{
    // Set before the datasets close, so afterScroll signals raised while closing do not reload
    // movements or start a filter.
    kapaniyor_ = true;
    runGuarded([] {
        dm->stokhareketquery.close();
        dm->stokquery.close();
        dm->Stokkarzararquery.close();
    });
    QDialog::done(result);
}

void Turunstokraporform::filtrele()
{
    if (kapaniyor_ || !acildi_)
        return;
    // Only the visible tab is refreshed; the other tab's list stays as it was until a filter runs
    // while that tab is shown.
    if (sayfalar_->currentIndex() == 0)
        stokListesi();
    else
        karZararListesi();
}

// Every line starts with " and", so the caller's statement must already have a WHERE clause.
// tumBarkodlar searches all five barcode columns instead of only the first.
void Turunstokraporform::kosullar(Query& s, bool tumBarkodlar) const
{
    // Prices are read first, so a bad one refuses before any list changes.
    const std::optional<Amount> alt = StockFilter::readPrice(fiyatAltEdit_->text());
    const std::optional<Amount> ust = StockFilter::readPrice(fiyatUstEdit_->text());
    if (!barkodEdit_->text().isEmpty()) {
        s.satirlar << (tumBarkodlar ? QStringLiteral(" and  (s.BarkodNo like :barkod or  s.BarkodNo2 like :barkod or  s.BarkodNo3 like :barkod"
                                                     " or  s.BarkodNo4 like :barkod or  s.BarkodNo5 like :barkod)")
                                    : QStringLiteral(" and  s.BarkodNo like :barkod"));
        s.degerler.insert(QStringLiteral("barkod"), LikePattern::contains(barkodEdit_->text()));
    }
    const auto benzer = [&s](const QString& sutun, const QString& metin) {
        if (metin.isEmpty())
            return;
        // The parameter is named after the column in lower case, for example Stok_Kodu binds
        // :stok_kodu.
        const QString ad = sutun.toLower();
        s.satirlar << QStringLiteral(" and  s.%1 like :%2").arg(sutun, ad);
        s.degerler.insert(ad, LikePattern::contains(metin));
    };
    benzer(QStringLiteral("Stok_Kodu"), stokKoduEdit_->text());
    benzer(QStringLiteral("Stok_Adi"), stokAdiEdit_->text());
    benzer(QStringLiteral("Grubu"), grupCombo_->currentText());
    benzer(QStringLiteral("Birim"), birimCombo_->currentText());
    // Both bounds are strict, so a lower bound of 100 leaves out a price of exactly 100. They
    // filter movements, not cards, so the sums cover only movements within the range.
    if (alt) {
        s.satirlar << QStringLiteral(" and  sh.urunfiyati > :fiyatalt");
        s.degerler.insert(QStringLiteral("fiyatalt"), alt->toSql());
    }
    if (ust) {
        s.satirlar << QStringLiteral(" and  sh.urunfiyati < :fiyatust");
        s.degerler.insert(QStringLiteral("fiyatust"), ust->toSql());
    }
}

void Turunstokraporform::sqlGoster(const Query& s)
{
    QStringList metin = s.satirlar;
    // QVariantMap is ordered by key, so values are listed alphabetically, not in the order they
    // were bound.
    for (auto it = s.degerler.cbegin(); it != s.degerler.cend(); ++it)
        metin << QStringLiteral("-- :%1 = %2").arg(it.key(), it.value().toString());
    sqlMemo_->setPlainText(metin.join(QLatin1Char('\n')));
}

// Stocks with movements, their incoming and outgoing sums over every depot and the quantity in each
// active depot; a chosen depot keeps only the stocks that have some left there.
void Turunstokraporform::stokListesi()
{
    Query s;
    s.satirlar << QStringLiteral("SELECT sh.stok_id, s.*, %1 as giren, ").arg(toplam(giris, QStringLiteral("stokadet")));
    for (int n = 0; n < depolar_.size(); ++n) {
        // Depot names are bound: any name works, and the column has a fixed alias.
        const QString ad = QStringLiteral("depo%1").arg(n);
        // Example: depolar_ = ["Merkez", "Şube"] gives depo0 and depo1, each being incoming minus
        // outgoing at that depot. COALESCE turns a depot with no movements into 0 instead of NULL.
        s.satirlar << QStringLiteral("(COALESCE(SUM(CASE WHEN sh.islemturu = %1 and sh.depo = :%2 THEN sh.stokadet END), 0) -").arg(giris, ad)
                   << QStringLiteral(" COALESCE(SUM(CASE WHEN sh.islemturu = %1 and sh.depo = :%2 THEN sh.stokadet END), 0)) AS %2,").arg(cikis, ad);
        s.degerler.insert(ad, depolar_[n]);
    }
    s.satirlar << QStringLiteral("%1 as cikan").arg(toplam(cikis, QStringLiteral("stokadet")))
               << QStringLiteral("FROM stokkartlar s inner join stokhareketleri sh on sh.stok_id=s.id where s.Id is not null ")
               << QStringLiteral(" and s.silindi=0");
    // A bad price throws here, before the dataset is touched.
    kosullar(s, true);
    s.satirlar << QStringLiteral(" group by sh.stok_id ");
    // Example: combo index 2 is depolar_[1], which gives "having depo1 >0"; index 0 gives -1 and
    // no condition.
    const int depo = depoCombo_->currentIndex() - 1;
    if (depo >= 0 && depo < depolar_.size())
        s.satirlar << QStringLiteral(" having depo%1 >0 ").arg(depo);
    sqlGoster(s);
    Dataset& stok = dm->stokquery;
    // Any pending edit on the shared dataset is cancelled so it can be closed and reopened.
    if (stok.isEditing())
        stok.cancel();
    ac(stok, s.satirlar, s.degerler);
    // Called directly so the movement list matches the new first row.
    hareketListesi();
}

void Turunstokraporform::hareketListesi()
{
    if (kapaniyor_)
        return;
    Dataset& stok = dm->stokquery;
    Dataset& hareket = dm->stokhareketquery;
    // With no stock row, the movement list is closed and the invoice action is disabled.
    if (!stok.isOpen() || stok.isEmpty()) {
        hareket.close();
        faturaMenusuGuncelle();
        return;
    }
    Query s;
    s.satirlar << QStringLiteral(" select * from stokhareketleri where id is not null") << QStringLiteral(" and stok_id= :sid");
    s.degerler.insert(QStringLiteral("sid"), stok.value(QStringLiteral("stok_id")));
    // Movements follow the depot choice but ignore the price and date filters.
    if (depoCombo_->currentIndex() > 0) {
        s.satirlar << QStringLiteral(" and depo= :depo");
        s.degerler.insert(QStringLiteral("depo"), depoCombo_->currentText());
    }
    ac(hareket, s.satirlar, s.degerler);
    faturaMenusuGuncelle();
}

// The profit statement; the sales total leaves out the price lines and the grouping.
Turunstokraporform::Query Turunstokraporform::karZararSorgusu(bool liste) const
{
    const QString girenAdet = toplam(giris, QStringLiteral("stokadet"));
    const QString cikanAdet = toplam(cikis, QStringLiteral("stokadet"));
    // The outgoing quantity times the average outgoing price equals the outgoing amount. Example:
    // 2 units sold for 240 and 3 for 330 give 5 × 114 = 570; the result is NULL when nothing went
    // out.
    const QString satisToplam = QStringLiteral("(%1 * %2)").arg(cikanAdet, ortalama(cikis));
    Query s;
    s.satirlar << (liste ? QStringLiteral("Select s.*,") : QStringLiteral("Select"))
               << QStringLiteral(" %1 as giren,").arg(girenAdet) << QStringLiteral(" %1 as cikan,").arg(cikanAdet)
               << QStringLiteral(" SUM(CASE WHEN sh.islemturu = %1 THEN sh.stokadet ELSE 0 END - CASE WHEN sh.islemturu = %2 THEN sh.stokadet ELSE 0 END) as kalan,")
                      .arg(giris, cikis)
               << QStringLiteral(" %1 as alistutar,").arg(ortalama(giris)) << QStringLiteral(" %1 as satistutar,").arg(ortalama(cikis))
               << QStringLiteral(" (%1 * %2) as alistoplam,").arg(girenAdet, ortalama(giris))
               << QStringLiteral(" %1 as satistoplam,").arg(satisToplam)
               << QStringLiteral(" (%1 - %2 * %3) As kazanc").arg(satisToplam, ortalama(giris), cikanAdet)
               << QStringLiteral(" FROM stokhareketleri sh inner join stokkartlar s on sh.stok_id=s.id  where s.id is not null")
               << QStringLiteral(" and s.silindi=0");
    Query f;
    kosullar(f, false);
    // The conditions are built apart so the summary can drop the price lines by their text. Any
    // future condition whose line contains "urunfiyati" or whose key starts with "fiyat" would be
    // dropped as well.
    for (const QString& satir : f.satirlar)
        if (liste || !satir.contains(QLatin1String("urunfiyati")))
            s.satirlar << satir;
    for (auto it = f.degerler.cbegin(); it != f.degerler.cend(); ++it)
        if (liste || !it.key().startsWith(QLatin1String("fiyat")))
            s.degerler.insert(it.key(), it.value());
    if (tarihCheck_->isChecked()) {
        // Both ends are inclusive, and each date is passed through TarihSet before binding.
        s.satirlar << QStringLiteral(" and sh.tarih>= :tarih1") << QStringLiteral(" and  sh.tarih<= :tarih2");
        s.degerler.insert(QStringLiteral("tarih1"), TarihSet(baslangicDate_->date()));
        s.degerler.insert(QStringLiteral("tarih2"), TarihSet(bitisDate_->date()));
    }
    if (liste)
        s.satirlar << QStringLiteral(" group by s.id");
    return s;
}

void Turunstokraporform::karZararListesi()
{
    const Query s = karZararSorgusu(true);
    sqlGoster(s);
    ac(dm->Stokkarzararquery, s.satirlar, s.degerler);
    // toplamlar reads the list just opened, so it must run after ac.
    toplamlar();
}

void Turunstokraporform::toplamGoster(QLabel* kutu, const Amount& tutar)
{
    kutu->setText(tutar.toTurkish() + QStringLiteral(" TL"));   // parabicimle's "#,##0.00"
}

// The sales total of the matching movements, the cost of what was sold (average purchase price over all
// dates × quantity sold, kept per stock in `stokalislar`) and the profit between them.
void Turunstokraporform::toplamlar()
{
    Dataset& kar = dm->Stokkarzararquery;
    // The stored totals are reset before anything can throw and get their new values only after
    // the transaction succeeds.
    toplamSatis_ = Amount();
    toplamMaliyet_ = Amount();
    // With an empty list, no statement runs and stokalislar is left untouched.
    if (kar.isEmpty()) {
        for (QLabel* l : {toplamSatisLabel_, toplamMaliyetLabel_, toplamKazancLabel_})
            l->setText(QStringLiteral("0 TL"));
        return;
    }
    Dataset& q = dm->islemquery;
    // The summary drops the price bounds, so with a price range set the sales total can differ
    // from the sum of the grid's Toplam Satış column.
    const Query satis = karZararSorgusu(false);
    ac(q, satis.satirlar, satis.degerler);
    const Amount satisToplami = q.field(QStringLiteral("satistoplam")).asAmount();
    q.close();

    // The scratch table is shared by every workstation: emptying, filling and summing it in one
    // transaction keeps another run's rows out of this run's cost. The running sum of a pass that fails
    // is taken back with its rows.
    Amount maliyet;
    // Kept so that a failed pass can put back the cost shown before it.
    const QString oncekiMaliyet = toplamMaliyetLabel_->text();
    try {
        postInTransaction([&](const Session&) {
            q.setSql(QStringLiteral(" delete from stokalislar"));
            q.clearParams();
            q.exec();
            Amount yuruyenMaliyet;
            // The field positions are looked up once, and each row is read by position.
            const int stokId = kar.fieldIndex(QStringLiteral("id"));
            const int cikanSutun = kar.fieldIndex(QStringLiteral("cikan"));
            for (int r = 0; r < kar.recordCount(); ++r) {
                const QVariant sid = kar.valueAt(r, stokId);
                const Amount cikan = Amount::fromVariant(kar.valueAt(r, cikanSutun));
                // Cost per stock is the average purchase price over all dates times the quantity
                // sold in the filtered list. Example: 10 units bought for 1000 and 3 sold give
                // 300.
                q.reopen(QStringLiteral("Select (sum(islemtutari) / NULLIF(sum(stokadet), 0) * :cikan) as alisfiyati from stokhareketleri"
                                        "  where islemturu='GİRİŞ' and stok_id=:sid  "), {{QStringLiteral("cikan"), cikan.toSql()}, {QStringLiteral("sid"), sid}});
                // No purchases: the cost cannot be computed and counts as 0.
                const Amount alis = q.field(QStringLiteral("alisfiyati")).isNull()
                                        ? Amount()
                                        : Amount::fromVariant(q.field(QStringLiteral("alisfiyati")).value()).rounded(4);
                q.close();
                // A value too large for the column throws, which ends the transaction and restores
                // the label.
                ColumnLimits::checkAmount(q.database(), QStringLiteral("stokalislar"), QStringLiteral("alisfiyat"), alis,
                                          QStringLiteral("Toplam Maliyet"));
                q.setSql(QStringLiteral("insert into stokalislar (stok_id, alisfiyat) values (:sid, :alis)"));
                q.param(QStringLiteral("sid")) = sid;
                q.param(QStringLiteral("alis")) = alis.toSql();
                q.exec();
                // The running sum shows the pass going on; the table's own sum replaces it at the end.
                yuruyenMaliyet += alis;
                toplamGoster(toplamMaliyetLabel_, yuruyenMaliyet);
            }
            q.clearParams();
            q.setSql(QStringLiteral(" Select sum(alisfiyat) as alistoplam from stokalislar"));
            q.open();
            maliyet = q.field(QStringLiteral("alistoplam")).asAmount();
            q.close();
        });
    } catch (...) {
        toplamMaliyetLabel_->setText(oncekiMaliyet);
        throw;
    }
    toplamSatis_ = satisToplami;
    toplamMaliyet_ = maliyet;
    toplamGoster(toplamSatisLabel_, satisToplami);
    toplamGoster(toplamMaliyetLabel_, maliyet);
    toplamGoster(toplamKazancLabel_, satisToplami - maliyet);
}

// Every listed stock's stored quantity becomes what all its movements leave, whatever the price range.
void Turunstokraporform::stoklariGuncelle()
{
    Dataset& stok = dm->stokquery;
    if (!stok.isOpen() || stok.isEmpty())
        return;
    const int sutun = stok.fieldIndex(QStringLiteral("stok_id"));
    // The ids are collected first, so the writes below do not depend on the dataset's rows.
    QVariantList idler;
    for (int r = 0; r < stok.recordCount(); ++r)
        idler << stok.valueAt(r, sutun);
    int basarili = 0, basarisiz = 0;
    for (const QVariant& id : idler) {
        // One stock's failure is counted and the loop goes on with the next; the stored quantity
        // becomes the kalan of stokmiktari.
        try {
            stokadetyaz(id, stokmiktari(id).kalan());
            ++basarili;
        } catch (const std::exception&) {
            ++basarisiz;
        }
    }
    Dialogs::message(QStringLiteral("Başarılı : %1 - Başarısız : %2 Adet Ürün Stok Bilgileri Güncellendi").arg(basarili).arg(basarisiz));
    // The list is run again so the grid shows the new stored quantities.
    stokListesi();
}

void Turunstokraporform::stokListesiRaporu()
{
    const Dataset& stok = dm->stokquery;
    // Nothing happens without listed stocks or without the main screen's report component.
    if (!stok.isOpen() || stok.isEmpty() || !anaekranform || !anaekranform->frxReport1)
        return;
    Reports::raporla(*anaekranform->frxReport1, QStringLiteral("raporlar/stoklistesi.fr3"));
}

// The movements of the highlighted stock, under its card.
void Turunstokraporform::stokHareketRaporu()
{
    const Dataset& stok = dm->stokquery;
    if (!stok.isOpen() || stok.isEmpty() || !anaekranform || !anaekranform->frxReport1)
        return;
    Reports::raporla(*anaekranform->frxReport1, QStringLiteral("raporlar/stokhareketleri.fr3"), {QStringLiteral("stoklar")});
}

void Turunstokraporform::exceleAktar()
{
    // The stock tab exports the stock grid; any other tab exports the profit grid.
    DataGrid* liste = sayfalar_->currentIndex() == 0 ? stokGrid_ : karGrid_;
    if (!liste->dataset() || !liste->dataset()->isOpen())
        return;
    const QString ad = sayfalar_->currentIndex() == 0 ? QStringLiteral("stoklistesi.xlsx") : QStringLiteral("stokkarzarar.xlsx");
    const QString yol = Dialogs::saveFile(QStringLiteral("Excel Aktarım"), QDir::home().filePath(ad), QStringLiteral("Excel Dosyası (*.xlsx)"));
    if (yol.isEmpty())
        return;
    // Excel limits sheet names to 31 characters and does not allow '/', so "Stok Kar/ Zarar
    // Raporu" becomes "Stok Kar Zarar Raporu".
    exportTable(*liste->model(), yol, sayfalar_->tabText(sayfalar_->currentIndex()).left(31).remove(QLatin1Char('/')));
}

// Sales confirmations and quick-sale payments leave their document's id in `evrakno`.
void Turunstokraporform::faturaMenusuGuncelle()
{
    const Dataset& h = dm->stokhareketquery;
    bool var = false;
    if (h.isOpen() && !h.isEmpty()) {
        const QString islem = h.value(QStringLiteral("islem")).toString().toUpper();
        bool sayi = false;
        // evrakno must read as an integer; any other text leaves the action disabled.
        h.value(QStringLiteral("evrakno")).toString().toInt(&sayi);
        // "Hızlı Satış" upper-cases to "HIZLI SATIŞ".
        var = sayi && (islem == QLatin1String("FATURA") || islem == QStringLiteral("HIZLI SATIŞ"));
    }
    faturaAction_->setEnabled(var);
}

void Turunstokraporform::faturayiGoster()
{
    // The check runs again so the action follows the current row even if it moved after the menu
    // opened.
    faturaMenusuGuncelle();
    if (!faturaAction_->isEnabled())
        return;
    const int id = dm->stokhareketquery.value(QStringLiteral("evrakno")).toString().toInt();
    // The invoice form opens by name with the document id from evrakno.
    FormRegistry::instance().open(QStringLiteral("Tfaturaform"), this,
                                  {{QStringLiteral("faturatur"), 0}, {QStringLiteral("faturaid"), id}});
}
