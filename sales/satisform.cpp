/*
 * Runs the sales screen: a customer is chosen, that customer's open draft document of the current
 * sale kind is found or opened, its lines are shown and edited in the shared `satisquery`, and on
 * confirmation the sale is posted and the invoice form opens. Most methods rely on two ids:
 * `cariId_` (the customer) and `taslakId_` (the draft, 0 when there is none); loading order is
 * `cariYukle`, then `kontrol`, then `bilgidoldur`. `yukleniyor_` is set while boxes are filled
 * from the database, so their change handlers write nothing back. The `beforePost` hook and
 * `rowInserted` hand a typed stock code over through `yazilanKod_`. The hidden-tab pages switch
 * from lines to customer search to the confirmation page, which reads every input before
 * `postSaleConfirmation` writes anything.
 */
#include "sales/satisform.h"

#include "app/amountinput.h"
#include "app/cashaccounts.h"
#include "app/companystatements.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/postingsession.h"
#include "app/salelinedefaults.h"
#include "app/tdm.h"
#include "platform/buttonkeys.h"
#include "platform/columnlimits.h"
#include "platform/databinder.h"
#include "platform/datagrid.h"
#include "platform/datasetmodel.h"
#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/turkishformats.h"
#include "postings/amountinwords.h"
#include "postings/salesdocument.h"
#include "postings/saleconfirmation.h"
#include "sales/earsivfile.h"

#include "ui_satisform.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QTabBar>
#include <QTimer>
#include <cmath>
#include <iterator>

PELMORA_REGISTER_FORM(Tsatisform);

namespace {
// Payment kind texts compared with the exact current text of `odemeSekliCombo`; any other text
// falls into the last branch of `odemeSekliDegisti` and gets neither a cash box nor a bank in
// `onayGirdileriniOku`.
const QString Nakit = QStringLiteral("Nakit");
const QString AcikHesap = QStringLiteral("Açık Hesaptan");
const QString KrediKarti = QStringLiteral("Kredi Kartı");
const QString Havale = QStringLiteral("Havale");

// Runs one statement, given as its parts, with named parameters on the company statements and
// returns what `exec` returns.
int calistir(const QStringList& sql, const QVariantMap& params)
{
    return companyStatements().exec(sql, params);
}

// The text before the first "-", trimmed; "0" when there is none.
QString tevkifatKodu(const QString& text)
{
    const int i = text.indexOf(QLatin1Char('-'));
    // For example "601 - text" gives "601", and "Tevkifat Yok" has no "-" and gives "0", which
    // `tevkifatSecildi` treats as no withholding.
    return i < 0 ? QStringLiteral("0") : text.left(i).trimmed();
}

// Binds the current connection; `onayGirdileriniOku` calls this inside a block that catches
// `std::invalid_argument` and shows its text.
void checkAmount(const QString& table, const QString& column, const Amount& value, const QString& box)
{
    ColumnLimits::checkAmount(dm->connection(), table, column, value, box);
}
}

Tsatisform::Tsatisform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tsatisform>())
{
    ui->setupUi(this);
    new FormKeyHandler(this, FormKeyHandler::Keys::EnterAndEsc);
    // The down payment box takes numeric keys only and shows the amount as it will be booked once
    // focus leaves it.
    NumericKeyFilter::install(ui->pesinatEdit);
    AmountInput::showBookedWhenLeft(ui->pesinatEdit);
    // Widgets of this form are bound to datasets looked up by name through `dm->dataset`.
    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);
    // The pages are switched only through `sayfaGoster`; the tab bar is never shown.
    ui->sayfalar->tabBar()->hide();
    // A stock code is typed into a new row below the lines (Down on the last row, or Insert).
    if (GridLink* link = GridLink::of(ui->satisGrid))
        link->model()->setInsertRowShown(true);
    // Lets `eventFilter` see Insert and Down in the lines grid before the grid does.
    ui->satisGrid->installEventFilter(this);

    auto* tuslar = new ButtonKeys(this);
    tuslar->add(Qt::Key_F2, ui->kaydetButton);
    tuslar->add(Qt::Key_F3, ui->cariSecButton);
    tuslar->add(Qt::Key_F4, ui->ekleButton);
    tuslar->add(Qt::Key_F5, ui->silButton);
    qApp->installEventFilter(this);   // Ctrl+Del anywhere on the form, and leaving "Peşinat"

    // The popup menu shows the keys; each item presses its button only while that is enabled.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Adds a popup item whose handler runs through `guarded`; the action is returned so the save
    // item can be found again by object name.
    const auto menu = [this](const QString& text, auto action) {
        auto* a = new QAction(text, this);
        connect(a, &QAction::triggered, this, guarded(action));
        addAction(a);
        return a;
    };
    const auto basar = [](QAbstractButton* b) {
        return [b] {
            if (b->isEnabled())
                b->click();
        };
    };
    menu(QStringLiteral("Cari Seç\tF3"), basar(ui->cariSecButton));
    menu(QStringLiteral("Ürün Hizmet Ekle\tF4"), basar(ui->ekleButton));
    menu(QStringLiteral("Ürün Hizmet Sil\tF5"), basar(ui->silButton));
    QAction* kaydet = menu(QStringLiteral("Satışı Kaydet\tF2"), basar(ui->kaydetButton));
    // `sifirla` and `hesapla` find the action under this name and enable it together with
    // `kaydetButton`.
    kaydet->setObjectName(QStringLiteral("satisiKaydetAction"));
    menu(QStringLiteral("Tüm Ürünleri Sil\tCtrl+Del"), [this] { tumunuSilClick(); });
    menu(QStringLiteral("Yazdır\tCtrl+P"), [] {});

    connect(ui->kaydetButton, &QAbstractButton::clicked, this, guarded([this] { kaydetButtonClick(); }));
    connect(ui->cariSecButton, &QAbstractButton::clicked, this, guarded([this] { cariSecButtonClick(); }));
    // Both customer buttons open the same search page.
    connect(ui->caridenSecButton, &QAbstractButton::clicked, this, guarded([this] { cariSecButtonClick(); }));
    connect(ui->ekleButton, &QAbstractButton::clicked, this, guarded([this] { ekleButtonClick(); }));
    connect(ui->silButton, &QAbstractButton::clicked, this, guarded([this] { silButtonClick(); }));
    connect(ui->hizliCariButton, &QAbstractButton::clicked, this, guarded([this] { hizliCariButtonClick(); }));
    connect(ui->kapatButton, &QAbstractButton::clicked, this, &QDialog::reject);

    connect(ui->sorgulaButton, &QAbstractButton::clicked, this, guarded([this] { ara(); }));
    // Every keystroke in any search box reruns the search with all four boxes.
    for (QLineEdit* e : {ui->araKoduEdit, ui->araAdiEdit, ui->araSoyadiEdit, ui->araFirmaEdit})
        connect(e, &QLineEdit::textChanged, this, guarded([this] { ara(); }));
    connect(ui->cariOnaylaButton, &QAbstractButton::clicked, this, guarded([this] { cariOnaylaClick(); }));
    connect(ui->cariGrid, &QAbstractItemView::doubleClicked, this, guarded([this] { cariOnaylaClick(); }));
    // Leaving the search without confirming keeps the previous customer and draft.
    connect(ui->cariVazgecButton, &QAbstractButton::clicked, this, guarded([this] { sayfaGoster(ui->satisSayfasi); }));

    // Leaving a customer box writes its column at once.
    const std::pair<QLineEdit*, const char*> cariAlanlari[] = {
        {ui->cariAdiEdit, "cari_adi"}, {ui->cariSoyadiEdit, "cari_soyadi"}, {ui->vergiDairesiEdit, "vergidairesi"},
        {ui->vergiNumarasiEdit, "verginumarasi"}, {ui->firmaAdiEdit, "firma_adi"}, {ui->adres1Edit, "adres1"},
        {ui->adres2Edit, "adres2"}, {ui->adres3Edit, "adres3"}, {ui->ilEdit, "il"}, {ui->ilceEdit, "ilce"}, {ui->gsmEdit, "gsm"}};
    // The captions must be in the same order as `cariAlanlari`; both hold 11 entries and are
    // paired by index for the refusal text of a too-long value.
    const QList<QLabel*> basliklar{ui->cariAdiLabel, ui->cariSoyadiLabel, ui->vergiDairesiLabel, ui->vergiNumarasiLabel,
                                   ui->firmaAdiLabel, ui->adres1Label, ui->adres2Label, ui->adres3Label, ui->ilLabel,
                                   ui->ilceLabel, ui->gsmLabel};
    for (int i = 0; i < int(std::size(cariAlanlari)); ++i) {
        const auto [edit, column] = cariAlanlari[i];
        const QString caption = basliklar[i]->text();
        connect(edit, &QLineEdit::editingFinished, this,
                guarded([this, edit, column, caption] { cariAlaniYaz(edit, QString::fromLatin1(column), caption); }));
    }
    // Header boxes are written on every leave; `baslikAlaniYaz` does nothing while loading or
    // without a draft.
    connect(ui->faturaNoEdit, &QLineEdit::editingFinished, this,
            guarded([this] { baslikAlaniYaz(QStringLiteral("faturano"), ui->faturaNoEdit->text(), QStringLiteral("Fatura No")); }));
    connect(ui->aciklamaEdit, &QLineEdit::editingFinished, this,
            guarded([this] { baslikAlaniYaz(QStringLiteral("aciklama"), ui->aciklamaEdit->text(), QStringLiteral("Açıklama")); }));
    // `dateChanged` also fires on programmatic `setDate`, which is why `tarihYaz` checks
    // `yukleniyor_`.
    connect(ui->faturaTarihiEdit, &QDateEdit::dateChanged, this, guarded([this] { tarihYaz(true); }));
    connect(ui->sevkTarihiEdit, &QDateEdit::dateChanged, this, guarded([this] { tarihYaz(false); }));
    connect(ui->tevkifatCombo, &QComboBox::activated, this, guarded([this] { tevkifatSecildi(); }));
    // Choosing a currency reruns the withholding step with the withholding text currently shown.
    connect(ui->paraBirimiCombo, &QComboBox::activated, this, guarded([this] { tevkifatSecildi(); }));

    connect(ui->odemeSekliCombo, &QComboBox::activated, this, guarded([this] { odemeSekliDegisti(); }));
    connect(ui->onaylaButton, &QAbstractButton::clicked, this, guarded([this] { onaylaButtonClick(); }));
    connect(ui->eArsivCheck, &QAbstractButton::clicked, this, guarded([this] { eArsivCheckClick(); }));
    connect(ui->vazgecButton, &QAbstractButton::clicked, this, guarded([this] { sayfaGoster(ui->satisSayfasi); }));
    connect(ui->kasaEkleButton, &QAbstractButton::clicked, this, guarded([this] {
                // The list is refilled right after the open call returns; `kasagetir` keeps the
                // chosen name if it is still listed.
                FormRegistry::instance().open(QStringLiteral("Tkasaform"), this);
                kasagetir();
            }));
    connect(ui->bankaEkleButton, &QAbstractButton::clicked, this, guarded([this] {
                FormRegistry::instance().open(QStringLiteral("Tbankalarform"), this);
                bankagetir();
            }));

    // The lines: totals whenever they change and are not being edited; a typed stock code becomes
    // its line once the typed row is posted.
    Dataset& satis = dm->satisquery;
    // The hook already on the shared dataset is kept, run first by the new hook and put back in
    // `done` and the destructor, so the dataset stops calling into this form.
    satirKurali_ = satis.beforePost();
    satis.setBeforePost([this, rule = satirKurali_](Dataset& d) {
        if (rule)
            rule(d);
        // Cleared on each post, so a code left by an earlier post is never consumed by a later
        // `rowInserted`.
        yazilanKod_.reset();
        const QString kod = d.value(QStringLiteral("stok_kodu")).toString().trimmed();
        // Only a row typed into the grid: it carries no document id and no name yet.
        if (d.state() == Dataset::State::Insert && !kod.isEmpty() && d.value(QStringLiteral("urun_adi")).toString().isEmpty()
            && d.value(QStringLiteral("fatura_id")).isNull())
            yazilanKod_ = TypedCode{kod, d.value(QStringLiteral("miktar")), {}};
    });
    // Takes the pending typed code, reads the id of the newly inserted row and adds the stock line
    // for it one event-loop turn later.
    connect(&satis, &Dataset::rowInserted, this, [this](int row) {
        if (!yazilanKod_)
            return;
        TypedCode k = *yazilanKod_;
        yazilanKod_.reset();
        k.id = dm->satisquery.valueAt(row, dm->satisquery.fieldIndex(QStringLiteral("id")));
        // After the post has finished: the handler reloads the lines it was called from.
        QTimer::singleShot(0, this, guarded([this, k] { stokekle(k.kod, k.miktar, k.id); }));
    });
    // Totals are recomputed only when no row is being edited and the form is visible, so typing in
    // a cell does not trigger database work.
    const auto degisti = [this] {
        if (!dm->satisquery.isEditing() && isVisible())
            hesapla();
    };
    connect(&satis, &Dataset::rowsReset, this, degisti);
    connect(&satis, &Dataset::rowChanged, this, degisti);
    connect(&satis, &Dataset::rowRemoved, this, degisti);
    connect(&satis, &Dataset::rowInserted, this, degisti);
}

Tsatisform::~Tsatisform()
{
    // Puts the saved `beforePost` hook back, as `done` does.
    dm->satisquery.setBeforePost(satirKurali_);
}

void Tsatisform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimized window; only
    // the programmatic show resets and reloads the form.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

// The hook is restored first; then each named dataset has any pending edit cancelled and is
// closed. A missing dataset is skipped, and an exception stops only that dataset, so the dialog
// still closes.
void Tsatisform::done(int result)
{
    dm->satisquery.setBeforePost(satirKurali_);
    for (const char* name : {"cariquery", "faturaquery", "satisquery", "hizlisatis", "islemquery", "stokquery", "stokbirimlerquery",
                             "stokfiyatlarquery"}) {
        if (Dataset* d = dm->dataset(QString::fromLatin1(name))) {
            try {
                if (d->isEditing())
                    d->cancel();
                d->close();
            } catch (const std::exception&) {
                // Closing is best effort, as documented.
            }
        }
    }
    QDialog::done(result);
}

bool Tsatisform::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->pesinatEdit && event->type() == QEvent::FocusOut && isVisible()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus moving to a popup, such as the box's own menu, or leaving the window does not
        // count as leaving the down payment.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            runGuarded([this] { pesinatCikis(true); });
    }
    if (watched == ui->satisGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // True on the last grid row or when there are no lines. For example, with 3 lines the
        // current row 2 equals recordCount() - 1, so Down opens a new row.
        const bool sonSatir = ui->satisGrid->currentIndex().row() == dm->satisquery.recordCount() - 1 || dm->satisquery.isEmpty();
        // A new row needs an open, non-editing line set and a draft to add to; returning true
        // keeps the grid from handling the key itself.
        if ((key == Qt::Key_Insert || (key == Qt::Key_Down && sonSatir)) && !dm->satisquery.isEditing() && dm->satisquery.isOpen()
            && taslakId_ > 0) {
            runGuarded([this] { yeniSatir(); });
            return true;
        }
    }
    // The filter is on the whole application, so only key presses of widgets in this window count,
    // and only with Control alone held.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            runGuarded([this] { tumunuSilClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A new grid row to type a stock code into, posted as typed when the user leaves it.
void Tsatisform::yeniSatir()
{
    Dataset& satis = dm->satisquery;
    satis.insert();
    // After the insert, row `recordCount()` is the typing row the grid shows below the lines;
    // editing starts in its first column.
    const QModelIndex hucre = ui->satisGrid->model()->index(satis.recordCount(), 0);
    ui->satisGrid->setCurrentIndex(hucre);
    ui->satisGrid->edit(hucre);
}

void Tsatisform::sayfaGoster(QWidget* page)
{
    ui->sayfalar->setCurrentWidget(page);
}

void Tsatisform::FormShow()
{
    // With no customer given, the search page opens and adding lines stays disabled until one is
    // confirmed.
    ui->turLabel->setText(saleKindCaption(faturatur));
    sayfaGoster(ui->satisSayfasi);
    sifirla();
    ui->bankaGroup->hide();
    if (cariid <= 0) {
        ui->ekleButton->setEnabled(false);
        cariSecButtonClick();
        return;
    }
    cariYukle(cariid);
    kontrol();
    bilgidoldur();
    sayfaGoster(ui->satisSayfasi);
    // With `yenifatura` at 0, the second `kontrol` only looks up an existing draft and never opens
    // one.
    yenifatura = 0;
    kontrol();
}

void Tsatisform::cariYukle(qint64 id)
{
    // Deleted customers are excluded; `cariId_` becomes 0 when no row matches.
    dm->cariquery.reopen({QStringLiteral("select * from cari where id is not null"), QStringLiteral(" and id= :id"),
                            QStringLiteral(" and  silindi=0")},
            {{QStringLiteral("id"), id}});
    cariId_ = dm->cariquery.isEmpty() ? 0 : dm->cariquery.value(QStringLiteral("id")).toLongLong();
}

// The displays of a document without lines.
void Tsatisform::sifirla()
{
    toplamlar_ = {};
    for (QLabel* l : {ui->araToplamLabel, ui->kdvLabel, ui->genelToplamLabel, ui->iTutarLabel, ui->iskontoSonrasiLabel,
                      ui->tevkifEdilenLabel, ui->beyanEdilenLabel})
        l->setText(QStringLiteral("0,00"));
    ui->yaziLabel->setText(QStringLiteral("Yalnız: Sıfır TL"));
    ui->faturaGroup->setEnabled(false);
    ui->kaydetButton->setEnabled(false);
    ui->silButton->setEnabled(false);
    if (auto* a = findChild<QAction*>(QStringLiteral("satisiKaydetAction")))
        a->setEnabled(false);
}

void Tsatisform::kontrol()
{
    // Looks up the customer's draft of this sale kind (narrowed to `faturaid` when positive);
    // without one, the header boxes are reset and a draft is opened only when `yenifatura` is 1
    // and a customer is set.
    QStringList sql{QStringLiteral("Select *  from fatura where id is not null"), QStringLiteral(" and cari_id= :id")};
    QVariantMap params{{QStringLiteral("id"), cariId_}};
    if (faturaid > 0) {
        sql << QStringLiteral(" and id= :fid");
        params.insert(QStringLiteral("fid"), faturaid);
    }
    sql << QStringLiteral(" and  Fatura_turu=:ft") << QStringLiteral(" and  kapat=1");
    params.insert(QStringLiteral("ft"), saleKindCaption(faturatur));
    Dataset& fatura = dm->faturaquery.reopen(sql, params);

    if (fatura.isEmpty()) {
        taslakId_ = 0;
        // The header boxes are reset with `yukleniyor_` set, so their change handlers do not write
        // these defaults back.
        yukleniyor_ = true;
        ui->faturaTarihiEdit->setDate(QDate::currentDate());
        ui->sevkTarihiEdit->setDate(QDate::currentDate());
        ui->aciklamaEdit->clear();
        ui->faturaNoEdit->clear();
        ui->paraBirimiCombo->setCurrentText(QStringLiteral("TL"));
        ui->odemeSekliCombo->setCurrentIndex(-1);
        yukleniyor_ = false;
        if (yenifatura == 1 && cariId_ > 0) {
            SalesDocument::DraftRequest r;
            r.customerId = cariId_;
            r.kind = saleKindCaption(faturatur);
            r.documentId = faturaid;
            r.aciklama = QString();
            r.parabirimi = ui->paraBirimiCombo->currentText();
            r.odemesekli = QString();
            postInTransaction([&](const Session& s) { SalesDocument::openDraft(s, r); });
            // Rereads with the same statement, so the draft just opened becomes the current row.
            fatura.open();
        }
    }
    if (!fatura.isEmpty()) {
        taslakId_ = fatura.value(QStringLiteral("id")).toLongLong();
        bilgidoldur();
    }
    // Always reloads the lines; without a draft they are closed and the displays zeroed.
    satirlariYukle();
}

void Tsatisform::satirlariYukle()
{
    Dataset& satis = dm->satisquery;
    // A pending grid edit is dropped, not posted, before the lines are reloaded.
    if (satis.isEditing())
        satis.cancel();
    if (taslakId_ == 0) {
        satis.close();
        sifirla();
        return;
    }
    // The newest line comes first.
    satis.reopen({QStringLiteral("Select *  from faturadetay where id is not null"), QStringLiteral(" and  fatura_id=:fid"),
                    QStringLiteral(" order by id desc")},
            {{QStringLiteral("fid"), taslakId_}});
    hesapla();
}

void Tsatisform::bilgidoldur()
{
    if (cariId_ == 0) {
        ui->ekleButton->setEnabled(false);
        return;
    }
    ui->ekleButton->setEnabled(true);
    yukleniyor_ = true;
    // The customer is read again from the database; a missing or deleted one stops the fill with
    // an error message.
    const auto q = companyStatements().first(
        {QStringLiteral("Select *  from cari where id is not null"), QStringLiteral(" and  Id =:id"), QStringLiteral(" and  silindi=0")},
        {{QStringLiteral("id"), cariId_}});
    if (!q) {
        yukleniyor_ = false;
        Dialogs::message(QStringLiteral("Müşteri Bilgilerinde Hata"), QStringLiteral("Hata"));
        return;
    }
    const std::pair<QLineEdit*, const char*> alanlar[] = {
        {ui->cariKoduEdit, "cari_kodu"}, {ui->cariAdiEdit, "cari_adi"}, {ui->cariSoyadiEdit, "cari_soyadi"},
        {ui->vergiDairesiEdit, "vergidairesi"}, {ui->vergiNumarasiEdit, "verginumarasi"}, {ui->firmaAdiEdit, "firma_adi"},
        {ui->adres1Edit, "adres1"}, {ui->adres2Edit, "adres2"}, {ui->adres3Edit, "adres3"}, {ui->ilEdit, "il"},
        {ui->ilceEdit, "ilce"}, {ui->gsmEdit, "gsm"}};
    for (const auto& [edit, column] : alanlar)
        edit->setText(q->text(QString::fromLatin1(column)));
    // This name is passed as `customerName` when the sale is confirmed.
    adSoyad_ = q->text(QStringLiteral("cari_adi")) + QLatin1Char(' ') + q->text(QStringLiteral("cari_soyadi"));
    // An empty Amount when the row has no `iskonto` column; `ekleButtonClick` passes it on as the
    // line discount percent.
    iskonto_ = q->has(QStringLiteral("iskonto")) ? q->amount(QStringLiteral("iskonto")) : Amount();

    Dataset& f = dm->faturaquery;
    const bool taslak = f.isOpen() && !f.isEmpty();
    const QDate tarih = taslak ? TurkishFormat::parseShortDate(f.field(QStringLiteral("faturatarihi")).asString()) : QDate();
    const QDate sevk = taslak ? TurkishFormat::parseShortDate(f.field(QStringLiteral("sevktarihi")).asString()) : QDate();
    // Both dates must parse; if either is invalid, both boxes show today.
    const bool gecerli = tarih.isValid() && sevk.isValid();
    ui->faturaTarihiEdit->setDate(gecerli ? tarih : QDate::currentDate());
    ui->sevkTarihiEdit->setDate(gecerli ? sevk : QDate::currentDate());
    if (taslak) {
        ui->paraBirimiCombo->setCurrentText(f.field(QStringLiteral("parabirimi")).asString());
        ui->aciklamaEdit->setText(f.field(QStringLiteral("aciklama")).asString());
        ui->faturaNoEdit->setText(f.field(QStringLiteral("faturano")).asString());
        // The stored withholding text becomes the only item, so `tevkifatyukle` keeps it as the
        // chosen first entry.
        ui->tevkifatCombo->clear();
        ui->tevkifatCombo->addItem(f.field(QStringLiteral("tevkifatoran")).asString());
    }
    yukleniyor_ = false;
    tevkifatyukle();
}

void Tsatisform::tevkifatyukle()
{
    const QString simdiki = ui->tevkifatCombo->currentText();
    ui->tevkifatCombo->clear();
    // The shown text stays first unless it is empty or "Tevkifat Yok"; each stored rate follows as
    // "kodu - aciklama", and index 0 is selected, so a choice survives the refill.
    ui->tevkifatCombo->addItem(!simdiki.isEmpty() && simdiki != QLatin1String("Tevkifat Yok") ? simdiki : QStringLiteral("Tevkifat Yok"));
    const Records tevkifatlar =
        companyStatements().select({QStringLiteral("Select *  from tevkifat where id is not null"), QStringLiteral(" order by id asc")});
    for (const Record& r : tevkifatlar)
        ui->tevkifatCombo->addItem(r.text(QStringLiteral("kodu")) + QStringLiteral(" - ") + r.text(QStringLiteral("aciklama")));
    ui->tevkifatCombo->setCurrentIndex(0);
}

void Tsatisform::tevkifatSecildi()
{
    const QString kod = tevkifatKodu(ui->tevkifatCombo->currentText());
    // Code "0" means no withholding: the rate label is cleared and nothing is written.
    if (kod == QLatin1String("0")) {
        ui->oranLabel->clear();
        return;
    }
    std::optional<QString> oran;
    // An empty result leaves the label and totals as they were.
    postInTransaction([&](const Session& s) { oran = SalesDocument::setWithholding(s, taslakId_, kod); });
    if (!oran)
        return;
    ui->oranLabel->setText(*oran);
    // Rereads the draft header so its fields match the withholding just written.
    dm->faturaquery.refresh();
    hesapla();
}

void Tsatisform::hesapla()
{
    // Saving, deleting and the totals group follow whether there are any lines, even when there is
    // no draft.
    const bool satirVar = dm->satisquery.isOpen() && !dm->satisquery.isEmpty();
    ui->faturaGroup->setEnabled(satirVar);
    ui->kaydetButton->setEnabled(satirVar);
    ui->silButton->setEnabled(satirVar);
    if (auto* a = findChild<QAction*>(QStringLiteral("satisiKaydetAction")))
        a->setEnabled(satirVar);
    if (taslakId_ == 0)
        return;
    // Errors here leave the displays as they were, as documented; the confirmation computes anew.
    try {
        const Session s = currentSession();
        toplamlar_ = saleDocumentTotals(s, taslakId_);
        const auto para = [](const Amount& a) { return TurkishFormat::money(a); };
        ui->araToplamLabel->setText(para(toplamlar_.araToplam));
        ui->iTutarLabel->setText(para(toplamlar_.iskontoTutari));
        ui->kdvLabel->setText(para(toplamlar_.kdv));
        ui->iskontoSonrasiLabel->setText(para(toplamlar_.iskontoSonrasi));
        ui->genelToplamLabel->setText(para(toplamlar_.genelToplam));
        ui->tevkifEdilenLabel->setText(para(toplamlar_.tevkifEdilen));
        ui->beyanEdilenLabel->setText(para(toplamlar_.beyanEdilen));
        ui->yaziLabel->setText(QStringLiteral("Yalnız : ") + AmountInWords::tutariyaziyacevir(1, 1, toplamlar_.genelToplam));

        // Also rewrites the VAT breakdown of the draft each time the totals are computed.
        SalesDocument::writeVatBreakdown(s, taslakId_, SalesDocument::BreakdownStyle::Invoice);
    } catch (const std::exception&) {
    }
}

void Tsatisform::stokekle(const QString& stokKodu, const QVariant& miktar, const QVariant& yazilanSatir)
{
    SalesDocument::AddedLine eklenen;
    // The line is written in one transaction; `yazilanSatir` is the id of a typed row, or empty
    // when the code did not come from the grid.
    postInTransaction([&](const Session& s) { eklenen = SalesDocument::addSalesScreenLine(s, taslakId_, stokKodu, miktar, yazilanSatir); });
    satirlariYukle();
    if (!eklenen.cardFound)
        Dialogs::message(SalesDocument::stockCardMissingMessage());
}

void Tsatisform::kasagetir()
{
    // A refill (leaving "Peşinat" refills the cash list) keeps the one the user chose.
    const QString secili = ui->kasaCombo->currentText();
    ui->kasaCombo->clear();
    ui->kasaCombo->addItems(CashAccounts::cashBoxNames());
    const int i = ui->kasaCombo->findText(secili);
    // Keeps the previous choice when it is still listed, or else takes the first entry, or -1 when
    // the list is empty.
    ui->kasaCombo->setCurrentIndex(i >= 0 ? i : ui->kasaCombo->count() > 0 ? 0 : -1);
}

void Tsatisform::bankagetir()
{
    // A refill (leaving "Peşinat" refills the cash list) keeps the one the user chose.
    const QString secili = ui->bankaCombo->currentText();
    ui->bankaCombo->clear();
    ui->bankaCombo->addItems(CashAccounts::bankNames());
    const int i = ui->bankaCombo->findText(secili);
    ui->bankaCombo->setCurrentIndex(i >= 0 ? i : ui->bankaCombo->count() > 0 ? 0 : -1);
}

void Tsatisform::cariAlaniYaz(QLineEdit* edit, const QString& column, const QString& caption)
{
    // Writes only a box the user changed, never while loading and never without a customer;
    // clearing the modified flag afterwards keeps a second leave from writing again.
    if (yukleniyor_ || cariId_ == 0 || !edit->isModified())
        return;
    ColumnLimits::checkText(dm->connection(), QStringLiteral("cari"), column, edit->text(), caption);
    // The column comes from the fixed list of the boxes, never from input.
    calistir({QStringLiteral("update cari set ") + column + QStringLiteral("=:deger where id=:id")},
             {{QStringLiteral("deger"), edit->text()}, {QStringLiteral("id"), cariId_}});
    edit->setModified(false);
}

void Tsatisform::baslikAlaniYaz(const QString& column, const QString& value, const QString& caption)
{
    // No modified check here: every leave of a header box writes its value.
    if (yukleniyor_ || taslakId_ == 0)
        return;
    ColumnLimits::checkText(dm->connection(), QStringLiteral("fatura"), column, value, caption);
    calistir({QStringLiteral("update fatura set ") + column + QStringLiteral("=:deger where id=:id")},
             {{QStringLiteral("deger"), value}, {QStringLiteral("id"), taslakId_}});
}

void Tsatisform::tarihYaz(bool faturaTarihi)
{
    // Also skipped while a line is being edited, so a date change does not write during a cell
    // edit.
    if (yukleniyor_ || taslakId_ == 0 || dm->satisquery.isEditing())
        return;
    // The date is stored as short date text, and the matching date on the confirmation page
    // follows it.
    const QDate d = (faturaTarihi ? ui->faturaTarihiEdit : ui->sevkTarihiEdit)->date();
    baslikAlaniYaz(faturaTarihi ? QStringLiteral("faturatarihi") : QStringLiteral("sevktarihi"), TurkishFormat::shortDate(d),
                   faturaTarihi ? QStringLiteral("Fatura Tarihi") : QStringLiteral("Sevk Tarihi"));
    (faturaTarihi ? ui->tarihEdit : ui->vadeTarihiEdit)->setDate(d);
}

void Tsatisform::cariSecButtonClick()
{
    sayfaGoster(ui->cariSayfasi);
    ara();
}

void Tsatisform::ara()
{
    QStringList sql{QStringLiteral("select * from cari where Id is not null ")};
    QVariantMap params;
    const std::pair<QLineEdit*, const char*> kutular[] = {
        {ui->araKoduEdit, "Cari_Kodu"}, {ui->araAdiEdit, "Cari_Adi"}, {ui->araSoyadiEdit, "Cari_Soyadi"}, {ui->araFirmaEdit, "Firma_Adi"}};
    // For example "ali" in the name box adds " and  Cari_Adi like :cari_adi" with "%ali%"; empty
    // boxes add no filter.
    for (const auto& [edit, column] : kutular) {
        if (edit->text().isEmpty())
            continue;
        const QString p = QString::fromLatin1(column).toLower();
        sql << QStringLiteral(" and  ") + QString::fromLatin1(column) + QStringLiteral(" like :") + p;
        params.insert(p, QLatin1Char('%') + edit->text() + QLatin1Char('%'));
    }
    sql << QStringLiteral(" and  silindi=0");
    dm->cariquery.reopen(sql, params);
}

void Tsatisform::cariOnaylaClick()
{
    Dataset& cari = dm->cariquery;
    if (!cari.isOpen() || cari.isEmpty()) {
        Dialogs::message(QStringLiteral("Lütfen Bir Cari Seçiniz"));
        return;
    }
    // The current search row becomes the customer; `kontrol` then finds that customer's draft, if
    // any.
    cariId_ = cari.value(QStringLiteral("id")).toLongLong();
    kontrol();
    bilgidoldur();
    sayfaGoster(ui->satisSayfasi);
}

void Tsatisform::hizliCariButtonClick()
{
    FormRegistry::instance().open(QStringLiteral("Thizlicariform"), this);
}

void Tsatisform::ekleButtonClick()
{
    if (!ui->ekleButton->isEnabled())
        return;
    // Lets `kontrol` open a draft when none exists, so the first added line has a document to go
    // into.
    yenifatura = 1;
    SaleLineDefaults::discountPercent = iskonto_.toDouble();   // an empty discount is 0
    kontrol();
    if (taslakId_ == 0)
        return;
    // The line form gets the draft id and sale kind; the lines are reloaded after it returns.
    FormRegistry::instance().open(QStringLiteral("Turunform"), this,
                                  {{QStringLiteral("faturaid"), QString::number(taslakId_)},
                                   {QStringLiteral("faturatur"), faturatur}});
    satirlariYukle();
}

void Tsatisform::silButtonClick()
{
    Dataset& satis = dm->satisquery;
    if (!ui->silButton->isEnabled() || !satis.isOpen() || satis.isEmpty())
        return;
    if (Dialogs::question(QStringLiteral("Bu Kaydı Silmek İstediğinize Emin Misiniz? "), QStringLiteral("Silme İşlemi !!!"))
        != QMessageBox::Yes)
        return;
    // The id of the current line is read before the confirmation dialog's answer is acted on;
    // `kontrol` reloads everything afterwards.
    const QVariant satir = satis.value(QStringLiteral("id"));
    postInTransaction([&](const Session& s) { SalesDocument::removeLine(s, taslakId_, satir); });
    Dialogs::message(QStringLiteral("Kayıt Başarıyla Silindi."));
    kontrol();
}

void Tsatisform::tumunuSilClick()
{
    // Allowed only while there are lines (the delete button is enabled) and a draft exists.
    if (!ui->silButton->isEnabled() || taslakId_ == 0)
        return;
    if (Dialogs::question(QStringLiteral("Bu Kaydı Silmek İstediğinize Emin Misiniz? "), QStringLiteral("Silme İşlemi !!!"))
        != QMessageBox::Yes)
        return;
    postInTransaction([&](const Session& s) { SalesDocument::removeAllLines(s, taslakId_); });
    Dialogs::message(QStringLiteral("Kayıt Başarıyla Silindi."));
    kontrol();
}

// ---- the confirmation page ----

void Tsatisform::kaydetButtonClick()
{
    if (!ui->kaydetButton->isEnabled())
        return;
    // A cell being edited is posted first; if that fails, the form stays on the lines page.
    if (dm->satisquery.isEditing() && !ui->satisGrid->postPendingEdit())
        return;
    // Totals are recomputed so the limit check and "Kalan" use current figures; choosing "Açık
    // Hesaptan" then sets the down payment to 0 and hides both account groups.
    hesapla();
    sayfaGoster(ui->onaySayfasi);
    ui->tarihEdit->setDate(ui->faturaTarihiEdit->date());
    ui->vadeTarihiEdit->setDate(ui->sevkTarihiEdit->date());
    pesinatCikis(true);
    ui->odemeSekliCombo->setCurrentText(AcikHesap);
    odemeSekliDegisti();
}

void Tsatisform::pesinatCikis(bool uyar)
{
    const Amount gt = toplamlar_.genelToplam;
    // 4900, not 5000, although the message names 5000.
    if (uyar && gt > Amount::fromUnits(4900 * Amount::Scale))
        Dialogs::message(QStringLiteral("İşleminiz 5000 TL üzerindedir. 5000 TL ve üstü tüm satışlarınız E-Arşiv veya E-Fatura İle Kesmeniz "
                                        "gerekmektedir. "));
    // An empty or unreadable down payment leaves "Kalan" as it was. For example, a total of
    // 1000,00 with 250 paid shows 750,00.
    if (!ui->pesinatEdit->text().isEmpty()) {
        // Read as the confirmation books it, so "Kalan" is what stays owed.
        if (const auto dp = AmountInput::readMoney(ui->pesinatEdit->text()))
            ui->kalanTutarEdit->setText(TurkishFormat::money(gt - *dp));
    }
    kasagetir();
}

void Tsatisform::odemeSekliDegisti()
{
    const QString odeme = ui->odemeSekliCombo->currentText();
    if (odeme == AcikHesap) {
        Dialogs::message(QStringLiteral("Açık Hesaptan Satışlarda Peşinat alınamaz"));
        ui->pesinatEdit->setText(QStringLiteral("0"));
        // The remaining amount is refreshed from the zero down payment.
        pesinatCikis();
        ui->pesinatEdit->setEnabled(false);
        ui->kasaGroup->hide();
        ui->bankaGroup->hide();
        return;
    }
    ui->pesinatEdit->setEnabled(true);
    ui->kasaGroup->show();
    ui->bankaGroup->show();
    // Cash shows the cash box list, transfer and card show the bank list, and other kinds show
    // neither but still refill the cash list.
    if (odeme == Nakit) {
        ui->bankaGroup->hide();
        kasagetir();
    } else if (odeme == Havale || odeme == KrediKarti) {
        ui->kasaGroup->hide();
        bankagetir();
    } else {   // "Çek", "Senet"
        ui->kasaGroup->hide();
        ui->bankaGroup->hide();
        kasagetir();
    }
}

// Everything the posting needs, read and checked before anything is written.
bool Tsatisform::onayGirdileriniOku(SaleConfirmation& c)
{
    c.paymentKind = ui->odemeSekliCombo->currentText();
    // Checks run in this order: payment kind, readable down payment, customer and draft, then
    // column limits; nothing is written until all of them pass.
    if (c.paymentKind.isEmpty()) {
        Dialogs::message(QStringLiteral("Lütfen Ödeme Şeklini Seçiniz."));
        return false;
    }
    const QString pesinat = ui->pesinatEdit->text().trimmed();
    const auto dp = AmountInput::readAmount(pesinat);
    if (!dp) {
        Dialogs::error(AmountInput::badAmountMessage(QStringLiteral("Peşinat")));
        ui->pesinatEdit->setFocus();
        return false;
    }
    if (taslakId_ == 0 || cariId_ == 0) {
        Dialogs::message(QStringLiteral("Lütfen Bir Cari Seçiniz"));
        return false;
    }
    try {
        checkAmount(QStringLiteral("carihareketler"), QStringLiteral("alacak"), *dp, QStringLiteral("Peşinat"));
        ColumnLimits::checkText(dm->connection(), QStringLiteral("fatura"), QStringLiteral("aciklama"), ui->aciklamaEdit->text(),
                                QStringLiteral("Açıklama"));
        ColumnLimits::checkText(dm->connection(), QStringLiteral("fatura"), QStringLiteral("faturano"), ui->faturaNoEdit->text(),
                                QStringLiteral("Fatura No"));
    } catch (const std::invalid_argument& e) {
        Dialogs::error(QString::fromUtf8(e.what()));
        return false;
    }
    c.downPayment = *dp;
    // True only for the exact text "0"; for example "0,00" reads as zero but leaves this false.
    c.downPaymentTextIsZero = pesinat == QLatin1String("0");
    if (c.paymentKind == Nakit) {
        const auto id = CashAccounts::cashBoxIdOrRefuse(ui->kasaCombo->currentText());
        // No id stops the confirmation here, before anything is posted.
        if (!id)
            return false;
        c.cashBoxId = *id;
    } else if (c.paymentKind == Havale || c.paymentKind == KrediKarti) {
        const auto id = CashAccounts::bankIdOrRefuse(ui->bankaCombo->currentText());
        if (!id)
            return false;
        c.bankId = *id;
    }
    c.kind = faturatur;
    c.documentId = taslakId_;
    c.customerId = cariId_;
    c.customerName = adSoyad_;
    c.date = ui->tarihEdit->date();
    c.dueDate = ui->vadeTarihiEdit->date();
    c.aciklama = ui->aciklamaEdit->text();
    c.parabirimi = ui->paraBirimiCombo->currentText();
    c.faturano = ui->faturaNoEdit->text();
    return true;
}

// "E-Arşiv Fatura Olarak İşle": ticking makes the open document's file text afresh (a new UUID and time),
// says first that it may take a while and then what the text lacks; every click, unticking too, writes
// the text made last. A file that cannot be made or written is said so, and the box is unticked again, so
// it never claims a file that is not there.
void Tsatisform::eArsivCheckClick()
{
    if (taslakId_ <= 0)
        return;
    const bool isaretlendi = ui->eArsivCheck->isChecked();
    if (isaretlendi) {
        Dialogs::message(EArsivFile::PleaseWait);
        // The made text and its document id are kept even on failure; the id check below ties the
        // text to one draft, so text made for another document is never saved.
        const EArsivFile::Made metin = EArsivFile::make(taslakId_);
        eArsivMetni_ = metin.xml;
        eArsivBelgesi_ = taslakId_;
        if (!metin.ok()) {
            ui->eArsivCheck->setChecked(false);
            Dialogs::error(metin.error);
            return;
        }
        for (const QString& uyari : metin.warnings)
            Dialogs::message(uyari);
    }
    if (eArsivMetni_.isEmpty() || eArsivBelgesi_ != taslakId_)
        return;   // nothing made for this document yet
    const EArsivFile::Result sonuc = EArsivFile::save(eArsivMetni_, taslakId_);
    if (!sonuc.ok()) {
        if (isaretlendi)
            ui->eArsivCheck->setChecked(false);
        Dialogs::error(sonuc.error);
    }
}

void Tsatisform::onaylaButtonClick()
{
    // After a successful post, further clicks do nothing, so the sale cannot be posted twice.
    if (islendi_)
        return;
    SaleConfirmation c;
    if (!onayGirdileriniOku(c))
        return;
    try {
        postInTransaction([&](const Session& s) { postSaleConfirmation(s, c); });
    } catch (const PostingRefused& e) {
        Dialogs::message(e.text());
        return;
    } catch (const DbError& e) {
        // Rolled back by now: the draft is open as before and the user stays on the page.
        Dialogs::error(e.text());
        return;
    } catch (const std::exception& e) {
        Dialogs::error(QString::fromUtf8(e.what()));
        return;
    }
    islendi_ = true;
    // The draft id is copied before the invoice form opens, so the lambda does not depend on
    // `taslakId_` later.
    const qint64 belge = taslakId_;
    // Committed: whatever the list does, the user is told and the screen closes.
    runGuarded([this, belge] {
        // Opens the invoice form for the posted document with sale kind 0.
        FormRegistry::instance().open(QStringLiteral("Tfaturaform"), this,
                                      {{QStringLiteral("faturaid"), belge}, {QStringLiteral("faturatur"), 0}});
    });
    Dialogs::message(QStringLiteral("Satış İşlemi Faturaya Dönüştürülmüştür. Faturalar Menüsünden Diğer İşlemleri Yapabilirsiniz."));
    accept();
}
