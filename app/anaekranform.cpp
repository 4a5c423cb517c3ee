/*
 * The main window dialog: it wires every menu entry, toolbar button and function key to a form
 * opened by class name through FormRegistry, with preset fields. It also hosts the agenda,
 * statistics, balance and service pages. The whole start-up sequence runs once, on the first show:
 * schema upgrade, settings defaults, online version and rate checks, automatic backup, permissions
 * and reminders. An application-wide event filter sees key presses before the focused control
 * does. Closing always goes through the exit question and ProgramEnd. The record helpers forward
 * to a RecordHelpers built over dm for each call.
 */
#include "app/anaekranform.h"

#include "app/agendapage.h"
#include "app/backupfile.h"
#include "app/balancepanel.h"
#include "app/companystatements.h"
#include "app/conversions.h"
#include "app/customermail.h"
#include "app/formregistry.h"
#include "app/postingsession.h"
#include "app/updatepanel.h"
#include "app/reminderalerts.h"
#include "app/statisticspage.h"
#include "app/recordhelpers.h"
#include "app/reports.h"
#include "app/ownschema.h"
#include "app/schemaupgrade.h"
#include "app/servicepage.h"
#include "app/services.h"
#include "app/sms.h"
#include "app/tanimlamaform.h"
#include "app/tdm.h"
#include "app/workstationsettings.h"
#include "app/permissions.h"
#include "platform/columnlimits.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/http.h"
#include "platform/programend.h"
#include "platform/programfolder.h"
#include "platform/report/reportcomponent.h"
#include "platform/styles.h"
#include "platform/turkishformats.h"

#include "ui_anaekranform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWebEngineView>
#include <stdexcept>

PELMORA_REGISTER_FORM(Tanaekranform);

// Points at the window while it exists; the destructor clears it only if it still points at this
// one.
Tanaekranform* anaekranform = nullptr;

namespace {
const QString Program = QStringLiteral("Program");
// Read once during static initialisation; FormShow copies it into programversiyon at step 4.
const QString ProgramVersiyon = WorkstationSettings::programVersion();
// Where the update message sends the user.
const QString UreticiAdresi = QStringLiteral("www.tervandel.com.tr");

QString ayarDosyasi()
{
    return ProgramFolder::file(QStringLiteral("pelmora.ini"));
}

// A tab page by its title; the permissions name pages by what the user reads on them.
int sayfaBul(const QTabWidget* pager, const QString& baslik)
{
    for (int i = 0; i < pager->count(); ++i)
        if (pager->tabText(i) == baslik)
            return i;
    return -1;
}

// For the calls of the start-up that swallow their own failures.
void sessizce(const std::function<void()>& is)
{
    // catch (...) swallows every exception, std::exception or not, so the caller goes on as if the
    // call had succeeded.
    try {
        is();
    } catch (...) {
    }
}
}

Tanaekranform::Tanaekranform(QWidget* parent)
    : QDialog(parent), ayarini(ayarDosyasi()), yetkiini(Permissions::filePath()),
      ui(std::make_unique<Ui::Tanaekranform>())
{
    ui->setupUi(this);
    anaekranform = this;
    setWindowState(Qt::WindowMaximized);

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // 1000000 ms, about 16 minutes 40 seconds, between reminder checks; it starts only at the end
    // of FormShow.
    Timer2->setInterval(1000000);
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    // Ticks each second for the clock labels and starts at the end of the constructor.
    Timer3->setInterval(1000);

    frxReport1 = new ReportComponent(this);
    frxReport1->setObjectName(QStringLiteral("frxReport1"));
    Reports::setUp(*frxReport1);   // the report datasets over dm and the e-mail export

    hatirlatma_ = new ReminderAlerts(this);
    istatistik_ = new StatisticsPage(ui->istatistiklerPage);
    ajanda_ = new AgendaPage(ui->ajandaPage, ui->ajandaTakvim);
    menuleriKur();
    baglantilariKur();
    ui->musteriBakiyePage->setUp(*ui, *frxReport1);
    ui->teknikServisPage->setUp(*ui);
    // The portal tab stays hidden until efaturaportali shows it.
    ui->anasayfalar->setTabVisible(sayfaBul(ui->anasayfalar, QStringLiteral("E-Fatura Portal")), false);

    // Creation: the settings file, then the stored style.
    WorkstationSettings::open(ayarini.path());   // says so when the file is there but cannot be used
    bool sayi = false;
    // Style trace: a stored value that is not a number writes "0" and selects entry 0. A number
    // outside the combo's range leaves the index at -1, and suiComboBox7Change then applies -1 and
    // stores "-1".
    const int style = programayari(QStringLiteral("style")).toInt(&sayi);
    if (!sayi)
        ayarini.writeString(Program, QStringLiteral("style"), QStringLiteral("0"));
    ui->suiComboBox7->setCurrentIndex(sayi ? style : 0);
    if (sayi && (style < 0 || style >= ui->suiComboBox7->count()))
        ui->suiComboBox7->setCurrentIndex(-1);
    suiComboBox7Change();

    // Fills the clock labels at once instead of after the first second.
    Timer3Timer();
    Timer3->start();
    // Application-wide, so keys reach eventFilter before any child control; the destructor removes
    // it again.
    qApp->installEventFilter(this);
}

Tanaekranform::~Tanaekranform()
{
    qApp->removeEventFilter(this);
    if (anaekranform == this)
        anaekranform = nullptr;
}

// --- menus and connections ---

void Tanaekranform::menuleriKur()
{
    // Builds a menu titled with the button's text and attaches it. With InstantPopup a click only
    // opens the menu and emits no clicked.
    const auto menu = [this](QToolButton* alan, const char* ad, const QList<QAction*>& girisler,
                             QToolButton::ToolButtonPopupMode kip = QToolButton::InstantPopup) {
        auto* m = new QMenu(alan->text(), this);
        m->setObjectName(QString::fromLatin1(ad));
        m->addActions(girisler);
        alan->setMenu(m);
        alan->setPopupMode(kip);
        return m;
    };
    // Adds a titled submenu under an existing menu.
    const auto altmenu = [this](QMenu* ust, const QString& baslik, const QList<QAction*>& girisler) {
        QMenu* m = ust->addMenu(baslik);
        m->addActions(girisler);
    };

    QMenu* cari = menu(ui->cariButton, "cariMenu",
                       {ui->cariKartAction, ui->cariGrupAction, ui->rootTanimAction, ui->urunHizmetTakipAction,
                        ui->taksitTakipAction, ui->topluCariHareketAction});
    altmenu(cari, QStringLiteral("Excel Aktarım"), {ui->excelCariKartAction, ui->excelCariHareketAction});

    QMenu* stok = menu(ui->stokButton, "stokMenu",
                       {ui->urunHizmetKartAction, ui->kiralamaAction, ui->stokEtiketAction, ui->grupIslemAction,
                        ui->birimIslemAction, ui->depoTanimAction, ui->depoTransferAction,
                        ui->stokFiyatGuncelleAction, ui->urunStokRaporAction, ui->stokSayimAction});
    altmenu(stok, QStringLiteral("Excel Aktarım"),
            {ui->excelStokKartAction, ui->excelStokHareketAction, ui->excelStokFiyatAction});

    menu(ui->alisSatisButton, "alisSatisMenu", {ui->satisFaturasiAction, ui->alisFaturasiAction, ui->irsaliyeAction});
    menu(ui->faturaButton, "faturaMenu",
         {ui->tumFaturalarAction, ui->satisFaturalariAction, ui->alisFaturalariAction, ui->irsaliyeFaturalariAction,
          ui->hizliSatisFaturalariAction, ui->eFaturaPortaliAction});
    const QList<QAction*> kasaGirisleri{ui->kasaIslemleriAction, ui->gelirGiderTurAction, ui->gunSonuRaporAction,
                                       ui->donemselKasaRaporAction, ui->kasaExcelAction};
    menu(ui->kasaButton, "kasaMenu", kasaGirisleri);
    // "Banka (F6)" opens the bank form on a click and offers the cash menu beside it.
    menu(ui->bankaButton, "bankaMenu", kasaGirisleri, QToolButton::MenuButtonPopup);
    menu(ui->cekSenetButton, "cekSenetMenu", {ui->cekSenetIslemleriAction});
    menu(ui->teknikServisButton, "teknikServisMenu",
         {ui->teknikServisAction, ui->servisTurleriAction, ui->servisIslemleriAction});
    menu(ui->ayarlarButton, "ayarlarMenu", {ui->sqlIslemleriAction, ui->kullaniciIslemleriAction, ui->tanimlamalarAction});

    // Only submenus: the report-design button has no top-level entries.
    QMenu* rapor = menu(ui->raporDuzenleButton, "raporDuzenleMenu", {});
    altmenu(rapor, QStringLiteral("Cari Raporlar"),
            {ui->carilistesiRaporAction, ui->caribakiyeRaporAction, ui->carihareketRaporAction,
             ui->carihareketmakbuzuRaporAction, ui->caritelefondefteriRaporAction, ui->uhtakipRaporAction});
    altmenu(rapor, QStringLiteral("Stok Raporları"),
            {ui->stoklistesiRaporAction, ui->toplustokhareketRaporAction, ui->stokhareketleriRaporAction,
             ui->stokfiyatlarRaporAction, ui->stoketiketRaporAction});
    altmenu(rapor, QStringLiteral("Faturalar"),
            {ui->faturaRaporAction, ui->faturalarRaporAction, ui->siparisfisiRaporAction});
    altmenu(rapor, QStringLiteral("Teknik Servisi"), {ui->servisgirisfisiRaporAction, ui->serviscikisfisiRaporAction});
    altmenu(rapor, QStringLiteral("Kasa Raporlar"), {ui->kasahareketRaporAction});

    auto* trayMenu = new QMenu(this);
    trayMenu->setObjectName(QStringLiteral("trayMenu"));
    trayMenu->addActions({ui->trayHakkindaAction, ui->trayCikisAction});
    trayIcon = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_ComputerIcon), this);
    trayIcon->setObjectName(QStringLiteral("trayIcon"));
    trayIcon->setToolTip(QStringLiteral("Pelmora Sizin İçin Çalışıyor."));
    trayIcon->setContextMenu(trayMenu);
    // Offscreen and some desktops have no tray: the window works without it.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        trayIcon->show();
}

void Tanaekranform::baglantilariKur()
{
    // Opens the form of class sinif with the given preset fields each time the action fires; the
    // fields are captured by value at connect time.
    const auto ac = [this](QAction* giris, const char* sinif, QVariantMap alanlar = {}) {
        const QString ad = QString::fromLatin1(sinif);
        connect(giris, &QAction::triggered, this, guarded([this, ad, alanlar] { formac(ad, alanlar); }));
    };
    // A one-entry field map, such as the type number a shared form is opened with.
    const auto tur = [](const char* alan, int deger) { return QVariantMap{{QString::fromLatin1(alan), deger}}; };
    const auto tikla = [this](QToolButton* dugme, std::function<void()> is) {
        connect(dugme, &QToolButton::clicked, this, guarded(std::move(is)));
    };
    const auto tetikle = [this](QAction* giris, std::function<void()> is) {
        connect(giris, &QAction::triggered, this, guarded(std::move(is)));
    };

    ac(ui->cariKartAction, "Tcarikartform");
    ac(ui->cariGrupAction, "Tcarigrupform");
    ac(ui->rootTanimAction, "Trootgruplarform");
    ac(ui->urunHizmetTakipAction, "Turunhizmetform");
    ac(ui->taksitTakipAction, "Ttaksitform");
    ac(ui->topluCariHareketAction, "TCarihareketraporform");
    ac(ui->excelCariKartAction, "Texcelform", tur("aktarimturu", 1));
    ac(ui->excelCariHareketAction, "Texcelform", tur("aktarimturu", 2));

    ac(ui->urunHizmetKartAction, "Tstokekranform");
    ac(ui->kiralamaAction, "Tkiralamaform");
    ac(ui->stokEtiketAction, "TStokbarkodform");
    ac(ui->grupIslemAction, "Tgrupform");
    ac(ui->birimIslemAction, "Tbirimform");
    ac(ui->depoTanimAction, "TDepoform");
    ac(ui->depoTransferAction, "TDepotransferform");
    ac(ui->stokFiyatGuncelleAction, "Tsfiyatguncelleform");
    ac(ui->urunStokRaporAction, "Turunstokraporform");
    ac(ui->stokSayimAction, "TStoksayimform");
    ac(ui->excelStokKartAction, "Texcelform", tur("aktarimturu", 3));
    ac(ui->excelStokHareketAction, "Texcelform", tur("aktarimturu", 4));
    ac(ui->excelStokFiyatAction, "Texcelform", tur("aktarimturu", 7));

    tetikle(ui->satisFaturasiAction, [this] { satisfaturasiClick(); });
    const auto satisekrani = [this](int faturatur) {
        // Starts from the balance panel's selected customer fields; insert overwrites any
        // faturatur the panel already gave.
        QVariantMap alanlar = bakiyePaneli()->secilicari();
        alanlar.insert(QStringLiteral("faturatur"), faturatur);
        formac(QStringLiteral("Tsatisform"), alanlar);
    };
    tetikle(ui->alisFaturasiAction, [satisekrani] { satisekrani(2); });
    tetikle(ui->irsaliyeAction, [satisekrani] { satisekrani(3); });

    ac(ui->tumFaturalarAction, "Tfaturaform", tur("faturatur", 0));
    ac(ui->satisFaturalariAction, "Tfaturaform", tur("faturatur", 1));
    ac(ui->alisFaturalariAction, "Tfaturaform", tur("faturatur", 2));
    ac(ui->irsaliyeFaturalariAction, "Tfaturaform", tur("faturatur", 3));
    ac(ui->hizliSatisFaturalariAction, "Tfaturaform", tur("faturatur", 4));
    tetikle(ui->eFaturaPortaliAction, [this] { efaturaportali(); });

    ac(ui->kasaIslemleriAction, "Tkasaform");
    ac(ui->gelirGiderTurAction, "Tgelirgiderturform");
    ac(ui->gunSonuRaporAction, "Tkasaraporform", tur("raportur", 1));
    ac(ui->donemselKasaRaporAction, "Tkasaraporform", tur("raportur", 2));
    ac(ui->kasaExcelAction, "Texcelform", tur("aktarimturu", 6));
    tikla(ui->bankaButton, [this] { formac(QStringLiteral("Tbankalarform")); });
    ac(ui->cekSenetIslemleriAction, "Tceksenetform");
    ac(ui->teknikServisAction, "Ttservisform");
    ac(ui->servisTurleriAction, "Tcihazturform");
    ac(ui->servisIslemleriAction, "Tcihazislemform");
    tikla(ui->hizliSatisButton, [this] { hizlisatisClick(); });

    ac(ui->sqlIslemleriAction, "Trapormatikform");
    ac(ui->kullaniciIslemleriAction, "Tkullaniciform");
    tetikle(ui->tanimlamalarAction, [this] {
        // The settings form changes the style; this window applies it as if chosen here.
        formac(QStringLiteral("Ttanimlamaform"), {}, [this](QWidget& form) {
            if (auto* tanimlama = qobject_cast<Ttanimlamaform*>(&form))
                connect(tanimlama, &Ttanimlamaform::styleChanged, this, guarded([this](int index) {
                            ui->suiComboBox7->setCurrentIndex(index);
                            suiComboBox7Change();
                        }));
        });
    });
    tikla(ui->cikisButton, [this] { FormClose(); });
    tikla(ui->pagerKapatButton, [this] { FormClose(); });

    tikla(ui->hatirlaticiButton, [this] { formac(QStringLiteral("Thatirlatmaform")); });
    tikla(ui->yedekMerkeziButton, [this] { formac(QStringLiteral("Tyedeklemeform")); });
    tikla(ui->gsmTemizleButton, [this] { formac(QStringLiteral("Tgsmtemizleform")); });
    tikla(ui->programiGuncelleButton, [this] { guncellemepaneli(); });
    tikla(ui->smsMailButton, [this] { formac(QStringLiteral("Tsmsmailform")); });
    tikla(ui->excelAktarimButton, [this] { formac(QStringLiteral("Texcelform")); });
    const auto hakkinda = [this] {
        formac(QStringLiteral("Thakkindaform"), {{QStringLiteral("programversiyon"), programversiyon}});
    };
    tikla(ui->hakkindaButton, hakkinda);
    tetikle(ui->trayHakkindaAction, hakkinda);
    tetikle(ui->trayCikisAction, [this] { FormClose(); });
    tikla(ui->istekOneriButton, [this] { formac(QStringLiteral("Tistekoneriform")); });

    // Each "Rapor Düzenle" entry designs the template the entry table gives for its caption.
    for (QAction* giris : {ui->carilistesiRaporAction, ui->caribakiyeRaporAction, ui->carihareketRaporAction,
                           ui->carihareketmakbuzuRaporAction, ui->caritelefondefteriRaporAction, ui->uhtakipRaporAction,
                           ui->stoklistesiRaporAction, ui->toplustokhareketRaporAction, ui->stokhareketleriRaporAction,
                           ui->stokfiyatlarRaporAction, ui->stoketiketRaporAction, ui->faturaRaporAction,
                           ui->faturalarRaporAction, ui->siparisfisiRaporAction, ui->servisgirisfisiRaporAction,
                           ui->serviscikisfisiRaporAction, ui->kasahareketRaporAction}) {
        const Reports::DesignEntry* kayit = Reports::designEntry(giris->text());
        Q_ASSERT(kayit);   // the captions of the layout are the table's
        if (kayit)
            tetikle(giris, [this, sablon = kayit->templateName] { raporduzenle(sablon); });
    }

    // activated fires only on the user's choice, so the programmatic setCurrentIndex calls above
    // and in the settings callback apply the style through their own explicit call.
    connect(ui->suiComboBox7, &QComboBox::activated, this, guarded([this] { suiComboBox7Change(); }));
    connect(Timer3, &QTimer::timeout, this, guarded([this] { Timer3Timer(); }));
    connect(Timer2, &QTimer::timeout, this, guarded([this] { hatirlatmakontrol(); }));
    // Both pages are refreshed whenever their tab becomes current: statistics filled again, and
    // the agenda back on today.
    connect(ui->anasayfalar, &QTabWidget::currentChanged, this, guarded([this] {
                if (ui->anasayfalar->currentWidget() == ui->istatistiklerPage)
                    istatistik_->doldur();
                else if (ui->anasayfalar->currentWidget() == ui->ajandaPage)
                    ajanda_->goster();
            }));
}

// Creates the form of that class, presets its fields, shows it modally and frees it (FormRegistry::open).
void Tanaekranform::formac(const QString& sinif, const QVariantMap& alanlar, const Hazirla& hazirla)
{
    FormRegistry::instance().open(sinif, this, alanlar, hazirla);
}

BalancePanel* Tanaekranform::bakiyePaneli() const
{
    return ui->musteriBakiyePage;
}

ServicePage* Tanaekranform::servisSayfasi() const
{
    return ui->teknikServisPage;
}

void Tanaekranform::AdvGlassButton1Click()
{
    bakiyePaneli()->AdvGlassButton1Click();
}

// Loads the template into the report component and opens its designer (the service entries check
// for their file first; Reports::raporduzenle).
void Tanaekranform::raporduzenle(const QString& sablon)
{
    Reports::raporduzenle(*frxReport1, sablon);
}

// --- record helpers ---

qint64 Tanaekranform::sonkayitid(Dataset& ds)
{
    // Each helper builds a RecordHelpers over *dm for that one call, so dm must be set before any
    // of them runs.
    return RecordHelpers(*dm).sonkayitid(ds);
}

void Tanaekranform::kayitimzala(const QVariant& kullanici, const QString& tablo, const QString& islem, const QVariant& id)
{
    RecordHelpers(*dm).kayitimzala(kullanici, tablo, islem, id);
}

void Tanaekranform::kasabankabagla(const QVariant& bagliid, const QString& tablo, const QString& tur, const QVariant& id)
{
    RecordHelpers(*dm).kasabankabagla(bagliid, tablo, tur, id);
}

void Tanaekranform::yuruyenbakiye(const QVariant& cariid)
{
    RecordHelpers(*dm).yuruyenbakiye(cariid);
}

double Tanaekranform::stokfiyatgetir(const QVariant& stokid, const QString& baslik)
{
    return RecordHelpers(*dm).stokfiyatgetir(stokid, baslik);
}

void Tanaekranform::formyonlendir(const QString& mod, const QString& cariid)
{
    RecordHelpers(*dm).formyonlendir(mod, cariid);
}

int Tanaekranform::gunfarki(const QString& tarih)
{
    return ::gunfarki(tarih);
}

QString Tanaekranform::harfcevir(const QString& metin, int mod)
{
    return ::harfcevir(metin, mod);
}

void Tanaekranform::smsgonder(const QString& numaralar, const QString& metin, int goster)
{
    // Only goster == 1 counts as true; any other value, 2 included, counts as false.
    Sms::gonder(numaralar, metin, goster == 1, kullaniciid);
}

QString Tanaekranform::mailgonder(const QString& konu, const QString& adres, const QString& metin, qint64 cari)
{
    return ::mailgonder(konu, adres, metin, cari, kullaniciid);
}

// --- style and clock ---

void Tanaekranform::suiComboBox7Change()
{
    // The index may be -1 here; it is applied and stored as it is.
    const int index = ui->suiComboBox7->currentIndex();
    stiluygula(index);
    ayarini.writeString(Program, QStringLiteral("style"), QString::number(index));
}

void Tanaekranform::stiluygula(int index)
{
    setPalette(Styles::palette(index));
}

void Tanaekranform::Timer3Timer()
{
    QCoreApplication::processEvents();
    const QDateTime simdi = QDateTime::currentDateTime();
    // The same two-line text in both labels: short date and long time, then the day name under
    // them.
    const QString metin = TurkishFormat::shortDate(simdi.date()) + QLatin1Char(' ') + TurkishFormat::longTime(simdi.time())
        + QStringLiteral(" \n") + TurkishFormat::dayName(simdi.date());
    ui->Label16->setText(metin);
    ui->Label39->setText(metin);
}

// --- leaving ---

void Tanaekranform::FormClose()
{
    // Once the program end has been requested, later close attempts ask nothing.
    if (ProgramEnd::ended())
        return;
    if (Dialogs::question(QStringLiteral("Çıkmak İstediğinize Emin Misiniz?"), QStringLiteral("Çıkma İşlemi"),
                          QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes)
        ProgramEnd::request();
}

void Tanaekranform::closeEvent(QCloseEvent* event)
{
    // The window closes only through the program end, after the question.
    event->ignore();
    runGuarded([this] { FormClose(); });
}

// QDialog::reject would hide the window; here it only asks the exit question like every other way
// out.
void Tanaekranform::reject()
{
    runGuarded([this] { FormClose(); });
}

// --- keys ---

bool Tanaekranform::alanacik(const QToolButton* alan, const QAction* giris) const
{
    // isHidden reflects only an explicit hide, not a hidden parent. A missing action counts as
    // enabled.
    return alan->isEnabled() && !alan->isHidden() && (!giris || giris->isEnabled());
}

// Returns whether the key opened something. Each key checks the same button and action as its
// menu, so an area disabled by yetkiyukle is closed to its key as well.
bool Tanaekranform::fonksiyontusu(int key)
{
    switch (key) {
    case Qt::Key_F1:
        if (!alanacik(ui->cariButton, ui->cariKartAction))
            return false;
        formac(QStringLiteral("Tcarikartform"));
        return true;
    case Qt::Key_F2: {
        // The balance panel's query button stands on "Sorgulama", which the customer view permission hides,
        // in the side bar, which gives way to the service page's job list.
        const int sorgulama = sayfaBul(ui->solbar, QStringLiteral("Sorgulama"));
        // Every condition in the line must allow the query: the button enabled and shown, the
        // "Sorgulama" tab visible and the quick menu shown.
        if (!ui->AdvGlassButton1->isEnabled() || ui->AdvGlassButton1->isHidden() || !ui->solbar->isTabVisible(sorgulama)
            || ui->hizliMenu->isHidden())
            return false;
        ui->AdvGlassButton1->click();
        return true;
    }
    case Qt::Key_F3:
        if (!alanacik(ui->stokButton, ui->urunHizmetKartAction))
            return false;
        formac(QStringLiteral("Tstokekranform"));
        return true;
    case Qt::Key_F4:
        if (!alanacik(ui->alisSatisButton))
            return false;
        satisfaturasiClick();
        return true;
    case Qt::Key_F5:
        if (!alanacik(ui->faturaButton, ui->tumFaturalarAction))
            return false;
        formac(QStringLiteral("Tfaturaform"), {{QStringLiteral("faturatur"), 0}});
        return true;
    case Qt::Key_F6:
        if (!alanacik(ui->bankaButton))
            return false;
        formac(QStringLiteral("Tbankalarform"));
        return true;
    case Qt::Key_F7:
        if (!alanacik(ui->cekSenetButton, ui->cekSenetIslemleriAction))
            return false;
        formac(QStringLiteral("Tceksenetform"));
        return true;
    case Qt::Key_F8:
        if (!alanacik(ui->kasaButton, ui->kasaIslemleriAction))
            return false;
        formac(QStringLiteral("Tkasaform"));
        return true;
    case Qt::Key_F10: {
        // Only with focus on or inside AdvToolBarPager1; after the message it does what F12 does
        // and returns F12's result.
        QWidget* odak = QApplication::focusWidget();
        if (!odak || !(odak == ui->AdvToolBarPager1 || ui->AdvToolBarPager1->isAncestorOf(odak)))
            return false;
        Dialogs::message(QStringLiteral("Test"));
        return fonksiyontusu(Qt::Key_F12);
    }
    case Qt::Key_F11:
        if (!alanacik(ui->teknikServisButton, ui->teknikServisAction))
            return false;
        formac(QStringLiteral("Ttservisform"));
        return true;
    case Qt::Key_F12:
        if (!alanacik(ui->hizliSatisButton))
            return false;
        hizlisatisClick();
        return true;
    default:
        return false;
    }
}

// The form sees its keys before the focused control does; keys of other windows (nested forms,
// message boxes, open menus) are left alone.
bool Tanaekranform::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees every key press of the application, so anything outside this window is
    // passed on untouched.
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* hedef = qobject_cast<QWidget*>(watched);
    if (!hedef || hedef->window() != this)
        return false;
    auto* tus = static_cast<QKeyEvent*>(event);
    const int key = tus->key();
    // F1 to F12 without modifiers are consumed even when fonksiyontusu does nothing, so they never
    // reach the focused control; only F9 passes through.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12 && tus->modifiers() == Qt::NoModifier) {
        if (key == Qt::Key_F9)
            return false;
        runGuarded([&] { fonksiyontusu(key); });
        return true;
    }
    // Ctrl+Y only; Ctrl with any other modifier passes through.
    if (key == Qt::Key_Y && tus->modifiers() == Qt::ControlModifier) {
        bakiyePaneli()->sqlMemoGosterGizle();
        return true;
    }
    if (key == Qt::Key_Escape)
        return true;   // unlike most forms, the main window does not close on Esc
    // Enter moves focus like Tab, except on buttons, which it presses, and plain-text edits, where
    // it breaks lines.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !qobject_cast<QAbstractButton*>(hedef)
        && !qobject_cast<QPlainTextEdit*>(hedef)) {
        focusNextChild();
        return true;
    }
    return false;
}

// --- openers with their own rules ---

void Tanaekranform::hizlisatisClick()
{
    // An empty result means no customer is marked for quick sale: the user is sent to the customer
    // card first and the quick-sale form does not open.
    if (!companyStatements().first({QStringLiteral(" select id from cari where hcari=1")})) {
        Dialogs::message(QStringLiteral("Bu ekranı kullanabilmek için Lütfen bir Hızlı Satış carisi belirleyiniz"));
        formac(QStringLiteral("Tcarikartform"));
        return;
    }
    formac(QStringLiteral("Thizlisatisform"));
}

void Tanaekranform::satisfaturasiClick()
{
    // As the service page's own search over customers: finding nobody offers the quick customer first;
    // the sales screen follows.
    servisSayfasi()->musteriSorgula();
    QVariantMap alanlar = bakiyePaneli()->secilicari();
    alanlar.insert(QStringLiteral("faturatur"), 1);
    formac(QStringLiteral("Tsatisform"), alanlar);
}

void Tanaekranform::efaturaportali()
{
    // The first view starts the browser engine, so it is made only when the portal is asked for.
    if (!WebBrowser1) {
        // Made on the first call and reused. Each call loads the portal address again, shows the
        // hidden tab and switches to it.
        WebBrowser1 = new QWebEngineView(ui->eFaturaPortalPage);
        WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
        ui->eFaturaPortalPageLayout->addWidget(WebBrowser1);
    }
    WebBrowser1->load(QUrl(Services::eInvoicePortalUrl()));
    const int sayfa = sayfaBul(ui->anasayfalar, QStringLiteral("E-Fatura Portal"));
    ui->anasayfalar->setTabVisible(sayfa, true);
    ui->anasayfalar->setCurrentIndex(sayfa);
}

// --- filled by the screens that own them ---

void Tanaekranform::hatirlatmakontrol()
{
    hatirlatma_->hatirlatmakontrol();
}

// --- start-up ---

QString Tanaekranform::programayari(const QString& anahtar) const
{
    // A fresh WorkstationSettings on the same file for each read, so it sees writes made through
    // ayarini.
    return WorkstationSettings(ayarini.path()).read(Program, anahtar);
}

void Tanaekranform::calistir(const QString& sql)
{
    companyStatements().exec({sql});
}

// Each statement on its own; what fails is logged unless it only says the change is there already.
void Tanaekranform::fieldekle(const QString& tablo, const QString& tanim)
{
    // The text is joined as given, for example " ALTER TABLE cari ADD COLUMN x int".
    SchemaUpgrade::run(dm->connection(), QStringLiteral(" ALTER TABLE ") + tablo + QStringLiteral(" ADD COLUMN ") + tanim);
}

void Tanaekranform::fieldduzenle(const QString& tablo, const QString& alan, const QString& tur)
{
    SchemaUpgrade::run(dm->connection(),
                       QStringLiteral(" ALTER TABLE ") + tablo + QStringLiteral(" MODIFY  ") + alan + QLatin1Char(' ') + tur);
}

void Tanaekranform::tabloekle(const QString& tablo)
{
    // utf8mb4 with the Turkish collation like every table of the template; latin5 would mangle the
    // letters the template's tables store and compare right.
    SchemaUpgrade::run(dm->connection(),
                       QStringLiteral(" CREATE TABLE ") + tablo
                           + QStringLiteral("(Id int(11) NOT NULL AUTO_INCREMENT,PRIMARY KEY (Id) ) ENGINE=InnoDB "
                                            "AUTO_INCREMENT=7 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci; "));
}

void Tanaekranform::semaguncelle()
{
    // Steps run in the list's order, one statement each, so a failing step does not stop the rest.
    for (const SchemaUpgrade::Step& adim : SchemaUpgrade::steps()) {
        const QString tablo = QString::fromLatin1(adim.table);
        switch (adim.kind) {
        case SchemaUpgrade::Step::Add:
            fieldekle(tablo, QString::fromLatin1(adim.definition));
            break;
        case SchemaUpgrade::Step::Modify:
            fieldduzenle(tablo, QString::fromLatin1(adim.column), QString::fromLatin1(adim.definition));
            break;
        case SchemaUpgrade::Step::Create:
            tabloekle(tablo);
            break;
        }
    }
    ColumnLimits::forget(dm->connection());   // the limits are read again with the changed columns
}

void Tanaekranform::klasorolustur(const QString& klasor)
{
    // An empty setting skips the folder. A failed mkpath returns false, which is ignored.
    if (klasor.isEmpty())
        return;
    sessizce([&] { QDir().mkpath(klasor); });
}

bool Tanaekranform::internetvarmi()
{
    return Services::online();
}

void Tanaekranform::kullanicisatiri()
{
    // Three cases, cheapest first. The open row already belongs to the user; or locate finds it
    // among the open rows; otherwise the table is reopened holding only that user's row.
    Dataset& users = dm->usertable;
    const QString id = QStringLiteral("id");
    if (users.isOpen() && !users.isEmpty() && users.value(id).toInt() == kullaniciid)
        return;
    if (users.isOpen() && users.locate(id, kullaniciid))
        return;
    users.close();
    users.setSql(QStringLiteral("Select * from kullanicilar where id= :id"));
    users.param(id) = kullaniciid;
    users.open();
}

void Tanaekranform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show runs the start-up; later shows, such as after a restore, do nothing
    // more.
    if (gosterildi_)
        return;
    gosterildi_ = true;
    // A failing step ends the sequence in the default error box; the window stays open.
    runGuarded([this] { FormShow(); });
}

void Tanaekranform::FormShow()
{
    ui->progresswheel->show();

    // 1. Company names of customers entered without one.
    calistir(QStringLiteral(" Update cari set firma_adi=concat(cari_Adi,' ',Cari_Soyadi) where firma_adi is null or firma_adi=''"));

    // 2. Date filters and the agenda's calendar on today.
    const QDate bugun = QDate::currentDate();
    for (QDateEdit* tarih : {ui->islemTarihi1, ui->islemTarihi2, ui->vadeTarihi1, ui->vadeTarihi2})
        tarih->setDate(bugun);
    ui->ajandaTakvim->setSelectedDate(bugun);

    // 3. Configured folders.
    for (const char* anahtar : {"guncelleklasor", "musteriresim", "stokresim", "dosyalar", "efaturaklasor"})
        klasorolustur(programayari(QString::fromLatin1(anahtar)));

    // 4.
    programversiyon = ProgramVersiyon;

    // 5. First numbers and the service SMS switch, when empty or absent.
    const auto bossaYaz = [this](const QString& anahtar, const QString& deger) {
        if (ayarini.readString(Program, anahtar).isEmpty())
            ayarini.writeString(Program, anahtar, deger);
    };
    bossaYaz(QStringLiteral("tservissms"), QStringLiteral("0"));
    bossaYaz(QStringLiteral("carikodbas"), QStringLiteral("0001"));
    bossaYaz(QStringLiteral("stokkodbas"), QStringLiteral("0001"));

    // 6.
    const QString versiyonAnahtari = QStringLiteral("versiyon");
    // Makes sure step 7 has a stored version to compare with on a workstation that never had one.
    if (!WorkstationSettings(ayarini.path()).contains(Program, versiyonAnahtari))
        ayarini.writeString(Program, versiyonAnahtari, QStringLiteral("1.01"));

    // 7. Schema check: the texts compare in character order, so "1.9" counts as newer than "1.26".
    QString kayitli = programayari(versiyonAnahtari);
    // Dots become commas on both sides before comparing; the stored text keeps its dots.
    kayitli.replace(QLatin1Char('.'), QLatin1Char(','));
    const QString bu = QString(programversiyon).replace(QLatin1Char('.'), QLatin1Char(','));
    if (kayitli != bu) {
        // Only a newer program version is stored. A stored version newer than the program still
        // runs the upgrade and the message, and keeps the stored text.
        if (kayitli < bu)
            ayarini.writeString(Program, versiyonAnahtari, programversiyon);
        semaguncelle();
        Dialogs::message(QStringLiteral("Kullanıdığınız Pelmora Sürümü Güncelleştirilmiştir. Lütfen Ayarlarınızı Kontrol Ediniz"));
    }
    // What the program's own statements need is checked whatever the version says: a database made or
    // restored before it came to the program starts here with a current INI too.
    for (const QString& mesaj : OwnSchema::messages(OwnSchema::ensure(dm->connection())))
        Dialogs::message(mesaj);

    // 8.
    ui->statusPanel1->setText(QStringLiteral("Versiyon : ") + programversiyon);

    // 9.
    bakiyePaneli()->grupgetir();
    bakiyePaneli()->rootgetir();

    // 10.
    kullanicisatiri();
    // kullanicisatiri must come first, since the title reads adsoyad from the current row.
    setWindowTitle(windowTitle() + QStringLiteral(" - Kullanıcı: ") + dm->usertable.value(QStringLiteral("adsoyad")).toString());

    // 11.
    dm->ayarlarquery.close();
    dm->ayarlarquery.setSql(QStringLiteral("Select * from ayarlar"));
    dm->ayarlarquery.open();

    // 12. Online part: each outside call guarded on its own, so a dead update host leaves the rates be.
    sessizce([this] {
        if (internetvarmi()) {
            sessizce([this] { versiyonkontrol(); });
            sessizce([this] { kural(); });
            return;
        }
        dolaralis = dolarsatis = euroalis = eurosatis = QStringLiteral("0.0");
        for (QLabel* kur : {ui->dolarAlisLabel, ui->dolarSatisLabel, ui->euroAlisLabel, ui->euroSatisLabel})
            kur->setText(QStringLiteral("0.0 TL"));
        dovizyaz();
    });
    // Hidden once the online part is over, whatever it did.
    ui->progresswheel->hide();

    // 13.
    yedekkontrol();

    // 14.
    yetkiyukle();

    // 15.-17.
    hatirlatma_->baslangictaCalistir();
    bakiyePaneli()->cariharekethesapla();
    // Started only after the start-up reminder pass, so the first timed check follows it by the
    // full interval.
    Timer2->start();

    // 18.
    bakiyegorunurlugu();

    // 19. A quick-sale user starts in the quick sale.
    kullanicisatiri();
    // Only the exact text "1" starts the quick sale.
    if (dm->usertable.value(QStringLiteral("yetki")).toString() == QLatin1String("1"))
        hizlisatisClick();
}

void Tanaekranform::versiyonkontrol()
{
    const Http::Response cevap = Http::get(Services::updateFeedUrl(), Services::feedOptions());
    // These throws reach the start-up's swallowing wrapper, and yeniversiyon and yenilink keep
    // what they held.
    if (!cevap.ok())
        throw std::runtime_error("update feed not read");
    QDomDocument belge;
    if (!belge.setContent(cevap.body))
        throw std::runtime_error("update feed not XML");
    // Each child of the root overwrites the two members, so the last entry's version and link are
    // the ones kept.
    for (QDomElement giris = belge.documentElement().firstChildElement(); !giris.isNull();
         giris = giris.nextSiblingElement()) {
        yeniversiyon = giris.firstChildElement(QStringLiteral("versiyon")).text();
        yenilink = giris.firstChildElement(QStringLiteral("link")).text();
    }
    // Character by character, as the versions have always been compared: 1.26 < 1.3, 1.26 > 1.100.
    if (programversiyon < yeniversiyon)
        Dialogs::message(QStringLiteral("PROGRAM GUNCEL DEGIL. LUTFEN GUNCELLEYINIZ. ") + UreticiAdresi,
                         QStringLiteral("Versiyon Güncellemesi"));
}

// "Programı Güncelle": the download panel when the feed named a newer version. Versions compare as in
// the update check; a feed that was not read names none.
void Tanaekranform::guncellemepaneli()
{
    // Built on the first click and reused after that.
    if (!guncelleme_)
        guncelleme_ = new UpdatePanel(ui->guncellemePaneli, ui->anaLayout);
    if (programversiyon < yeniversiyon)
        guncelleme_->goster(yenilink);
    else
        Dialogs::message(QStringLiteral("Kullanılan versiyon güncel versiyon olarak algılanmıştır."));
}

void Tanaekranform::kural()
{
    // Reset before the fetch. A failed or unreadable feed throws before dovizyaz, so the stored
    // row and the labels stay as they were while the members read "0".
    dolaralis = dolarsatis = euroalis = eurosatis = QStringLiteral("0");
    const Http::Response cevap = Http::get(Services::rateFeedUrl(), Services::feedOptions());
    if (!cevap.ok())
        throw std::runtime_error("rate feed not read");
    QDomDocument belge;
    if (!belge.setContent(cevap.body))
        throw std::runtime_error("rate feed not XML");
    // Starts at the first Currency element and walks every sibling after it. A currency the feed
    // lacks keeps "0". The walk stops after EURO, so a dollar entry coming after it is not read.
    for (QDomElement kur = belge.documentElement().firstChildElement(QStringLiteral("Currency")); !kur.isNull();
         kur = kur.nextSiblingElement()) {
        const QString isim = kur.firstChildElement(QStringLiteral("Isim")).text();
        const QString alis = kur.firstChildElement(QStringLiteral("ForexBuying")).text();
        const QString satis = kur.firstChildElement(QStringLiteral("ForexSelling")).text();
        if (isim == QLatin1String("ABD DOLARI")) {
            dolaralis = alis;
            dolarsatis = satis;
            // The feed's text is shown as it is, with " TL" added; no number formatting is
            // applied.
            ui->dolarAlisLabel->setText(alis + QStringLiteral(" TL"));
            ui->dolarSatisLabel->setText(satis + QStringLiteral(" TL"));
        } else if (isim == QLatin1String("EURO")) {
            euroalis = alis;
            eurosatis = satis;
            ui->euroAlisLabel->setText(alis + QStringLiteral(" TL"));
            ui->euroSatisLabel->setText(satis + QStringLiteral(" TL"));
            break;
        }
    }

    dovizyaz();
}

// `doviz` holds one row: the four rate texts with the date and time they were taken. Rewritten in one
// transaction, so a refused insert keeps the row of an earlier start rather than none.
void Tanaekranform::dovizyaz()
{
    Dataset& doviz = dm->dovizquery;
    postInTransaction([&](const Session& s) {
        doviz.close();
        doviz.setSql(QStringLiteral("Delete  From doviz;"));
        doviz.exec();
        doviz.setSql(QStringLiteral("insert into doviz(Dolar_Alis,Dolar_Satis,Euro_Alis,Euro_Satis,guncel,saat)"
                                    "values(:da,:ds,:ea,:es,:guncel,:saat)"));
        doviz.param(QStringLiteral("da")) = dolaralis;
        doviz.param(QStringLiteral("ds")) = dolarsatis;
        doviz.param(QStringLiteral("ea")) = euroalis;
        doviz.param(QStringLiteral("es")) = eurosatis;
        // The date and time come from the session's own now, not from the clock at the time of the
        // call.
        doviz.param(QStringLiteral("guncel")) = TurkishFormat::shortDate(s.now.date());
        doviz.param(QStringLiteral("saat")) = TurkishFormat::longTime(s.now.time());
        doviz.exec();
        // Parameters are cleared so the shared dataset carries none into its next use.
        doviz.clearParams();
    });
}

// The automatic backup when its days have passed. `yedekgun` has no usable fallback: without it the
// workstation never backs up by itself, and that is no failure.
void Tanaekranform::yedekkontrol()
{
    try {
        const QDate son = TurkishFormat::parseShortDate(programayari(QStringLiteral("sonyedektarih")));
        // A missing or unreadable last-backup date goes to the catch below and shows the failure
        // message.
        if (!son.isValid())
            throw std::invalid_argument("sonyedektarih");
        const int gecen = kalangun(QDate::currentDate(), son);
        // An absent key gives the "\n" sentinel and skips quietly. An empty stored value does not
        // match it, fails toInt and shows the message.
        const QString gunMetni = ayarini.readString(Program, QStringLiteral("yedekgun"), QStringLiteral("\n"));
        if (gunMetni == QLatin1String("\n"))
            return;
        bool sayi = false;
        const int gun = gunMetni.trimmed().toInt(&sayi);
        if (!sayi)
            throw std::invalid_argument("yedekgun");
        // Example: with gun 7, a gecen of 7 backs up and 6 does not.
        if (gecen >= gun)
            yedekal();
    } catch (const std::exception&) {
        Dialogs::message(QStringLiteral("Hatalı Bir İşlem Gerçekleştirildi, Yedekleme Yapılamadı"));
    }
}

// The automatic backup, into `yedekklasor` (by default the program folder's "yedekler/"). An empty
// folder falls back like an absent one rather than aiming at the root of the disk.
void Tanaekranform::yedekal()
{
    const QString baslik = QStringLiteral("Yedekleme İşlemi");
    const QString anahtar = QStringLiteral("yedekklasor");
    QString klasor = programayari(anahtar);
    // Whitespace-only counts as empty.
    if (klasor.trimmed().isEmpty())
        klasor = WorkstationSettings::fallback(Program, anahtar);
    try {
        BackupFile::write(klasor, BackupFile::Kind::Automatic);
    } catch (const std::exception&) {
        Dialogs::message(QStringLiteral("Yedekleme yapılamadı"), baslik);
        return;
    }
    // The date is written only after a successful write, so a failed backup is tried again on the
    // next start.
    ayarini.writeString(Program, QStringLiteral("sonyedektarih"), TurkishFormat::shortDate(QDate::currentDate()));
    Dialogs::message(QStringLiteral("Yedekleme Başarı İle Yapıldı."), baslik);
}

// Writes the user's permissions to kullanici.ini and switches the areas of the twelve view permissions.
void Tanaekranform::yetkiyukle()
{
    QString dosyaHatasi;
    const QList<Permissions::ViewState> durumlar =
        Permissions::yetkiyukle(dm->usertable, kullaniciid, yetkiini, &dosyaHatasi);
    // A file error is shown as a warning, and the view states are still applied below.
    if (!dosyaHatasi.isEmpty())
        Dialogs::message(dosyaHatasi, QStringLiteral("Hata !"), QMessageBox::Warning);

    // Every tool button under the window whose caption equals the area is switched, so two buttons
    // with the same caption move together.
    const QList<QToolButton*> alanlar = findChildren<QToolButton*>();
    for (const Permissions::ViewState& durum : durumlar) {
        const Permissions::ViewPermission& izin = durum.permission;
        for (QToolButton* alan : alanlar)
            if (alan->text() == izin.area)
                alan->setEnabled(durum.on);
        for (QTabWidget* pager : {ui->solbar, ui->anasayfalar}) {
            for (const QString& baslik : izin.pages) {
                const int sayfa = sayfaBul(pager, baslik);
                if (sayfa < 0)
                    continue;
                // A page title found in both pagers is switched in each of them.
                pager->setTabVisible(sayfa, durum.on);
                // Trace: a permission that is on and has fallback pages brings its own page to the
                // front. When it is off, its pages are hidden and the last fallback page found
                // becomes current instead.
                if (durum.on && !izin.pagesWhenOff.isEmpty())
                    pager->setCurrentIndex(sayfa);
            }
            if (!durum.on) {
                for (const QString& baslik : izin.pagesWhenOff) {
                    const int sayfa = sayfaBul(pager, baslik);
                    if (sayfa >= 0)
                        pager->setCurrentIndex(sayfa);
                }
            }
        }
    }
}

// Balances are shown to users allowed to see them; Null counts as allowed, anything unreadable not.
void Tanaekranform::bakiyegorunurlugu()
{
    bool goster = false;
    try {
        kullanicisatiri();
        // No row for the user hides both balance groups.
        if (dm->usertable.isEmpty())
            throw std::runtime_error("no user row");
        const QVariant paragorme = dm->usertable.value(QStringLiteral("paragorme"));
        // Any value other than Null or 1 hides the balances. Exceptions outside std::exception are
        // not caught here.
        goster = paragorme.isNull() || dm->usertable.field(QStringLiteral("paragorme")).asInteger() == 1;
    } catch (const std::exception&) {
        goster = false;
    }
    ui->cariBakiyeGroup->setVisible(goster);
    ui->toplamBakiyeGroup->setVisible(goster);
}
