/*
 * The stock card screen: a list of cards in the shared dataset dm->stokquery, and pages for the
 * current card's boxes, movements, units and prices. Each move in the list runs
 * stokqueryAfterScroll. It reopens the movement, unit and price datasets for that card, fills the
 * boxes through kartgoster and writes back the stored quantity when it differs from the movements.
 * islemmodu switches between viewing and editing, and kayitmodu makes kaydetButtonClick insert or
 * update. anasql keeps the list's last statement without its limit, for header sorting.
 * topluIslem_ and esitleme_ keep the scroll handler out of bulk barcode posting and out of its own
 * refresh.
 */
#include "stock/stokekranform.h"

#include "app/anaekranform.h"
#include "app/companystatements.h"
#include "app/conversions.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/postingsession.h"
#include "app/reports.h"
#include "app/tdm.h"
#include "app/workstationsettings.h"
#include "platform/amount.h"
#include "platform/databinder.h"
#include "platform/datagrid.h"
#include "platform/datanavigator.h"
#include "platform/dataset.h"
#include "platform/datasetmodel.h"
#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/inputlimits.h"
#include "platform/likepattern.h"
#include "platform/readonlydelegate.h"
#include "platform/report/reportcomponent.h"
#include "platform/turkishformats.h"
#include "postings/stockcards.h"
#include "stock/birimform.h"
#include "stock/grupform.h"
#include "stock/markaform.h"
#include "stock/stockfilter.h"
#include "stock/stocklistcolours.h"
#include "stock/stockquantity.h"
#include "stock/stokgircikform.h"

#include "ui_stokekranform.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QScopedValueRollback>
#include <QSet>
#include <limits>
#include <optional>
#include <stdexcept>

PELMORA_REGISTER_FORM(Tstokekranform);

namespace {
// These texts are compared with what the combos show and with kayitmodu, so they must match the
// form's item texts exactly, letter for letter and with the Turkish capitals.
const QString YeniKayit = QStringLiteral("Yeni Kayıt");
const QString Duzenle = QStringLiteral("Düzenle");
const QString Seciniz = QStringLiteral("SEÇİNİZ");
const QString TumFiyatlar = QStringLiteral("TÜM FİYATLAR");
const QString AlisFiyatlari = QStringLiteral("ALIŞ FİYATLARI");
const QString SatisFiyatlari = QStringLiteral("SATIŞ FİYATLARI");
// Compared with a movement's kind after its dots are removed, so both "GİRİŞ" and a dotted
// spelling of it colour the row green.
const QString Giris = QStringLiteral("GİRİŞ");

// Every barcode and code lookup bounds its retries, so a full code space ends with a message.
constexpr int EnFazlaDeneme = 10000;

// The number of a code that is the prefix (any letter case, as the server compares) followed by
// digits only, when it fits in 64 bits.
std::optional<qint64> kodNumarasi(const QString& kod, const QString& onek)
{
    // Example: kod "stk0042" with onek "STK" passes the prefix test and gives 42. A code that is
    // the prefix alone is refused by the size test, because it has no digits.
    if (kod.size() <= onek.size() || TurkishFormat::toUpper(kod.left(onek.size())) != TurkishFormat::toUpper(onek))
        return std::nullopt;
    const QString rakamlar = kod.mid(onek.size());
    // Only the ASCII digits 0 to 9 pass, so a sign or a letter such as "STK12A" gives no number,
    // and toLongLong never sees "+" or "-".
    for (const QChar c : rakamlar)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    // A run of digits too long for qint64, for example twenty digits, makes ok false, and the code
    // is passed over.
    const qint64 n = rakamlar.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// The EAN-13 check digit of twelve digits: weights 1 and 3 from the left.
int kontrolHanesi(const QString& onIkiHane)
{
    // Example for "869000000001": 8·1 + 6·3 + 9·1 + 1·3 = 38, so the check digit is (10 − 8) % 10
    // = 2. The outer % 10 turns a sum that ends in 0 into 0 rather than 10.
    int toplam = 0;
    for (int i = 0; i < onIkiHane.size(); ++i)
        toplam += onIkiHane.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    return (10 - toplam % 10) % 10;
}

// What a box of the card holds: a line edit's or combo box's text, a memo's plain text.
QString kutuMetni(const QWidget* kutu)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(kutu))
        return e->text();
    if (const auto* c = qobject_cast<const QComboBox*>(kutu))
        return c->currentText();
    if (const auto* m = qobject_cast<const QPlainTextEdit*>(kutu))
        return m->toPlainText();
    // A widget of another type gives an empty text. All the boxes kartKutulari lists are line
    // edits, combos or the memo.
    return {};
}

QString metin(const QVariant& v)
{
    // A null database value shows as an empty box.
    return v.isNull() ? QString() : v.toString();
}
}

Tstokekranform::Tstokekranform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tstokekranform>())
{
    ui->setupUi(this);
    // kart_ is the form's own dataset, which kartgoster uses to read one card apart from the list
    // in dm->stokquery.
    kart_.setConnectionName(Tdm::MyConnection1);
    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);
    // Each card box takes no more characters than its stokkartlar column allows. kaydetButtonClick
    // checks the same limits again before writing.
    for (const auto& [sutun, kutu] : kartKutulari())
        InputLimits::limitLength(kutu, dm->connection(), QStringLiteral("stokkartlar"), QString::fromLatin1(sutun));

    ui->birimNavigator->setDataset(&dm->stokbirimlerquery);
    ui->fiyatNavigator->setDataset(&dm->stokfiyatlarquery);
    for (DataNavigator* n : {ui->birimNavigator, ui->fiyatNavigator})
        n->setVisibleButtons({DataNavigator::First, DataNavigator::Prior, DataNavigator::Next, DataNavigator::Last,
                              DataNavigator::Insert, DataNavigator::Delete, DataNavigator::Edit, DataNavigator::Post,
                              DataNavigator::Cancel, DataNavigator::Refresh});
    // The unit grid's cells can be typed into, except the flag the program keeps.
    ui->birimGrid->setItemDelegateForColumn(3, new ReadOnlyDelegate(ui->birimGrid));
    // A price entered under a filter is of the filter's kind, as a row being entered becomes when the
    // filter changes; otherwise it would have no kind and no price list would show it.
    connect(ui->fiyatNavigator, &DataNavigator::pressed, this, [this](DataNavigator::Button b) {
        Dataset& f = dm->stokfiyatlarquery;
        if (b != DataNavigator::Insert || f.state() != Dataset::State::Insert)
            return;
        const QString tur = ui->fiyatFiltreCombo->currentText() == AlisFiyatlari ? QStringLiteral("1") : QStringLiteral("2");
        f.setValue(QStringLiteral("tur"), tur);
        ui->turEdit->setText(tur);
    });

    stoklisterenklendir(ui->stokGrid);
    // Movements: entries green, everything else red, in white.
    ui->hareketGrid->setItemDelegate(new RowColours(
        [](const QModelIndex& i) -> std::optional<RowColour> {
            // Column 2 of the movement grid holds the kind of movement.
            QString tur = i.sibling(i.row(), 2).data().toString();
            tur.remove(QLatin1Char('.'));
            return RowColour{Qt::white, tur == Giris ? QColor(Qt::darkGreen) : QColor(Qt::red)};
        },
        ui->hareketGrid));

    for (QLineEdit* e : {ui->barkodNo2Edit, ui->kdvEdit, ui->minSeviyeEdit, ui->fiyatAltEdit, ui->fiyatUstEdit})
        NumericKeyFilter::install(e);
    // These boxes report their focus-out to eventFilter: the code box checks the code, and the
    // three search boxes start a search.
    for (QLineEdit* e : {ui->sorguBarkodEdit, ui->sorguKodEdit, ui->sorguAdEdit, ui->stokKoduEdit})
        e->installEventFilter(this);
    new FormKeyHandler(this, FormKeyHandler::Keys::EnterAndEsc);

    // Order matters. The connections come first, then view mode, which disables the card boxes and
    // sets the buttons from the list's state. The three card pages stay hidden until a card is
    // shown.
    baglantilariKur();
    islemmodu(false);
    sayfalariGoster(false);
}

Tstokekranform::~Tstokekranform() = default;

void Tstokekranform::baglantilariKur()
{
    const auto tikla = [this](QAbstractButton* b, std::function<void()> is) {
        connect(b, &QAbstractButton::clicked, this, guarded(std::move(is)));
    };
    tikla(ui->yeniKayitButton, [this] { yeniKayitButtonClick(); });
    tikla(ui->duzenleButton, [this] { duzenleButtonClick(); });
    tikla(ui->silButton, [this] { silButtonClick(); });
    tikla(ui->kaydetButton, [this] { kaydetButtonClick(); });
    tikla(ui->iptalButton, [this] { iptalButtonClick(); });
    tikla(ui->yazdirButton, [this] { raporla(QStringLiteral("raporlar/stoklistesi.fr3")); });
    tikla(ui->kapatButton, [this] { close(); });
    tikla(ui->etiketBasButton, [this] { etiketBasButtonClick(); });
    tikla(ui->stokKopyalaButton, [this] { stokKopyalaButtonClick(); });
    tikla(ui->topluBarkodButton, [this] { topluBarkodButtonClick(); });
    tikla(ui->stokSorgulaButton, [this] { sorgula(); });
    tikla(ui->stokListesiButton, [this] { raporla(QStringLiteral("raporlar/stoklistesi.fr3")); });
    tikla(ui->stokHareketleriButton, [this] { raporla(QStringLiteral("raporlar/Stokhareketleri.fr3")); });
    tikla(ui->stokFiyatlariButton, [this] { raporla(QStringLiteral("raporlar/Stokfiyatlar.fr3")); });
    tikla(ui->topluStokHareketleriButton, [this] { raporla(QStringLiteral("raporlar/toplustokhareket.fr3")); });
    tikla(ui->barkodOlusturButton, [this] { barkodOlusturButtonClick(); });
    tikla(ui->cokluBarkodButton, [this] { ui->cokluBarkodGroup->show(); });
    tikla(ui->ekraniKapatButton, [this] { ui->cokluBarkodGroup->hide(); });
    tikla(ui->grupEkleButton, [this] { grupEkleButtonClick(); });
    tikla(ui->araGrupEkleButton, [this] { araGrupEkleButtonClick(); });
    tikla(ui->altGrupEkleButton, [this] { altGrupEkleButtonClick(); });
    tikla(ui->markaEkleButton, [this] { markaEkleButtonClick(); });
    tikla(ui->birimEkleButton, [this] { birimEkleButtonClick(); });
    tikla(ui->yeniGirisButton, [this] { yeniGirisButtonClick(); });
    tikla(ui->yeniCikisButton, [this] { yeniCikisButtonClick(); });
    tikla(ui->stokSilButton, [this] { stokSilButtonClick(); });
    tikla(ui->anaBirimYapButton, [this] { anaBirimYapButtonClick(); });
    tikla(ui->fiyatTanimGuncelleButton, [this] { fiyatTanimGuncelleButtonClick(); });

    // QComboBox::activated fires only when the user picks an item. Texts that kartgoster sets
    // therefore never reload the child group combos. Picking a main group lists its mid groups,
    // and picking a mid group lists its sub groups.
    connect(ui->grubuCombo, &QComboBox::activated, this,
            guarded([this] { ggrupgetir(ui->araGrubuCombo, ui->grubuCombo->currentText()); }));
    connect(ui->araGrubuCombo, &QComboBox::activated, this,
            guarded([this] { ggrupgetir(ui->altGrubuCombo, ui->araGrubuCombo->currentText()); }));
    connect(ui->fiyatFiltreCombo, &QComboBox::activated, this, guarded([this] { fiyatFiltreComboChange(); }));
    // Turning to the price page can create the card's missing price rows, through sayfalarChange.
    connect(ui->sayfalar, &QTabWidget::currentChanged, this, guarded([this] { sayfalarChange(); }));
    connect(ui->stokGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            guarded([this](int column) { stokGridTitleClick(column); }));

    Dataset& stok = dm->stokquery;
    // Every move in the list reloads the card's pages.
    connect(&stok, &Dataset::afterScroll, this, [this] { stokqueryAfterScroll(); });
    Dataset& birimler = dm->stokbirimlerquery;
    // The "ana birim" button depends on both the unit row and the card's anabirim value. It is
    // worked out again on every change of either one.
    for (auto signal : {&Dataset::afterScroll, &Dataset::stateChanged, &Dataset::rowsReset})
        connect(&birimler, signal, this, [this] { anaBirimDugmesi(); });
    connect(&stok, &Dataset::rowChanged, this, [this] { anaBirimDugmesi(); });
}

void Tstokekranform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example restoring a minimised window.
    // Only a show made by the program reopens the list through FormShow.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

bool Tstokekranform::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // Leaving for another control, not for another window or a popup.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A focus change caused by switching windows or by opening a popup is ignored. This keeps
        // a combo's drop-down or another window from starting a search or a code check.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == ui->stokKoduEdit)
                runGuarded([this] { stokkodkontrol(); });
            else if (auto* e = qobject_cast<QLineEdit*>(watched); e && !e->text().isEmpty())
                runGuarded([this] { sorgula(); });
        }
    }
    // The event is never consumed here, so the line edit still handles its focus-out as usual.
    return QDialog::eventFilter(watched, event);
}

// --- opening and the list ---

void Tstokekranform::FormShow()
{
    sayfalariGoster(false);
    // listeyiAc also records this statement, without its limit, in anasql.
    listeyiAc({QStringLiteral(" Select * from stokkartlar where id is not null and silindi=0 ")});
    if (stokid > 0) {
        // Opened on one card: that card alone, deleted or not, as the quick search listed it.
        Dataset& stok = dm->stokquery;
        stok.close();
        // Opened for one card, the list holds only that card. anasql still holds the general list
        // from the line above, so a header click afterwards lists and sorts all live cards.
        stok.setSql({QStringLiteral(" Select * from stokkartlar where id is not null"), QStringLiteral("  and id=:sid")});
        stok.param(QStringLiteral("sid")) = stokid;
        stok.open();
    }
    grupbirimgetir();
    markagetir();
    // dugmeleriAyarla disables "Yeni Kayıt" on an empty list. It is turned back on here so that
    // the first card can still be added.
    if (dm->stokquery.isEmpty())
        ui->yeniKayitButton->setEnabled(true);
    QWidget* const sayfa[] = {ui->kartSayfasi, ui->hareketSayfasi, ui->birimSayfasi, ui->fiyatSayfasi};
    // The array follows acilisSayfasi_'s order (card, movements, units, prices), so its value must
    // be 0 to 3.
    ui->sayfalar->setCurrentWidget(sayfa[int(acilisSayfasi_)]);
}

// The form's own list: the first 25 cards in the server's order, without a sort of its own.
void Tstokekranform::listeyiAc(const QStringList& satirlar)
{
    Dataset& stok = dm->stokquery;
    // A pending edit is cancelled before closing, so it is neither posted nor left hanging on a
    // closed dataset.
    if (stok.isEditing())
        stok.cancel();
    stok.close();
    // Parameters left by a search or by the one-card statement are dropped, since this statement
    // binds none.
    stok.clearParams();
    anasql = satirlar;
    stok.setSql(satirlar);
    stok.addSql(QStringLiteral(" limit 25 "));
    stok.open();
}

void Tstokekranform::sorgula()
{
    StockFilter f;
    f.barkod = ui->sorguBarkodEdit->text();
    f.kod = ui->sorguKodEdit->text();
    f.ad = ui->sorguAdEdit->text();
    // "SEÇİNİZ" stands for no choice, so the group or unit is left out of the filter.
    if (ui->sorguGrupCombo->currentText() != Seciniz)
        f.grup = ui->sorguGrupCombo->currentText();
    if (ui->sorguBirimCombo->currentText() != Seciniz)
        f.birim = ui->sorguBirimCombo->currentText();
    f.fiyatAlt = ui->fiyatAltEdit->text();
    f.fiyatUst = ui->fiyatUstEdit->text();
    Dataset& stok = dm->stokquery;
    if (stok.isEditing())
        stok.cancel();
    f.apply(stok, {QStringLiteral("select * from stokkartlar where Id is not null "), QStringLiteral(" and silindi=0")});
    // The statement is taken after apply, so a header sort keeps the search's conditions.
    anasql = stok.sqlLines();
    stok.open();
}

// The server sorts the whole search; a list the form opened itself loses its limit.
void Tstokekranform::stokGridTitleClick(int column)
{
    Dataset& stok = dm->stokquery;
    if (!stok.isOpen() || stok.isEmpty())
        return;
    const auto* model = ui->stokGrid->datasetModel();
    if (!model || column < 0 || column >= model->columns().size())
        return;
    // The direction flips on every header click, including a click on a different column. A new
    // column therefore continues the alternation rather than starting ascending.
    azalan_ = !azalan_;
    const QString alan = model->columns().at(column).field;   // a field of the layout, never typed text
    stok.close();
    stok.setSql(anasql);
    // Example: anasql followed by " ORDER BY Stok_Adi  DESC" when the click makes azalan_ true.
    stok.addSql(QStringLiteral(" ORDER BY ") + alan + (azalan_ ? QStringLiteral("  DESC") : QString()));
    stok.open();
    ui->stokGrid->horizontalHeader()->setSortIndicatorShown(true);
    ui->stokGrid->horizontalHeader()->setSortIndicator(column, azalan_ ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// A null result means there is no current card. The handlers below test isNull before acting.
QVariant Tstokekranform::kartId() const
{
    const Dataset& stok = dm->stokquery;
    if (!stok.isOpen() || stok.isEmpty())
        return {};
    return stok.value(QStringLiteral("Id"));
}

// --- the pages of the current card ---

void Tstokekranform::sayfalariGoster(bool goster)
{
    // The card page is not in this list, so it always stays visible.
    for (QWidget* sayfa : {ui->hareketSayfasi, ui->birimSayfasi, ui->fiyatSayfasi})
        ui->sayfalar->setTabVisible(ui->sayfalar->indexOf(sayfa), goster);
}

void Tstokekranform::stokqueryAfterScroll()
{
    Dataset& stok = dm->stokquery;
    // During bulk barcode posting each next() is a scroll, and reloading the pages there would
    // cost a query set per row. While the list row is being edited, reopening the pages would drop
    // the edit.
    if (topluIslem_ || (stok.isOpen() && stok.isEditing()))
        return;
    // What goes wrong while a card's pages load leaves the pages as they were.
    try {
        if (!stok.isOpen() || stok.isEmpty()) {
            dugmeleriAyarla();
            return;
        }
        sayfalariGoster(true);
        const QVariant stid = bosisedeger(stok.value(QStringLiteral("Id")), QStringLiteral("0"));
        // A page dataset that is being edited is cancelled before it is reopened on the new card.
        const auto ac = [&stid](Dataset& ds, const char* tablo, const char* sahip, const char* sira) {
            if (ds.isEditing())
                ds.cancel();
            ds.reopen({QStringLiteral("Select *  from %1 where id is not null").arg(QLatin1String(tablo)),
                       QStringLiteral(" and  %1 = :stid").arg(QLatin1String(sahip)), QString::fromLatin1(sira)},
                      {{QStringLiteral("stid"), stid}});
        };
        // Movements and units are listed newest first and prices oldest first.
        ac(dm->stokhareketquery, "stokhareketleri", "stok_id", " order by id desc");
        ac(dm->stokbirimlerquery, "stokbirimler", "stokid", " order by id desc");
        ac(dm->stokfiyatlarquery, "stokfiyatlar", "stokid", " order by id asc ");
        kartgoster();
        // istatistikal may write the quantity and refresh the list, which can bring the scroll
        // back here. esitleme_ above zero keeps that nested pass from writing again.
        istatistikal(stid.toString());
        dugmeleriAyarla();
    } catch (...) {
    }
}

void Tstokekranform::kartgoster()
{
    const QVariant id = kartId();
    if (id.isNull())
        return;
    ui->fiyatFiltreCombo->setCurrentText(TumFiyatlar);
    ui->fiyatGroup->setTitle(TumFiyatlar);

    // The silindi=0 condition means that a deleted card opened alone by FormShow finds no row
    // here, and the error message is shown instead of its boxes.
    Dataset& q = kart_.reopen({QStringLiteral("Select *  from stokkartlar where id is not null"), QStringLiteral(" and id = :id"),
                               QStringLiteral(" and silindi=0"), QStringLiteral(" order by id desc")},
                              {{QStringLiteral("id"), id.toString()}});
    if (q.isEmpty()) {
        Dialogs::message(QStringLiteral("Stok Bilgilerinde Hata"), QStringLiteral("Hata"), QMessageBox::Warning);
        return;
    }
    const auto alan = [&q](const char* ad) { return metin(q.value(QString::fromLatin1(ad))); };
    const std::pair<QLineEdit*, const char*> metinler[] = {
        {ui->barkodNoEdit, "BarkodNo"},   {ui->barkodNo2Edit, "barkodno2"}, {ui->barkodNo3Edit, "barkodno3"},
        {ui->barkodNo4Edit, "barkodno4"}, {ui->barkodNo5Edit, "barkodno5"}, {ui->stokKoduEdit, "Stok_Kodu"},
        {ui->stokAdiEdit, "Stok_Adi"},    {ui->rafEdit, "raf"},             {ui->gozEdit, "goz"},
        {ui->minSeviyeEdit, "minseviye"}};
    for (const auto& [edit, sutun] : metinler)
        edit->setText(alan(sutun));
    const std::pair<QComboBox*, const char*> secimler[] = {{ui->grubuCombo, "Grubu"}, {ui->araGrubuCombo, "araGrubu"},
                                                           {ui->altGrubuCombo, "altGrubu"}, {ui->markaCombo, "marka"},
                                                           {ui->birimCombo, "Birim"}};
    for (const auto& [combo, sutun] : secimler)
        combo->setEditText(alan(sutun));
    // A null VAT rate shows as 0 and a null warranty length as 1.
    ui->kdvEdit->setText(q.value(QStringLiteral("KdvOrani")).isNull() ? QStringLiteral("0") : alan("KdvOrani"));
    ui->grntSurEdit->setText(q.value(QStringLiteral("grnt_sur")).isNull() ? QStringLiteral("1") : alan("grnt_sur"));
    QDate baslangic;
    // A date the field cannot convert throws, and the box then shows today instead.
    try {
        baslangic = q.field(QStringLiteral("grnt_bas")).asDate();
    } catch (const std::exception&) {
    }
    ui->grntBasDate->setDate(baslangic.isValid() ? baslangic : QDate::currentDate());
    stokMiktariGoster(q.field(QStringLiteral("adet")).asAmount());
    // A kdvdurum value not in the combo gives index −1, so the combo shows nothing.
    ui->kdvDurumCombo->setCurrentIndex(ui->kdvDurumCombo->findText(alan("kdvdurum")));
    (alan("stokdurumu") == QLatin1String("1") ? ui->aktifRadio : ui->pasifRadio)->setChecked(true);
    (alan("stokuyari") == QLatin1String("1") ? ui->eksiUyarRadio : ui->uyarmaRadio)->setChecked(true);
    ui->webteGorulsunCheck->setChecked(alan("webgorunum") == QLatin1String("1"));
    ui->hizliUrunCheck->setChecked(alan("hizliurun") == QLatin1String("1"));
    // kart_ is closed once its values are copied into the boxes.
    q.close();
}

void Tstokekranform::istatistikal(const QString& stokid)
{
    const StockQuantity m = stokmiktari(stokid);
    Dataset& stok = dm->stokquery;
    // The stored adet is brought in line with the movements. For example, a stored 10 against
    // movements that leave 12 writes 12 and refreshes the list. Inside the refresh esitleme_ is 1,
    // so the nested call only updates the labels.
    if (esitleme_ == 0 && stok.isOpen() && !stok.isEmpty() && stok.field(QStringLiteral("adet")).asAmount() != m.kalan()) {
        stokadetyaz(stok.value(QStringLiteral("Id")), m.kalan());
        QScopedValueRollback ic(esitleme_, esitleme_ + 1);
        stok.refresh();
    }
    // This stock's own sums, fractions included: a label never keeps the previous card's figure.
    ui->girenLabel->setText(QStringLiteral("Giren Miktar : ") + TurkishFormat::quantity(m.giren) + QStringLiteral(" Adet"));
    ui->cikanLabel->setText(QStringLiteral("Çıkan Miktar : ") + TurkishFormat::quantity(m.cikan) + QStringLiteral(" Adet"));
    ui->kalanLabel->setText(QStringLiteral("Kalan Miktar : ") + TurkishFormat::quantity(m.kalan()) + QStringLiteral(" Adet"));
}

void Tstokekranform::stokMiktariGoster(const Amount& adet)
{
    ui->stokMiktariLcd->showQuantity(adet);
    ui->stokMiktariLcd->setToolTip(TurkishFormat::quantity(adet) + QStringLiteral(" Adet"));
}

// --- modes and buttons ---

void Tstokekranform::islemmodu(bool duzenleniyor)
{
    duzenleniyor_ = duzenleniyor;
    // The card's values; its buttons ("Grup Ekle", "Barkod No Oluştur", ...) stay usable.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->barkodNoEdit, ui->barkodNo2Edit, ui->barkodNo3Edit, ui->barkodNo4Edit, ui->barkodNo5Edit,
             ui->stokKoduEdit, ui->stokAdiEdit, ui->grubuCombo, ui->araGrubuCombo, ui->altGrubuCombo, ui->markaCombo,
             ui->birimCombo, ui->kdvEdit, ui->kdvDurumCombo, ui->rafEdit, ui->gozEdit, ui->minSeviyeEdit,
             ui->grntBasDate, ui->grntSurEdit, ui->hizliUrunCheck, ui->stokDurumuGroup, ui->stokUyariGroup})
        w->setEnabled(duzenleniyor);
    // While a card is being edited, the search, the list and the stock operations are disabled.
    // Moving to another card would reload the boxes over the typed values.
    ui->sorgulamaGroup->setEnabled(!duzenleniyor);
    ui->stokGrid->setEnabled(!duzenleniyor);
    ui->stokIslemleriGroup->setEnabled(!duzenleniyor);
    dugmeleriAyarla();
}

void Tstokekranform::dugmeleriAyarla()
{
    const Dataset& stok = dm->stokquery;
    const bool bos = !stok.isOpen() || stok.isEmpty();
    // In edit mode only "Kaydet" and "İptal" are available. Otherwise "Yeni Kayıt", "Düzenle" and
    // "Sil" need a card in the list.
    if (duzenleniyor_) {
        ui->yeniKayitButton->setEnabled(false);
        ui->duzenleButton->setEnabled(false);
        ui->silButton->setEnabled(false);
        ui->kaydetButton->setEnabled(true);
        ui->iptalButton->setEnabled(true);
    } else {
        for (QPushButton* b : {ui->yeniKayitButton, ui->duzenleButton, ui->silButton})
            b->setEnabled(!bos);
        ui->kaydetButton->setEnabled(false);
        ui->iptalButton->setEnabled(false);
    }
    // A movement refreshes the list and shows the card again, which would drop what is being typed.
    for (QPushButton* b : {ui->yeniGirisButton, ui->yeniCikisButton, ui->stokSilButton})
        b->setEnabled(!bos && !duzenleniyor_);
    anaBirimDugmesi();
}

void Tstokekranform::kartAlanlariniBosalt()
{
    for (QLineEdit* e : {ui->barkodNoEdit, ui->barkodNo2Edit, ui->barkodNo3Edit, ui->barkodNo4Edit, ui->barkodNo5Edit,
                         ui->stokKoduEdit, ui->stokAdiEdit, ui->kdvEdit, ui->rafEdit, ui->gozEdit, ui->minSeviyeEdit,
                         ui->grntSurEdit})
        e->clear();
}

void Tstokekranform::yeniKayitButtonClick()
{
    // kayitmodu decides in kaydetButtonClick between an insert and an update of the current card.
    kayitmodu = YeniKayit;
    ui->grntBasDate->setDate(QDate::currentDate());
    kartAlanlariniBosalt();
    islemmodu(true);
    ui->sayfalar->setCurrentWidget(ui->kartSayfasi);
    // The main group is emptied with the reload, so its children are no longer the card's.
    for (QComboBox* c : {ui->grubuCombo, ui->araGrubuCombo, ui->altGrubuCombo, ui->birimCombo, ui->markaCombo}) {
        c->clear();
        c->setEditText(QString());
    }
    // The combos were cleared just before, so the refill keeps an empty text: a new card starts
    // with no group, unit or brand.
    grupbirimgetir();
    markagetir();
    // A free code is proposed at once. It can still be changed, and it is checked again on leaving
    // the box and on saving.
    stokkodolustur();
    ui->kdvEdit->setText(QStringLiteral("18"));
}

void Tstokekranform::duzenleButtonClick()
{
    kayitmodu = Duzenle;
    islemmodu(true);
}

void Tstokekranform::stokKopyalaButtonClick()
{
    if (kartId().isNull())
        return;
    // A copy keeps every box of the current card, including its barcodes, and gets only a new code
    // and today's warranty start. Saving then inserts it as a new card.
    kayitmodu = YeniKayit;
    ui->grntBasDate->setDate(QDate::currentDate());
    islemmodu(true);
    stokkodolustur();
}

void Tstokekranform::iptalButtonClick()
{
    islemmodu(false);
    // Cancelling reloads the boxes from the database, which throws away whatever was typed.
    kartgoster();
}

void Tstokekranform::kaydetButtonClick()
{
    const QString stokuyari = ui->eksiUyarRadio->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    const QString stokdurumu = ui->aktifRadio->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    const QString webgorunum = ui->webteGorulsunCheck->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    const QString hizliurun = ui->hizliUrunCheck->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // An empty warranty length is saved as 1, the same value kartgoster shows for null.
    if (ui->grntSurEdit->text().isEmpty())
        ui->grntSurEdit->setText(QStringLiteral("1"));
    if (ui->stokKoduEdit->text().isEmpty() || ui->stokAdiEdit->text().isEmpty() || ui->kdvEdit->text().isEmpty()) {
        Dialogs::message(QStringLiteral("Lütfen Zorunlu Alanları Doldurunuz"));
        return;
    }
    // A code taken by another card stops the save; kodBosMu has already put a proposed code into
    // the box.
    if (!kodBosMu())
        return;

    // Column and value in the order of the statement; every value bound.
    QList<std::pair<const char*, QString>> alanlar;
    for (const auto& [sutun, kutu] : kartKutulari())
        alanlar.append({sutun, kutuMetni(kutu)});
    // The indexes follow kartKutulari's order. After these steps the tail runs: minseviye,
    // grnt_bas, grnt_sur, stokuyari, webgorunum, ozelliktanimi, hizliurun, kdvdurum, stokdurumu.
    // Columns and placeholders are built in the same loop, so a change to kartKutulari moves only
    // the column order, never the pairing.
    alanlar.insert(16, {"grnt_bas", TarihSet(ui->grntBasDate->date())});
    alanlar.insert(18, {"stokuyari", stokuyari});
    alanlar.insert(19, {"webgorunum", webgorunum});
    alanlar.insert(21, {"hizliurun", hizliurun});
    alanlar.append({"stokdurumu", stokdurumu});
    // What does not fit its column is refused before anything is written, naming the box.
    try {
        for (const auto& [sutun, kutu] : kartKutulari())
            InputLimits::check(kutu, dm->connection(), QStringLiteral("stokkartlar"), QString::fromLatin1(sutun), kutuMetni(kutu));
    } catch (const std::invalid_argument& e) {
        Dialogs::message(QString::fromUtf8(e.what()));
        return;
    }
    const bool yeni = kayitmodu == YeniKayit;
    QStringList sutunlar, yerler, sql;
    QVariantMap degerler;
    for (const auto& [sutun, deger] : alanlar) {
        const QString ad = QString::fromLatin1(sutun);
        // Example: an insert lists "Stok_Kodu" with ":stok_kodu", and an update writes
        // "Stok_Kodu=:stok_kodu". Parameter names are always the lower-case column names.
        sutunlar << (yeni ? ad : ad + QStringLiteral("=:") + ad.toLower());
        yerler << QLatin1Char(':') + ad.toLower();
        degerler.insert(ad.toLower(), deger);
    }
    if (yeni) {
        sutunlar << QStringLiteral("kayittarih");
        yerler << QStringLiteral(":kayittarih");
        degerler.insert(QStringLiteral("kayittarih"), TarihSet(QDate::currentDate()));
        sql << QStringLiteral("insert into stokkartlar (%1) values (%2)")
                   .arg(sutunlar.join(QStringLiteral(", ")), yerler.join(QStringLiteral(", ")));
    } else {
        // Without a current card there is nothing to update, and the form stays in edit mode.
        const QVariant id = kartId();
        if (id.isNull())
            return;
        sql << QStringLiteral("Update stokkartlar set ") + sutunlar.join(QStringLiteral(", ")) << QStringLiteral(" Where id=:id");
        degerler.insert(QStringLiteral("id"), id);
    }
    qint64 yeniId = 0;
    try {
        if (yeni)
            // A new card and its price rows are one posting: a failure leaves neither.
            postInTransaction([&](const Session& oturum) {
                const Statements st(oturum);
                yeniId = st.insert(sql, degerler);
                StockCards::addMissingPrices(st, yeniId);
            });
        else
            companyStatements().exec(sql, degerler);
    } catch (const DbError& e) {
        // Another workstation saved this code as a live card's after the check.
        if (e.code() != 1062 || !e.text().contains(QLatin1String("ux_stokkartlar_canli_stok_kodu")))
            throw;
        kodAlinmis();
        return;
    }
    islemmodu(false);
    // An update returns here in view mode, without reloading the list.
    if (!yeni)
        return;

    // The new card comes first and becomes the current one (also when another workstation added one
    // since), with its prices under the current filter.
    Dataset& stok = dm->stokquery;
    stok.close();
    stok.clearParams();
    anasql = {QStringLiteral("select * from stokkartlar where Id is not null "), QStringLiteral(" and silindi=0")};
    stok.setSql(anasql);
    // The newest 100 live cards, so the new card is on the first row and locate can find it.
    stok.addSql(QStringLiteral("ORDER BY id desc  limit 100 "));
    stok.open();
    stok.locate(QStringLiteral("id"), yeniId);
    fiyatlariAc();
}

// The card's boxes in the order of the statement (dates and flags are placed between them).
QList<std::pair<const char*, QWidget*>> Tstokekranform::kartKutulari() const
{
    // The names are both the stokkartlar column names and the parameter names. Their order fixes
    // the insert indexes in kaydetButtonClick.
    return {{"BarkodNo", ui->barkodNoEdit},   {"barkodno2", ui->barkodNo2Edit}, {"barkodno3", ui->barkodNo3Edit},
            {"barkodno4", ui->barkodNo4Edit}, {"barkodno5", ui->barkodNo5Edit}, {"Stok_Kodu", ui->stokKoduEdit},
            {"Stok_Adi", ui->stokAdiEdit},    {"Grubu", ui->grubuCombo},       {"aragrubu", ui->araGrubuCombo},
            {"altgrubu", ui->altGrubuCombo},  {"marka", ui->markaCombo},       {"Birim", ui->birimCombo},
            {"KdvOrani", ui->kdvEdit},        {"raf", ui->rafEdit},            {"goz", ui->gozEdit},
            {"minseviye", ui->minSeviyeEdit}, {"grnt_sur", ui->grntSurEdit},   {"ozelliktanimi", ui->ozellikMemo},
            {"kdvdurum", ui->kdvDurumCombo}};
}

void Tstokekranform::silButtonClick()
{
    const QVariant id = kartId();
    if (id.isNull())
        return;
    if (Dialogs::question(QStringLiteral("Bu stoku silmek istediğinize emin misiniz ? "), QStringLiteral("Silme İşlemi"),
                          QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The card is marked deleted, not removed. Its code and number still count in sonstokkod and
    // in the code checks.
    companyStatements().exec({QStringLiteral("Update stokkartlar set "), QStringLiteral("  silindi=1"), QStringLiteral(" Where id=:id")},
                             {{QStringLiteral("id"), id}});
}

// --- stock codes and barcodes ---

qint64 Tstokekranform::sonstokkod()
{
    const WorkstationSettings ayar;
    // The prefix is a setting of this workstation, so workstations with different prefixes number
    // their codes apart.
    const QString onek = ayar.read(QStringLiteral("Program"), QStringLiteral("stokkod"));
    // Every card whose code holds the prefix, deleted ones too, highest text first ("STK9" before
    // "STK10"); the first that is the prefix and digits gives the number, the others are passed over.
    const Records kodlar = companyStatements().select(
        {QStringLiteral("Select stok_kodu from stokkartlar where stok_kodu like :kod"), QStringLiteral("order by stok_kodu desc")},
        {{QStringLiteral("kod"), LikePattern::contains(onek)}});
    // Example: with prefix "STK" and codes "XSTK5", "STK9" and "STK10", the descending order reads
    // "XSTK5" first. That code fails the prefix test, so "STK9" gives 9.
    std::optional<qint64> son;
    for (qsizetype i = 0; i < kodlar.size() && !son; ++i)
        son = kodNumarasi(kodlar[i].text(QStringLiteral("stok_kodu")), onek);
    if (son)
        return *son;
    // With no code in the prefix's form, numbering starts from the stokkodbas setting. Surrounding
    // spaces are ignored, and anything that is not a number stops code generation with a message
    // naming the value.
    const QString ilk = ayar.read(QStringLiteral("Program"), QStringLiteral("stokkodbas"));
    bool ok = false;
    const qint64 n = ilk.trimmed().toLongLong(&ok);
    if (!ok)
        throw std::invalid_argument(
            QStringLiteral("Stok kodu başlangıç numarası bir sayı değil: \"%1\". Lütfen ayarlardan düzeltiniz.")
                .arg(ilk)
                .toStdString());
    return n;
}

// The next number after the highest; a code another card carries, deleted ones too, is stepped over to
// the next free one, since the highest code in text order need not carry the highest number and the code
// check refuses a deleted card's code. Numbers of seven or more digits are cut to their first six.
void Tstokekranform::stokkodolustur()
{
    const QString onek = WorkstationSettings().read(QStringLiteral("Program"), QStringLiteral("stokkod"));
    const qint64 son = sonstokkod();
    QSet<QString> denenen;
    for (qint64 n = son; n < std::numeric_limits<qint64>::max();) {
        ++n;
        // A negative starting number runs up through −1 and skips 0.
        if (n == 0)
            continue;
        // Example: n 1234567 gives "123456". Several numbers map to the same six digits, so a
        // number already tried is skipped. The limit counts distinct numbers, not loop turns.
        const QString numara = QString::number(n).left(6);
        if (denenen.contains(numara))
            continue;
        if (denenen.size() >= EnFazlaDeneme)
            break;
        denenen.insert(numara);
        // Example: prefix "STK" after 41 with "STK42" taken proposes "STK43".
        if (!StockCards::codeTaken(companyStatements(), onek + numara)) {
            ui->stokKoduEdit->setText(onek + numara);
            return;
        }
    }
    Dialogs::message(QStringLiteral("Yeni stok kodu üretilemedi: uygun numara kalmadı. Lütfen stok kodunu elle giriniz."),
                     QStringLiteral("Hata"), QMessageBox::Warning);
}

void Tstokekranform::stokkodkontrol()
{
    // Outside editing the box is disabled, and nothing is checked.
    if (duzenleniyor_)
        kodBosMu();
}

// The code check of leaving the box and of saving: a code another card holds is refused and replaced by
// a proposal, which the same rule finds free. An empty code is left to the required-field check.
bool Tstokekranform::kodBosMu()
{
    const QString kod = ui->stokKoduEdit->text();
    if (kod.isEmpty())
        return true;
    // When editing, the card's own id is excluded, so a card keeps its own code. A new or copied
    // card compares against every other card.
    const qint64 kendi = kayitmodu == Duzenle ? bosisedeger(kartId(), 0).toLongLong() : 0;
    if (!StockCards::codeTaken(companyStatements(), kod, kendi))
        return true;
    kodAlinmis();
    return false;
}

void Tstokekranform::kodAlinmis()
{
    Dialogs::message(QStringLiteral("Bu Stok Kodu Sistemde Başka Bir Stokta Mevcuttur "));
    // The box is cleared first, so a failed proposal leaves it empty rather than holding the taken
    // code.
    ui->stokKoduEdit->clear();
    stokkodolustur();
}

// When set, it supplies the digits in place of the global random generator, so barcodes can be
// produced from a known sequence.
std::function<int()> Tstokekranform::rakamUret;

QString Tstokekranform::barkodolustur()
{
    // bounded(9) gives 0 to 8.
    const auto rakam = [] { return rakamUret ? rakamUret() : int(QRandomGenerator::global()->bounded(9)); };
    for (int deneme = 0; deneme < EnFazlaDeneme; ++deneme) {
        QString hane;
        for (int i = 0; i < 9; ++i)
            hane += QChar(u'0' + rakam());   // 0 to 8: never a 9 in these places
        if (hane == QStringLiteral("000000000"))
            continue;
        // "869" and nine digits make the twelve digits from which the thirteenth, the check digit,
        // is derived.
        QString barkod = QStringLiteral("869") + hane;
        barkod += QChar(u'0' + kontrolHanesi(barkod));
        // Only the BarkodNo column of live cards is compared, so barcode numbers 2 to 5 and
        // deleted cards do not block a number.
        const bool var = companyStatements()
                             .first({QStringLiteral("Select *  from stokkartlar where Id is not null"),
                                     QStringLiteral(" and Barkodno = :barkod"), QStringLiteral(" and silindi=0")},
                                    {{QStringLiteral("barkod"), barkod}})
                             .has_value();
        if (!var)
            return barkod;
    }
    // After 10000 numbers that are taken or all zero, the button ends with this message instead of
    // a barcode.
    throw std::runtime_error("Boş barkod numarası bulunamadı. Lütfen barkodu elle giriniz.");
}

void Tstokekranform::barkodOlusturButtonClick()
{
    ui->barkodNoEdit->setText(barkodolustur());
}

// Only the rows of the list as it stands are touched; all of them or none.
void Tstokekranform::topluBarkodButtonClick()
{
    Dataset& stok = dm->stokquery;
    if (!stok.isOpen() || stok.isEmpty())
        return;
    if (Dialogs::question(QStringLiteral("Barkodsuz Tüm Ürünlere Barkod Oluşturmak İstediğinize Emin Misiniz"),
                          QStringLiteral("Barkod Oluşturma"), QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const QVariant gosterilen = kartId();
    // sayac counts the rows given a barcode, for the closing message.
    int sayac = 0;
    {
        // While the flag is set, each next() of the loop below skips reloading the pages. It is
        // restored when the block ends, also when an exception leaves it.
        QScopedValueRollback toplu(topluIslem_, true);
        // The rows in memory follow the rollback.
        const auto sakliHalineDon = [&stok, &sayac] {
            if (stok.isEditing())
                stok.cancel();
            stok.refresh();
            sayac = 0;
        };
        try {
            postInTransaction(
                [&](const Session&) {
                    for (stok.first(); !stok.eof(); stok.next()) {
                        // A row that already has a barcode is left as it is.
                        if (!stok.field(QStringLiteral("barkodno")).asString().isEmpty())
                            continue;
                        stok.edit();
                        stok.setValue(QStringLiteral("barkodno"), toplubarkodolustur());
                        stok.post();
                        ++sayac;
                    }
                },
                sakliHalineDon);
        } catch (...) {
            // When the posting fails, the list is still brought back to its stored rows before the
            // exception goes on to the caller.
            runGuarded(sakliHalineDon);
            throw;
        }
    }
    // After the loop the list stands on its last row. It returns to the card that was shown, whose
    // pages are reloaded once.
    stok.locate(QStringLiteral("Id"), gosterilen);
    stokqueryAfterScroll();
    Dialogs::message(QString::number(sayac) + QStringLiteral(" Adet Ürüne Barkod Başarı ile tamamlandı."));
}

// --- groups, units and brands ---

int Tstokekranform::grupid(const QString& grupadi)
{
    const auto q = companyStatements().first({QStringLiteral(" select * from gruplar where id is not null"), QStringLiteral(" and grupadi= :ug")},
                                             {{QStringLiteral("ug"), grupadi}});
    // A group name with no row gives 0, the ustgrup value of the main groups.
    return q ? int(q->integer(QStringLiteral("Id"))) : 0;
}

namespace {
QStringList adlar(const QStringList& sql, const char* alan, const QVariantMap& parametreler = {})
{
    return columnTexts(companyStatements().select(sql, parametreler), QString::fromLatin1(alan));
}

// Refills a combo; the card's combos keep the text they show, as the card's value is not in the list.
void doldur(QComboBox* c, const QStringList& basta, const QStringList& adlar, bool metniKoru)
{
    // The text is read before clear(), which empties it.
    const QString metin = c->currentText();
    c->clear();
    c->addItems(basta);
    c->addItems(adlar);
    if (metniKoru)
        c->setEditText(metin);
    else
        c->setCurrentIndex(-1);
}
}

void Tstokekranform::grupbirimgetir()
{
    const QStringList gruplar =
        adlar({QStringLiteral(" select * from gruplar  where id is not null and ustgrup=0")}, "grupadi");
    const QStringList birimler = adlar({QStringLiteral(" select * from birimler where id is not null")}, "birimadi");
    doldur(ui->grubuCombo, {}, gruplar, true);
    doldur(ui->birimCombo, {}, birimler, true);
    // The search combos start empty: an empty group or unit still filters out cards without one.
    doldur(ui->sorguGrupCombo, {Seciniz}, gruplar, false);
    doldur(ui->sorguBirimCombo, {Seciniz}, birimler, false);
    // "ADET" is always the first unit offered for prices, ahead of the units table.
    doldur(ui->fiyatBirimCombo, {QStringLiteral("ADET")}, birimler, true);
}

void Tstokekranform::ggrupgetir(QComboBox* hedef, const QString& ustgrupadi)
{
    const int ust = grupid(ustgrupadi);
    // The child combo is emptied first, so the previous parent's groups do not stay in it.
    hedef->clear();
    hedef->addItems(adlar({QStringLiteral(" select * from gruplar where id is not null"), QStringLiteral(" and ustgrup= :ust")},
                          "grupadi", {{QStringLiteral("ust"), ust}}));
    // Nothing is selected afterwards, so the card gets no child group until one is picked.
    hedef->setCurrentIndex(-1);
}

void Tstokekranform::markagetir()
{
    doldur(ui->markaCombo, {}, adlar({QStringLiteral(" select * from markalar where id is not null")}, "markaadi"), true);
}

void Tstokekranform::grupEkleButtonClick()
{
    Tgrupform form(this);
    // kayittipi 1 with no parent makes a main group; the two handlers below pass 2 with the
    // parent's id.
    form.kayittipi = 1;
    Dialogs::execModal(form);
    // The lists are refilled after the dialog closes, so a group added there can be picked at
    // once.
    grupbirimgetir();
}

void Tstokekranform::araGrupEkleButtonClick()
{
    if (ui->grubuCombo->currentText().isEmpty()) {
        Dialogs::message(QStringLiteral("Lütfen Ana Grup Seçiniz"));
        return;
    }
    Tgrupform form(this);
    form.kayittipi = 2;
    form.ustgrupid = grupid(ui->grubuCombo->currentText());
    Dialogs::execModal(form);
    // Only the combo under the parent is refilled; the main group combo keeps its choice.
    ggrupgetir(ui->araGrubuCombo, ui->grubuCombo->currentText());
}

void Tstokekranform::altGrupEkleButtonClick()
{
    if (ui->araGrubuCombo->currentText().isEmpty()) {
        Dialogs::message(QStringLiteral("Lütfen Ara Grup Seçiniz"));
        return;
    }
    Tgrupform form(this);
    form.kayittipi = 2;
    form.ustgrupid = grupid(ui->araGrubuCombo->currentText());
    Dialogs::execModal(form);
    ggrupgetir(ui->altGrubuCombo, ui->araGrubuCombo->currentText());
}

void Tstokekranform::markaEkleButtonClick()
{
    Tmarkaform form(this);
    Dialogs::execModal(form);
    markagetir();
}

void Tstokekranform::birimEkleButtonClick()
{
    Tbirimform form(this);
    Dialogs::execModal(form);
    grupbirimgetir();
}

// --- outputs ---

void Tstokekranform::etiketBasButtonClick()
{
    // The label form is opened by its registered name.
    FormRegistry::instance().open(QStringLiteral("TStokbarkodform"), this);
}

// The templates read the list, the current card's movements and its prices through the report datasets
// "stoklar", "stokhareketler" and "stokfiyatlar".
void Tstokekranform::raporla(const QString& sablon)
{
    const Dataset& stok = dm->stokquery;
    if (!stok.isOpen() || stok.isEmpty())
        return;
    // This template shows the current card only. The message warns before printing, since the
    // other templates cover the list.
    if (sablon == QLatin1String("raporlar/Stokhareketleri.fr3"))
        Dialogs::message(QStringLiteral("Bu rapor sadece seçili stok için çıkacaktır."));
    // The shared report component of the main window; a template not shipped yet prints nothing.
    if (!anaekranform || !anaekranform->frxReport1 || ReportComponent::findTemplate(sablon).isEmpty())
        return;
    Reports::raporla(*anaekranform->frxReport1, sablon);
}

// --- movements page ---

void Tstokekranform::gircikAc(int islemtipi)
{
    const QVariant id = kartId();
    if (id.isNull())
        return;
    Tstokgircikform form(this);
    // islemtipi 1 opens the form for an entry and 2 for an exit, for the current card's id.
    form.secilistok = id.toInt();
    form.islemtipi = islemtipi;
    Dialogs::execModal(form);
}

void Tstokekranform::yeniGirisButtonClick()
{
    gircikAc(1);
}

void Tstokekranform::yeniCikisButtonClick()
{
    gircikAc(2);
}

void Tstokekranform::stokSilButtonClick()
{
    Dataset& h = dm->stokhareketquery;
    if (!h.isOpen() || h.isEmpty())
        return;
    // A movement with a document number was made by an invoice or an account transaction. It is
    // deleted there, not here.
    if (!h.field(QStringLiteral("evrakno")).asString().isEmpty()) {
        Dialogs::message(QStringLiteral("Bu stok, Fatura ve Cari işlem ile entegrelidir. Lütfen cari hareket üzerinden siliniz"));
        return;
    }
    if (Dialogs::question(QStringLiteral("İlgili Hareketi Silmek İstediğinize Emin Misiniz?"), QStringLiteral("Silme İşlemi"),
                          QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The movement row is removed for good. The stored quantity is corrected by istatistikal the
    // next time the card's pages load.
    companyStatements().exec({QStringLiteral("Delete from stokhareketleri "), QStringLiteral(" Where id=:id")},
                             {{QStringLiteral("id"), h.value(QStringLiteral("Id"))}});
    Dialogs::message(QStringLiteral("Kayıt Başarıyla Silindi."));
    h.refresh();
}

// --- units page ---

void Tstokekranform::anaBirimDugmesi()
{
    const Dataset& b = dm->stokbirimlerquery;
    const Dataset& stok = dm->stokquery;
    // The button needs a unit row that is not being edited, and a current card.
    bool acik = b.isOpen() && !b.isEmpty() && !b.isEditing() && stok.isOpen() && !stok.isEmpty();
    if (acik) {
        const QVariant anabirim = stok.value(QStringLiteral("anabirim"));
        // Ids are compared as text, so an integer and a string holding the same id count as equal.
        // A card with no anabirim yet enables the button for any unit.
        acik = anabirim.isNull() || anabirim.toString() != b.value(QStringLiteral("Id")).toString();
    }
    ui->anaBirimYapButton->setEnabled(acik);
}

void Tstokekranform::anaBirimYapButtonClick()
{
    Dataset& b = dm->stokbirimlerquery;
    Dataset& stok = dm->stokquery;
    if (!b.isOpen() || b.isEmpty() || b.isEditing() || !stok.isOpen() || stok.isEmpty())
        return;
    // The id is taken before the transaction, which moves to that unit again by id.
    const QVariant birimId = b.value(QStringLiteral("Id"));
    // The rows in memory follow the rollback: the card's units are read again with the card.
    const auto sakliHalineDon = [&] {
        for (Dataset* ds : {&b, &stok}) {
            if (ds->isEditing())
                ds->cancel();
        }
        stok.refresh();
    };
    try {
        postInTransaction(
            [&](const Session&) {
                // Throwing here ends the posting, so nothing of the three writes below is kept.
                if (!b.locate(QStringLiteral("Id"), birimId))   // gone since it was chosen
                    throw DbError(QStringLiteral("Seçili birim artık kayıtlı değil."));
                b.edit();
                b.setValue(QStringLiteral("varsayilan"), 1);
                b.post();
                // Every other unit of the same card loses its default flag, so the card keeps
                // exactly one default unit.
                companyStatements().exec({QStringLiteral("Update stokbirimler set varsayilan=0 where id<>:id and stokid=:sid")},
                                         {{QStringLiteral("id"), birimId}, {QStringLiteral("sid"), stok.value(QStringLiteral("Id"))}});
                stok.edit();
                stok.setValue(QStringLiteral("anabirim"), birimId);
                stok.post();
            },
            sakliHalineDon);
    } catch (...) {
        runGuarded(sakliHalineDon);
        throw;
    }
    // The other unit rows in memory still show their old flag until this refresh.
    b.refresh();
}

// --- prices page ---

void Tstokekranform::fiyatlariAc()
{
    Dataset& f = dm->stokfiyatlarquery;
    const QString filtre = ui->fiyatFiltreCombo->currentText();
    if (f.isEditing())
        f.cancel();
    f.close();
    f.clearParams();
    f.setSql({QStringLiteral("Select *  from stokfiyatlar where id is not null"), QStringLiteral(" and  stokid = :stid")});
    // Parameters are set after clearParams and setSql, so no value from an earlier filter remains.
    f.param(QStringLiteral("stid")) = bosisedeger(kartId(), QStringLiteral("0"));
    if (filtre != TumFiyatlar) {
        f.addSql(QStringLiteral(" and tur= :tur"));
        // Example: "ALIŞ FİYATLARI" gives tur 1 and "SATIŞ FİYATLARI" gives 2. Under "TÜM
        // FİYATLAR" the condition is left out, and every kind is listed.
        f.param(QStringLiteral("tur")) = filtre == AlisFiyatlari ? 1 : 2;
    }
    f.addSql(QStringLiteral(" order by id asc "));
    f.open();
}

void Tstokekranform::fiyatFiltreComboChange()
{
    const QString filtre = ui->fiyatFiltreCombo->currentText();
    ui->fiyatGroup->setTitle(filtre);
    Dataset& f = dm->stokfiyatlarquery;
    if (f.isOpen() && f.isEditing()) {
        // The row being entered takes the kind of the filter and is kept, not dropped by the reload.
        const QString tur = filtre == AlisFiyatlari ? QStringLiteral("1") : QStringLiteral("2");
        f.setValue(QStringLiteral("tur"), tur);
        ui->turEdit->setText(tur);
        f.post();
    }
    fiyatlariAc();
    // The price unit combo is refilled together with the other combos.
    grupbirimgetir();
    stokfiyatislem();
}

// Each title the card lacks gets a row; a title it already has (of any kind) is not added again.
void Tstokekranform::stokfiyatislem()
{
    const QVariant stokid = kartId();
    if (stokid.isNull())
        return;
    Dataset& f = dm->stokfiyatlarquery;
    if (!f.isOpen())
        fiyatlariAc();
    // Only a card with no price rows under the current filter gets new ones. Under a purchase
    // filter, a card with sale prices only still reaches addMissingPrices.
    if (!f.isEmpty())
        return;
    // The rows are added in their own transaction, with the card's id converted to a number.
    postInTransaction([&](const Session& oturum) { StockCards::addMissingPrices(Statements(oturum), stokid.toLongLong()); });
    fiyatlariAc();   // the card's prices under the current filter
}

void Tstokekranform::fiyatTanimGuncelleButtonClick()
{
    stokfiyatislem();
}

void Tstokekranform::sayfalarChange()
{
    // Price rows are added only when the price page becomes the current one, not on the other
    // tabs.
    if (ui->sayfalar->currentWidget() == ui->fiyatSayfasi)
        stokfiyatislem();
}
