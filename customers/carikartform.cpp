/*
 * A dialog for customer cards in the cari table. A list grid shows the shared dm->cariquery
 * dataset, the card shows the list's current customer, and side tabs are handed to helper objects
 * that ask the form for the selected customer whenever they need it. The text in kartmodu holds
 * the mode: AdvGlowButton1Click and AdvGlowButton2Click enter typing through islemyap, kaydet
 * checks the boxes and writes through yenicari or cariguncelle, and islembitir returns to
 * browsing. The flag programla marks changes the code makes itself, so the tab-change and
 * focus-out handlers ignore them. XiButton1Click builds the search SQL and keeps it in sonsorgu,
 * so a column-header click can run it again with an ORDER BY.
 */
#include "customers/carikartform.h"

#include "app/anaekranform.h"
#include "app/balancetotals.h"
#include "app/conversions.h"
#include "app/currentuser.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/postingsession.h"
#include "app/recordhelpers.h"
#include "app/tdm.h"
#include "app/workstationsettings.h"
#include "customers/cardtabs.h"
#include "customers/carigrupform.h"
#include "customers/customercode.h"
#include "customers/customerfiles.h"
#include "customers/customermovements.h"
#include "customers/customeroutputs.h"
#include "customers/rootgruplarform.h"
#include "platform/amount.h"
#include "platform/databinder.h"
#include "platform/datagrid.h"
#include "platform/datasetmodel.h"
#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/inputlimits.h"
#include "platform/likepattern.h"
#include "platform/turkishformats.h"

#include "postings/phonenumber.h"
#include "postings/postingretry.h"
#include "postings/recordroutines.h"
#include "postings/statements.h"

#include "ui_carikartform.h"

#include <QApplication>
#include <QColor>
#include <QDate>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <algorithm>
#include <stdexcept>

PELMORA_REGISTER_FORM(Tcarikartform);

namespace {
// kartmodu holds one of these two texts only while the card is being typed. FormClose, secilicari
// and kaydet compare against them by text, so any other mode text ("İptal", "Kaydedildi", "Kayıt
// Bitti", "İşlem Bitir") counts as browsing.
const QString YeniKayit = QStringLiteral("Yeni Kayıt");
const QString Duzenle = QStringLiteral("Düzenle");
// This is the text for durum 1, used both by the list's cell hook and by the card's status combo.
// kartdegerleri stores 1 only when the combo's text equals it exactly; any other text saves 0.
const QString Aktif = QStringLiteral("AKTİF");

// Today in TurkishFormat's short form. It fills kayittarihi on a new card, and also on a loaded
// card whose stored date is Null.
QString bugun()
{
    return TurkishFormat::shortDate(QDate::currentDate());
}

// A discount as the user reads it: "7,5", "0".
QString oranMetni(const QVariant& value)
{
    // A Null discount leaves the box empty instead of showing 0.
    if (value.isNull())
        return {};
    return TurkishFormat::plainDecimal(Amount::fromVariant(value));
}

// Takes the column name as a Latin-1 literal so the calls in bilgiyukle can pass plain C strings.
QString metin(const Record& satir, const char* alan)
{
    return satir.text(QString::fromLatin1(alan));
}

// The texts of one column of every row the statement reads; a Null reads as "".
QStringList sutunMetinleri(const QStringList& sql, const QString& sutun)
{
    // Runs on the current session and keeps the row order the statement returns; an empty result
    // gives an empty list.
    QStringList metinler;
    for (const Record& r : Statements(currentSession()).select(sql))
        metinler << r.text(sutun);
    return metinler;
}

// The address rule of the e-mail box: a non-empty part before the first "@", at least five characters
// after it with a "." that two characters follow, and only letters, digits, "-", "." and "_".
bool gecerliEposta(const QString& adres)
{
    const qsizetype at = adres.indexOf(QLatin1Char('@'));
    if (at <= 0)
        return false;
    const QString yerel = adres.left(at);
    const QString alan = adres.mid(at + 1);
    if (alan.size() < 5)
        return false;
    const qsizetype nokta = alan.indexOf(QLatin1Char('.'));
    // Only the first dot in the domain part counts. "ab.c.d" has 3 characters after its first dot
    // and passes.
    if (nokta < 0 || alan.size() - nokta - 1 < 2)
        return false;
    // A second "@" ends up inside alan and fails this pattern, because "@" is not in the allowed
    // set.
    static const QRegularExpression izinli(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return izinli.match(yerel).hasMatch() && izinli.match(alan).hasMatch();
}

// The columns of the card's insert, in its order. The update writes the same but `kaydeden`, with the
// note last.
const QStringList EklenenSutunlar = {
    "cari_kodu", "grup", "cari_adi", "cari_soyadi", "telefon", "gsm", "dogumtarihi", "vergidairesi", "verginumarasi",
    "email", "websitesi", "firma_adi", "adres1", "adres2", "adres3", "il", "ilce", "durum", "cinsiyet", "meslek",
    "iskonto", "smsbilgi", "emailbilgi", "aciklama", "kartno", "root", "camrengi", "Cammodeli", "esifre",
    "sagdaimiSPH", "sagdaimiCYL", "sagdaimiAX", "soldaimiSPH", "soldaimiCYL", "soldaimiAX", "sagyakSPH", "sagyakCYL",
    "sagyakAX", "SolyakSPH", "SolyakCYL", "SolyakAX", "kayittarihi", "kaydeden"};
// cariguncelle binds each of these names from kartdegerleri's map. It leaves out kaydeden, so an
// edit keeps the user stored by the insert. A name missing from the map would get an invalid
// QVariant from QVariantMap::value.
const QStringList GuncellenenSutunlar = {
    "cari_kodu", "grup", "cari_adi", "cari_soyadi", "telefon", "gsm", "dogumtarihi", "vergidairesi", "verginumarasi",
    "email", "websitesi", "firma_adi", "adres1", "adres2", "adres3", "il", "ilce", "cinsiyet", "root", "meslek",
    "kartno", "smsbilgi", "emailbilgi", "iskonto", "kayittarihi", "camrengi", "Cammodeli", "esifre", "sagdaimiSPH",
    "sagdaimiCYL", "sagdaimiAX", "soldaimiSPH", "soldaimiCYL", "soldaimiAX", "sagyakSPH", "sagyakCYL", "sagyakAX",
    "SolyakSPH", "SolyakCYL", "SolyakAX", "durum", "aciklama"};
}

// ui is owned by the unique_ptr. setupUi must run before anything else here, because every later
// line reads ui's widgets.
Tcarikartform::Tcarikartform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tcarikartform>())
{
    ui->setupUi(this);
    // The designer's mask of the GSM box is saved here so telefonkutusu can put it back after
    // dropping it for a number that does not fit.
    telefonmaskesi = ui->suiMaskEdit2->inputMask();
    setWindowState(Qt::WindowMaximized);
    new FormKeyHandler(this);   // Enter moves on, Esc closes
    // The function keys, seen before the focused control, and the boxes that check what was typed when
    // they are left.
    qApp->installEventFilter(this);

    // The binder looks datasets up by name through dm and gets none while dm is null. The length
    // limits below are likewise set only when dm exists.
    DataBinder binder([](const QString& name) { return dm ? dm->dataset(name) : nullptr; });
    binder.bind(this);
    // Each text widget is capped at the size of its cari column, so typing stops at the column's
    // length instead of failing at save.
    if (dm)
        for (const auto& [sutun, kutu] : yaziKutulari())
            InputLimits::limitLength(kutu, dm->connection(), QStringLiteral("cari"), sutun);

    ui->DBAdvGrid1->keepRoomForRows(DataGrid::MainListRows);

    // "Durumu" in the list shows the word "Cari İşlem Durumu" shows on the card, not the stored 1 or 0.
    DatasetModel* listeModeli = ui->DBAdvGrid1->datasetModel();
    // The hook is set only if some grid column's field is "durum", compared without regard to
    // case. Otherwise the stored number shows as it is.
    const QVector<GridColumn>& sutunlar = listeModeli->columns();
    const auto durum = std::find_if(sutunlar.cbegin(), sutunlar.cend(), [](const GridColumn& c) {
        return c.field.compare(QLatin1String("durum"), Qt::CaseInsensitive) == 0;
    });
    if (durum != sutunlar.cend()) {
        const int durumSutunu = int(durum - sutunlar.cbegin());
        listeModeli->setCellHook([durumSutunu](const QModelIndex& i, int role) -> QVariant {
            if (role != Qt::DisplayRole || i.column() != durumSutunu)
                return {};
            // Only 1 shows AKTİF. A 0, a Null, or any text that toInt cannot read becomes 0 and
            // shows PASİF. Other roles and columns return an invalid QVariant.
            return i.data(Qt::EditRole).toString().toInt() == 1 ? Aktif : QStringLiteral("PASİF");
        });
    }

    // Odd rows (the first one too) in the active caption colour, even rows in its gradient colour:
    // the classic desktop's values, since Linux desktops have no such system colours.
    QPalette liste = ui->DBAdvGrid1->palette();
    liste.setColor(QPalette::Base, QColor(153, 180, 209));
    liste.setColor(QPalette::AlternateBase, QColor(185, 209, 234));
    liste.setColor(QPalette::Text, Qt::black);
    ui->DBAdvGrid1->setPalette(liste);
    ui->DBAdvGrid1->setSortingEnabled(false);   // the card sorts by querying again
    ui->DBAdvGrid1->horizontalHeader()->setSectionsClickable(true);
    ui->DBAdvGrid1->addActions({ui->YeniKayit1, ui->Duzenle1, ui->Sil1, ui->CariyeSmsGonder1});

    // Connects a button to a member handler, wrapped by guarded like every other handler below.
    const auto bagla = [this](QAbstractButton* dugme, void (Tcarikartform::*is)()) {
        connect(dugme, &QAbstractButton::clicked, this, guarded([this, is] { (this->*is)(); }));
    };
    bagla(ui->AdvGlowButton1, &Tcarikartform::AdvGlowButton1Click);
    bagla(ui->AdvGlowButton2, &Tcarikartform::AdvGlowButton2Click);
    bagla(ui->AdvGlowButton3, &Tcarikartform::AdvGlowButton3Click);
    bagla(ui->AdvGlowButton4, &Tcarikartform::AdvGlowButton4Click);
    bagla(ui->AdvGlowButton5, &Tcarikartform::AdvGlowButton5Click);
    bagla(ui->AdvGlowButton7, &Tcarikartform::AdvGlowButton7Click);
    bagla(ui->AdvGlowButton17, &Tcarikartform::AdvGlowButton17Click);
    bagla(ui->AdvGlowButton18, &Tcarikartform::AdvGlowButton18Click);
    bagla(ui->XiButton1, &Tcarikartform::XiButton1Click);
    bagla(ui->XiButton3, &Tcarikartform::XiButton3Click);
    bagla(ui->XiButton4, &Tcarikartform::XiButton4Click);
    bagla(ui->XiButton5, &Tcarikartform::XiButton5Click);
    // The list's menu actions reuse the button handlers, so the menu, the button and the function
    // key all run the same code.
    connect(ui->YeniKayit1, &QAction::triggered, this, guarded([this] { AdvGlowButton1Click(); }));
    connect(ui->Duzenle1, &QAction::triggered, this, guarded([this] { AdvGlowButton2Click(); }));
    connect(ui->Sil1, &QAction::triggered, this, guarded([this] { AdvGlowButton3Click(); }));

    // textEdited fires only for typing, not for setText. Loading a card therefore does not rebuild
    // the company-name box from the two name boxes.
    connect(ui->suiEdit2, &QLineEdit::textEdited, this, guarded([this] { suiEdit2Change(); }));
    connect(ui->suiEdit3, &QLineEdit::textEdited, this, guarded([this] { suiEdit3Change(); }));

    // Every move of the shared list's current row reloads the card and returns it to browsing
    // through DataSource1DataChange.
    connect(&dm->cariquery, &Dataset::afterScroll, this, guarded([this] { DataSource1DataChange(); }));
    // A header click runs the stored query again with an ORDER BY; the grid's own sorting is
    // switched off above.
    connect(ui->DBAdvGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            guarded([this](int column) { DBAdvGrid1CanSort(column); }));
    connect(ui->DBAdvGrid1, &QAbstractItemView::doubleClicked, this, guarded([this] { DBAdvGrid1DblClick(); }));
    connect(ui->DBAdvGrid1, &QAbstractItemView::clicked, this, guarded([this] { DBAdvGrid1ClickCell(); }));
    // Page switches made by sayfagoster, sayfaonegetir and the mode methods run with programla
    // set. Only a switch the user makes therefore runs the page's loader here.
    connect(ui->AdvOfficePager1, &QTabWidget::currentChanged, this, guarded([this](int index) {
        if (!programla)
            sayfagosterildi(ui->AdvOfficePager1->widget(index));
    }));

    // The tabs get the two callbacks, not values, so each read sees the customer selected at that
    // moment.
    const CardCustomer musteri{[this] { return secilicari(); }, [this] { return hareketcarisi(); }};
    movements_ = new CustomerMovementsTab(*ui, musteri, this);
    followUps_ = new FollowUpTab(*ui, this);
    files_ = new CustomerFilesTab(*ui, musteri, this);
    health_ = new HealthTab(*ui, musteri, this);
    application_ = new ApplicationTab(*ui, musteri, this);
    // The outputs object gets the movement, health and application tabs, so it must be built after
    // them.
    outputs_ = new CustomerOutputs(*ui, musteri, *movements_, *health_, *application_, this);

    // The company settings as they are now.
    dm->ayarlarquery.setSql(QStringLiteral("Select * from ayarlar"));
    dm->ayarlarquery.open();
    // The health reports follow the saglikmodulu company setting read just above.
    outputs_->showHealthReports(saglikmodulu());
}

Tcarikartform::~Tcarikartform()
{
    // The filter was installed on the application, which outlives this dialog, so it is removed
    // here.
    qApp->removeEventFilter(this);
}

// --- opening and closing ---

void Tcarikartform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show the program asks for loads data. A spontaneous show coming from the window
    // system, such as restoring a minimised window, does not reload the card.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Tcarikartform::FormShow()
{
    // Both due-date bounds of the search start at today.
    ui->RzDateTimeEdit1->setDate(QDate::currentDate());
    ui->RzDateTimeEdit2->setDate(QDate::currentDate());
    Grupgetir();
    rootgetir();
    ui->suiGroupBox1->setVisible(optik());

    // cariid decides how the card opens. A non-zero value opens that customer alone in the shared
    // list; zero hides the customer tabs and shows whatever the list already holds.
    if (cariid != 0) {
        try {
            Dataset& liste = dm->cariquery;
            liste.close();
            liste.clearParams();
            // Because of the silindi filter, a deleted or unknown id opens an empty list, and the
            // card is titled as a new card.
            liste.setSql({QStringLiteral("select * from cari where Id is not null "), QStringLiteral(" and id= :id"),
                          QStringLiteral(" and silindi=0")});
            liste.param(QStringLiteral("id")) = cariid;
            // The query and its id are kept so a column sort runs this one-customer query again,
            // not an earlier search.
            sonsorgu = liste.sqlText();
            sonsorguparametreleri = {{QStringLiteral("id"), cariid}};
            liste.open();
            if (liste.isEmpty()) {
                setWindowTitle(QStringLiteral("CARİ KART - YENİ CARİ KART"));
            } else {
                setWindowTitle(QStringLiteral("CARİ KART - ") + liste.field(QStringLiteral("cari_adi")).asString()
                               + QLatin1Char(' ') + liste.field(QStringLiteral("cari_soyadi")).asString());
                // Movement totals are computed only when the customer was found.
                movements_->cariharekethesapla();
            }
        } catch (const std::exception&) {
            // Any failure while opening leaves the form open, with the card empty after this
            // message.
            Dialogs::message(QStringLiteral("Hatalı bir işlem ile karşılaşıldı. Boş cari kartı açılacaktır."));
        }
    } else {
        for (QWidget* sayfa : {ui->AdvOfficePager12, ui->AdvOfficePager13, ui->AdvOfficePage3, ui->AdvOfficePage4,
                               ui->AdvOfficePage5})
            sayfagoster(sayfa, false);
        bilgidoldur();   // the list shows what the shared dataset holds
    }
    // currentChanged does not fire for the page that is already in front, so that page's loader is
    // called here directly.
    if (ui->AdvOfficePager1->currentWidget() == ui->AdvOfficePager11)
        AdvOfficePager11Show();
}

// Sends a page that came to the front to its loader. AdvOfficePager13 has no branch; its rows come
// from takipgetir in bilgidoldur.
void Tcarikartform::sayfagosterildi(QWidget* sayfa)
{
    if (sayfa == ui->AdvOfficePager11)
        AdvOfficePager11Show();
    else if (sayfa == ui->AdvOfficePager12)
        movements_->AdvOfficePager12Show();
    else if (sayfa == ui->AdvOfficePage3)
        files_->AdvOfficePage3Show();
    else if (sayfa == ui->AdvOfficePage4)
        health_->AdvOfficePage4Show();
    else if (sayfa == ui->AdvOfficePage5)
        application_->AdvOfficePage5Show();
}

void Tcarikartform::done(int result)
{
    // kapanir starts true, so the dialog closes unless FormClose runs and returns false.
    bool kapanir = true;
    runGuarded([&] { kapanir = FormClose(); });
    if (kapanir)
        QDialog::done(result);
}

bool Tcarikartform::FormClose()
{
    // The save question is asked only in the two typing modes. Answering Yes with a save that
    // fails keeps the dialog open.
    if (kartmodu == YeniKayit || kartmodu == Duzenle) {
        const auto cevap = Dialogs::question(QStringLiteral("Değişiklikleri Kaydetmek İster Misiniz?"),
                                             QStringLiteral("Değişiklik İşlemi"));
        if (cevap == QMessageBox::Yes) {
            // A refused save keeps the card open with what was typed.
            if (!kaydet())
                return false;
        } else {
            // The typed values are dropped; the next showing must not take them for a pending edit.
            kartmodu = QStringLiteral("İptal");
            duzenlenen.clear();
        }
    }
    // Each dataset used by the card or its tabs loses any pending edit and is closed, so none
    // keeps rows or edits after the card is gone.
    for (Dataset* ds : {&dm->cariquery, &dm->carihareketquery, &dm->taksitquery, &dm->carigrupquery, &dm->Dosyalarquery,
                        &dm->islemquery, &dm->uhtakipquery, &dm->anacariquery}) {
        if (ds->isEditing())
            ds->cancel();
        ds->close();
    }
    if (anaekranform)
        anaekranform->AdvGlassButton1Click();   // "SORGULA (F2)": the balance list shows the changes
    return true;
}

void Tcarikartform::AdvGlowButton7Click()
{
    close();
}

// --- the record ---

QString Tcarikartform::secilicari() const
{
    // While editing, the id saved when editing began takes priority over the list's row. The
    // update therefore goes to the customer whose edit began, even if the list's current row
    // moves. Otherwise the result is the list's current id, or empty when the list is closed or
    // has no rows.
    if (kartmodu == Duzenle && !duzenlenen.isEmpty())
        return duzenlenen;
    const Dataset& liste = dm->cariquery;
    if (!liste.isOpen() || liste.isEmpty())
        return {};
    return liste.value(QStringLiteral("id")).toString();
}

// The company setting is compared to the text "1"; any other value, including none, means off.
bool Tcarikartform::optik() const
{
    return CompanySettings::text(QStringLiteral("optik")) == QLatin1String("1");
}

bool Tcarikartform::saglikmodulu() const
{
    return CompanySettings::text(QStringLiteral("saglikmodulu")) == QLatin1String("1");
}

// The card's line edits, which can be typed into only in the typing modes; islembitir disables
// exactly these. The name, phone, status, group and note widgets are handled separately.
QList<QLineEdit*> Tcarikartform::bilgikutulari() const
{
    return {ui->suiEdit1,  ui->suiEdit2,  ui->suiEdit3,  ui->suiEdit4,  ui->suiEdit5,  ui->suiEdit6,  ui->suiEdit7,
            ui->suiEdit8,  ui->suiEdit9,  ui->suiEdit10, ui->suiEdit11, ui->suiEdit12, ui->suiEdit13, ui->suiEdit18,
            ui->suiEdit19, ui->suiEdit20, ui->suiEdit21, ui->suiEdit22, ui->suiEdit23, ui->suiEdit24, ui->suiEdit25,
            ui->suiEdit26, ui->suiEdit27, ui->suiEdit28, ui->suiEdit29, ui->suiEdit30, ui->suiEdit31, ui->suiEdit32,
            ui->suiEdit33, ui->suiEdit34, ui->suiEdit35, ui->suiEdit36};
}

// The search boxes stay enabled in both modes, and leaving one runs the search through
// eventFilter. islemyap with mode 1 clears them too.
QList<QLineEdit*> Tcarikartform::sorgukutulari() const
{
    return {ui->suiEdit14, ui->suiEdit15, ui->suiEdit16, ui->suiEdit17};
}

void Tcarikartform::sayfagoster(QWidget* sayfa, bool gorunur)
{
    // programla is set only for this call, so any currentChanged that hiding or showing a tab
    // causes is ignored by the constructor's handler.
    QScopedValueRollback kendisi(programla, true);
    ui->AdvOfficePager1->setTabVisible(ui->AdvOfficePager1->indexOf(sayfa), gorunur);
}

void Tcarikartform::sayfaonegetir(QWidget* sayfa)
{
    // The loader is run only when the page actually changes. Calling this again for a page already
    // in front does not load the movements a second time.
    const bool yeni = ui->AdvOfficePager1->currentWidget() != sayfa;
    {
        QScopedValueRollback kendisi(programla, true);
        ui->AdvOfficePager1->setCurrentWidget(sayfa);
    }
    // The movement page fills itself whenever it comes to the front.
    if (yeni && sayfa == ui->AdvOfficePager12 && ui->AdvOfficePager1->currentWidget() == sayfa)
        movements_->AdvOfficePager12Show();
}

// Fills the card from the selected customer and opens every tab for that customer. A closed or
// empty list instead leaves only "new record" possible and disables the actions and buttons that
// need a customer.
void Tcarikartform::bilgidoldur()
{
    const Dataset& liste = dm->cariquery;
    if (!liste.isOpen() || liste.isEmpty()) {
        ui->YeniKayit1->setEnabled(true);
        for (QAction* a : {ui->Duzenle1, ui->Sil1, ui->CariyeSmsGonder1})
            a->setEnabled(false);
        sayfagoster(ui->AdvOfficePager12, false);
        // Rows of the side tabs take the list's customer when posted: with none, nothing may be posted.
        files_->close();
        health_->close();
        application_->close();
        for (QWidget* w : {ui->AdvGlowButton17, ui->AdvGlowButton18, ui->AdvGlowButton19, ui->AdvGlowButton2,
                           ui->AdvGlowButton3})
            w->setEnabled(false);
        return;
    }
    for (QAction* a : {ui->YeniKayit1, ui->Duzenle1, ui->Sil1, ui->CariyeSmsGonder1})
        a->setEnabled(true);

    const QString id = secilicari();
    // The row is read again by id, without the silindi filter. In edit mode secilicari gives the
    // edited customer, not necessarily the list's row.
    const std::optional<Record> satir = Statements(currentSession())
                                            .first({QStringLiteral("Select *  from cari where id is not null"),
                                                    QStringLiteral(" and  Id =:id")},
                                                   {{QStringLiteral("id"), id}});
    // When no row is found the boxes keep what they held; only the title changes.
    if (!satir) {
        Dialogs::message(QStringLiteral("Müşteri Bilgilerinde Hata"), QStringLiteral("Hata"));
        setWindowTitle(QStringLiteral("CARİ KART - YENİ CARİ KART"));
        return;
    }
    bilgiyukle(*satir);

    followUps_->takipgetir(id);

    for (QWidget* sayfa : {ui->AdvOfficePager12, ui->AdvOfficePager13, ui->AdvOfficePage3})
        sayfagoster(sayfa, true);
    // The health and application pages exist only with the health module on.
    for (QWidget* sayfa : {ui->AdvOfficePage4, ui->AdvOfficePage5})
        sayfagoster(sayfa, saglikmodulu());
    outputs_->showHealthReports(saglikmodulu());
    for (QWidget* w : {ui->AdvGlowButton17, ui->AdvGlowButton18, ui->AdvGlowButton19})
        w->setEnabled(true);
    movements_->carihareketgetir();
    application_->uygulamagetir();
    // The health rows are read for this customer only, and only where the health tab exists.
    if (saglikmodulu())
        health_->hastagetir();
    else
        health_->close();
    // The files tab reloads only if it is open, and the movement totals are computed last, after
    // the movement rows are read.
    files_->reloadIfOpen();
    movements_->cariharekethesapla();
}

void Tcarikartform::bilgiyukle(const Record& satir)
{
    // programla is held for the whole load, so any handler that checks it ignores the changes made
    // here.
    QScopedValueRollback kendisi(programla, true);
    const auto kutu = [&](QLineEdit* e, const char* alan) { e->setText(metin(satir, alan)); };
    kutu(ui->suiEdit1, "cari_kodu");
    ui->suiComboBox1->setCurrentText(metin(satir, "grup"));
    kutu(ui->suiEdit2, "cari_adi");
    kutu(ui->suiEdit3, "cari_soyadi");
    // Both phone boxes go through telefonkutusu, so each gets or loses the mask depending on the
    // number it shows.
    telefonkutusu(ui->suiMaskEdit1, QStringLiteral("telefon"), metin(satir, "telefon"));
    telefonkutusu(ui->suiMaskEdit2, QStringLiteral("gsm"), metin(satir, "gsm"));
    // The birth date goes through QVariant::toDate, so a Null gives an invalid QDate.
    ui->suiMaskEdit3->setText(TurkishFormat::shortDate(satir.value(QStringLiteral("dogumtarihi")).toDate()));
    kutu(ui->suiEdit4, "vergidairesi");
    kutu(ui->suiEdit5, "verginumarasi");
    kutu(ui->suiEdit6, "email");
    kutu(ui->suiEdit7, "websitesi");
    kutu(ui->suiEdit8, "firma_adi");
    kutu(ui->suiEdit9, "adres1");
    kutu(ui->suiEdit10, "adres2");
    kutu(ui->suiEdit11, "adres3");
    kutu(ui->suiEdit12, "il");
    kutu(ui->suiEdit13, "ilce");
    // Only a stored 1 shows AKTİF; 0 or Null shows PASİF, and a save writes the pair back as 1 or
    // 0.
    ui->suiComboBox2->setCurrentText(satir.value(QStringLiteral("durum")).toInt() == 1 ? Aktif : QStringLiteral("PASİF"));
    const QVariant cinsiyet = satir.value(QStringLiteral("cinsiyet"));
    // A Null gender shows KADIN, which a later save then writes.
    ui->suiComboBox4->setCurrentText(cinsiyet.isNull() ? QStringLiteral("KADIN") : cinsiyet.toString());
    kutu(ui->suiEdit18, "meslek");
    ui->suiEdit19->setText(oranMetni(satir.value(QStringLiteral("iskonto"))));
    ui->suiCheckBox1->setChecked(satir.value(QStringLiteral("smsbilgi")).toInt() == 1);
    ui->suiCheckBox2->setChecked(satir.value(QStringLiteral("emailbilgi")).toInt() == 1);
    ui->suimemo->setPlainText(metin(satir, "aciklama"));
    kutu(ui->suiEdit36, "kartno");
    ui->suiComboBox5->setCurrentText(metin(satir, "root"));
    const QVariant kayit = satir.value(QStringLiteral("kayittarihi"));
    // A Null record date shows today, which a later save then writes as kayittarihi.
    ui->suiEdit35->setText(kayit.isNull() ? bugun() : kayit.toString());
    // XiButton4 is disabled only for the customer that already has hcari 1.
    ui->XiButton4->setEnabled(satir.value(QStringLiteral("hcari")).toInt() != 1);
    ui->AdvGlowButton2->setEnabled(true);
    ui->AdvGlowButton3->setEnabled(true);
    // The title uses the company name, or "Firma" when it is Null, and replaces the title FormShow
    // built from the first name and surname.
    const QVariant firma = satir.value(QStringLiteral("firma_adi"));
    setWindowTitle(QStringLiteral("CARİ KART - ") + (firma.isNull() ? QStringLiteral("Firma") : firma.toString()));

    ui->suiGroupBox1->setVisible(optik());
    // The optical boxes are filled even when optik() is off. The hidden group still holds the
    // customer's values, and kartdegerleri writes them back on save.
    const std::pair<QLineEdit*, const char*> optikKutular[] = {
        {ui->suiEdit20, "camrengi"},    {ui->suiEdit21, "cammodeli"},   {ui->suiEdit22, "esifre"},
        {ui->suiEdit23, "sagdaimisph"}, {ui->suiEdit24, "sagdaimicyl"}, {ui->suiEdit25, "sagdaimiax"},
        {ui->suiEdit26, "soldaimisph"}, {ui->suiEdit27, "soldaimicyl"}, {ui->suiEdit28, "soldaimiax"},
        {ui->suiEdit29, "sagyaksph"},   {ui->suiEdit30, "sagyakcyl"},   {ui->suiEdit31, "sagyakax"},
        {ui->suiEdit32, "solyaksph"},   {ui->suiEdit33, "solyakcyl"},   {ui->suiEdit34, "solyakax"}};
    for (const auto& [e, alan] : optikKutular)
        kutu(e, alan);
}

void Tcarikartform::telefonkutusu(QLineEdit* kutu, const QString& sutun, const QString& numara)
{
    const QString gosterilen = PhoneNumber::cardForm(numara);
    // The saved designer mask is used only when the shown number fits the card's box. Otherwise
    // the mask is dropped so the number shows whole.
    const QString maske = PhoneNumber::fitsCardBox(gosterilen) ? telefonmaskesi : QString();
    // The mask is changed only when it differs from the one already set, and the column's length
    // cap is added only when the mask is removed.
    if (kutu->inputMask() != maske) {
        kutu->setInputMask(maske);
        // Without the mask the box may hold what its column holds.
        if (maske.isEmpty() && dm)
            InputLimits::limitLength(kutu, dm->connection(), QStringLiteral("cari"), sutun);
    }
    kutu->setText(gosterilen);
}

// Opens the card for typing. Mode 1 (new) clears every line edit, the phones, the birth date and
// the two checkboxes; mode 2 (edit) keeps what is loaded. The list and the buttons and groups
// around it are disabled, so the list's row cannot be changed while typing.
void Tcarikartform::islemyap(int mod)
{
    QScopedValueRollback kendisi(programla, true);
    for (QWidget* w : {static_cast<QWidget*>(ui->AdvGlowMenuButton1), static_cast<QWidget*>(ui->AdvGlowButton7),
                       static_cast<QWidget*>(ui->AdvGlowButton17), static_cast<QWidget*>(ui->AdvGlowButton18),
                       static_cast<QWidget*>(ui->AdvGlowButton19), static_cast<QWidget*>(ui->AdvGroupBox1),
                       static_cast<QWidget*>(ui->AdvGroupBox2), static_cast<QWidget*>(ui->AdvGroupBox3),
                       static_cast<QWidget*>(ui->DBAdvGrid1)})
        w->setEnabled(false);
    // The search boxes are enabled along with the card's boxes and, in mode 1, cleared along with
    // them.
    for (QLineEdit* e : bilgikutulari() + sorgukutulari()) {
        e->setEnabled(true);
        if (mod == 1)
            e->clear();
    }
    if (mod == 1) {
        telefonkutusu(ui->suiMaskEdit1, QStringLiteral("telefon"), QString());
        telefonkutusu(ui->suiMaskEdit2, QStringLiteral("gsm"), QString());
        ui->suiMaskEdit3->clear();
        ui->suiCheckBox1->setChecked(false);
        ui->suiCheckBox2->setChecked(false);
    }
    for (QWidget* w : {static_cast<QWidget*>(ui->suiComboBox1), static_cast<QWidget*>(ui->suiComboBox2),
                       static_cast<QWidget*>(ui->suiMaskEdit1), static_cast<QWidget*>(ui->suiMaskEdit2),
                       static_cast<QWidget*>(ui->suiMaskEdit3), static_cast<QWidget*>(ui->suimemo)})
        w->setEnabled(true);
    // With no cariid the details page is brought forward. The customer tabs are hidden in both
    // modes while typing.
    if (cariid == 0)
        sayfaonegetir(ui->AdvOfficePager11);
    for (QWidget* sayfa : {ui->AdvOfficePager12, ui->AdvOfficePager13, ui->AdvOfficePage3, ui->AdvOfficePage4,
                           ui->AdvOfficePage5})
        sayfagoster(sayfa, false);
    if (optik())
        ui->suiGroupBox1->setEnabled(true);
    ui->AdvOfficePager11->setEnabled(true);
    // Both modes reset the discount to 0 and the record date to today. In edit mode,
    // AdvGlowButton2Click calls bilgidoldur after this, which loads the stored values back.
    ui->suiEdit19->setText(QStringLiteral("0"));
    ui->suiEdit35->setText(bugun());
}

// Returns the card to browsing, mirroring islemyap. The card's boxes are disabled again, while the
// search boxes and the search group combo stay open.
void Tcarikartform::islembitir()
{
    QScopedValueRollback kendisi(programla, true);
    for (QWidget* w : {static_cast<QWidget*>(ui->AdvGlowMenuButton1), static_cast<QWidget*>(ui->AdvGlowButton7),
                       static_cast<QWidget*>(ui->AdvGlowButton17), static_cast<QWidget*>(ui->AdvGlowButton18),
                       static_cast<QWidget*>(ui->AdvGlowButton19), static_cast<QWidget*>(ui->AdvGroupBox1),
                       static_cast<QWidget*>(ui->AdvGroupBox2), static_cast<QWidget*>(ui->AdvGroupBox3),
                       static_cast<QWidget*>(ui->DBAdvGrid1)})
        w->setEnabled(true);
    for (QLineEdit* e : bilgikutulari())
        e->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(ui->suiComboBox1), static_cast<QWidget*>(ui->suiComboBox2),
                       static_cast<QWidget*>(ui->suiMaskEdit1), static_cast<QWidget*>(ui->suiMaskEdit2),
                       static_cast<QWidget*>(ui->suiMaskEdit3), static_cast<QWidget*>(ui->suimemo)})
        w->setEnabled(false);
    for (QLineEdit* e : sorgukutulari())
        e->setEnabled(true);
    ui->suiComboBox3->setEnabled(true);
    // With cariid zero the tabs stay as they are; bilgidoldur shows them when the list has a
    // customer.
    if (cariid == 0) {
        sayfaonegetir(ui->AdvOfficePager11);
    } else {
        for (QWidget* sayfa : {ui->AdvOfficePager12, ui->AdvOfficePager13, ui->AdvOfficePage3})
            sayfagoster(sayfa, true);
        for (QWidget* sayfa : {ui->AdvOfficePage4, ui->AdvOfficePage5})
            sayfagoster(sayfa, saglikmodulu());
    }
    if (optik())
        ui->suiGroupBox1->setEnabled(false);
    ui->AdvOfficePager11->setEnabled(false);
}

// Sets new, edit and delete against save and cancel, so exactly one of the two sets is enabled at
// any time; the list's actions follow the first set.
void Tcarikartform::kayitdugmeleri(bool duzenleniyor)
{
    for (QWidget* w : {ui->AdvGlowButton1, ui->AdvGlowButton2, ui->AdvGlowButton3})
        w->setEnabled(!duzenleniyor);
    for (QWidget* w : {ui->AdvGlowButton4, ui->AdvGlowButton5})
        w->setEnabled(duzenleniyor);
    for (QAction* a : {ui->YeniKayit1, ui->Duzenle1, ui->Sil1, ui->CariyeSmsGonder1})
        a->setEnabled(!duzenleniyor);
}

void Tcarikartform::AdvGlowButton1Click()
{
    kartmodu = YeniKayit;
    duzenlenen.clear();
    islemyap(1);
    // The code box holds a generated code and is not typed into; kaydet checks the code again
    // before inserting.
    ui->suiEdit1->setEnabled(false);
    kayitdugmeleri(true);
    carikodolustur();
    Grupgetir();
    rootgetir();
    // The group defaults to the first one; -1 leaves it blank when there are no groups.
    ui->suiComboBox1->setCurrentIndex(ui->suiComboBox1->count() > 0 ? 0 : -1);
    ui->suiEdit19->setText(QStringLiteral("0"));
}

void Tcarikartform::AdvGlowButton2Click()
{
    kartmodu = Duzenle;
    // duzenlenen is set before islemyap and bilgidoldur, so every later secilicari, including the
    // one in the save, refers to this customer. A closed list gives an empty id, which kaydet
    // refuses.
    duzenlenen = dm->cariquery.isOpen() ? dm->cariquery.value(QStringLiteral("id")).toString() : QString();
    Grupgetir();
    rootgetir();
    islemyap(2);
    bilgidoldur();
    ui->suiEdit1->setEnabled(false);
    kayitdugmeleri(true);
}

void Tcarikartform::AdvGlowButton5Click()
{
    islembitir();
    kartmodu = QStringLiteral("İptal");
    duzenlenen.clear();
    kayitdugmeleri(false);
    // With duzenlenen cleared, bilgidoldur reloads the list's current customer, and whatever was
    // typed is dropped.
    bilgidoldur();
}

void Tcarikartform::carikodolustur()
{
    ui->suiEdit1->setText(CustomerCode::next());
}

qint64 Tcarikartform::soncarikod()
{
    // The scope qualifier reaches the free function of the same name, which this member hides.
    return ::soncarikod();
}

// Returns true when the typed code is already taken; the box then holds a newly generated code.
// Returns false when the code is free.
bool Tcarikartform::carikodkontrol()
{
    if (!CustomerCode::taken(ui->suiEdit1->text()))
        return false;
    carikodolustur();
    return true;
}

bool Tcarikartform::zorunlu()
{
    // Returns true when any required box is blank after trimming: the code, cari_adi, cari_soyadi,
    // firma_adi and GSM boxes.
    for (const QLineEdit* e : {ui->suiEdit1, ui->suiEdit2, ui->suiEdit3, ui->suiEdit8, ui->suiMaskEdit2})
        if (e->text().trimmed().isEmpty())
            return true;
    return false;
}

// firma_adi follows the two name boxes as "adi soyadi", so typing in either box overwrites a
// company name typed by hand.
void Tcarikartform::suiEdit2Change()
{
    ui->suiEdit8->setText(ui->suiEdit2->text() + QLatin1Char(' ') + ui->suiEdit3->text());
}

void Tcarikartform::suiEdit3Change()
{
    suiEdit2Change();
}

void Tcarikartform::AdvGlowButton4Click()
{
    kaydet();
}

bool Tcarikartform::kaydet()
{
    // A code taken meanwhile by another workstation gives a new code and a new start; the new code
    // was free a moment ago, so a few starts are plenty.
    for (int baslangic = 0; baslangic < 5; ++baslangic) {
        // Each pass checks everything again from the start, because a pass after a taken code has
        // a new code in the box.
        if (zorunlu()) {
            Dialogs::message(QStringLiteral("Lütfen Mavi Renkli Zorunlu Alanları Doldurunuz. Zorunlu Alanları "
                                            "Doldurmadan Kayıt Yapamazsınız"));
            return false;
        }
        const QString iskontoMetni = ui->suiEdit19->text().trimmed();
        // An empty discount saves as a default Amount. Anything tryParseTurkish rejects stops the
        // save before any other box is checked.
        const std::optional<Amount> iskonto =
            iskontoMetni.isEmpty() ? std::optional<Amount>(Amount()) : Amount::tryParseTurkish(iskontoMetni);
        if (!iskonto) {
            Dialogs::message(QStringLiteral("Cari İskonto bir sayı olmalıdır (örneğin 5 veya 7,5). Kayıt yapılmadı."));
            return false;
        }

        // The birth date is checked before the mode, so a bad date stops a new card and an edit
        // alike and puts the focus on the date box.
        const std::optional<QDate> dogum = dogumtarihi();
        if (!dogum) {
            Dialogs::message(QStringLiteral("Doğum Tarihi geçerli bir tarih değil. Gün.Ay.Yıl olarak yazınız (örneğin "
                                            "17.05.1980) ya da kutuyu boş bırakınız. Kayıt yapılmadı."));
            ui->suiMaskEdit3->setFocus();
            return false;
        }

        // An edit with no selected customer is refused here, before cariguncelle would throw.
        if (kartmodu == Duzenle && secilicari().isEmpty()) {
            Dialogs::message(QStringLiteral("Lütfen Bir Cari Seçiniz"));
            return false;
        }
        // What does not fit its column is refused before anything is written, naming the box.
        try {
            const QSqlDatabase db = dm->connection();
            // An invalid date is enough for this check, because the birth date is not among the
            // checked text columns. The discount is checked separately, as an Amount.
            const QVariantMap degerler = kartdegerleri(QDate(), *iskonto);
            for (const auto& [sutun, kutu] : yaziKutulari())
                InputLimits::check(kutu, db, QStringLiteral("cari"), sutun, degerler.value(sutun));
            InputLimits::check(ui->suiEdit19, db, QStringLiteral("cari"), QStringLiteral("iskonto"), QVariant::fromValue(*iskonto));
        } catch (const std::invalid_argument& e) {
            Dialogs::message(QString::fromUtf8(e.what()));
            return false;
        }

        try {
            if (kartmodu == YeniKayit) {
                // continue restarts the checks with the newly generated code. After five taken
                // codes the loop ends with the general failure message.
                if (carikodkontrol())
                    continue;   // the box holds the next free code now
                // Even now yenicari may move the row to another free code if one is taken between
                // the check and the insert.
                yenicari(kartdegerleri(*dogum, *iskonto));
            } else if (kartmodu == Duzenle) {
                cariguncelle(kartdegerleri(*dogum, *iskonto));
            } else {
                // In any other mode nothing is written and the card stays as it is.
                return false;
            }
        } catch (const DbError& e) {
            // Another workstation held the same rows at both tries: nothing was saved, and the user is
            // told so rather than given the general failure.
            if (isLockConflict(e)) {
                // Lock conflicts show the error's own text; every other failure is logged and the
                // user gets the general message.
                Dialogs::error(e.text());
                return false;
            }
            qWarning().noquote() << "cari kaydı:" << e.what();
            Dialogs::message(QStringLiteral("İşleminizde hata ile karşılaşıldı"));
            return false;
        } catch (const std::exception& e) {
            qWarning().noquote() << "cari kaydı:" << e.what();
            Dialogs::message(QStringLiteral("İşleminizde hata ile karşılaşıldı"));
            return false;
        }

        // The boxes show what was saved: a number typed without the mask, by its ten digits.
        telefonkutusu(ui->suiMaskEdit1, QStringLiteral("telefon"), PhoneNumber::cardForm(ui->suiMaskEdit1->text()));
        telefonkutusu(ui->suiMaskEdit2, QStringLiteral("gsm"), PhoneNumber::cardForm(ui->suiMaskEdit2->text()));
        // Buttons and boxes return to browsing only after a successful write; every failure above
        // leaves the card in its typing mode.
        kayitdugmeleri(false);
        islembitir();
        Dialogs::message(QStringLiteral("İşleminiz Başarı İle Tamamlanmıştır."));
        // A mode other than the two typing ones lets FormClose close the dialog without asking.
        kartmodu = QStringLiteral("Kaydedildi");
        return true;
    }
    Dialogs::message(QStringLiteral("İşleminizde hata ile karşılaşıldı"));
    return false;
}

// An empty box is no birth date (Null): today's date would give the customer a birthday every year on the
// day they were added. Nothing when the box holds something that is not a date.
std::optional<QDate> Tcarikartform::dogumtarihi() const
{
    // A box with no digit at all, whether empty or holding only the mask's separators, counts as
    // empty. It gives an invalid QDate inside the optional, and kartdegerleri writes that as Null.
    static const QRegularExpression rakam(QStringLiteral("\\d"));
    const QString metin = ui->suiMaskEdit3->text();
    if (!metin.contains(rakam))
        return QDate();
    const QDate tarih = TurkishFormat::parseShortDate(metin);
    if (!tarih.isValid())
        return std::nullopt;
    return tarih;
}

QVariantMap Tcarikartform::kartdegerleri(const QDate& dogum, const Amount& iskonto) const
{
    // Keys every value by its column name as the insert and update lists spell it. durum, smsbilgi
    // and emailbilgi become 1 or 0, both phones are stored in PhoneNumber's card form, kaydeden is
    // the current user, and an invalid birth date becomes a Null QVariant of type QDate.
    return {{"cari_kodu", ui->suiEdit1->text()},      {"grup", ui->suiComboBox1->currentText()},
            {"cari_adi", ui->suiEdit2->text()},       {"cari_soyadi", ui->suiEdit3->text()},
            {"telefon", PhoneNumber::cardForm(ui->suiMaskEdit1->text())},
            {"gsm", PhoneNumber::cardForm(ui->suiMaskEdit2->text())},
            {"dogumtarihi", dogum.isValid() ? QVariant(dogum) : QVariant(QMetaType::fromType<QDate>())},
            {"vergidairesi", ui->suiEdit4->text()},
            {"verginumarasi", ui->suiEdit5->text()},  {"email", ui->suiEdit6->text()},
            {"websitesi", ui->suiEdit7->text()},      {"firma_adi", ui->suiEdit8->text()},
            {"adres1", ui->suiEdit9->text()},         {"adres2", ui->suiEdit10->text()},
            {"adres3", ui->suiEdit11->text()},        {"il", ui->suiEdit12->text()},
            {"ilce", ui->suiEdit13->text()},          {"durum", ui->suiComboBox2->currentText() == Aktif ? 1 : 0},
            {"cinsiyet", ui->suiComboBox4->currentText()}, {"meslek", ui->suiEdit18->text()},
            {"iskonto", iskonto.toSql()},             {"smsbilgi", ui->suiCheckBox1->isChecked() ? 1 : 0},
            {"emailbilgi", ui->suiCheckBox2->isChecked() ? 1 : 0},
            {"aciklama", ui->suimemo->toPlainText()}, {"kartno", ui->suiEdit36->text()},
            {"root", ui->suiComboBox5->currentText()}, {"camrengi", ui->suiEdit20->text()},
            {"Cammodeli", ui->suiEdit21->text()},     {"esifre", ui->suiEdit22->text()},
            {"sagdaimiSPH", ui->suiEdit23->text()},   {"sagdaimiCYL", ui->suiEdit24->text()},
            {"sagdaimiAX", ui->suiEdit25->text()},    {"soldaimiSPH", ui->suiEdit26->text()},
            {"soldaimiCYL", ui->suiEdit27->text()},   {"soldaimiAX", ui->suiEdit28->text()},
            {"sagyakSPH", ui->suiEdit29->text()},     {"sagyakCYL", ui->suiEdit30->text()},
            {"sagyakAX", ui->suiEdit31->text()},      {"SolyakSPH", ui->suiEdit32->text()},
            {"SolyakCYL", ui->suiEdit33->text()},     {"SolyakAX", ui->suiEdit34->text()},
            {"kayittarihi", ui->suiEdit35->text()},   {"kaydeden", currentUserId()}};
}

QList<QPair<QString, QWidget*>> Tcarikartform::yaziKutulari() const
{
    // Pairs each text widget with its cari column. The constructor caps typing with these pairs
    // and kaydet checks the values against them. Birth date, status, checkboxes and discount are
    // not listed; kaydet checks the discount separately.
    return {{"cari_kodu", ui->suiEdit1},     {"grup", ui->suiComboBox1},     {"cari_adi", ui->suiEdit2},
            {"cari_soyadi", ui->suiEdit3},   {"telefon", ui->suiMaskEdit1},  {"gsm", ui->suiMaskEdit2},
            {"vergidairesi", ui->suiEdit4},  {"verginumarasi", ui->suiEdit5}, {"email", ui->suiEdit6},
            {"websitesi", ui->suiEdit7},     {"firma_adi", ui->suiEdit8},    {"adres1", ui->suiEdit9},
            {"adres2", ui->suiEdit10},       {"adres3", ui->suiEdit11},      {"il", ui->suiEdit12},
            {"ilce", ui->suiEdit13},         {"cinsiyet", ui->suiComboBox4}, {"meslek", ui->suiEdit18},
            {"aciklama", ui->suimemo},       {"kartno", ui->suiEdit36},      {"root", ui->suiComboBox5},
            {"camrengi", ui->suiEdit20},     {"Cammodeli", ui->suiEdit21},   {"esifre", ui->suiEdit22},
            {"sagdaimiSPH", ui->suiEdit23},  {"sagdaimiCYL", ui->suiEdit24}, {"sagdaimiAX", ui->suiEdit25},
            {"soldaimiSPH", ui->suiEdit26},  {"soldaimiCYL", ui->suiEdit27}, {"soldaimiAX", ui->suiEdit28},
            {"sagyakSPH", ui->suiEdit29},    {"sagyakCYL", ui->suiEdit30},   {"sagyakAX", ui->suiEdit31},
            {"SolyakSPH", ui->suiEdit32},    {"SolyakCYL", ui->suiEdit33},   {"SolyakAX", ui->suiEdit34},
            {"kayittarihi", ui->suiEdit35}};
}

void Tcarikartform::yenicari(const QVariantMap& degerler)
{
    // One ":column" placeholder per column, in the order of the insert's column list.
    QStringList yerler;
    for (const QString& s : EklenenSutunlar)
        yerler << QLatin1Char(':') + s;
    // A code another workstation saved since it was proposed gives way to the next free one.
    QVariantMap eklenen;
    // Only the insert's columns are copied, so other keys in the map are not bound.
    for (const QString& s : EklenenSutunlar)
        eklenen.insert(s, degerler.value(s));
    const Statements st(currentSession());
    // saveUnderFreeCode returns the code it saved under. Each call of the lambda writes its code
    // into cari_kodu before running the insert, so the row and the returned code agree.
    const QString kod = CustomerCode::saveUnderFreeCode(degerler.value(QStringLiteral("cari_kodu")).toString(), [&](const QString& kod) {
        eklenen.insert(QStringLiteral("cari_kodu"), kod);
        st.exec({QStringLiteral("insert into cari (") + EklenenSutunlar.join(QLatin1Char(',')) + QStringLiteral(" )"),
                 QStringLiteral(" Values(") + yerler.join(QLatin1Char(',')) + QLatin1Char(')')},
                eklenen);
    });
    // The box shows the code actually saved, which may differ from the one proposed.
    ui->suiEdit1->setText(kod);

    Dataset& liste = dm->cariquery;
    liste.close();
    liste.clearParams();
    liste.setSql({QStringLiteral(" select * from cari where id is not null"), QStringLiteral(" and cari_kodu=:ckod")});
    liste.param(QStringLiteral("ckod")) = kod;
    // The list is narrowed to the new customer by its code, so secilicari then gives the new id
    // for the tabs.
    liste.open();   // the new customer alone
}

void Tcarikartform::cariguncelle(const QVariantMap& degerler)
{
    // The id comes from secilicari, which in edit mode is the customer whose edit began.
    const QString id = secilicari();
    if (id.isEmpty())   // an UPDATE by an empty id would change nothing and still report success
        throw std::runtime_error("güncellenecek cari seçili değil");
    QStringList satirlar{QStringLiteral(" Update cari set ")};
    // Builds one " col=:col" line per column, with a comma after every line but the last. For
    // example, the last two lines are "  durum=:durum," and "  aciklama=:aciklama".
    for (const QString& s : GuncellenenSutunlar)
        satirlar << QStringLiteral("  %1=:%1").arg(s) + (s == GuncellenenSutunlar.last() ? QString() : QStringLiteral(","));
    satirlar << QStringLiteral(" Where id=:id");
    QVariantMap guncellenen{{QStringLiteral("id"), id}};
    for (const QString& s : GuncellenenSutunlar)
        guncellenen.insert(s, degerler.value(s));
    // The update and kayitimzala run on the same session inside one postInTransaction call.
    postInTransaction([&](const Session& s) {
        Statements(s).exec(satirlar, guncellenen);
        RecordRoutines::kayitimzala(s, QStringLiteral("cari"), QStringLiteral("Duzenle"), id);
    });
    // Clearing duzenlenen hands secilicari back to the list's row.
    kartmodu = QStringLiteral("Kayıt Bitti");
    duzenlenen.clear();
    Dataset& liste = dm->cariquery;
    // An open list is refreshed in place, which keeps its current query, possibly a search.
    if (liste.isOpen()) {
        liste.refresh();
    } else {
        // The group editor closes the list; show the edited customer again.
        liste.clearParams();
        liste.setSql({QStringLiteral(" select * from cari where id is not null"), QStringLiteral(" and id=:id")});
        liste.param(QStringLiteral("id")) = id;
        liste.open();
    }
}

void Tcarikartform::AdvGlowButton3Click()
{
    // The id is read after the question, so the deletion applies to the row that was current when
    // Yes was answered.
    if (Dialogs::question(QStringLiteral("Seçili Kaydı Silmek İstediğinizden Emin misiniz?")) != QMessageBox::Yes)
        return;
    const QString id = secilicari();
    if (id.isEmpty())
        return;
    // The row stays in place with silindi 1; only queries that filter on silindi=0, such as
    // FormShow's and the search's, stop showing it.
    Statements(currentSession()).exec({QStringLiteral("update cari set silindi=1 "), QStringLiteral(" Where id=:id")},
                                      {{QStringLiteral("id"), id}});
    Dialogs::message(QStringLiteral("Kayıt Başarıyla Silindi."));
    // refresh runs the list's current query again.
    dm->cariquery.refresh();
}

void Tcarikartform::XiButton4Click()
{
    // Moves hcari 1 to the selected customer and clears it from all others; nothing happens
    // without a selection.
    const QString id = secilicari();
    if (id.isEmpty())
        return;
    postInTransaction([&](const Session& s) {   // never two walk-in customers, never none half-way
        const Statements st(s);
        st.exec({QStringLiteral(" update cari set hcari=0")});
        st.exec({QStringLiteral(" update cari set hcari=1 where id=:id")}, {{QStringLiteral("id"), id}});
    });
    Dialogs::message(QStringLiteral("Hızlı Satış Carisi Başarı İle Değiştirildi."));
}

void Tcarikartform::suiEdit6Exit()
{
    const QString adres = ui->suiEdit6->text();
    // An empty address is allowed. A rejected address shows the message and puts the focus back in
    // the box.
    if (adres.isEmpty() || gecerliEposta(adres))
        return;
    Dialogs::message(QStringLiteral("Lütfen Doğru Bir E-Mail Adresi Tanımlayınız "));
    ui->suiEdit6->setFocus();
}

bool Tcarikartform::kartkontrol()
{
    // Returns true when another customer already has this card number; an empty number is never
    // checked.
    const QString kart = ui->suiEdit36->text();
    if (kart.isEmpty())
        return false;
    // In edit mode the edited customer's own row is not counted as a clash.
    const QString kendisi = kartmodu == Duzenle ? secilicari() : QString();
    try {
        // The look-up has no silindi filter, so deleted customers' card numbers count too.
        const Records satirlar = Statements(currentSession())
                                     .select({QStringLiteral("Select * from cari where kartno=:kart")}, {{QStringLiteral("kart"), kart}});
        return std::ranges::any_of(satirlar, [&](const Record& r) { return r.text(QStringLiteral("id")) != kendisi; });
    } catch (const std::exception&) {
        return false;   // a failing look-up counts as free
    }
}

void Tcarikartform::suiEdit36Exit()
{
    if (!kartkontrol())
        return;
    Dialogs::message(QStringLiteral("Bu kart tanımlı lütfen başka kart no tanımlayınız"));
    ui->suiEdit36->clear();
    ui->suiEdit36->setFocus();
}

// --- the window ---

void Tcarikartform::Grupgetir()
{
    // Any group added meanwhile through XiButton3 appears here, in the order the table returns.
    const QStringList gruplar = sutunMetinleri({QStringLiteral(" select * from carigruplar where id is not null")},
                                               QStringLiteral("grupadi"));
    // What the boxes show stays: a group added while typing a customer must not empty the box.
    for (QComboBox* kutu : {ui->suiComboBox3, ui->suiComboBox1}) {
        const QString yazili = kutu->currentText();
        kutu->clear();
        kutu->addItems(gruplar);
        // addItems on an empty combo selects the first item; -1 undoes that, so an empty earlier
        // text stays empty.
        kutu->setCurrentIndex(-1);
        kutu->setCurrentText(yazili);
    }
}

void Tcarikartform::rootgetir()
{
    const QStringList rootlar = sutunMetinleri({QStringLiteral(" select * from rootgruplar where id is not null")},
                                               QStringLiteral("rootadi"));
    const QString kartta = ui->suiComboBox5->currentText();
    const QString sorguda = ui->suiComboBox6->currentText();
    ui->suiComboBox5->clear();
    ui->suiComboBox5->addItems(rootlar);
    ui->suiComboBox5->setCurrentIndex(-1);
    ui->suiComboBox5->setCurrentText(kartta);
    ui->suiComboBox6->clear();
    // The search combo starts with an empty item meaning "no root filter", and XiButton1Click
    // skips an empty text.
    ui->suiComboBox6->addItem(QString());
    ui->suiComboBox6->addItems(rootlar);
    // findText gives -1 for a root that no longer exists, and qMax turns that into the empty first
    // item.
    ui->suiComboBox6->setCurrentIndex(qMax(0, ui->suiComboBox6->findText(sorguda)));
}

void Tcarikartform::XiButton1Click()
{
    const QString durum = ui->suiComboBox7->currentText();
    const bool tumu = durum == QStringLiteral("TÜMÜ");
    // Without a due-date range the sums are every movement's, which caribakiye keeps per customer:
    // read there they cost one row per customer instead of a pass over all movements. A range sums its
    // own movements, found through the due date's index.
    const bool toplamlardan = !tumu && !ui->CheckBox1->isChecked();
    QStringList satirlar;
    QVariantMap parametreler;
    if (tumu) {
        // TÜMÜ reads cari alone and skips both the due-date range and the balance filter.
        satirlar << QStringLiteral(" Select * from cari c");
    } else if (toplamlardan) {
        satirlar << BalanceTotals::selectList() << BalanceTotals::fromClause();
    } else {
        // With the range on, the inner join keeps only customers that have movements in the range,
        // and the sums cover only those movements.
        satirlar << QStringLiteral(" Select c.*,  sum(alacak) as alacak,sum(borc) as borc,sum(borc-alacak) as toplam, "
                                   "c.sonislemtarihi as tarih ")
                 << QStringLiteral(" from cari c inner join carihareketler ch on c.id=ch.cari");
    }
    satirlar << QStringLiteral(" where c.id is not null");
    const std::tuple<QString, const char*, QString> kosullar[] = {
        {ui->suiEdit14->text(), "kod", QStringLiteral(" and  Cari_Kodu like :kod")},
        {ui->suiEdit15->text(), "adi", QStringLiteral(" and  Cari_Adi like :adi")},
        {ui->suiEdit16->text(), "soyadi", QStringLiteral(" and  Cari_Soyadi like :soyadi")},
        {ui->suiEdit17->text(), "firma", QStringLiteral(" and  Firma_Adi like :firma")},
        {ui->suiComboBox3->currentText(), "grup", QStringLiteral(" and  Grup like :grup")},
        {ui->suiComboBox6->currentText(), "root", QStringLiteral(" and  root like :root")}};
    // Each non-empty box or combo adds a LIKE condition with its own parameter, its value wrapped
    // by LikePattern::contains; empty ones add nothing.
    for (const auto& [deger, ad, satir] : kosullar) {
        if (deger.isEmpty())
            continue;
        satirlar << satir;
        parametreler.insert(QString::fromLatin1(ad), LikePattern::contains(deger));
    }
    // Deleted customers are left out on every path.
    satirlar << QStringLiteral(" and c.silindi=0");
    if (ui->CheckBox1->isChecked() && !tumu) {
        satirlar << QStringLiteral(" and ch.vadetarihi>=:vade1") << QStringLiteral(" and  ch.vadetarihi<=:vade2");
        parametreler.insert(QStringLiteral("vade1"), ui->RzDateTimeEdit1->date());
        parametreler.insert(QStringLiteral("vade2"), ui->RzDateTimeEdit2->date());
    }
    // On the totals path, the balance test is a WHERE condition on BalanceTotals::balance().
    // Otherwise it is a HAVING on the summed toplam after the grouping. Example: BORÇLULAR on the
    // join path appends " having toplam >0".
    const QString bakiye = toplamlardan ? QStringLiteral(" and ") + BalanceTotals::balance() : QStringLiteral(" having toplam");
    // The grouping comes before the HAVING line appended just below. The totals path has no
    // grouping and gets its order added after sonsorgu is saved.
    if (!toplamlardan)
        satirlar << QStringLiteral("  group by c.id desc ");
    if (durum == QStringLiteral("BORÇLULAR"))
        satirlar << bakiye + QStringLiteral(" >0");
    else if (durum == QLatin1String("ALACAKLILAR"))
        satirlar << bakiye + QStringLiteral(" <0");

    // sonsorgu is saved before any ORDER BY, so DBAdvGrid1CanSort can append its own.
    sonsorgu = satirlar.join(QLatin1Char('\n'));   // the column sort adds its own order
    sonsorguparametreleri = parametreler;
    if (toplamlardan)
        satirlar << QStringLiteral("  order by c.id desc ");   // the order the grouping gives
    // Memo1 shows the full SQL text as it is run.
    ui->Memo1->setPlainText(satirlar.join(QLatin1Char('\n')));
    Dataset& liste = dm->cariquery;
    liste.close();
    liste.clearParams();
    liste.setSql(satirlar);
    // Every remembered parameter is bound by name to the dataset before it opens.
    for (auto it = parametreler.begin(); it != parametreler.end(); ++it)
        liste.param(it.key()) = it.value();
    liste.open();
}

// Leaving any search box runs the search, sets kartmodu to a browsing text and calls islembitir.
void Tcarikartform::suiEdit14Exit()
{
    XiButton1Click();
    kartmodu = QStringLiteral("İşlem Bitir");
    islembitir();
}

// Runs on every scroll of the shared list: the card follows the new row, and the boxes are
// disabled again.
void Tcarikartform::DataSource1DataChange()
{
    bilgidoldur();
    islembitir();
}

void Tcarikartform::DBAdvGrid1CanSort(int column)
{
    Dataset& liste = dm->cariquery;
    if (!liste.isOpen() || liste.isEmpty())
        return;
    const auto* model = ui->DBAdvGrid1->datasetModel();
    if (!model || column < 0 || column >= model->columns().size())
        return;
    // The direction flag is shared by all columns, so a click on a new column continues the
    // alternation instead of starting over.
    siralamaazalan = !siralamaazalan;
    // The field comes from the grid's own column list, never from the user.
    siralama = QStringLiteral(" ORDER BY ") + model->columns().at(column).field
        + (siralamaazalan ? QStringLiteral("  DESC") : QString());
    liste.close();
    liste.clearParams();
    // sonsorgu is either FormShow's one-customer query or the last search, and it is run with the
    // parameters saved alongside it.
    liste.setSql(sonsorgu + siralama);
    for (auto it = sonsorguparametreleri.begin(); it != sonsorguparametreleri.end(); ++it)
        liste.param(it.key()) = it.value();
    liste.open();
}

// Double-clicking a list row brings the movement page forward, but only when the list has a row.
void Tcarikartform::DBAdvGrid1DblClick()
{
    if (dm->cariquery.isOpen() && !dm->cariquery.isEmpty())
        sayfaonegetir(ui->AdvOfficePager12);
}

// Any cell click sets the movements tab's shared order to descending.
void Tcarikartform::DBAdvGrid1ClickCell()
{
    CustomerMovementsTab::hareketsirasi = QStringLiteral("desc");
}

void Tcarikartform::AdvGlowButton17Click()
{
    sayfaonegetir(ui->AdvOfficePager12);
}

// Hands "1" and the selected id, or "0" without one, to formyonlendir, then closes. close goes
// through done, so FormClose's save question still comes.
void Tcarikartform::AdvGlowButton18Click()
{
    const QString id = secilicari();
    RecordHelpers(*dm).formyonlendir(QStringLiteral("1"), id.isEmpty() ? QStringLiteral("0") : id);
    close();
}

void Tcarikartform::XiButton3Click()
{
    // The group editor runs modally; Grupgetir afterwards adds new groups while keeping what the
    // boxes show.
    Tcarigrupform editor(this);
    Dialogs::execModal(editor);
    Grupgetir();
}

void Tcarikartform::XiButton5Click()
{
    // The same for roots; rootgetir keeps both root combos' texts.
    Trootgruplarform editor(this);
    Dialogs::execModal(editor);
    rootgetir();
}

// Sets the files tab's shared folder from CustomerFiles::klasor, then returns the card to
// browsing.
void Tcarikartform::AdvOfficePager11Show()
{
    CustomerFilesTab::dosyaklasoru = CustomerFiles::klasor();
    islembitir();
}

// Gives the customer for movements: the selected id as a number, otherwise cariid, otherwise an
// invalid QVariant. An id text that is not a number becomes 0 through toLongLong.
QVariant Tcarikartform::hareketcarisi() const
{
    const QString id = secilicari();
    if (!id.isEmpty())
        return id.toLongLong();
    return cariid != 0 ? QVariant(cariid) : QVariant();
}

// --- keys and leaving boxes ---

bool Tcarikartform::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* hedef = qobject_cast<QWidget*>(watched);
        // The filter sees every object of the application, so keys meant for other windows pass on
        // untouched.
        if (!hedef || hedef->window() != this)
            return false;
        const auto* tus = static_cast<QKeyEvent*>(event);
        // Only unmodified function keys are handled here; a combination such as Shift+F2 goes to
        // the focused control.
        if (tus->modifiers() != Qt::NoModifier)
            return false;
        QAbstractButton* dugme = nullptr;
        switch (tus->key()) {
        case Qt::Key_F1: dugme = ui->AdvGlowButton1; break;
        case Qt::Key_F2: dugme = ui->AdvGlowButton4; break;
        case Qt::Key_F3: dugme = ui->AdvGlowButton2; break;
        case Qt::Key_F4: dugme = ui->AdvGlowButton3; break;
        case Qt::Key_F5: dugme = ui->AdvGlowButton5; break;
        case Qt::Key_F6: dugme = ui->AdvGlowButton17; break;
        case Qt::Key_F7: dugme = ui->AdvGlowButton18; break;
        case Qt::Key_F8: dugme = ui->AdvGlowButton19; break;
        default: return false;
        }
        if (dugme->isEnabled())
            dugme->click();
        // A mapped key is consumed even when its button is disabled, so the focused control never
        // receives it.
        return true;
    }
    // Focus checks are skipped while a check is already running or while the code itself is
    // changing the form.
    if (event->type() == QEvent::FocusOut && !denetleniyor && !programla) {
        const auto neden = static_cast<QFocusEvent*>(event)->reason();
        if (neden == Qt::ActiveWindowFocusReason || neden == Qt::PopupFocusReason)
            return false;   // another window came to the front; the user has not left the box
        // denetleniyor stays set for the whole check, so the message box and setFocus a check
        // causes cannot start another check.
        QScopedValueRollback denetim(denetleniyor, true);
        if (watched == ui->suiEdit6)
            runGuarded([this] { suiEdit6Exit(); });
        else if (watched == ui->suiEdit36)
            runGuarded([this] { suiEdit36Exit(); });
        else if (std::ranges::any_of(sorgukutulari(), [watched](QObject* kutu) { return kutu == watched; }))
            runGuarded([this] { suiEdit14Exit(); });
    }
    // Every event not consumed above, focus changes included, continues to its target.
    return QDialog::eventFilter(watched, event);
}
