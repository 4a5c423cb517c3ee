// The main window's balance panel: the customer list behind "SORGULA (F2)" with its filters, the selected
// customer's movements, follow-ups and installments, the balances and the list's menus.
#include "app/balancepanel.h"

#include "app/balancetotals.h"
#include "app/conversions.h"
#include "app/currentuser.h"
#include "app/customerbalance.h"
#include "app/formregistry.h"
#include "app/movementinvoice.h"
#include "app/paymentlink.h"
#include "app/postingsession.h"
#include "app/recordhelpers.h"
#include "app/reports.h"
#include "app/sms.h"
#include "app/tdm.h"
#include "app/workstationsettings.h"
#include "platform/amount.h"
#include "platform/databinder.h"
#include "platform/datagrid.h"
#include "platform/datasetmodel.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/inputrefusal.h"
#include "platform/turkishformats.h"
#include "postings/amountinwords.h"
#include "postings/movementdelete.h"
#include "postings/statements.h"

#include "ui_anaekranform.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>

namespace {
// The workstation takes online payments ([Program] onlineodeme "1").
bool onlineOdemeAcik()
{
    // Called at set-up and again on every change of the list's row, so the entry's visibility
    // follows the setting each time the list moves.
    return WorkstationSettings().read(QStringLiteral("Program"), QStringLiteral("onlineodeme")) == QLatin1String("1");
}

// Row colours shared by the grids' cell hooks: sky blue with black text for plain rows, and green
// with white text for the rows set apart.
const QColor Gokmavi(166, 202, 240);
const QColor Yesil(0, 128, 0);

// Answers only the two colour roles. Any other role gets an invalid QVariant.
QVariant boya(int role, const QColor& zemin, const QColor& yazi)
{
    if (role == Qt::BackgroundRole)
        return zemin;
    if (role == Qt::ForegroundRole)
        return yazi;
    return {};
}

bool renkRolu(int role)
{
    return role == Qt::BackgroundRole || role == Qt::ForegroundRole;
}

// When the field is unknown, for instance because the dataset was reopened with other columns,
// this gives a default-constructed Amount instead of reading at a bad index.
Amount alanTutari(const Dataset& q, int row, const QString& alan)
{
    const int i = q.fieldIndex(alan);
    return i < 0 ? Amount() : Amount::fromVariant(q.valueAt(row, i));
}

// One column of every row a statement of the panel's own reads.
QStringList sutunMetinleri(const QString& sql, const QString& sutun)
{
    // Runs on the data module's connection with no bound values, so callers pass fixed statement
    // text only.
    QStringList metinler;
    for (const Record& satir : Statements(dm->connection()).select({sql}))
        metinler << satir.text(sutun);
    return metinler;
}
}

BalancePanel::BalancePanel(QWidget* parent) : QWidget(parent) {}

// Must run before the panel is used. It keeps the window's form and report, which every later
// method reaches through ui and rapor, fills the filter combos, and wires the grids, menus and
// signals.
void BalancePanel::setUp(Ui::Tanaekranform& form, ReportComponent& report)
{
    ui = &form;
    rapor = &report;
    // These three operators are the only ones AdvGlassButton1Click turns into SQL, and it checks
    // the chosen text against them again.
    ui->toplamKosulCombo->addItems({QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<")});
    ui->durumCombo->addItems({QStringLiteral("BORÇLULAR"), QStringLiteral("ALACAKLILAR"), QStringLiteral("TÜMÜ")});
    ui->grupCombo->addItems({QStringLiteral("MÜŞTERİ"), QStringLiteral("PERSONEL")});
    ui->grupCombo->setEditable(true);   // empty until a group is chosen: no group filter
    ui->grupCombo->setCurrentIndex(-1);

    // The binder looks datasets up by name on the data module. Before the module exists, it gets
    // nullptr for every name.
    DataBinder binder([](const QString& name) { return dm ? dm->dataset(name) : nullptr; });
    binder.bind(this);
    // The list's sums come from the list statement, not from the designed text, so its grid is tied here.
    ui->cariListeGrid->bind(&dm->anacariquery, {QStringLiteral("Firma_Adi|Firma Adı|"), QStringLiteral("borc|Borç|#,##0.00"),
                                                 QStringLiteral("alacak|Alacak|#,##0.00"), QStringLiteral("Toplam|Toplam|#,##0.00"),
                                                 QStringLiteral("Tarih|Tarih|dd.MM.yyyy")});
    // The details stay hidden until cariListeDataChange finds a current customer.
    ui->cariHareketBilgileriGroup->setVisible(false);
    ui->cariPager->setVisible(false);
    ui->cariListeGrid->keepRoomForRows(DataGrid::MainListRows);
    // The lists under it keep room for several rows too; the installments page, two lists high, scrolls.
    for (DataGrid* liste : {ui->cariHareketGrid, ui->cariUhtGrid, ui->cariTaksitGrid, ui->cariTaksitlerGrid})
        liste->keepRoomForRows(DataGrid::SideListRows);
    ui->cariListeGrid->setSortingEnabled(false);   // the list sorts by querying again
    // Clickable sections still emit sectionClicked, which cariListeSort turns into an ORDER BY and
    // a fresh query.
    ui->cariListeGrid->horizontalHeader()->setSectionsClickable(true);
    // Colours first, then menus, then connections. The connected handlers enable cariMenuGirisleri
    // and the two movement actions, so those actions must exist before any signal can arrive.
    renkleriKur();
    menuleriKur();
    baglantilariKur();
}

void BalancePanel::renkleriKur()
{
    // Alternates by row: even rows are sky blue and odd rows use the palette's highlight colour,
    // all with black text. Row 0 is blue and row 1 is highlighted.
    ui->cariListeGrid->datasetModel()->setCellHook([](const QModelIndex& i, int role) -> QVariant {
        if (!renkRolu(role))
            return {};
        return boya(role, i.row() % 2 == 0 ? Gokmavi : QApplication::palette().color(QPalette::Highlight), Qt::black);
    });
    // Colours each movement by its own borc field: a zero debit is green on white, and anything
    // else is sky blue on black.
    ui->cariHareketGrid->datasetModel()->setCellHook([](const QModelIndex& i, int role) -> QVariant {
        if (!renkRolu(role))
            return {};
        return alanTutari(dm->anacarihareket, i.row(), QStringLiteral("borc")).isZero() ? boya(role, Yesil, Qt::white)
                                                                                        : boya(role, Gokmavi, Qt::black);
    });
    ui->cariUhtGrid->datasetModel()->setCellHook([](const QModelIndex& i, int role) -> QVariant {
        if (!renkRolu(role))
            return {};
        const Dataset& q = dm->anacariuhtquery;
        const int alan = q.fieldIndex(QStringLiteral("bitistarih"));
        if (alan < 0)
            return {};
        const QDate bitis = q.valueAt(i.row(), alan).toDate();
        // A missing end date is replaced by a fixed date, so gunfarki always gets a parseable
        // dd.MM.yyyy text.
        const int d = gunfarki(bitis.isValid() ? TurkishFormat::shortDate(bitis) : QStringLiteral("01.01.2016"));
        // Bands by the days gunfarki returns: up to 3 is blue, 4 to 15 green, 16 to 30 yellow, and
        // anything later takes the disabled text colour. For example, 10 days gives green.
        if (d <= 3)
            return boya(role, QColor(0, 0, 255), Qt::white);
        if (d <= 15)
            return boya(role, Yesil, Qt::white);
        if (d <= 30)
            return boya(role, QColor(255, 255, 0), Qt::black);
        return boya(role, QApplication::palette().color(QPalette::Disabled, QPalette::Text), Qt::black);
    });
    ui->cariTaksitlerGrid->datasetModel()->setCellHook([](const QModelIndex& i, int role) -> QVariant {
        if (!renkRolu(role))
            return {};
        // A zero odendi shows the installment in sky blue, and any paid amount turns the row
        // green.
        return alanTutari(dm->anacaritaksitlerquery, i.row(), QStringLiteral("odendi")).isZero()
            ? boya(role, Gokmavi, Qt::black)
            : boya(role, Yesil, Qt::white);
    });
}

void BalancePanel::menuleriKur()
{
    // The list's menu, in its order (the order matters for enabling).
    const auto giris = [this](const QString& metin, const QKeySequence& kisayol, auto is) {
        auto* a = new QAction(metin, this);
        a->setShortcut(kisayol);
        // The shortcut works only while focus is inside the widget the action is added to (the
        // list or the movements grid), so the same keys elsewhere in the window are not taken.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, guarded(is));
        return a;
    };
    // Read at trigger time, not when the menu is built, so each entry acts on the list's current
    // row. With no row, it yields an invalid QVariant.
    const auto cari = [this] { return secilicari().value(QStringLiteral("cariid")); };
    // cariMenuGirisleri is the set cariListeDataChange enables or disables as a whole. The quick
    // submenu is reached through its menu action, appended below.
    cariMenuGirisleri = {
        giris(QStringLiteral("Cari Kartı"), QKeySequence(Qt::CTRL | Qt::Key_F1),
              [this, cari] { formac(QStringLiteral("Tcarikartform"), {{QStringLiteral("cariid"), cari()}}); }),
        giris(QStringLiteral("Cari Hareketleri"), QKeySequence(Qt::CTRL | Qt::Key_F2),
              [this, cari] {
                  formac(QStringLiteral("Tcarikartform"), {{QStringLiteral("cariid"), cari()}},
                         [this](QWidget& kart) { cariHareketSayfasi(kart); });
              }),
        giris(QStringLiteral("Cari Faturaları"), QKeySequence(Qt::CTRL | Qt::Key_F),
              [this, cari] {
                  formac(QStringLiteral("Tfaturaform"), {{QStringLiteral("cariid"), cari()}, {QStringLiteral("faturatur"), 0}});
              }),
        giris(QStringLiteral("Satış Yap"), QKeySequence(Qt::CTRL | Qt::Key_F4),
              [this] {
                  // Satış Yap passes the whole secilicari map plus faturatur 1, so the sale form
                  // receives cariid under the same key as the other entries.
                  QVariantMap alanlar = secilicari();
                  alanlar.insert(QStringLiteral("faturatur"), 1);
                  formac(QStringLiteral("Tsatisform"), alanlar);
              }),
        giris(QStringLiteral("Bakiye Güncelle"), QKeySequence(Qt::CTRL | Qt::Key_B),
              [cari] {
                  // Asked for by the user: every movement compared, not only those after the mark.
                  RecordHelpers(*dm).yuruyenbakiye(cari(), RecordRoutines::BalanceFrom::FirstMovement);
                  Dialogs::message(QStringLiteral("Bakiye Güncelleme İşlemi Tamlanmıştır."));
              }),
        giris(QStringLiteral("Raporla"), QKeySequence(Qt::CTRL | Qt::Key_R),
              [this] { Reports::raporla(*rapor, QStringLiteral("raporlar/caribakiyeraporu.fr3")); }),
        giris(QStringLiteral("Toplu Bakiye Güncelle"), QKeySequence(Qt::CTRL | Qt::Key_T),
              [] {
                  // The ids first: recomputing does not move the list, but a refresh by another screen could.
                  const QStringList idler = dm->anacariquery.columnTexts(QStringLiteral("id"));
                  for (const QString& id : idler)
                      RecordHelpers(*dm).yuruyenbakiye(id.toLongLong(), RecordRoutines::BalanceFrom::FirstMovement);
                  Dialogs::message(QStringLiteral("Bakiye Güncelleme İşlemi Tamlanmıştır."));
              }),
        onlineOdemeAction = giris(QStringLiteral("Online Ödeme Al"), QKeySequence(Qt::CTRL | Qt::Key_O), [this] { onlineOdemeAl(); }),
        giris(QStringLiteral("Seçili Cariye Sms Gönder"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { seciliCariyeSms(); }),
        giris(QStringLiteral("Borç Bilgilendirmesi Yap"), QKeySequence(Qt::CTRL | Qt::Key_G), [this] { borcBilgilendirmesi(); }),
    };
    // The quick submenu's two entries open the customer operation form with islemtipi 1 or 2, then
    // recompute the balance labels once formac returns.
    auto* hizli = new QMenu(QStringLiteral("Hızlı İşlemler"), this);
    const auto islem = [this, cari](int tip) {
        formac(QStringLiteral("Tcariislemform"), {{QStringLiteral("cariid"), cari().toInt()}, {QStringLiteral("islemtipi"), tip}});
        cariharekethesapla();
    };
    hizli->addAction(giris(QStringLiteral("Stoksuz Satışı"), QKeySequence(Qt::SHIFT | Qt::Key_F5), [islem] { islem(1); }));
    hizli->addAction(giris(QStringLiteral("Ödeme Al"), QKeySequence(Qt::SHIFT | Qt::Key_F6), [islem] { islem(2); }));
    cariMenuGirisleri << hizli->menuAction();
    // The submenu's entries are added to the list widget directly as well. Being added only
    // through their menu would not make their shortcuts reach the list.
    ui->cariListeGrid->addActions(cariMenuGirisleri);
    ui->cariListeGrid->addActions(hizli->actions());   // their keys work on the list too
    // Everything starts disabled, and cariListeDataChange enables the lot once the list has a
    // current row.
    for (QAction* a : hizli->actions())
        a->setEnabled(false);
    for (QAction* a : cariMenuGirisleri)
        a->setEnabled(false);
    onlineOdemeAction->setVisible(onlineOdemeAcik());

    // Enabled by the movements grid's afterScroll only on FATURA and HIZLI SATIŞ rows. Even then
    // invoiceOfMovement may find no invoice, and in that case nothing opens.
    faturayiGosterAction = giris(QStringLiteral("FATURAYI GÖSTER"), QKeySequence(), [this] {
        const auto fatura = invoiceOfMovement(dm->anacarihareket);
        if (!fatura)
            return;
        QVariantMap alanlar = secilicari();
        alanlar.insert(QStringLiteral("faturatur"), 0);
        alanlar.insert(QStringLiteral("faturaid"), *fatura);
        formac(QStringLiteral("Tfaturaform"), alanlar);
    });
    // Shows the installments tab even when cariListeDataChange hid it because the customer has no
    // open plan, then brings that tab to the front.
    taksitleriGosterAction = giris(QStringLiteral("TAKSİTLERİ GÖSTER"), QKeySequence(), [this] {
        ui->cariPager->setTabVisible(ui->cariPager->indexOf(ui->cariTaksitPage), true);
        ui->cariPager->setCurrentWidget(ui->cariTaksitPage);
    });
    // These two belong to the movements grid, not to cariMenuGirisleri, so the list's row changes
    // leave them alone. Their state follows the movement row instead.
    ui->cariHareketGrid->addActions({faturayiGosterAction, taksitleriGosterAction});
}

void BalancePanel::baglantilariKur()
{
    connect(ui->AdvGlassButton1, &QPushButton::clicked, this, guarded([this] { AdvGlassButton1Click(); }));
    // Each change of the list's current row reloads the selected customer's details and enables or
    // disables the menus.
    connect(&dm->anacariquery, &Dataset::afterScroll, this, guarded([this] { cariListeDataChange(); }));
    // Rows with a current row are followed by afterScroll, which loads the details; a reset alone is a
    // list closed or emptied, whose details go. Loading them on both ran every query of the details twice.
    connect(&dm->anacariquery, &Dataset::rowsReset, this, guarded([this] {
        if (!dm->anacariquery.isOpen() || dm->anacariquery.isEmpty())
            cariListeDataChange();
    }));
    connect(&dm->anacarihareket, &Dataset::afterScroll, this, guarded([this] {
        const Dataset& q = dm->anacarihareket;
        // A closed or empty movement list gives an empty islem, which disables both movement
        // entries.
        const QString islem = q.isOpen() && !q.isEmpty() ? q.value(QStringLiteral("islem")).toString() : QString();
        faturayiGosterAction->setEnabled(islem == QLatin1String("FATURA") || islem == QStringLiteral("HIZLI SATIŞ"));
        taksitleriGosterAction->setEnabled(islem == QStringLiteral("TAKSİT"));
    }));
    // The plan's current row drives its payments list. That list is always closed first, so a
    // closed or empty plan leaves it closed instead of showing the previous plan's rows.
    connect(&dm->anacaritaksitquery, &Dataset::afterScroll, this, guarded([] {
        Dataset& plan = dm->anacaritaksitquery;
        Dataset& q = dm->anacaritaksitlerquery;
        q.close();
        if (!plan.isOpen() || plan.isEmpty())
            return;
        // Params are cleared before the statement is set, so no value bound for an earlier
        // statement stays attached.
        q.clearParams();
        q.setSql(QStringLiteral(" Select * from taksithareketler where taksitid= :tid and id is not null"));
        q.param(QStringLiteral("tid")) = plan.value(QStringLiteral("id"));
        q.open();
    }));
    connect(ui->cariListeGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            guarded([this](int column) { cariListeSort(column); }));
    connect(ui->cariListeGrid, &QAbstractItemView::doubleClicked, this, guarded([this] { cariListeDblClick(); }));
    // Each keystroke in the three name fields reruns the whole search with the other filters as
    // they stand. textEdited fires only for user edits, so setting these texts from code does not
    // requery.
    for (QLineEdit* kutu : {ui->adiEdit, ui->soyadiEdit, ui->firmaAdiEdit})
        connect(kutu, &QLineEdit::textEdited, this, guarded([this] { AdvGlassButton1Click(); }));
}

// Creates the form of that class over the window, presets its fields and shows it (FormRegistry::open).
void BalancePanel::formac(const QString& sinif, const QVariantMap& alanlar, const std::function<void(QWidget&)>& hazirla)
{
    FormRegistry::instance().open(sinif, window(), alanlar, hazirla);
}

// Returns an empty map when there is no current row, otherwise only cariid taken from the list's
// id. Callers either test isEmpty or end up reading an invalid value.
QVariantMap BalancePanel::secilicari() const
{
    const Dataset& liste = dm->anacariquery;
    if (!liste.isOpen() || liste.isEmpty())
        return {};
    return {{QStringLiteral("cariid"), liste.value(QStringLiteral("id"))}};
}

void BalancePanel::sqlMemoGosterGizle()
{
    // The text is refreshed before the toggle, so showing the memo always gives the statement as
    // it currently stands. isHidden makes each call flip the visibility.
    ui->sqlMemo->setPlainText(bakiyeSorgusuMetni());
    ui->sqlMemo->setVisible(ui->sqlMemo->isHidden());
}

// The customer's card on its movements page. When it cannot be opened (the row went stale under
// another workstation, say), the list is read afresh for the user to try again.
void BalancePanel::cariListeDblClick()
{
    const QVariantMap cari = secilicari();
    if (cari.isEmpty())
        return;
    try {
        formac(QStringLiteral("Tcarikartform"), cari, [this](QWidget& kart) { cariHareketSayfasi(kart); });
    } catch (const std::exception&) {
        Dialogs::message(QStringLiteral("Lütfen tekrar deneyiniz"));
        // Both datasets are closed so neither keeps the stale rows. AdvGlassButton1Click then
        // rebuilds and reopens only the list, using the current filters.
        dm->anacariquery.close();
        dm->cariquery.close();
        AdvGlassButton1Click();
    }
}

void BalancePanel::cariHareketSayfasi(QWidget& kart)
{
    // The card fills its movement page when it comes to the front, so it is brought there once shown.
    QTimer::singleShot(0, &kart, [&kart] {
        auto* sayfalar = kart.findChild<QTabWidget*>(QStringLiteral("AdvOfficePager1"));
        auto* sayfa = kart.findChild<QWidget*>(QStringLiteral("AdvOfficePager12"));
        if (sayfalar && sayfa && sayfalar->isTabVisible(sayfalar->indexOf(sayfa)))
            sayfalar->setCurrentWidget(sayfa);
    });
}

void BalancePanel::grupgetir()
{
    // Only grupadi is kept. Index -1 leaves the combo empty, so no group filter applies until one
    // is chosen.
    const QStringList adlar = sutunMetinleri(QStringLiteral(" select * from carigruplar where id is not null"), QStringLiteral("grupadi"));
    ui->grupCombo->clear();
    ui->grupCombo->addItems(adlar);
    ui->grupCombo->setCurrentIndex(-1);
}

void BalancePanel::rootgetir()
{
    const QStringList adlar = sutunMetinleri(QStringLiteral(" select * from rootgruplar where id is not null"), QStringLiteral("rootadi"));
    ui->rootCombo->clear();
    // The blank first item lets the root filter be cleared. Adding to the cleared combo makes it
    // current, and its empty text adds no condition.
    ui->rootCombo->addItem(QString());
    ui->rootCombo->addItems(adlar);
}

void BalancePanel::AdvGlassButton1Click()
{
    // "TOPLAM" is checked before anything runs: text that is not an amount never reaches the statement.
    const QString toplamMetni = ui->toplamEdit->text().trimmed();
    std::optional<Amount> toplam;
    if (!toplamMetni.isEmpty()) {
        toplam = Amount::tryParseTurkish(toplamMetni);
        if (!toplam) {
            Dialogs::message(InputRefusal::amount(QStringLiteral("TOPLAM")));
            ui->toplamEdit->setFocus();
            return;
        }
    }
    // Without a date range the sums are every movement's, which caribakiye keeps per customer: read
    // there they cost one row per customer instead of a pass over all movements. A range sums its own
    // movements, found through the date's index.
    const bool aralikli = ui->islemTarihiCheck->isChecked() || ui->vadeTarihiCheck->isChecked();
    QStringList sql = aralikli ? QStringList{QStringLiteral(" Select c.*,  sum(alacak) as alacak,sum(borc) as borc,sum(borc-alacak) as toplam, c.sonislemtarihi as tarih "),
                                             QStringLiteral(" from carihareketler ch inner join cari c on ch.cari=c.id")}
                               : QStringList{BalanceTotals::selectList(), BalanceTotals::fromClause()};
    // Both statement shapes share these base conditions, so every later filter can simply start
    // with and.
    sql << QStringLiteral(" where c.id is not null") << QStringLiteral(" and silindi=0");
    QVariantMap degerler;
    // benzer adds a condition only for non-empty text and binds the value with % on both sides, so
    // the text matches anywhere: Ali becomes %Ali%. Values are bound, never pasted into the
    // statement.
    const auto benzer = [&](const QString& kosul, const QString& ad, const QString& metin) {
        if (metin.isEmpty())
            return;
        sql << kosul + QStringLiteral(" :") + ad;
        degerler.insert(ad, QStringLiteral("%") + metin + QStringLiteral("%"));
    };
    benzer(QStringLiteral(" and cari_adi like"), QStringLiteral("adi"), ui->adiEdit->text());
    benzer(QStringLiteral(" and cari_soyadi like"), QStringLiteral("soyadi"), ui->soyadiEdit->text());
    benzer(QStringLiteral(" and firma_adi like"), QStringLiteral("firma"), ui->firmaAdiEdit->text());
    // aralik binds two named values per range, such as tarihbas and tarihbit, as TarihSet texts.
    // Both ends of the range are inclusive.
    const auto aralik = [&](const QString& sutun, const QString& ad, const QDate& bas, const QDate& bit) {
        sql << QStringLiteral(" and %1>= :%2bas").arg(sutun, ad) << QStringLiteral(" and  %1<= :%2bit").arg(sutun, ad);
        degerler.insert(ad + QStringLiteral("bas"), TarihSet(bas));
        degerler.insert(ad + QStringLiteral("bit"), TarihSet(bit));
    };
    if (ui->islemTarihiCheck->isChecked())
        aralik(QStringLiteral("ch.tarih"), QStringLiteral("tarih"), ui->islemTarihi1->date(), ui->islemTarihi2->date());
    if (ui->vadeTarihiCheck->isChecked())
        aralik(QStringLiteral("ch.vadetarihi"), QStringLiteral("vade"), ui->vadeTarihi1->date(), ui->vadeTarihi2->date());
    // grupCombo is editable, so whatever text is typed there becomes the pattern, not only a
    // listed group.
    benzer(QStringLiteral(" and  Grup like"), QStringLiteral("grup"), ui->grupCombo->currentText());
    benzer(QStringLiteral(" and  root like"), QStringLiteral("root"), ui->rootCombo->currentText());
    // Only the range form aggregates over movements, so only it needs the group by.
    if (aralikli)
        sql << QStringLiteral("  group by c.id ");

    QStringList having;   // over the sum: a having clause after a group, a plain condition on the totals
    // The range form names its sum toplam, which a having clause can test. The totals form tests
    // BalanceTotals::balance() as a plain expression.
    const QString toplamIfadesi = aralikli ? QStringLiteral("toplam") : BalanceTotals::balance();
    const QString kosul = ui->toplamKosulCombo->currentText();
    // The amount condition applies only when TOPLAM parsed and the operator is one of the three.
    // For example, > with 1000 gives toplam > :toplam, bound to that Amount.
    if (toplam && (kosul == QLatin1String("=") || kosul == QLatin1String(">") || kosul == QLatin1String("<"))) {
        having << QStringLiteral("%1 %2 :toplam").arg(toplamIfadesi, kosul);
        degerler.insert(QStringLiteral("toplam"), QVariant::fromValue(*toplam));
    }
    // TÜMÜ adds nothing. Debtors need a positive balance and creditors a negative one, so a zero
    // balance appears only under TÜMÜ.
    const QString durum = ui->durumCombo->currentText();
    if (durum == QStringLiteral("BORÇLULAR"))
        having << toplamIfadesi + QStringLiteral(" >0");
    else if (durum == QStringLiteral("ALACAKLILAR"))
        having << toplamIfadesi + QStringLiteral(" <0");
    // After a group by, a sum can be tested only in having. The totals form has no group, so its
    // conditions join the where clause with and.
    if (!having.isEmpty())
        sql << (aralikli ? QStringLiteral(" having ") : QStringLiteral(" and ")) + having.join(QStringLiteral(" and "));

    // The statement and its values are kept without their order, so cariListeSort and
    // bakiyeSorgusuMetni can rebuild them. Clearing bakiyeSiralama puts the order back to the
    // default.
    bakiyeSorgusu = sql;
    bakiyeDegerleri = degerler;
    bakiyeSiralama.clear();
    Dataset& liste = dm->anacariquery;
    liste.close();
    liste.clearParams();
    // Close, clear, set, bind, open. Clearing first drops the values of an earlier search whose
    // filters are now empty.
    liste.setSql(sql + QStringList{QStringLiteral(" order by  c.sonislemtarihi asc")});
    for (auto it = degerler.cbegin(); it != degerler.cend(); ++it)
        liste.param(it.key()) = it.value();
    liste.open();   // its afterScroll fills the current customer's details, once
    ui->sqlMemo->setPlainText(bakiyeSorgusuMetni());
}

void BalancePanel::cariListeSort(int column)
{
    Dataset& liste = dm->anacariquery;
    // There is nothing to sort before the first search or while the list is closed.
    if (bakiyeSorgusu.isEmpty() || !liste.isOpen())
        return;
    const auto* model = ui->cariListeGrid->datasetModel();
    if (!model || column < 0 || column >= model->columns().size())
        return;
    // Each click flips the one direction flag, whichever column is clicked, so consecutive clicks
    // alternate between ascending and descending.
    bakiyeAzalan = !bakiyeAzalan;
    // The field comes from the grid's own column list, never from the user.
    bakiyeSiralama = QStringLiteral(" ORDER BY ") + model->columns().at(column).field + (bakiyeAzalan ? QStringLiteral("  DESC") : QString());
    // Reruns the saved statement with the saved values, so filter edits made since the last search
    // do not apply to the sorted list.
    liste.close();
    liste.clearParams();
    liste.setSql(bakiyeSorgusu + QStringList{bakiyeSiralama});
    for (auto it = bakiyeDegerleri.cbegin(); it != bakiyeDegerleri.cend(); ++it)
        liste.param(it.key()) = it.value();
    liste.open();
}

QString BalancePanel::bakiyeSorgusuMetni() const
{
    // For reading only: the values are shown where they are bound, quoted as SQL would quote them.
    QString metin = (bakiyeSorgusu + QStringList{bakiyeSiralama.isEmpty() ? QStringLiteral(" order by  c.sonislemtarihi asc") : bakiyeSiralama})
                        .join(QLatin1Char('\n'));
    // Matches each :name. A name without a saved value stays as written.
    static const QRegularExpression ad(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    QString sonuc;
    qsizetype son = 0;
    for (auto it = ad.globalMatch(metin); it.hasNext();) {
        const auto m = it.next();
        if (!bakiyeDegerleri.contains(m.captured(1)))
            continue;
        const QVariant v = bakiyeDegerleri.value(m.captured(1));
        // Amounts are written unquoted by Amount::toSql. Every other value is quoted with inner
        // quotes doubled, so it's becomes 'it''s'.
        const QString deger = v.userType() == qMetaTypeId<Amount>()
            ? v.value<Amount>().toSql()
            : QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        // Copies the text between matches followed by each replacement; the tail after the last
        // match is appended on return.
        sonuc += metin.mid(son, m.capturedStart() - son) + deger;
        son = m.capturedEnd();
    }
    return sonuc + metin.mid(son);
}

void BalancePanel::cariListeDataChange()
{
    const Dataset& liste = dm->anacariquery;
    const bool var = liste.isOpen() && !liste.isEmpty();
    // Every entry, including the quick submenu's, follows whether the list has a current row.
    for (QAction* a : cariMenuGirisleri) {
        a->setEnabled(var);
        // The quick entries keep their keys on the list: they must not open for nobody.
        if (a->menu())
            for (QAction* alt : a->menu()->actions())
                alt->setEnabled(var);
    }
    if (onlineOdemeAction) {
        // Off at this workstation, the entry is not offered at all (a hidden entry's key does nothing either).
        onlineOdemeAction->setVisible(onlineOdemeAcik());
        onlineOdemeAction->setEnabled(var);
    }
    // With no customer, the details are hidden and no detail query runs.
    if (!var) {
        ui->cariHareketBilgileriGroup->setVisible(false);
        ui->cariPager->setVisible(false);
        return;
    }
    try {
        ui->cariHareketBilgileriGroup->setVisible(true);
        const QVariant cari = liste.value(QStringLiteral("id"));
        // The list's toplam feeds both the words and the total label. Under a date range, that
        // figure covers only the range.
        const Amount toplam = Amount::fromVariant(liste.value(QStringLiteral("toplam")));
        ui->cariYaziLabel->setText(AmountInWords::tutariyaziyacevir(1, 1, toplam));
        ui->cariToplamLabel->setText(TurkishFormat::money(toplam));

        Dataset& hareket = dm->anacarihareket;
        // Only the 50 newest movements and follow-ups are loaded, while cariharekethesapla sums
        // the labels over all of the customer's movements.
        hareket.reopen({QStringLiteral(" Select * from carihareketler "), QStringLiteral(" where cari = :cari"),
                        QStringLiteral(" order by id desc limit 50 ")}, {{QStringLiteral("cari"), cari}});

        Dataset& takip = dm->anacariuhtquery;
        takip.reopen({QStringLiteral(" Select * from urunhizmettakip "), QStringLiteral(" where cari = :cari"),
                      QStringLiteral(" order by bitistarih desc limit 50 ")}, {{QStringLiteral("cari"), cari}});

        // Runs after the movements reopen, because it reads the customer id from their current
        // row.
        cariharekethesapla();

        Dataset& plan = dm->anacaritaksitquery;
        // Only plans with something remaining are loaded. The installments tab shows only when
        // there is one, and the plan's afterScroll loads its payments.
        plan.reopen({QStringLiteral(" Select * from taksitler where cari= :cid and id is not null"), QStringLiteral(" and kalan>0 ")},
                    {{QStringLiteral("cid"), cari}});
        ui->cariPager->setTabVisible(ui->cariPager->indexOf(ui->cariTaksitPage), !plan.isEmpty());
        ui->cariPager->setVisible(true);
    } catch (const std::exception&) {
        // The details of one customer are a convenience: the list stays usable.
    }
}

void BalancePanel::cariharekethesapla()
{
    const Dataset& hareket = dm->anacarihareket;
    const QString tl = QStringLiteral(" TL");
    // With no movements, the figures read zero. The previous customer's firm name and group
    // colours are left as they were.
    if (!hareket.isOpen() || hareket.isEmpty()) {
        ui->cariBorcLabel->setText(QStringLiteral("0 TL"));
        ui->cariAlacakLabel->setText(QStringLiteral("0 TL"));
        ui->cariBakiyeLabel->setText(QStringLiteral("0 TL"));
        ui->cariDurumLabel->setText(QStringLiteral("Cari Borç Alacaksız"));
    } else {
        const Dataset& liste = dm->anacariquery;
        // The customer id comes from the movement row, not the list, so the sums belong to the
        // customer whose movements are shown.
        const QVariant cari = hareket.value(QStringLiteral("cari"));
        if (liste.isOpen() && !liste.isEmpty())
            ui->cariFirmaLabel->setText(liste.value(QStringLiteral("firma_adi")).toString());
        const Statements st(dm->connection());
        const auto toplam = [&](const QString& sutun) {
            // Each call sums one column over every movement of the customer, not only the 50 that
            // are loaded.
            return st.first({QStringLiteral("Select Sum(%1) as borctutar  from carihareketler where Id is not null").arg(sutun),
                             QStringLiteral(" and  cari = :cari")},
                            {{QStringLiteral("cari"), cari}})
                ->amount(QStringLiteral("borctutar"));
        };
        const Amount b = toplam(QStringLiteral("borc"));
        const Amount a = toplam(QStringLiteral("alacak"));
        // fark is debit minus credit: positive means owing, negative means in credit. For example,
        // 500 borç and 200 alacak give 300, shown red on white.
        const Amount fark = b - a;
        ui->cariBorcLabel->setText(TurkishFormat::money(b) + tl);
        ui->cariAlacakLabel->setText(TurkishFormat::money(a) + tl);
        ui->cariBakiyeLabel->setText(CustomerBalance::amountText(fark));
        ui->cariDurumLabel->setText(CustomerBalance::status(fark));
        // Owing red on white, in credit blue, settled green.
        QColor zemin = Qt::red, yazi = Qt::white;
        if (fark < Amount()) {
            zemin = Qt::blue;
            yazi = Qt::black;
        } else if (fark.isZero()) {
            zemin = Qt::green;
            yazi = Qt::black;
        }
        QPalette renk = ui->cariHareketBilgileriGroup->palette();
        renk.setColor(QPalette::Window, zemin);
        renk.setColor(QPalette::WindowText, yazi);
        ui->cariHareketBilgileriGroup->setPalette(renk);
    }

    // Every movement's sums: the customers' totals and the movements of no customer, which the totals
    // leave out. The same figures as summing every movement, without the pass over all of them.
    const std::optional<Record> t = Statements(dm->connection())
        .first({QStringLiteral("Select Sum(alacak) as alacak,  Sum(borc) as borc, Sum(toplam) as toplam from ("),
                QStringLiteral(" select ") + BalanceTotals::columns() + QStringLiteral(" from caribakiye b"),
                QStringLiteral(" union all select alacak, borc, borc-alacak from carihareketler where cari is null) t")});
    ui->toplamBorcLabel->setText(TurkishFormat::money(t->amount(QStringLiteral("borc"))));
    ui->toplamAlacakLabel->setText(TurkishFormat::money(t->amount(QStringLiteral("alacak"))));
    QString bakiye = TurkishFormat::money(t->amount(QStringLiteral("toplam")));
    // Only the sign is stripped, so a negative total shows as its absolute amount.
    if (bakiye.startsWith(QLatin1Char('-')))
        bakiye.remove(0, 1);
    ui->toplamBakiyeLabel->setText(bakiye);
}

// "Seçili Cariye Sms Gönder": a typed text to the listed customer's mobile, logged under that customer.
void BalancePanel::seciliCariyeSms()
{
    const Dataset& q = dm->anacariquery;
    if (!q.isOpen() || q.isEmpty())
        return;
    // Only customers with smsbilgi 1 may be messaged; the bulk message applies the same rule.
    if (q.value(QStringLiteral("smsbilgi")).toInt() != 1) {
        Dialogs::message(QStringLiteral("Bu cariye sms gönderim izni aktif değil"));
        return;
    }
    const std::optional<QString> metin =
        Dialogs::input(QStringLiteral("Lütfen Sms Metni Yazınız"), QStringLiteral("SMS BİLGİLENDİRME"));
    // A cancelled dialog returns nothing and stops silently, while a confirmed empty text gets a
    // message.
    if (!metin)
        return;
    if (metin->isEmpty()) {
        Dialogs::message(QStringLiteral("Mesajınız Gönderilemedi. Lütfen Mesaj Metni Yazınız"));
        return;
    }
    if (Dialogs::question(QStringLiteral("Cariye Bakiye Bilgilendirmesi Yapmak İstediğinize Emin Misiniz?"),
                          QStringLiteral("Bilgilendirme Mesajı"))
        != QMessageBox::Yes)
        return;
    const QString gsm = q.value(QStringLiteral("gsm")).toString();
    // Without a mobile number, nothing is sent and nothing is said.
    if (!gsm.isEmpty())
        Sms::gonder(gsm, *metin, true, currentUserId(), Sms::Recipient{q.value(QStringLiteral("id")).toLongLong(), 0});
}

// "Borç Bilgilendirmesi Yap": every listed customer who allows SMS gets their balance, silently; each log
// row names the customer messaged. The balance told is the customer's own over all movements: the
// list's figure may cover only its date range.
void BalancePanel::borcBilgilendirmesi()
{
    if (Dialogs::question(QStringLiteral("Cariye Bakiye Bilgilendirmesi Yapmak İstediğinize Emin Misiniz?"),
                          QStringLiteral("Bilgilendirme Mesajı"))
        != QMessageBox::Yes)
        return;
    const Dataset& q = dm->anacariquery;
    // The question comes first, so a closed list ends quietly even after a yes.
    if (!q.isOpen())
        return;
    // Reads each row by field index without moving the current row, so details and menus are not
    // reloaded per customer. A missing field reads as invalid, whose toInt of 0 skips the row.
    const auto deger = [&q](int row, const char* ad) {
        const int i = q.fieldIndex(QString::fromLatin1(ad));
        return i < 0 ? QVariant() : q.valueAt(row, i);
    };
    // Balances are read through the current posting session's statements, not through the list's
    // connection.
    const Statements st(currentSession());
    for (int row = 0; row < q.recordCount(); ++row) {
        if (deger(row, "smsbilgi").toInt() != 1)
            continue;
        const CustomerBalance::Figures f = CustomerBalance::of(st, deger(row, "id"));
        const QString metin = QStringLiteral("SAYIN : ") + deger(row, "cari_adi").toString() + QLatin1Char(' ')
            + deger(row, "cari_soyadi").toString() + QLatin1Char(',') + QStringLiteral(" Firmamıza toplam bakiyeniz ")
            + CustomerBalance::unsignedText(f.bakiye()) + QStringLiteral(" dir. Bilginize.");
        const QString gsm = deger(row, "gsm").toString();
        if (!gsm.isEmpty())
            Sms::gonder(gsm, metin, false, currentUserId(), Sms::Recipient{deger(row, "id").toLongLong(), 0});
    }
}

// "Online Ödeme Al": the company's payment page for the listed customer's debt.
void BalancePanel::onlineOdemeAl()
{
    const Dataset& q = dm->anacariquery;
    if (!q.isOpen() || q.isEmpty()) {
        Dialogs::message(QStringLiteral("Lütfen önce bir cari seçiniz."));
        return;
    }
    // ayarlarquery is opened if needed before the company setting is looked up.
    if (!dm->ayarlarquery.isOpen())
        dm->ayarlarquery.open();
    // A blank page address stops here with a message instead of opening the form with no address.
    const QString sayfa = CompanySettings::text(QStringLiteral("onlineodeme1")).trimmed();
    if (sayfa.isEmpty()) {
        Dialogs::message(QStringLiteral("Online ödeme sayfasının adresi şirket ayarlarında tanımlı değil."));
        return;
    }
    // PaymentLink::address builds the address passed to the form from the page plus the listed
    // customer's name and surname.
    formac(QStringLiteral("Tpaypalform"),
           {{QStringLiteral("odemeadresi"), PaymentLink::address(sayfa, q.value(QStringLiteral("cari_adi")).toString(),
                                                               q.value(QStringLiteral("cari_soyadi")).toString())}});
}
