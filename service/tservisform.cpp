/*
 * Runs the technical service screen: customers are searched and listed on one page, their service
 * jobs are taken in, edited, deleted, priced and closed on a second, and messages to the customer
 * are sent and listed on a third. The list datasets carry the selection: moving the customer
 * through afterScroll relists their jobs and messages in cariDegisti, and moving the job fills the
 * job page in bilgidoldur. kayitmodu holds the editing state, a mode label or empty, which
 * islemler, kilitle, cihazadiChange and reject branch on; toolbar buttons, popup items and F1 to
 * F5 all click the same buttons. One-off statements run on islem_ through calistir, while
 * sqlcalistir dispatches list queries and writes by number. Closing a job reads and checks every
 * amount and text first, then posts the charge in one transaction and messages the customer.
 */
#include "service/tservisform.h"

#include "app/amountinput.h"
#include "app/anaekranform.h"
#include "app/cashaccounts.h"
#include "app/currentuser.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/postingsession.h"
#include "app/reports.h"
#include "app/tdm.h"
#include "app/workstationsettings.h"
#include "platform/columnlimits.h"
#include "platform/databinder.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/inputrefusal.h"
#include "platform/likepattern.h"
#include "platform/report/reportcomponent.h"
#include "platform/turkishformats.h"
#include "postings/servicecharge.h"
#include "service/cihazislemform.h"
#include "service/cihazturform.h"

#include "ui_tservisform.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QRandomGenerator>
#include <QShowEvent>
#include <QTime>
#include <stdexcept>

PELMORA_REGISTER_FORM(Ttservisform);

// The first item of both operation-type boxes; servisislemgetir and both list double-clicks treat
// it as no type, so it lists every operation and adds no type filter.
const QString Ttservisform::IslemTuruSeciniz = QStringLiteral("SERVİS İŞLEM TÜRÜ SEÇİNİZ");

namespace {
// These labels double as the values of kayitmodu and the arguments of islemler; kayitmodu holds
// Yeni Kayıt, Düzenle or Vazgeç, or is empty when no record is being edited.
const QString YeniKayit = QStringLiteral("Yeni Kayıt");
const QString Duzenle = QStringLiteral("Düzenle");
const QString Vazgec = QStringLiteral("Vazgeç");
const QString Kaydet = QStringLiteral("Kaydet");
const QString Sil = QStringLiteral("Sil");
const QString BilgiBasligi = QStringLiteral("Teknik Servis Bilgi Mesajı");
// The job list joined with the device types; its always-true where clause lets each caller append
// " and ..." filters, such as a customer or a single job id.
const QString IsListesi = QStringLiteral(
    "Select *, c.cihazturu as cturu  from teknikservis t inner join cihazturleri c on c.id=t.cihazturu where t.id is not null");

// Runs a statement of the form's own on its dataset `q` with bound values.
Dataset& calistir(Dataset& q, const QStringList& satirlar, const QVariantMap& degerler, bool satirDondurur)
{
    // Closing and clearing first keeps a bound value of the previous statement out of this one;
    // every call of calistir here passes islem_, so each caller reads what it needs and closes
    // before the next call.
    q.close();
    q.clearParams();
    q.setSql(satirlar);
    // Each map entry binds the parameter of the same name, so {"kod", "123444"} fills :kod.
    for (auto it = degerler.cbegin(); it != degerler.cend(); ++it)
        q.param(it.key()) = it.value();
    // satirDondurur picks open for a select that yields rows and exec for insert, update and
    // delete; the dataset is returned so a caller can read its rows at once.
    if (satirDondurur)
        q.open();
    else
        q.exec();
    return q;
}

QString sayiMetni(const Amount& a)
{
    // Plain decimal text for the memo lines "islem(amountTL)", where the price boxes use
    // TurkishFormat::money.
    return TurkishFormat::plainDecimal(a);
}

}

Ttservisform::Ttservisform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Ttservisform>())
{
    ui->setupUi(this);
    islem_.setConnectionName(Tdm::MyConnection1);
    // This order is the index used everywhere: 0 new, 1 edit, 2 delete, 3 save, 4 cancel; the
    // popup actions, Aktifet, kilitle and the F-key table in eventFilter all count on it.
    toolbarItems_ = {ui->yeniServisButton, ui->duzenleButton, ui->silButton, ui->kaydetButton, ui->vazgecButton};

    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);

    popup_ = new QMenu(this);
    const QStringList basliklar{QStringLiteral("Yeni Servis Girişi"), QStringLiteral("Servisi Düzenle"),
                                QStringLiteral("Servisi Sil"), QStringLiteral("Servisi Kaydet"),
                                QStringLiteral("Kayıttan Vazgeç")};
    // Shortcuts follow the titles: F1 new, F3 edit, F4 delete, F2 save, F5 cancel, the same keys
    // as the table in eventFilter.
    const QList<QKeySequence> tuslar{Qt::Key_F1, Qt::Key_F3, Qt::Key_F4, Qt::Key_F2, Qt::Key_F5};
    for (int i = 0; i < basliklar.size(); ++i) {
        QAction* a = popup_->addAction(basliklar[i]);
        a->setShortcut(tuslar[i]);
        a->setShortcutContext(Qt::WidgetShortcut);   // the form's key handler fires the items
        QPushButton* item = toolbarItems_[i];
        // Each item only clicks its toolbar button, so a popup choice runs the same handler and
        // checks as the button; Aktifet and kilitle enable the two in step.
        connect(a, &QAction::triggered, this, [item] { item->click(); });
        popupItems_ << a;
    }
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { popup_->popup(mapToGlobal(p)); });

    // Every button below goes through tikla, so each handler is wrapped by guarded in the same
    // way.
    const auto tikla = [this](QAbstractButton* b, auto handler) {
        connect(b, &QAbstractButton::clicked, this, guarded(handler));
    };
    tikla(ui->yeniServisButton, [this] { yeniServisButtonClick(); });
    tikla(ui->duzenleButton, [this] { duzenleButtonClick(); });
    tikla(ui->silButton, [this] { silButtonClick(); });
    tikla(ui->kaydetButton, [this] { kaydetButtonClick(); });
    tikla(ui->vazgecButton, [this] { vazgecButtonClick(); });
    tikla(ui->servisGirisFormuButton, [this] { servisGirisFormuButtonClick(); });
    tikla(ui->servisCikisFormuButton, [this] { servisCikisFormuButtonClick(); });
    tikla(ui->urunTuruEkleButton, [this] { urunTuruEkleButtonClick(); });
    // Searching runs mode 3 with the search box's text; the refresh button reloads every customer
    // with mode 1.
    tikla(ui->sorgulaButton, [this] { sqlcalistir(3); });
    tikla(ui->listeyiYenileButton, [this] { sqlcalistir(1); });
    tikla(ui->hizliCariButton, [this] { FormRegistry::instance().open(QStringLiteral("Thizlicariform"), this); });
    // editingFinished also fires when the box only loses focus; the modified flag limits the
    // search to text that really changed and is reset so the next focus loss does not search
    // again.
    connect(ui->aramaEdit, &QLineEdit::editingFinished, this, guarded([this] {
                if (ui->aramaEdit->isModified()) {
                    ui->aramaEdit->setModified(false);
                    sqlcalistir(3);
                }
            }));

    // Each checkbox writes its receipt setting as "1" or "0" at once; clicked is not emitted by
    // setChecked, so FormShow loading the setting does not write it back.
    const auto ayar = [](QCheckBox* kutu, const char* anahtar) {
        connect(kutu, &QCheckBox::clicked, kutu, [anahtar](bool on) {
            WorkstationSettings().write(QStringLiteral("Program"), QString::fromLatin1(anahtar),
                                        on ? QStringLiteral("1") : QStringLiteral("0"));
        });
    };
    ayar(ui->girisFormuCheck, "girisformu");
    ayar(ui->cikisFormuCheck, "cikisformu");

    // Moving the customer relists their jobs and messages, and moving the job refills the job
    // page.
    connect(&dm->cariquery, &Dataset::afterScroll, this, guarded([this] { cariDegisti(); }));
    connect(&dm->tservisquery, &Dataset::afterScroll, this, guarded([this] { bilgidoldur(); }));
    connect(ui->isGrid, &QAbstractItemView::doubleClicked, this, guarded([this] { isGridDblClick(); }));

    // Opening the job page reloads the operation types and lists; opening the messages page
    // relists the current customer's messages.
    connect(ui->cxPageControl1, &QTabWidget::currentChanged, this, guarded([this](int index) {
                if (ui->cxPageControl1->widget(index) == ui->servisSayfasi)
                    servisSayfasiGosterildi();
                else if (ui->cxPageControl1->widget(index) == ui->mesajSayfasi)
                    sqlcalistir(4);
            }));
    // A type chosen from the list shows from its start, as it is read, should the box still be narrower.
    connect(ui->cihazturuCombo, &QComboBox::currentIndexChanged, this, [this] { ui->cihazturuCombo->lineEdit()->home(false); });
    connect(ui->islemTuruCombo, &QComboBox::activated, this,
            guarded([this] { servisislemgetir(ui->islemTuruCombo->currentText()); }));
    connect(ui->islemListesi, &QListWidget::itemDoubleClicked, this,
            guarded([this](QListWidgetItem* item) { islemListesiDblClick(item->text()); }));
    NumericKeyFilter::install(ui->iskontoEdit, true);
    AmountInput::showBookedWhenLeft(ui->iskontoEdit);
    // Typing a discount recomputes the job page's total.
    connect(ui->iskontoEdit, &QLineEdit::textChanged, this, guarded([this] { iskontoChange(); }));
    // Typing a device name looks up earlier names once it is longer than two characters, and only
    // while a record is new or edited.
    connect(ui->cihazadiEdit, &QLineEdit::textChanged, this, guarded([this] { cihazadiChange(); }));
    // setText runs the name lookup before hide, so the list ends up hidden even when the chosen
    // name finds matches.
    connect(ui->cihazadiListe, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        ui->cihazadiEdit->setText(item->text());
        ui->cihazadiListe->hide();
    });
    // The name box's Return, Enter and Tab are taken in eventFilter.
    ui->cihazadiEdit->installEventFilter(this);

    tikla(ui->servisIslemleButton, [this] { servisIslemleButtonClick(); });
    tikla(ui->servisiKapatButton, [this] { servisiKapatButtonClick(); });
    tikla(ui->servisiAcikBirakButton, [this] { servisiAcikBirakButtonClick(); });
    tikla(ui->islemdenVazgecButton, [this] { islemdenVazgecButtonClick(); });
    // The operations form is told it was opened from here (cagiran 2), and its servisformuYenile
    // signal relists every operation.
    tikla(ui->servisIslemiEkleButton, [this] {
        FormRegistry::instance().open(QStringLiteral("Tcihazislemform"), this, {{QStringLiteral("cagiran"), 2}},
                                      [this](QWidget& form) {
                                          if (auto* f = qobject_cast<Tcihazislemform*>(&form))
                                              connect(f, &Tcihazislemform::servisformuYenile, this,
                                                      guarded([this] { servisislemgetir(IslemTuruSeciniz); }));
                                      });
    });
    // The cash and bank forms work on their own datasets: the customer and the job stay as they are.
    tikla(ui->kasaEkleButton, [this] {
        FormRegistry::instance().open(QStringLiteral("Tkasaform"), this);
        kasagetir();
    });
    tikla(ui->bankaEkleButton, [this] {
        FormRegistry::instance().open(QStringLiteral("Tbankalarform"), this);
        bankagetir();
    });
    // The payment kind decides which account group shows and which account list is refilled.
    connect(ui->odemeTuruCombo, &QComboBox::currentTextChanged, this, guarded([this] { odemeTuruChange(); }));
    connect(ui->kIslemTuruCombo, &QComboBox::activated, this,
            guarded([this] { servisislemgetir(ui->kIslemTuruCombo->currentText()); }));
    connect(ui->kIslemListesi, &QListWidget::itemDoubleClicked, this,
            guarded([this](QListWidgetItem* item) { kIslemListesiDblClick(item->text()); }));
    NumericKeyFilter::install(ui->iskontoTutariEdit, true);
    NumericKeyFilter::install(ui->toplamServisTutariEdit, true);
    for (QLineEdit* e : {ui->iskontoTutariEdit, ui->toplamServisTutariEdit})
        AmountInput::showBookedWhenLeft(e);
    connect(ui->iskontoTutariEdit, &QLineEdit::textChanged, this, guarded([this] { iskontoTutariChange(); }));

    tikla(ui->mesajGonderButton, [this] { mesajGonderButtonClick(); });
    tikla(ui->mesajTemizleButton, [this] { mesajTemizleButtonClick(); });
    // The label counts the memo's characters as typed, line breaks included.
    connect(ui->AdvMemo1, &QPlainTextEdit::textChanged, this, guarded([this] {
                ui->mesajKarakteriLabel->setText(QString::number(ui->AdvMemo1->toPlainText().size()));
            }));
    // A clicked message row shows its full text as the grid's tooltip; a closed or empty list
    // clears the tooltip.
    connect(ui->mesajGrid, &QAbstractItemView::clicked, this, guarded([this] {
                const Dataset& q = dm->bilgilendirmequery;
                ui->mesajGrid->setToolTip(q.isOpen() && !q.isEmpty() ? q.value(QStringLiteral("mesaj")).toString() : QString());
            }));
    auto* smsRaporla = new QAction(QStringLiteral("Sms Raporla"), ui->mesajGrid);
    smsRaporla->setObjectName(QStringLiteral("smsRaporlaAction"));
    ui->mesajGrid->addAction(smsRaporla);
    connect(smsRaporla, &QAction::triggered, this, guarded([this] { smsRaporlaClick(); }));

    // Both date labels, on the job page and on the closing panel, show the day the form was built.
    ui->bugunLabel->setText(QStringLiteral("Bugün : ") + TurkishFormat::shortDate(QDate::currentDate()));
    ui->kBugunLabel->setText(ui->bugunLabel->text());
    // Enter steps through the job page, but the closing panel and the message memo take it as typed.
    auto* formTuslari = new FormKeyHandler(this, FormKeyHandler::Keys::EnterAndEsc);
    formTuslari->setEnterMoves([this](QWidget* odak) { return ui->kapatmaPaneli->isHidden() && odak != ui->AdvMemo1; });
    // An application-wide filter: eventFilter sees key presses of every widget and keeps to those
    // in this window.
    qApp->installEventFilter(this);

    // FormCreate runs after every connection above is made, so the customers it opens already
    // reach cariDegisti.
    runGuarded([this] { FormCreate(); });
}

Ttservisform::~Ttservisform() = default;

void Ttservisform::FormCreate()
{
    // Mode 1 opens every customer; the open moves to the first one, which lists that customer's
    // jobs and messages.
    sqlcalistir(1);
    // Starts idle: new, edit and delete on, save and cancel off, data groups locked.
    Aktifet();
    // Each label shows a count from istatistikal; the number is the kind, e.g. 2 open jobs, 5
    // customers of group MÜŞTERİ, 9 every message.
    const QList<std::pair<QLabel*, int>> sayaclar{
        {ui->aktifIsLabel, 2},  {ui->bitmisIsLabel, 3}, {ui->disServisLabel, 4},
        {ui->toplamIsLabel, 1}, {ui->toplamMusteriLabel, 5}, {ui->smsLabel, 6},
        {ui->mailLabel, 7},     {ui->telefonLabel, 8},  {ui->toplamBilgilendirmeLabel, 9}};
    for (const auto& [etiket, tur] : sayaclar)
        etiket->setText(QString::number(istatistikal(tur)));
    ui->dxNavBar1Group1->setEnabled(true);
    // "0", the settings' default, names no font.
    const QString yazitipi = WorkstationSettings().read(QStringLiteral("Program"), QStringLiteral("Font"));
    if (!yazitipi.isEmpty() && yazitipi != QLatin1String("0")) {
        QFont f = font();
        f.setFamily(yazitipi);
        setFont(f);
    }
}

void Ttservisform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show the program asks for repositions; a spontaneous one, such as restoring the
    // window from minimised, leaves the form as it was.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Ttservisform::FormShow()
{
    WorkstationSettings ayarlar;
    // The receipt checkboxes follow the workstation settings, ticked only for the value "1".
    ui->girisFormuCheck->setChecked(ayarlar.read(QStringLiteral("Program"), QStringLiteral("girisformu")) == QLatin1String("1"));
    ui->cikisFormuCheck->setChecked(ayarlar.read(QStringLiteral("Program"), QStringLiteral("cikisformu")) == QLatin1String("1"));
    // ckodu and servisid are set by whoever opens the form; zero or less means no positioning.
    if (ckodu <= 0)
        return;
    // Positioned by an opener: the customer by id, so a job can never be received for customer 0.
    const int cari = ckodu, is = servisid;
    // Cleared before use so a later show without a new request does not move the form again.
    ckodu = servisid = 0;
    Dataset& c = dm->cariquery;
    c.close();
    c.clearParams();
    c.setSql({QStringLiteral("Select *  from cari where id is not null"), QStringLiteral("  and id=:cid")});
    c.param(QStringLiteral("cid")) = cari;
    c.open();   // the customer change lists their jobs
    // The job is looked for only when the customer exists; a job id of zero or less leaves the
    // customer's own job list.
    if (is > 0 && !c.isEmpty()) {
        Dataset& t = dm->tservisquery;
        // The list is narrowed to that one job, and the job page is shown when it exists.
        t.reopen({IsListesi, QStringLiteral("  and t.id=:tid")}, {{QStringLiteral("tid"), is}});
        if (!t.isEmpty())
            ui->cxPageControl1->setCurrentWidget(ui->servisSayfasi);
    }
}

// --- states ---

void Ttservisform::Aktifet()
{
    // Indices 0 to 2 are new, edit and delete, on while idle; save and cancel stay off until a
    // record is being edited.
    for (int i = 0; i < toolbarItems_.size(); ++i) {
        toolbarItems_[i]->setEnabled(i <= 2);
        popupItems_[i]->setEnabled(i <= 2);
    }
    esyaDurumu(false);
}

void Ttservisform::kilitle()
{
    // While editing, save and cancel (3, 4) are on and new and edit (0, 1) off; delete (2) follows
    // the rule below.
    for (int i = 0; i < toolbarItems_.size(); ++i) {
        // A job being typed is not the current job: deleting that one would reload the page over the input.
        const bool acik = i >= 3 || (i == 2 && kayitmodu != YeniKayit);
        toolbarItems_[i]->setEnabled(acik);
        popupItems_[i]->setEnabled(acik);
    }
    esyaDurumu(true);
    // Editing a stored job keeps the values bilgidoldur put on the page; only a new record clears
    // it.
    if (kayitmodu != YeniKayit)
        return;
    // The blockers stop the cleared name and the zeroed discount from starting a name lookup or a
    // total recomputation halfway.
    const QSignalBlocker b1(ui->cihazadiEdit), b2(ui->iskontoEdit);
    for (QLineEdit* e : {ui->cihazkoduEdit, ui->cihazadiEdit, ui->barkodnoEdit, ui->cihazserinoEdit})
        e->clear();
    for (QPlainTextEdit* m : {ui->sikayetMemo, ui->aksesuarMemo, ui->aciklamaMemo, ui->yapilacaklarMemo,
                              ui->yapilanIslemlerMemo})
        m->clear();
    // Every price box starts as zero money text, and toplamBedel_ with them.
    for (QLineEdit* e : {ui->ucretEdit, ui->iskontoEdit, ui->islemFiyatiEdit, ui->toplamBedelEdit})
        e->setText(TurkishFormat::money(Amount()));
    toplamBedel_ = Amount();
    ui->cihazadiListe->hide();
    ui->alinmaTarihiEdit->setDate(QDate::currentDate());
    ui->garantiBitisEdit->setDate(QDate::currentDate());
    // The type box and operation lists are refilled for the new record, and the customer and
    // messages tabs hide so the user stays on the job until save or cancel.
    cihazturugetir();
    servisislemgetir(ui->islemTuruCombo->currentText());
    yanSayfalar(false);
}

// The data groups of the job page follow the editing state.
void Ttservisform::esyaDurumu(bool duzenleme)
{
    for (QWidget* g : {static_cast<QWidget*>(ui->urunBilgileriGroup), static_cast<QWidget*>(ui->musteriTalepGroup),
                       static_cast<QWidget*>(ui->aksesuarGroup), static_cast<QWidget*>(ui->yapilanIslemlerGroup),
                       static_cast<QWidget*>(ui->digerBilgilerGroup), static_cast<QWidget*>(ui->ucretBilgileriGroup)})
        g->setEnabled(duzenleme);
}

// Carries out the state change named by gecis: entering new or edit, leaving by save or cancel, or
// deleting; any other name does nothing.
void Ttservisform::islemler(const QString& gecis)
{
    QTabWidget* sayfalar = ui->cxPageControl1;
    const int musteri = sayfalar->indexOf(ui->musteriSayfasi);
    const int servis = sayfalar->indexOf(ui->servisSayfasi);
    // ucButon sets the operations button and always disables both receipt buttons.
    const auto ucButon = [this](bool islemle) {
        ui->servisIslemleButton->setEnabled(islemle);
        ui->servisGirisFormuButton->setEnabled(false);
        ui->servisCikisFormuButton->setEnabled(false);
    };
    // Entering an edit shows and selects the job page and disables the customer tab, so the
    // current customer cannot change under the input.
    if (gecis == YeniKayit || gecis == Duzenle) {
        sayfalar->setTabVisible(servis, true);
        sayfalar->setCurrentIndex(servis);
        sayfalar->setTabEnabled(musteri, false);
        kilitle();
        ui->islemlerYanPanel->setEnabled(true);
        // The closing panel's button is offered only when a stored job is edited.
        ucButon(gecis == Duzenle);
        return;
    }
    if (gecis == Kaydet || gecis == Vazgec) {
        // The job is written while the input is still on the page, so a refused statement loses nothing.
        if (gecis == Kaydet && kayitmodu == YeniKayit)
            sqlcalistir(5);
        else if (gecis == Kaydet && kayitmodu == Duzenle)
            sqlcalistir(6);
        // After the write the customer tab is enabled and shown again with the messages tab, and
        // the form returns to idle.
        sayfalar->setTabEnabled(musteri, true);
        yanSayfalar(true);
        sayfalar->setCurrentIndex(musteri);
        Aktifet();
        ui->islemlerYanPanel->setEnabled(false);
        if (gecis == Vazgec)
            bilgidoldur();   // the stored job again, not the input given up
        ucButon(false);
        // The intake receipt prints on save and on cancel alike while its checkbox is ticked.
        if (ui->girisFormuCheck->isChecked())
            raporGoster(QStringLiteral("raporlar\\servisgirisfisi.fr3"));
        return;
    }
    // Delete refuses a closed job and asks before mode 7 deletes the current job and reloads the
    // list; with no job it only resets the buttons.
    if (gecis == Sil) {
        Dataset& t = dm->tservisquery;
        if (t.isOpen() && !t.isEmpty()) {
            if (t.value(QStringLiteral("islemdurumu")).toString() == QLatin1String("KAPALI"))
                Dialogs::message(QStringLiteral("Durumu Kapatılmış olan bir servis kaydını silemezsiniz."));
            else if (Dialogs::question(QStringLiteral("Bu Servis İşlemini Silmek İstediğinizden Emin Misiniz?"),
                                       QStringLiteral("Silme İşlemi"))
                     == QMessageBox::Yes)
                sqlcalistir(7);
        }
        ucButon(false);
    }
}

// Required are the device name, type, device state and receipt date; 2 means one is empty and 1
// that all are filled, the value callers test.
int Ttservisform::kayitkontrol() const
{
    if (ui->cihazadiEdit->text().isEmpty() || ui->cihazturuCombo->currentText().isEmpty()
        || ui->cihazDurumuCombo->currentText().isEmpty() || ui->alinmaTarihiEdit->text().isEmpty())
        return 2;
    return 1;
}

// --- toolbar ---

bool Ttservisform::cariYok() const
{
    // True when the customer list is closed or empty; the toolbar handlers then show
    // yeniServisYok's hint instead of acting.
    return !dm->cariquery.isOpen() || dm->cariquery.isEmpty();
}

void Ttservisform::yeniServisYok()
{
    Dialogs::message(QStringLiteral("Lütfen Bu işlemi yapabilmek için cari işlemler kısmından yeni bir cari ekleyiniz.\r"
                                    "Daha Sonra Aktif Cariyi Seçip Yeni Giriş Kaydı Tuşuna Basınız."),
                     BilgiBasligi);
}

void Ttservisform::yeniServisButtonClick()
{
    if (cariYok()) {
        yeniServisYok();
        return;
    }
    // The mode is set before islemler so that kilitle, called from it, clears the page as for a
    // new record.
    kayitmodu = YeniKayit;
    islemler(YeniKayit);
    // A new job starts with the first device state.
    ui->cihazDurumuCombo->setCurrentIndex(0);
    ui->servisIslemleButton->setEnabled(false);
    ui->servisGirisFormuButton->setEnabled(false);
    ui->servisCikisFormuButton->setEnabled(false);
    ui->cxPageControl1->setTabVisible(ui->cxPageControl1->indexOf(ui->servisSayfasi), true);
    // A free service code is drawn, both running prices start at zero and the expected delivery is
    // now.
    serviskodu();
    girisfiyati = kapanisfiyati = Amount();
    ui->tahminiTarihEdit->setDate(QDate::currentDate());
    ui->tahminiSaatEdit->setTime(QTime::currentTime());
}

void Ttservisform::duzenleButtonClick()
{
    if (cariYok()) {
        yeniServisYok();
        return;
    }
    Dataset& t = dm->tservisquery;
    if (!t.isOpen() || t.isEmpty())
        return;   // no job to edit
    if (t.value(QStringLiteral("islemdurumu")).toString() == QLatin1String("KAPALI")) {
        Dialogs::message(QStringLiteral("Durumu Kapatılmış olan bir servis kaydını düzenleyemezsiniz."));
        return;
    }
    yanSayfalar(false);
    // yanSayfalar hides the other tabs first; the Düzenle mode then makes kilitle keep the stored
    // values on the page.
    kayitmodu = Duzenle;
    islemler(Duzenle);
    ui->islemlerYanPanel->setEnabled(false);   // operations are added on intake only
    ui->servisIslemleButton->setEnabled(true);
    ui->servisGirisFormuButton->setEnabled(false);
    ui->servisCikisFormuButton->setEnabled(false);
}

void Ttservisform::silButtonClick()
{
    islemler(Sil);
}

void Ttservisform::kaydetButtonClick()
{
    if (cariYok()) {
        yeniServisYok();
        return;
    }
    // Checks run in order: a customer, the required fields, the column limits and prices, then the
    // user's consent; any failure leaves the input and the mode as they are.
    if (kayitkontrol() != 1) {
        Dialogs::message(QStringLiteral("Lütfen Boş Alanları Doldurunuz"));
        return;
    }
    try {
        // A refusal arrives as invalid_argument carrying the message for the box concerned.
        girdileriDenetle();
    } catch (const std::invalid_argument& e) {
        Dialogs::message(QString::fromStdString(e.what()), BilgiBasligi);
        return;
    }
    if (Dialogs::question(QStringLiteral("Bu Servis İşlemini Kaydetmek İstediğinizden Emin Misiniz? "),
                          QStringLiteral("Kayıt İşlemi"))
        != QMessageBox::Yes)
        return;
    islemler(Kaydet);
    // The mode is cleared only once islemler returns; reject reads an empty mode as the input
    // having been saved.
    kayitmodu.clear();
}

void Ttservisform::vazgecButtonClick()
{
    if (cariYok()) {
        yeniServisYok();
        return;
    }
    kayitmodu = Vazgec;
    islemler(Vazgec);
    kayitmodu.clear();
}

// --- the service code ---

QString Ttservisform::kodMetni(quint32 sayi)
{
    // Zero gives an empty code, which serviskodu skips and draws again.
    if (sayi == 0)
        return {};
    // Numbers under six digits are padded with '4' and every code is cut to six: 123 becomes
    // "12344444444" and then "123444", while 1234567 becomes "123456".
    QString kod = QString::number(sayi);
    if (kod.size() < 6)
        kod += QString(11 - kod.size(), QLatin1Char('4'));
    return kod.left(6);
}

void Ttservisform::serviskodu()
{
    // Six digits are a million codes: a shop never fills them, but the loop still ends.
    for (int deneme = 0; deneme < 1000; ++deneme) {
        // kodCek, when set, supplies the numbers instead of the global random generator, whose
        // bounded call yields 0 up to 999999998.
        const QString kod = kodMetni(kodCek ? kodCek() : QRandomGenerator::global()->bounded(999999999u));
        if (kod.isEmpty())
            continue;
        // A code already in teknikservis is drawn again; the first free one goes into the service
        // code box.
        Dataset& q = calistir(islem_, {QStringLiteral("Select *  from teknikservis where Id is not null"),
                               QStringLiteral(" and  serviskodu =:kod")},
                              {{QStringLiteral("kod"), kod}}, true);
        const bool alinmis = !q.isEmpty();
        q.close();
        if (!alinmis) {
            ui->serviskoduEdit->setText(kod);
            return;
        }
    }
    // After 1000 taken or empty draws the caller gets a runtime_error instead of a code.
    throw std::runtime_error(QStringLiteral("Boş bir servis kodu bulunamadı.").toStdString());
}

// --- statistics ---

int Ttservisform::istatistikal(int tur)
{
    // Kinds 1 to 4 count jobs (all, open, closed, external service), 5 customers of group MÜŞTERİ
    // and 6 to 9 messages (SMS, e-mail, telephone, all); any other kind is 0 without a query.
    QStringList s;
    if (tur >= 1 && tur <= 4) {
        s << QStringLiteral("Select count(id) as isler from teknikservis where id is not null");
        if (tur == 2)
            s << QStringLiteral(" and islemdurumu='AÇIK'");
        else if (tur == 3)
            s << QStringLiteral(" and islemdurumu='KAPALI'");
        else if (tur == 4)
            s << QStringLiteral(" and islemdurumu='DIŞ SERVİS'");
    } else if (tur == 5) {
        s << QStringLiteral("Select count(id) as isler from cari where grup='MÜŞTERİ'");
    } else if (tur >= 6 && tur <= 9) {
        s << QStringLiteral("Select count(id) as isler from bilgilendirmeler where id is not null");
        if (tur == 6)
            s << QStringLiteral(" and mesajsekli='SMS'");
        else if (tur == 7)
            s << QStringLiteral(" and mesajsekli='EMAIL'");
        else if (tur == 8)
            s << QStringLiteral(" and mesajsekli='TELEFON'");
    } else {
        return 0;
    }
    Dataset& q = calistir(islem_, s, {}, true);
    // The count is read before close, since the next statement reuses islem_.
    const int n = int(q.field(QStringLiteral("isler")).asInteger());
    q.close();
    return n;
}

// --- the dispatcher ---

void Ttservisform::sqlcalistir(int mode)
{
    // Modes: 1 every customer, 2 the current customer's jobs, 3 a customer search, 4 the messages,
    // 5 insert, 6 update and 7 delete the current job; any other number does nothing.
    const QString metin = ui->aramaEdit->text();
    Dataset& cari = dm->cariquery;
    Dataset& is = dm->tservisquery;
    switch (mode) {
    case 1:
        // Reopening the customer list moves to its first row, which lists that customer's jobs
        // through afterScroll.
        cari.reopen(QStringLiteral("Select *  from  cari where id is not null"));
        break;
    case 2:
        is.close();
        is.clearParams();
        is.setSql(IsListesi);
        // With no current customer the filter is left out, so every job is listed, newest first.
        if (cari.isOpen() && !cari.isEmpty()) {
            is.addSql(QStringLiteral(" and ckodu=:ckodu"));
            is.param(QStringLiteral("ckodu")) = cari.value(QStringLiteral("id")).toString().toLongLong();
        }
        is.addSql(QStringLiteral(" order by t.id desc"));
        is.open();
        break;
    case 3: {
        // The text is matched in three spellings, as typed and in the lower and upper case
        // TurkishFormat gives, each bound under its own name.
        const QString alt = TurkishFormat::toLower(metin), ust = TurkishFormat::toUpper(metin);
        cari.close();
        cari.clearParams();
        QStringList s{QStringLiteral("Select *  from cari where id is not null"),
                      QStringLiteral("  and (cari_kodu like :kod")};
        // Each column gets three parameters named after it, e.g. cari_adi_y, cari_adi_a and
        // cari_adi_u; the customer code is matched as typed only.
        for (const char* sutun : {"cari_adi", "cari_soyadi", "firma_adi"}) {
            const QString c = QString::fromLatin1(sutun);
            s << QStringLiteral("  or %1 like :%1_y or %1 like :%1_a or %1 like :%1_u").arg(c);
            cari.param(c + QStringLiteral("_y")) = LikePattern::contains(metin);
            cari.param(c + QStringLiteral("_a")) = LikePattern::contains(alt);
            cari.param(c + QStringLiteral("_u")) = LikePattern::contains(ust);
        }
        // The closing parenthesis ends the OR group opened at cari_kodu, so the id filter holds
        // for every alternative.
        s << QStringLiteral(")") << QStringLiteral(" Order by id desc");
        cari.param(QStringLiteral("kod")) = LikePattern::contains(metin);
        cari.setSql(s);
        cari.open();
        break;
    }
    case 4:
        // The messages of the current customer; the job list is not touched, so it is not reopened either
        // (that would move the current job to the first one under the user's hands).
        ServiceMessages::listele(cariYok() ? 0 : cari.value(QStringLiteral("id")).toString().toLongLong());
        return;
    // For the writes the job list is reopened below, so the change shows.
    case 5:
        isEkle();
        break;
    case 6:
        isGuncelle();
        break;
    case 7:
        isSil();
        break;
    default:
        return;
    }
    // A list emptied by a customer search stays empty rather than showing the previous customer's jobs.
    if (is.isOpen()) {
        is.close();
        is.open();
    }
}

QString Ttservisform::cihazturuId()
{
    // Looks up the id of the type named in the box; an unknown or empty name gives "0", which the
    // job is then written with.
    Dataset& q = calistir(islem_, {QStringLiteral("Select * from cihazturleri where id is not null"),
                           QStringLiteral(" and cihazturu=:tur")},
                          {{QStringLiteral("tur"), ui->cihazturuCombo->currentText()}}, true);
    const QString id = q.isEmpty() ? QStringLiteral("0") : q.value(QStringLiteral("id")).toString();
    q.close();
    return id;
}

Amount Ttservisform::iskontoTutari() const
{
    // An empty discount box is zero; text that is not money throws invalid_argument with the
    // refusal for "İskonto".
    return kapanisTutari(ui->iskontoEdit, QStringLiteral("İskonto"));
}

// The intake, "Servisi Açık Bırak" and the closing refuse the same charges, in the closing's words.
void Ttservisform::ucretiDenetle(const Amount& ucret) const
{
    // serviceChargeRefusal gives a refusal text for a charge it does not accept, which becomes the
    // invalid_argument's message.
    if (const auto red = serviceChargeRefusal(ucret))
        throw std::invalid_argument(red->toStdString());
}

void Ttservisform::girdileriDenetle()
{
    // Each check compares a box's text with the limit of its teknikservis column and names the
    // box, in the order the page shows them.
    const QSqlDatabase db = dm->connection();
    const QString tablo = QStringLiteral("teknikservis");
    const auto metin = [&](const char* sutun, const QString& deger, const QString& kutu) {
        ColumnLimits::checkText(db, tablo, QString::fromLatin1(sutun), deger, kutu);
    };
    metin("serviskodu", ui->serviskoduEdit->text(), QStringLiteral("Servis Kodu"));
    metin("cihazkodu", ui->cihazkoduEdit->text(), QStringLiteral("Ürün Kodu"));
    metin("cihazadi", ui->cihazadiEdit->text(), QStringLiteral("Ürün Adı"));
    metin("barkodno", ui->barkodnoEdit->text(), QStringLiteral("Barkod Numarası"));
    metin("cihazserino", ui->cihazserinoEdit->text(), QStringLiteral("Ürün Seri No"));
    metin("sikayet", ui->sikayetMemo->toPlainText(), QStringLiteral("Şikayet - Talep"));
    metin("cihazaksesuar", ui->aksesuarMemo->toPlainText(), QStringLiteral("Aksesuarlar"));
    metin("aciklama", ui->aciklamaMemo->toPlainText(), QStringLiteral("Açıklama"));
    // garantiay is checked as text, the form it is written in.
    metin("garantiay", ui->garantiAyEdit->text(), QStringLiteral("Süresi (Ay)"));
    metin("yapilanlar", ui->yapilacaklarMemo->toPlainText(), QStringLiteral("Yapılacaklar"));
    // Prices are checked only for a new record, the only write that stores them; isGuncelle leaves
    // them alone.
    if (kayitmodu == YeniKayit) {
        metin("yapilacakislemler", ui->yapilanIslemlerMemo->toPlainText(), QStringLiteral("Yapılan İşlemler"));
        const Amount iskonto = iskontoTutari();
        ColumnLimits::checkAmount(db, tablo, QStringLiteral("islemfiyati"), girisfiyati, QStringLiteral("İşlem Fiyatı"));
        ColumnLimits::checkAmount(db, tablo, QStringLiteral("iskonto"), iskonto, QStringLiteral("İskonto"));
        // The charge checked is the entry price less the discount, e.g. 150,00 less 20,00 gives
        // 130,00 for both the refusal rule and the ucret column.
        ucretiDenetle(girisfiyati - iskonto);
        ColumnLimits::checkAmount(db, tablo, QStringLiteral("ucret"), girisfiyati - iskonto, QStringLiteral("Toplam Bedel"));
    }
}

// What intake and edit write alike, from the job page's boxes.
QVariantMap Ttservisform::isAlanlari()
{
    // kod is the service code, saat the expected time as HH:mm:ss text and bitis the warranty end
    // date, which both statements write into garantiyil.
    return {{QStringLiteral("cihazkodu"), ui->cihazkoduEdit->text()},
            {QStringLiteral("kod"), ui->serviskoduEdit->text()},
            {QStringLiteral("cihazturu"), cihazturuId()},
            {QStringLiteral("cihazadi"), ui->cihazadiEdit->text()},
            {QStringLiteral("barkodno"), ui->barkodnoEdit->text()},
            {QStringLiteral("seri"), ui->cihazserinoEdit->text()},
            {QStringLiteral("teslim"), ui->alinmaTarihiEdit->date()},
            {QStringLiteral("tahmini"), ui->tahminiTarihEdit->date()},
            {QStringLiteral("saat"), ui->tahminiSaatEdit->time().toString(QStringLiteral("HH:mm:ss"))},
            {QStringLiteral("sikayet"), ui->sikayetMemo->toPlainText()},
            {QStringLiteral("aksesuar"), ui->aksesuarMemo->toPlainText()},
            {QStringLiteral("aciklama"), ui->aciklamaMemo->toPlainText()},
            {QStringLiteral("durum"), ui->cihazDurumuCombo->currentText()},
            {QStringLiteral("garanti"), ui->garantiDurumuCombo->currentText()},
            {QStringLiteral("ay"), ui->garantiAyEdit->text()},
            {QStringLiteral("bitis"), ui->garantiBitisEdit->date()}};
}

void Ttservisform::isEkle()
{
    // The charge box of the closing takes what the intake priced.
    const Amount iskonto = iskontoTutari();
    // The insert adds the current customer, the receiving user and the prices to the shared
    // fields; every new job is stored as AÇIK.
    QVariantMap alanlar = isAlanlari();
    alanlar.insert({{QStringLiteral("ckodu"), dm->cariquery.value(QStringLiteral("id")).toString().toLongLong()},
                    {QStringLiteral("alan"), currentUserId()},
                    {QStringLiteral("yapilacak"), ui->yapilanIslemlerMemo->toPlainText()},
                    {QStringLiteral("yapilanlar"), ui->yapilacaklarMemo->toPlainText()},
                    {QStringLiteral("fiyat"), girisfiyati.toSql()},
                    {QStringLiteral("iskonto"), iskonto.toSql()},
                    {QStringLiteral("ucret"), (girisfiyati - iskonto).toSql()}});
    calistir(islem_, {QStringLiteral(" insert into teknikservis (ckodu,cihazkodu,cihazturu,cihazadi,barkodno,Cihazserino,Teslimalan,"
                             "Teslimtarihi,tahminiTeslimtarihi,tahminiTeslimsaati,"),
              QStringLiteral(" sikayet,cihazaksesuar, yapilacakislemler, aciklama, islemdurumu,serviskodu,"),
              QStringLiteral(" garantidurumu, garantiay, garantiyil, cihazdurumu,yapilanlar,islemfiyati,iskonto,ucret) "
                             "Values(:ckodu,:cihazkodu,:cihazturu,:cihazadi,:barkodno,:seri,:alan,:teslim,:tahmini,:saat,"
                             ":sikayet,:aksesuar,:yapilacak,:aciklama,'AÇIK',:kod,:garanti,:ay,:bitis,:durum,:yapilanlar,"
                             ":fiyat,:iskonto,:ucret)")},
             alanlar, false);
}

// The edit writes back the stored operations (the list cannot change while editing) and leaves the
// customer, the prices and the state alone.
void Ttservisform::isGuncelle()
{
    QVariantMap alanlar = isAlanlari();
    // The row updated is the current job's id, read before the write; sqlcalistir reopens the list
    // after it.
    alanlar.insert({{QStringLiteral("yapilanlar"), ui->yapilanIslemlerMemo->toPlainText()},
                    {QStringLiteral("id"), dm->tservisquery.value(QStringLiteral("id"))}});
    calistir(islem_, {QStringLiteral("Update teknikservis set"),
              QStringLiteral("  CihazKodu=:cihazkodu,"), QStringLiteral("  serviskodu=:kod,"),
              QStringLiteral("  Cihazturu=:cihazturu,"), QStringLiteral("  Cihazadi=:cihazadi,"),
              QStringLiteral("  barkodno=:barkodno,"), QStringLiteral("  cihazserino=:seri,"),
              QStringLiteral("  teslimtarihi=:teslim,"), QStringLiteral("  tahminiteslimtarihi=:tahmini,"),
              QStringLiteral("  tahminiteslimsaati=:saat,"), QStringLiteral("  sikayet=:sikayet,"),
              QStringLiteral("  CihazAksesuar=:aksesuar,"), QStringLiteral("  yapilanlar=:yapilanlar,"),
              QStringLiteral("  aciklama=:aciklama,"), QStringLiteral("  cihazdurumu=:durum,"),
              QStringLiteral("  garantidurumu=:garanti,"), QStringLiteral("  garantiay=:ay,"),
              QStringLiteral("  garantiyil=:bitis"), QStringLiteral(" Where id=:id")},
             alanlar, false);
}

void Ttservisform::isSil()
{
    // Deletes by the current job's id; islemler has already refused closed jobs and asked the
    // user.
    calistir(islem_, {QStringLiteral("Delete from teknikservis "), QStringLiteral(" Where id=:id")},
             {{QStringLiteral("id"), dm->tservisquery.value(QStringLiteral("id"))}}, false);
}

// --- showing a job ---

void Ttservisform::bilgidoldur()
{
    Dataset& t = dm->tservisquery;
    QTabWidget* sayfalar = ui->cxPageControl1;
    const int servis = sayfalar->indexOf(ui->servisSayfasi);
    // With no job the job tab is hidden and both receipt buttons disabled.
    if (!t.isOpen() || t.isEmpty()) {
        sayfalar->setTabVisible(servis, false);
        ui->servisGirisFormuButton->setEnabled(false);
        ui->servisCikisFormuButton->setEnabled(false);
        return;
    }
    const auto metin = [&t](const char* alan) { return t.value(QString::fromLatin1(alan)).toString(); };
    const auto tarih = [&t](const char* alan) { return t.value(QString::fromLatin1(alan)).toDate(); };
    // Blocked so filling the name starts no lookup and setting the discount does not recompute the
    // total from the entry price.
    const QSignalBlocker b1(ui->cihazadiEdit), b2(ui->iskontoEdit);
    ui->cihazkoduEdit->setText(metin("cihazkodu"));
    ui->cihazadiEdit->setText(metin("cihazadi"));
    ui->cihazadiListe->hide();
    ui->barkodnoEdit->setText(metin("barkodno"));
    ui->cihazserinoEdit->setText(metin("cihazserino"));
    ui->alinmaTarihiEdit->setDate(tarih("teslimtarihi"));
    ui->sikayetMemo->setPlainText(metin("sikayet"));
    ui->aksesuarMemo->setPlainText(metin("cihazaksesuar"));
    ui->yapilanIslemlerMemo->setPlainText(metin("yapilanlar"));
    ui->aciklamaMemo->setPlainText(metin("aciklama"));
    const Amount ucret = Amount::fromVariant(t.value(QStringLiteral("ucret")));
    // An empty stored charge leaves the box empty rather than showing zero.
    ui->ucretEdit->setText(metin("ucret").isEmpty() ? QString() : TurkishFormat::money(ucret));
    // findText gives -1 for a value not in the list, which leaves the box with no selection.
    ui->cihazDurumuCombo->setCurrentIndex(ui->cihazDurumuCombo->findText(metin("cihazdurumu")));
    ui->paraBirimiCombo->setCurrentIndex(ui->paraBirimiCombo->findText(metin("birimi")));
    ui->garantiDurumuCombo->setCurrentIndex(ui->garantiDurumuCombo->findText(metin("garantidurumu")));
    ui->garantiAyEdit->setText(metin("garantiay"));
    ui->garantiBitisEdit->setDate(tarih("garantiyil"));
    ui->teslimTarihiEdit->setText(TurkishFormat::shortDate(tarih("sonlandirmatarihi")));
    ui->tahminiTarihEdit->setDate(tarih("tahminiteslimtarihi"));
    const QVariant saat = t.value(QStringLiteral("tahminiteslimsaati"));
    // The stored time is taken as a QTime value, or else parsed from HH:mm:ss text.
    ui->tahminiSaatEdit->setTime(saat.metaType().id() == QMetaType::QTime
                                     ? saat.toTime()
                                     : QTime::fromString(saat.toString(), QStringLiteral("HH:mm:ss")));
    // Both running prices restart at the stored entry price; operations double-clicked later add
    // to them.
    girisfiyati = kapanisfiyati = Amount::fromVariant(t.value(QStringLiteral("islemfiyati")));
    ui->yapilacaklarMemo->setPlainText(metin("yapilanlar"));
    ui->islemFiyatiEdit->setText(TurkishFormat::money(girisfiyati));
    ui->iskontoEdit->setText(TurkishFormat::money(Amount::fromVariant(t.value(QStringLiteral("iskonto")))));
    // toplamBedel_ takes the stored charge, not entry price less discount.
    toplamBedel_ = ucret;
    ui->toplamBedelEdit->setText(TurkishFormat::money(ucret));
    ui->serviskoduEdit->setText(metin("serviskodu").trimmed());
    cihazturugetir();

    // The label and the operations button follow islemdurumu: KAPALI red and without the button,
    // DIŞ SERVİS blue, anything else green as AKTİF.
    const QString durum = metin("islemdurumu");
    QLabel* d = ui->servisDurumuLabel;
    if (durum == QLatin1String("KAPALI")) {
        d->setText(QStringLiteral("KAPALI"));
        d->setStyleSheet(QStringLiteral("background: red; color: white; font-weight: bold;"));
        ui->servisIslemleButton->setEnabled(false);
        ui->yapilanIslemlerGroup->show();
        ui->ucretBilgileriGroup->show();
    } else if (durum == QStringLiteral("DIŞ SERVİS")) {
        d->setText(QStringLiteral("DIŞ\nSERVİS"));
        d->setStyleSheet(QStringLiteral("background: blue; color: white; font-weight: bold;"));
        ui->servisIslemleButton->setEnabled(true);
        ui->yapilanIslemlerGroup->hide();   // shown for closed jobs only
        ui->ucretBilgileriGroup->hide();
    } else {
        d->setText(QStringLiteral("AKTİF"));
        d->setStyleSheet(QStringLiteral("background: green; color: white; font-weight: bold;"));
        ui->servisIslemleButton->setEnabled(true);
        ui->yapilanIslemlerGroup->hide();
        ui->ucretBilgileriGroup->hide();
    }
    // A shown job makes the job tab visible and both receipts printable.
    sayfalar->setTabVisible(servis, true);
    ui->servisGirisFormuButton->setEnabled(true);
    ui->servisCikisFormuButton->setEnabled(true);
}

// --- customer page ---

void Ttservisform::cariDegisti()
{
    Dataset& c = dm->cariquery;
    // With no customer the job and message lists close, and bilgidoldur, finding no job, hides the
    // job tab.
    if (!c.isOpen() || c.isEmpty()) {
        dm->tservisquery.close();
        dm->bilgilendirmequery.close();
        bilgidoldur();
        ui->musteriAdiLabel->clear();
        ui->telefonNumarasiLabel->clear();
        return;
    }
    // Mode 2 lists this customer's jobs, newest first, and mode 4 their messages.
    sqlcalistir(2);
    sqlcalistir(4);
    ui->musteriAdiLabel->setText(c.value(QStringLiteral("cari_adi")).toString() + QLatin1Char(' ')
                                 + c.value(QStringLiteral("cari_soyadi")).toString());
    ui->telefonNumarasiLabel->setText(c.value(QStringLiteral("gsm")).toString());
}

void Ttservisform::isGridDblClick()
{
    Dataset& t = dm->tservisquery;
    if (!t.isOpen() || t.isEmpty())
        return;
    // The id is read before the reopen, which narrows the list to that job alone and so makes it
    // the current job for the job page.
    const QVariant id = t.value(QStringLiteral("id"));
    t.reopen({IsListesi, QStringLiteral(" and t.id=:tid")}, {{QStringLiteral("tid"), id}});
    ui->cxPageControl1->setCurrentWidget(ui->servisSayfasi);
}

// --- receipts ---

void Ttservisform::raporGoster(const QString& sablon)
{
    // The shared report component of the main window; without one (a test of the form alone) nothing prints.
    if (!anaekranform || !anaekranform->frxReport1)
        return;
    Reports::raporla(*anaekranform->frxReport1, sablon);
}

// Prints only while its checkbox is ticked; the checkbox is kept in the workstation settings.
void Ttservisform::servisGirisFormuButtonClick()
{
    if (ui->girisFormuCheck->isChecked())
        raporGoster(QStringLiteral("raporlar\\servisgirisfisi.fr3"));
}

void Ttservisform::servisCikisFormuButtonClick()
{
    if (ui->cikisFormuCheck->isChecked())
        raporGoster(QStringLiteral("raporlar\\serviscikisfisi.fr3"));
}

// --- device types, operations and the entry price ---

void Ttservisform::urunTuruEkleButtonClick()
{
    // Opened as from caller 2; a type added there refills the type box through servisformuYenile.
    FormRegistry::instance().open(QStringLiteral("Tcihazturform"), this, {{QStringLiteral("cagiran"), 2}},
                                  [this](QWidget& form) {
                                      if (auto* f = qobject_cast<Tcihazturform*>(&form))
                                          connect(f, &Tcihazturform::servisformuYenile, this,
                                                  guarded([this] { cihazturugetir(); }));
                                  });
}

void Ttservisform::cihazturugetir()
{
    // A failure here only leaves the box as it was; the job page stays usable.
    QComboBox* kutu = ui->cihazturuCombo;
    // The shown job's type id, compared with each item's data to keep it selected; with no job
    // nothing is selected.
    const QString secili = dm->tservisquery.isOpen() && !dm->tservisquery.isEmpty()
        ? dm->tservisquery.value(QStringLiteral("cihazturu")).toString()
        : QString();
    try {
        // In table order: without the order the server reads the names' index.
        Dataset& q = calistir(islem_, {QStringLiteral("Select * from cihazturleri where id is not null"),
                               QStringLiteral(" order by id")}, {}, true);
        // Blocked while refilled, so clearing and adding raise no index changes.
        const QSignalBlocker sessiz(kutu);
        kutu->clear();
        int bulunan = -1;
        for (q.first(); !q.eof(); q.next()) {
            const QString id = q.value(QStringLiteral("id")).toString();
            kutu->addItem(q.value(QStringLiteral("cihazturu")).toString(), id);
            if (id == secili)
                bulunan = kutu->count() - 1;
        }
        q.close();
        // Stays -1 when the job's type is not in the table, leaving the box empty.
        kutu->setCurrentIndex(bulunan);
        // The box asks for its widest item; its edit keeps a margin of its own inside that width
        // (2 px a side and the cursor), which would cut a type of that width at its start.
        kutu->setMinimumWidth(kutu->sizeHint().width() + 2 * 2 + 1);
    } catch (const std::exception&) {
    }
}

void Ttservisform::islemturugetir()
{
    // Every distinct operation type, for both the job page's and the closing panel's type boxes.
    Dataset& q = calistir(islem_, {QStringLiteral("Select DISTINCT(islemturu)  from cihazislemler where id is not null")}, {}, true);
    const QStringList turler = q.columnTexts(QStringLiteral("islemturu"));
    q.close();
    for (QComboBox* kutu : {ui->islemTuruCombo, ui->kIslemTuruCombo}) {
        const QSignalBlocker sessiz(kutu);
        kutu->clear();
        // The placeholder is first and selected, so both boxes start by listing every operation.
        kutu->addItem(IslemTuruSeciniz);
        kutu->addItems(turler);
        kutu->setCurrentIndex(0);
    }
    // The job page's box asks for its widest item, "SERVİS İŞLEM TÜRÜ SEÇİNİZ" at least, whatever the
    // page's other columns take (the closing panel widens the first).
    ui->islemTuruCombo->setMinimumWidth(ui->islemTuruCombo->sizeHint().width());
}

// Either type box refills both lists: the job page's and the closing panel's.
void Ttservisform::servisislemgetir(const QString& islemturu)
{
    QStringList s{QStringLiteral("Select * from cihazislemler where id is not null")};
    QVariantMap p;
    // The placeholder adds no type filter, so every operation is listed.
    if (islemturu != IslemTuruSeciniz) {
        s << QStringLiteral(" and islemturu=:itur ");
        p.insert(QStringLiteral("itur"), islemturu);
    }
    Dataset& q = calistir(islem_, s, p, true);
    const QStringList islemler = q.columnTexts(QStringLiteral("islem"));
    q.close();
    // Both lists are refilled from the same result, whichever box was used.
    for (QListWidget* liste : {ui->islemListesi, ui->kIslemListesi}) {
        liste->clear();
        liste->addItems(islemler);
    }
}

void Ttservisform::servisSayfasiGosterildi()
{
    // The intake operations panel stays disabled until an edit enables it; the lists follow the
    // type box, which islemturugetir has just reset to the placeholder.
    ui->islemlerYanPanel->setEnabled(false);
    islemturugetir();
    servisislemgetir(ui->islemTuruCombo->currentText());
}

void Ttservisform::islemListesiDblClick(const QString& islem)
{
    // The price is looked up by the operation's name, narrowed by the chosen type when one is
    // chosen.
    QStringList s{QStringLiteral("Select * from cihazislemler where id is not null"), QStringLiteral(" and islem=:islem")};
    QVariantMap p{{QStringLiteral("islem"), islem}};
    const QString tur = ui->islemTuruCombo->currentText();
    if (tur != IslemTuruSeciniz) {
        s << QStringLiteral(" and islemturu=:itur");
        p.insert(QStringLiteral("itur"), tur);
    }
    Dataset& q = calistir(islem_, s, p, true);
    if (q.isEmpty()) {
        q.close();
        return;   // taken off the price list since the list was filled
    }
    const Amount tutar = q.field(QStringLiteral("tutar")).asAmount();
    q.close();
    // The operation raises both the intake and the closing price, e.g. 100,00 and a 50,00
    // operation give 150,00; its line goes into both memos and toplamBedelHesapla takes off the
    // discount.
    girisfiyati += tutar;
    kapanisfiyati += tutar;
    const QString satir = islem + QStringLiteral("(") + sayiMetni(tutar) + QStringLiteral("TL)");
    ui->yapilacaklarMemo->appendPlainText(satir);
    ui->kYapilanIslemlerMemo->appendPlainText(satir);
    ui->islemFiyatiEdit->setText(TurkishFormat::money(girisfiyati));
    ui->islemTutariEdit->setText(TurkishFormat::money(kapanisfiyati));
    toplamBedelHesapla();
}

void Ttservisform::iskontoChange()
{
    toplamBedelHesapla();
}

// While "İskonto" does not hold an amount (being retyped, say) "Toplam Bedel" keeps its last value;
// saving refuses such a discount.
void Ttservisform::toplamBedelHesapla()
{
    const QString t = ui->iskontoEdit->text().trimmed();
    // An empty box counts as zero discount; readMoney gives nothing for text that is not money,
    // which stops here.
    const std::optional<Amount> iskonto = t.isEmpty() ? std::optional<Amount>(Amount()) : AmountInput::readMoney(t);
    if (!iskonto)
        return;
    // E.g. an entry price of 150,00 and a discount of 20,00 give 130,00.
    toplamBedel_ = girisfiyati - *iskonto;
    ui->toplamBedelEdit->setText(TurkishFormat::money(toplamBedel_));
}

void Ttservisform::cihazadiChange()
{
    const QString metin = ui->cihazadiEdit->text();
    // Three characters or more, so "Sam" searches but "Sa" does not, and only while a record is
    // new or edited.
    if (metin.size() > 2 && (kayitmodu == YeniKayit || kayitmodu == Duzenle))
        cihazadiara();
}

void Ttservisform::cihazadiara()
{
    QListWidget* liste = ui->cihazadiListe;
    liste->clear();
    // Distinct device names of earlier jobs containing the typed text; no match hides the list.
    Dataset& q = calistir(islem_, {QStringLiteral("Select distinct(cihazadi) from teknikservis where id is not null"),
                           QStringLiteral(" and cihazadi like :ad")},
                          {{QStringLiteral("ad"), LikePattern::contains(ui->cihazadiEdit->text())}}, true);
    const QStringList adlar = q.columnTexts(QStringLiteral("cihazadi"));
    q.close();
    if (adlar.isEmpty()) {
        liste->hide();
        return;
    }
    liste->addItems(adlar);
    liste->show();
}

// --- keys and closing ---

bool Ttservisform::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on widgets are looked at; every other event goes on as usual.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto* w = static_cast<QWidget*>(watched);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // In the name box these keys close the suggestions and move to the barcode box, and are
    // swallowed so neither the box nor the Enter handling sees them.
    if (w == ui->cihazadiEdit && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab)) {
        ui->cihazadiListe->hide();
        ui->barkodnoEdit->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Keys of other windows, such as a dialog opened over this form, are left alone.
    if (w->window() != this)
        return false;
    static const QList<std::pair<int, int>> tuslar{
        {Qt::Key_F1, 0}, {Qt::Key_F2, 3}, {Qt::Key_F3, 1}, {Qt::Key_F4, 2}, {Qt::Key_F5, 4}};
    // An F key clicks its toolbar button only when that is enabled, and is consumed either way so
    // the focused widget does not act on it.
    for (const auto& [tus, item] : tuslar)
        if (key == tus) {
            if (toolbarItems_[item]->isEnabled())
                toolbarItems_[item]->click();
            return true;
        }
    return false;
}

void Ttservisform::reject()
{
    // Closing the window comes here; outside a new record or an edit the form closes at once.
    bool kapat = true;
    runGuarded([this, &kapat] {
        if (kayitmodu != YeniKayit && kayitmodu != Duzenle)
            return;
        if (Dialogs::question(QStringLiteral("Değişiklikleri Kaydetmek İster Misiniz?"),
                              QStringLiteral("Değişiklik İşlemi"))
            == QMessageBox::Yes) {
            kapat = false;
            kaydetButtonClick();
            // Input that could not be saved (a refusal, a No) keeps the form open rather than being lost.
            kapat = kayitmodu.isEmpty();
            return;
        }
        // No gives up the input, closes the form's datasets and calls the main window's
        // AdvGlassButton1Click before the dialog closes.
        kayitmodu = Vazgec;
        islemler(Vazgec);
        kayitmodu.clear();
        for (Dataset* d : {&dm->cariquery, &dm->tservisquery, &dm->bilgilendirmequery, &dm->islemquery,
                           &dm->ayarlarquery, &dm->anacariquery})
            d->close();
        if (anaekranform)
            anaekranform->AdvGlassButton1Click();
    });
    if (kapat)
        QDialog::reject();
}

// --- the closing panel ---

void Ttservisform::kasagetir()
{
    // The first cash box is selected, or none when the list is empty.
    const QStringList adlar = CashAccounts::cashBoxNames();
    ui->kasaCombo->clear();
    ui->kasaCombo->addItems(adlar);
    ui->kasaCombo->setCurrentIndex(adlar.isEmpty() ? -1 : 0);
}

void Ttservisform::bankagetir()
{
    // The first bank is selected, or none when the list is empty.
    const QStringList adlar = CashAccounts::bankNames();
    ui->bankaCombo->clear();
    ui->bankaCombo->addItems(adlar);
    ui->bankaCombo->setCurrentIndex(adlar.isEmpty() ? -1 : 0);
}

void Ttservisform::servisIslemleButtonClick()
{
    Dataset& t = dm->tservisquery;
    if (!t.isOpen() || t.isEmpty())
        return;
    // The panel starts from the stored job: today's date, its device state, its operations and its
    // three amounts as money text.
    ui->kapatmaTarihiEdit->setDate(QDate::currentDate());
    ui->urunDurumuCombo->setCurrentIndex(ui->urunDurumuCombo->findText(t.value(QStringLiteral("cihazdurumu")).toString()));
    ui->kYapilanIslemlerMemo->setPlainText(t.value(QStringLiteral("yapilanlar")).toString());
    const auto tutar = [&t](const char* alan) { return TurkishFormat::money(Amount::fromVariant(t.value(QString::fromLatin1(alan)))); };
    ui->islemTutariEdit->setText(tutar("islemfiyati"));
    {
        // Blocked so the stored discount does not recompute the total; the stored charge is shown
        // as it is.
        const QSignalBlocker b(ui->iskontoTutariEdit);
        ui->iskontoTutariEdit->setText(tutar("iskonto"));
    }
    ui->toplamServisTutariEdit->setText(tutar("ucret"));
    // kapanisfiyati restarts at the stored entry price, to which the panel's operations add.
    kapanisfiyati = Amount::fromVariant(t.value(QStringLiteral("islemfiyati")));
    islemturugetir();
    servisislemgetir(IslemTuruSeciniz);
    ui->kapatmaPaneli->show();
    // The panel takes over: the intake operations, accessories and the buttons under them hide,
    // and so do the customer and messages tabs.
    kapatmaDuzeni(true);
    yanSayfalar(false);
    // A kind the key holds but the box does not offer ("Çek", "Senet") is shown as it is.
    const QString odeme = WorkstationSettings().read(QStringLiteral("Program"), QStringLiteral("odemeturu"));
    if (ui->odemeTuruCombo->findText(odeme) < 0)
        ui->odemeTuruCombo->addItem(odeme);
    // Blocked while set, then odemeTuruChange runs once by hand, so it runs even when the index
    // did not change.
    const QSignalBlocker b(ui->odemeTuruCombo);
    ui->odemeTuruCombo->setCurrentIndex(ui->odemeTuruCombo->findText(odeme));
    odemeTuruChange();
}

void Ttservisform::odemeTuruChange()
{
    const QString odeme = ui->odemeTuruCombo->currentText();
    const bool nakit = odeme == QLatin1String("Nakit");
    // Nakit shows the cash box group, Havale and Kredi Kartı the bank group; Çek and Senet refill
    // the cash list though neither group shows.
    const bool banka = odeme == QLatin1String("Havale") || odeme == QStringLiteral("Kredi Kartı");
    ui->kasaGroup->setVisible(nakit);
    ui->bankaGroup->setVisible(banka);
    if (banka)
        bankagetir();
    else if (nakit || odeme == QStringLiteral("Çek") || odeme == QLatin1String("Senet"))
        kasagetir();
}

bool Ttservisform::odemeHesabi()
{
    const QString odeme = ui->odemeTuruCombo->currentText();
    // Both ids start null; a kind other than Nakit, Havale or Kredi Kartı needs no account and
    // returns true with both null.
    kasaId_ = bankaId_ = QVariant();
    if (odeme == QLatin1String("Nakit")) {
        const auto id = CashAccounts::cashBoxIdOrRefuse(ui->kasaCombo->currentText());
        // No id for the named box or bank means the closing is refused.
        if (!id)
            return false;
        kasaId_ = *id;
    } else if (odeme == QLatin1String("Havale") || odeme == QStringLiteral("Kredi Kartı")) {
        const auto id = CashAccounts::bankIdOrRefuse(ui->bankaCombo->currentText());
        if (!id)
            return false;
        bankaId_ = *id;
    }
    return true;
}

void Ttservisform::kIslemListesiDblClick(const QString& islem)
{
    QStringList s{QStringLiteral("Select * from cihazislemler where id is not null"), QStringLiteral(" and islem=:islem")};
    QVariantMap p{{QStringLiteral("islem"), islem}};
    const QString tur = ui->kIslemTuruCombo->currentText();
    if (tur != IslemTuruSeciniz) {
        s << QStringLiteral(" and islemturu=:itur");
        p.insert(QStringLiteral("itur"), tur);
    }
    Dataset& q = calistir(islem_, s, p, true);
    if (q.isEmpty()) {
        q.close();
        return;
    }
    const Amount tutar = q.field(QStringLiteral("tutar")).asAmount();
    q.close();
    // Only the closing price grows here, unlike the job page's list, which also raises the intake
    // price.
    kapanisfiyati += tutar;
    ui->kYapilanIslemlerMemo->appendPlainText(islem + QStringLiteral("(") + sayiMetni(tutar) + QStringLiteral("TL)"));
    ui->islemTutariEdit->setText(TurkishFormat::money(kapanisfiyati));
    toplamServisTutariHesapla();
}

void Ttservisform::iskontoTutariChange()
{
    toplamServisTutariHesapla();
}

// As on the job page: while "İskonto Tutarı" is not an amount the total keeps its last value.
void Ttservisform::toplamServisTutariHesapla()
{
    const std::optional<Amount> islem = AmountInput::readMoney(ui->islemTutariEdit->text());
    const QString t = ui->iskontoTutariEdit->text().trimmed();
    const std::optional<Amount> iskonto = t.isEmpty() ? std::optional<Amount>(Amount()) : AmountInput::readMoney(t);
    // Both the operation total and the discount must read as money; e.g. 150,00 with an empty
    // discount gives 150,00.
    if (!islem || !iskonto)
        return;
    ui->toplamServisTutariEdit->setText(TurkishFormat::money(*islem - *iskonto));
}

Amount Ttservisform::kapanisTutari(QLineEdit* kutu, const QString& ad) const
{
    const QString t = kutu->text().trimmed();
    // Empty is zero; text that is not money throws with InputRefusal's text naming the box, e.g.
    // "İskonto Tutarı".
    if (t.isEmpty())
        return Amount();
    const std::optional<Amount> a = AmountInput::readMoney(t);
    if (!a)
        throw std::invalid_argument(InputRefusal::amount(ad).toStdString());
    return *a;
}

void Ttservisform::paneliKapat()
{
    // Undoes servisIslemleButtonClick's layout: the panel hides and the job page's boxes and the
    // other tabs return.
    ui->kapatmaPaneli->hide();
    kapatmaDuzeni(false);
    yanSayfalar(true);
}

// The closing panel lies over the parts of the job page it makes idle: the intake's operations, the
// accessories and the buttons under them give it their room, so the page shows every box of a closing
// at once on a 1366 x 768 screen.
void Ttservisform::kapatmaDuzeni(bool kapatiliyor)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ui->islemlerYanPanel, ui->aksesuarGroup, ui->servisIslemleButton,
                                                       ui->servisGirisFormuButton, ui->servisCikisFormuButton})
        w->setVisible(!kapatiliyor);
}

void Ttservisform::yanSayfalar(bool gorunur)
{
    QTabWidget* sayfalar = ui->cxPageControl1;
    // The customer and messages tabs hide and show together; the job tab is left as it is.
    sayfalar->setTabVisible(sayfalar->indexOf(ui->musteriSayfasi), gorunur);
    sayfalar->setTabVisible(sayfalar->indexOf(ui->mesajSayfasi), gorunur);
}

void Ttservisform::servisiKapatButtonClick()
{
    Dataset& t = dm->tservisquery;
    if (!t.isOpen() || t.isEmpty()) {
        // With no job, or on a No, the panel simply closes.
        paneliKapat();
        return;
    }
    if (Dialogs::question(QStringLiteral("Bu Servisi Kapatmak İstediğinizden Emin Misiniz? "),
                          QStringLiteral("Servis KAPATMA İşlemi"))
        != QMessageBox::Yes) {
        paneliKapat();
        return;
    }
    // Everything is read and checked before the transaction opens; a refusal writes nothing and keeps the
    // panel with what was typed.
    ServiceCharge c;
    try {
        // The charge posted is the total box; the discount is read only so that text not in money
        // form is refused.
        c.charge = kapanisTutari(ui->toplamServisTutariEdit, QStringLiteral("Toplam Servis Tutarı"));
        kapanisTutari(ui->iskontoTutariEdit, QStringLiteral("İskonto Tutarı"));
        ucretiDenetle(c.charge);
        // Without the account the chosen kind needs, nothing is written and the panel stays.
        if (!odemeHesabi())
            return;
        const QSqlDatabase db = dm->connection();
        ColumnLimits::checkAmount(db, QStringLiteral("teknikservis"), QStringLiteral("ucret"), c.charge,
                                  QStringLiteral("Toplam Servis Tutarı"));
        ColumnLimits::checkAmount(db, QStringLiteral("carihareketler"), QStringLiteral("borc"), c.charge,
                                  QStringLiteral("Toplam Servis Tutarı"));
        // The description joins the device name and a fixed suffix; the cash and bank rows put the
        // customer's name before it, so their lengths are checked separately.
        const QString aciklama = ui->cihazadiEdit->text() + QStringLiteral(" Teknik Servis Ücreti");
        const QString musteri = dm->cariquery.value(QStringLiteral("cari_adi")).toString() + QLatin1Char(' ')
            + dm->cariquery.value(QStringLiteral("cari_soyadi")).toString();
        ColumnLimits::checkText(db, QStringLiteral("carihareketler"), QStringLiteral("aciklama"), aciklama,
                                QStringLiteral("Ürün Adı"));
        ColumnLimits::checkText(db, QStringLiteral("teknikservis"), QStringLiteral("yapilanlar"),
                                ui->kYapilanIslemlerMemo->toPlainText(), QStringLiteral("Yapılan İşlemler"));
        // Only the account odemeHesabi chose is checked: the cash table for Nakit, the bank table
        // for Havale and Kredi Kartı.
        if (!kasaId_.isNull()) {
            ColumnLimits::checkAmount(db, QStringLiteral("kasa"), QStringLiteral("tutar"), c.charge,
                                      QStringLiteral("Toplam Servis Tutarı"));
            ColumnLimits::checkText(db, QStringLiteral("kasa"), QStringLiteral("aciklama"),
                                    musteri + QStringLiteral("-") + aciklama + QLatin1Char(' '), QStringLiteral("Ürün Adı"));
        }
        if (!bankaId_.isNull()) {
            ColumnLimits::checkAmount(db, QStringLiteral("bankahareketleri"), QStringLiteral("borc"), c.charge,
                                      QStringLiteral("Toplam Servis Tutarı"));
            ColumnLimits::checkText(db, QStringLiteral("bankahareketleri"), QStringLiteral("aciklama"),
                                    musteri + QStringLiteral(" - ") + aciklama + QLatin1Char(' '), QStringLiteral("Ürün Adı"));
        }
    } catch (const std::invalid_argument& e) {
        Dialogs::message(QString::fromStdString(e.what()), BilgiBasligi);
        return;
    }
    Dataset& cari = dm->cariquery;
    // The job's own ckodu decides the customer charged, read before any write.
    const qint64 isinCarisi = t.value(QStringLiteral("ckodu")).toLongLong();
    c.jobId = t.value(QStringLiteral("id")).toLongLong();
    c.deviceName = ui->cihazadiEdit->text();
    // The job's own customer; an old job without one is charged to the customer it is listed under.
    c.customerId = isinCarisi > 0 ? QVariant(isinCarisi) : QVariant(cari.value(QStringLiteral("id")).toString().toLongLong());
    c.customerName = cari.value(QStringLiteral("cari_adi")).toString() + QLatin1Char(' ')
        + cari.value(QStringLiteral("cari_soyadi")).toString();
    c.paymentKind = ui->odemeTuruCombo->currentText();
    c.cashBoxId = kasaId_;
    c.bankId = bankaId_;
    c.currency = ui->birimCombo->currentText();
    c.deviceState = ui->urunDurumuCombo->currentText();
    c.operations = ui->kYapilanIslemlerMemo->toPlainText();
    c.closingDate = ui->kapatmaTarihiEdit->date();
    QString red;
    try {
        // postServiceCharge writes inside one transaction; a PostingRefused gives its text, which
        // closes the panel and is shown.
        postInTransaction([&](const Session& oturum) { postServiceCharge(oturum, c); });
    } catch (const PostingRefused& e) {
        red = e.text();
    }
    if (!red.isEmpty()) {
        paneliKapat();
        Dialogs::message(red, BilgiBasligi);
        return;
    }
    // The job list is reopened to show what the posting wrote.
    t.close();
    t.open();
    // Only a job that really closed is announced; a failure to tell the customer leaves the form as it was.
    runGuarded([&c] {
        ServiceMessages::kapanisSmsi(c.customerId.toLongLong(), c.jobId, c.deviceState, currentUserId());
    });
    // islemler(Kaydet) returns to idle; when a mode is still set it also writes the job page's
    // input as a save would.
    islemler(Kaydet);
    kayitmodu.clear();
    paneliKapat();
    ui->cxPageControl1->setCurrentWidget(ui->musteriSayfasi);
}

void Ttservisform::servisiAcikBirakButtonClick()
{
    Dataset& t = dm->tservisquery;
    if (t.isOpen() && !t.isEmpty()
        && Dialogs::question(QStringLiteral("Bu Servisi Kaydedip, İşlemi Açık Bırakmak İstediğinizden Emin Misiniz? "),
                             QStringLiteral("Servis KAPATMA İşlemi"))
               == QMessageBox::Yes) {
        // All three boxes are read as money and checked against the refusal rule and the column
        // limits before the update.
        Amount islemTutari, iskonto, toplam;
        try {
            islemTutari = kapanisTutari(ui->islemTutariEdit, QStringLiteral("İşlem Tutarı"));
            iskonto = kapanisTutari(ui->iskontoTutariEdit, QStringLiteral("İskonto Tutarı"));
            toplam = kapanisTutari(ui->toplamServisTutariEdit, QStringLiteral("Toplam Servis Tutarı"));
            ucretiDenetle(toplam);
            const QSqlDatabase db = dm->connection();
            const QString tablo = QStringLiteral("teknikservis");
            ColumnLimits::checkAmount(db, tablo, QStringLiteral("islemfiyati"), islemTutari, QStringLiteral("İşlem Tutarı"));
            ColumnLimits::checkAmount(db, tablo, QStringLiteral("iskonto"), iskonto, QStringLiteral("İskonto Tutarı"));
            ColumnLimits::checkAmount(db, tablo, QStringLiteral("ucret"), toplam, QStringLiteral("Toplam Servis Tutarı"));
        } catch (const std::invalid_argument& e) {
            Dialogs::message(QString::fromStdString(e.what()), BilgiBasligi);
            return;   // the panel stays with what was typed
        }
        // The job stays open: prices, currency, device state and operations are stored, and
        // islemdurumu is not touched.
        calistir(islem_, {QStringLiteral("Update teknikservis set"), QStringLiteral("  islemfiyati=:fiyat,"),
                  QStringLiteral("  iskonto=:iskonto,"), QStringLiteral("  ucret=:ucret,"), QStringLiteral("  birimi=:birimi,"),
                  QStringLiteral("  cihazdurumu=:durum,"), QStringLiteral("  yapilanlar=:yapilanlar"), QStringLiteral(" Where id=:id")},
                 {{QStringLiteral("fiyat"), islemTutari.toSql()},
                  {QStringLiteral("iskonto"), iskonto.toSql()},
                  {QStringLiteral("ucret"), toplam.toSql()},
                  {QStringLiteral("birimi"), ui->birimCombo->currentText()},
                  {QStringLiteral("durum"), ui->urunDurumuCombo->currentText()},
                  {QStringLiteral("yapilanlar"), ui->kYapilanIslemlerMemo->toPlainText()},
                  {QStringLiteral("id"), t.value(QStringLiteral("id"))}},
                 false);
        t.close();
        t.open();
    }
    // Whatever the answer, the panel closes and islemler(Kaydet) brings the form back to the
    // customer page.
    paneliKapat();
    islemler(Kaydet);
    kayitmodu.clear();
    ui->cxPageControl1->setCurrentWidget(ui->musteriSayfasi);
}

void Ttservisform::islemdenVazgecButtonClick()
{
    // Gives up the panel's input; nothing is written.
    paneliKapat();
}

// --- the messages page ---

ServiceMessages::Recipient Ttservisform::mesajAlicisi() const
{
    ServiceMessages::Recipient a;
    // No customer gives the default recipient.
    if (cariYok())
        return a;
    const Dataset& c = dm->cariquery;
    // The id, GSM number and e-mail come from the current customer.
    a.cari = c.value(QStringLiteral("id")).toString().toLongLong();
    a.gsm = c.value(QStringLiteral("gsm")).toString();
    a.email = c.value(QStringLiteral("email")).toString();
    // The job shown, when it is this customer's; a message about no job names job 0.
    const Dataset& t = dm->tservisquery;
    if (t.isOpen() && !t.isEmpty() && t.value(QStringLiteral("ckodu")).toLongLong() == a.cari)
        a.tservisid = t.value(QStringLiteral("id")).toLongLong();
    return a;
}

void Ttservisform::emailgonder(const QString& metin)
{
    ServiceMessages::emailgonder(mesajAlicisi(), metin, currentUserId());
    // Mode 4 relists the messages so the new one shows.
    sqlcalistir(4);
}

void Ttservisform::telefonkaydet(const QString& metin)
{
    ServiceMessages::telefonkaydet(mesajAlicisi(), metin, currentUserId());
    sqlcalistir(4);
}

void Ttservisform::mesajGonderButtonClick()
{
    // The memo is trimmed before use; a kind other than SMS, E-MAIL or TELEFON sends nothing.
    const QString metin = ui->AdvMemo1->toPlainText().trimmed();
    const QString sekil = ui->mesajSekliCombo->currentText();
    if (sekil == QLatin1String("SMS")) {
        ServiceMessages::smsGonder(mesajAlicisi(), metin, currentUserId());
        sqlcalistir(4);
    } else if (sekil == QLatin1String("E-MAIL")) {
        emailgonder(metin);
    } else if (sekil == QLatin1String("TELEFON")) {
        telefonkaydet(metin);
    }
}

void Ttservisform::mesajTemizleButtonClick()
{
    ui->AdvMemo1->clear();
}

void Ttservisform::smsRaporlaClick()
{
    // Passes the current customer's id as mesajAlicisi sets it.
    ServiceMessages::smsRaporla(mesajAlicisi().cari);
}
