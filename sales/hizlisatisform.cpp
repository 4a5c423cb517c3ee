#include "sales/hizlisatisform.h"

#include "app/anaekranform.h"
#include "app/companystatements.h"
#include "app/currentuser.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/reports.h"
#include "app/tdm.h"
#include "app/workstationsettings.h"
#include "platform/afterpaint.h"
#include "platform/databinder.h"
#include "platform/datagrid.h"
#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/inputrefusal.h"
#include "platform/programfolder.h"
#include "platform/turkishformats.h"
#include "app/postingsession.h"
#include "postings/salesdocument.h"
#include "postings/moneyrules.h"
#include "sales/hizlisatisodemeform.h"

#include "ui_hizlisatisform.h"

#include <QAction>
#include <QApplication>
#include <QScopeGuard>
#include <QCloseEvent>
#include <QDateTime>
#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLocale>
#include <QMap>
#include <QPixmap>
#include <QShowEvent>
#include <QTimer>
#include <cmath>

PELMORA_REGISTER_FORM(Thizlisatisform);

namespace {
const QString HizliSatis = QStringLiteral("Hızlı Satış");

// The button pages scroll: each is as large as the buttons placed on it.
void butonlaraYetir(QWidget* sayfa)
{
    const QRect butonlar = sayfa->childrenRect();
    sayfa->setMinimumSize(butonlar.right() + 10, butonlar.bottom() + 10);
}

// "#,##0.00" followed directly by "TL", as the totals show.
QString toplamMetni(const Amount& a)
{
    return a.toTurkish() + QStringLiteral("TL");
}

// The workstation's name, which keys the till's own draft: the INI's, else the host name.
QString istasyon()
{
    const QString ad = WorkstationSettings().read(QStringLiteral("Program"), QStringLiteral("istasyon")).trimmed();
    return (ad.isEmpty() ? WorkstationSettings::fallback(QStringLiteral("Program"), QStringLiteral("istasyon")) : ad).left(64);
}

// The quantity box's text as the whole number it must be.
int tamSayi(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok)
        throw std::invalid_argument(InputRefusal::wholeNumber(QStringLiteral("MİKTAR")).toStdString());
    return n;
}
}

Thizlisatisform::Thizlisatisform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Thizlisatisform>())
{
    ui->setupUi(this);
    new FormKeyHandler(this, FormKeyHandler::Keys::EnterAndEsc);
    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);
    ui->butonSayfalari->setTabVisible(1, false);
    // A display narrower than the layout scrolls; the display's mode is never changed.
    setWindowState(windowState() | Qt::WindowMaximized);

    // Installed after the form's key handler, so this filter sees keys first: a scanner's Enter is looked
    // up in the barcode box itself and the next code's keys land there too.
    qApp->installEventFilter(this);

    const auto tikla = [this](QAbstractButton* b, auto f) { connect(b, &QAbstractButton::clicked, this, guarded(f)); };
    tikla(ui->cariSecButton, [this] { FormRegistry::instance().open(QStringLiteral("Tcariaraform"), this, {{QStringLiteral("cagiran"), 1}}); });
    tikla(ui->hizliCariButton, [this] { FormRegistry::instance().open(QStringLiteral("Thizlicariform"), this); });
    for (QPushButton* tus : ui->tuslarSayfasi->findChildren<QPushButton*>()) {
        tus->setFocusPolicy(Qt::NoFocus);   // pressing a key must not end the barcode box's typing
        if (tus != ui->tusOnayla && tus != ui->tusSil)
            tikla(tus, [this, tus] { tusaBas(tus->text()); });
    }
    tikla(ui->tusOnayla, [this] { barkodOku(); });
    tikla(ui->tusSil, [this] { ui->barkodEdit->clear(); });
    tikla(ui->satisFaturasiButton, [this] { donustur(1); });
    tikla(ui->alisFaturasiButton, [this] { donustur(2); });
    tikla(ui->irsaliyeButton, [this] { donustur(3); });
    tikla(ui->siparisFisiButton, [this] { siparisFisi(); });
    tikla(ui->satisTamamlaButton, [this] { odemeyeGec(0); });
    tikla(ui->nakitButton, [this] { odemeyeGec(1); });
    tikla(ui->kartButton, [this] { odemeyeGec(2); });
    tikla(ui->veresiyeButton, [this] { odemeyeGec(3); });
    connect(ui->iptalButton, &QAbstractButton::clicked, this, &QDialog::reject);

    const auto menu = [this](const QString& text, const QKeySequence& key, auto f) {
        auto* a = new QAction(text, ui->hizlisatisGrid);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetShortcut);   // the keys act while the grid has the focus
        ui->hizlisatisGrid->addAction(a);
        connect(a, &QAction::triggered, this, guarded(f));
    };
    menu(QStringLiteral("Stoktan Bul - Getir"), QKeySequence(Qt::Key_F3), [this] { stoktanBul(); });
    menu(QStringLiteral("Listeden Ürünü Çıkar"), QKeySequence(Qt::Key_Delete), [this] { urunCikar(); });
    menu(QStringLiteral("Fiyatı Güncelle"), QKeySequence(Qt::Key_F4), [] {});
    menu(QStringLiteral("Tüm Listeyi Temizle"), QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { listeyiTemizle(); });

    // The totals keep their size whatever they show, so a new total redraws three labels and not the
    // whole screen laid out again.
    for (QLabel* l : {ui->araToplamLabel, ui->kdvLabel, ui->toplamLabel})
        l->setFixedSize(l->fontMetrics().horizontalAdvance(QStringLiteral("99.999.999.999,99TL")) + 2 * l->margin() + 8,
                        l->sizeHint().height());

    // A posted grid edit runs the line rule; the totals follow every change of the lines.
    connect(&dm->hizlisatis, &Dataset::rowsReset, this, guarded([this] { toplamlariHesapla(); }));
    connect(&dm->hizlisatis, &Dataset::stateChanged, this, guarded([this] {
                if (!dm->hizlisatis.isEditing())
                    toplamlariHesapla();
            }));

    // A line edited in the grid is written only into the till's open draft, under the draft's lock as a
    // scan takes it: paid or converted meanwhile, nothing is written and the till moves on.
    dm->hizlisatis.setAroundPost([this](const Dataset::PostWrite& yaz) { satirDuzeltmesiniYaz(yaz); });

    saat = new QTimer(this);
    saat->setInterval(1000);
    connect(saat, &QTimer::timeout, this, guarded([this] { saatTimer(); }));
}

Thizlisatisform::~Thizlisatisform()
{
    disconnect(&dm->hizlisatis, nullptr, this, nullptr);
    dm->hizlisatis.setAroundPost({});
}

void Thizlisatisform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous() && !acildi) {
        acildi = true;
        runGuarded([this] { FormShow(); });
    }
}

void Thizlisatisform::closeEvent(QCloseEvent* event)
{
    saat->stop();
    dm->faturaquery.close();
    dm->hizlisatis.close();
    QDialog::closeEvent(event);
}

void Thizlisatisform::FormShow()
{
    hizlibutonlar();
    tusHedefiMiktar = false;
    const auto hizliCari = companyStatements().first({QStringLiteral("select * from cari where hcari=1")});
    if (!hizliCari) {
        Dialogs::message(QStringLiteral("Lütfen 1 Cariyi Hızlı Satış Carisi Olarak Belirleyiniz."));
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    cariid = int(hizliCari->integer(QStringLiteral("id")));
    hizlicari(QString::number(cariid));
    kontrol();
    const QVariant paragorme = dm->usertable.isOpen() && dm->usertable.hasField(QStringLiteral("paragorme"))
        ? dm->usertable.value(QStringLiteral("paragorme"))
        : QVariant();
    ui->cariBilgiGroup->setVisible(paragorme.isNull() || paragorme.toInt() == 1);
    saat->start();
    ui->barkodEdit->setFocus();
}

void Thizlisatisform::saatTimer()
{
    const QDateTime now = QDateTime::currentDateTime();
    ui->saatLabel->setText(TurkishFormat::shortDate(now.date()) + QLatin1Char(' ') + TurkishFormat::longTime(now.time()));
}

void Thizlisatisform::hizlicari(const QString& id)
{
    Dataset& h = dm->hcari.reopen({QStringLiteral("Select * from cari where id=:id")}, {{QStringLiteral("id"), id}});
    if (h.isEmpty()) {
        Dialogs::message(QStringLiteral("Lütfen İşlem Yapacağınız Cariyi Seçiniz."));
        return;
    }
    ui->cariEdit->setText(QLocale(QLocale::Turkish).toUpper(h.value(QStringLiteral("firma_adi")).toString()));
    cariid = id.toInt();
    kontrol();
    cariharekethesapla();
}

void Thizlisatisform::kontrol()
{
    SalesDocument::DraftRequest r;
    r.customerId = cariid;
    r.kind = HizliSatis;
    r.odemesekli = QStringLiteral("Nakit");
    r.till = istasyon();
    postInTransaction([&](const Session& s) { acikfaturaid = SalesDocument::openDraft(s, r); });
    Dataset& f = dm->faturaquery;
    // Should the draft just inserted not be found (a `kapat` without its default), the screen says so
    // instead of inserting drafts without end.
    if (acikfaturaid == 0) {
        f.close();
        dm->hizlisatis.close();
        for (QLabel* l : {ui->araToplamLabel, ui->kdvLabel, ui->toplamLabel})
            l->setText(QStringLiteral("0.00"));
        Dialogs::message(QStringLiteral("Hızlı satış belgesi açılamadı. Lütfen fatura tablosunun kapat alanını kontrol ediniz."));
        return;
    }
    f.reopen({QStringLiteral("Select *  from fatura where id is not null"), QStringLiteral(" and id= :id")},
             {{QStringLiteral("id"), acikfaturaid}});
    satirlariYukle();
}

void Thizlisatisform::satirlariYukle()
{
    matrahTaslak_ = 0;   // the lines read again: their breakdown is written again
    // In the order scanned: the line index also holds the stock code, and without an order the server
    // lists the lines of a document by code.
    dm->hizlisatis.reopen({QStringLiteral("Select *  from faturadetay where id is not null"), QStringLiteral(" and  fatura_id=:fid"),
                           QStringLiteral(" order by id")},
            {{QStringLiteral("fid"), acikfaturaid}});
}

// The one line added or merged is read again, not the whole draft: the grid redraws that row only.
void Thizlisatisform::satirGoster(qint64 satirId)
{
    Dataset& d = dm->hizlisatis;
    if (!d.isOpen() || d.isEditing()) {
        satirlariYukle();
        return;
    }
    d.reloadRow(satirId);
    toplamlariHesapla();
}

QString Thizlisatisform::fiyatcek(const QVariant& stokId)
{
    const auto q = companyStatements().first(
        {QStringLiteral("select * from stokfiyatlar where stokid= :id and tur=2 order by id asc limit 1")}, {{QStringLiteral("id"), stokId}});
    return q ? q->amount(QStringLiteral("fiyat")).toSql() : QStringLiteral("0");
}

void Thizlisatisform::urunekle(int stokId)
{
    const bool eklendi = satirEkle([stokId](const Session& s, qint64 taslak, qint64 miktar) {
        return SalesDocument::addQuickSaleLine(s, taslak, stokId, miktar);
    });
    if (!eklendi)
        Dialogs::message(SalesDocument::stockCardMissingMessage());
}

// Adds the line through `ekle` in its own transaction, on the customer's next draft when this one was
// just paid or converted, and shows it; false when there was no card to add.
bool Thizlisatisform::satirEkle(const std::function<SalesDocument::AddedLine(const Session&, qint64, qint64)>& ekle)
{
    bool kartVar = true;
    runGuarded([&] {
        const int q = tamSayi(ui->miktarEdit->text());
        SalesDocument::AddedLine eklenen;
        postInTransaction([&](const Session& s) { eklenen = ekle(s, acikfaturaid, q); });
        if (eklenen.draftClosed) {
            // Paid or converted meanwhile: the scan goes onto the customer's next draft, never into
            // the closed or converted document.
            kontrol();
            if (acikfaturaid == 0)
                return;
            postInTransaction([&](const Session& s) { eklenen = ekle(s, acikfaturaid, q); });
        }
        if (!eklenen.cardFound) {
            kartVar = false;
            return;
        }
        if (eklenen.vatBreakdown) {
            matrahTaslak_ = acikfaturaid;
            matrahYazilan_ = *eklenen.vatBreakdown;
        }
        satirGoster(eklenen.lineId);
        ui->barkodEdit->clear();
        ui->barkodEdit->setFocus();
        ui->miktarEdit->setText(QStringLiteral("1"));
    });
    return kartVar;
}

void Thizlisatisform::barkodOku()
{
    const QString bno = ui->barkodEdit->text().trimmed();
    if (bno.isEmpty())
        return;
    aramada = true;
    const auto bitti = qScopeGuard([this] { aramada = false; });
    // The card is found by its barcode as the line is added: one statement less for every scan.
    const bool bulundu = satirEkle([&bno](const Session& s, qint64 taslak, qint64 miktar) {
        return SalesDocument::addQuickSaleLineByBarcode(s, taslak, bno, miktar);
    });
    ui->barkodEdit->clear();
    ui->miktarEdit->setText(QStringLiteral("1"));
    if (!bulundu)
        Dialogs::message(QStringLiteral("Tanımsız Barkod Numarası"));
    ui->barkodEdit->setFocus();
}

void Thizlisatisform::tusaBas(const QString& tus)
{
    QLineEdit* e = tusHedefiMiktar ? ui->miktarEdit : ui->barkodEdit;
    e->setText(e->text() + tus);
}

bool Thizlisatisform::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type tip = event->type();
    if (tip != QEvent::KeyPress && tip != QEvent::FocusIn && tip != QEvent::FocusOut)
        return false;
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return false;
    if (tip == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const auto bas = [](QPushButton* b) {
            if (b->isEnabled())
                b->click();
            return true;
        };
        if (k->key() == Qt::Key_F2)
            return bas(ui->satisTamamlaButton);
        if (k->key() == Qt::Key_F1)
            return bas(ui->nakitButton);
        if (watched == ui->hizlisatisGrid) {
            // The menu's keys reach the grid as plain keys when no shortcut took them first.
            for (QAction* a : ui->hizlisatisGrid->actions())
                if (a->shortcut() == QKeySequence(k->keyCombination())) {
                    a->trigger();
                    return true;
                }
        }
        if (watched == ui->barkodEdit && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            runGuarded([this] { barkodOku(); });
            return true;
        }
        if (watched == ui->miktarEdit) {
            const QString t = k->text();
            const bool karakter = k->key() == Qt::Key_Backspace || (!t.isEmpty() && t.at(0).isPrint());
            if (karakter && !(t.size() == 1 && t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9'))) {
                runGuarded([] { Dialogs::message(QStringLiteral("Lütfen Sayı Giriniz")); });
                return true;
            }
        }
        return false;
    }
    if (tip == QEvent::FocusIn && (watched == ui->barkodEdit || watched == ui->miktarEdit))
        tusHedefiMiktar = watched == ui->miktarEdit;
    if (tip == QEvent::FocusOut && watched == ui->barkodEdit && !aramada && isVisible()) {
        // Leaving the box for another control looks the code up, as Enter does.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !ui->barkodEdit->text().trimmed().isEmpty())
            QMetaObject::invokeMethod(this, guarded([this] { barkodOku(); }), Qt::QueuedConnection);
    }
    return false;
}

void Thizlisatisform::hizlibutonlar()
{
    urunButonSayisi = 0;
    for (QPushButton* b : ui->gruplarSayfasi->findChildren<QPushButton*>())
        delete b;
    const Records gruplar = companyStatements().select({QStringLiteral("Select * from gruplar  where ustgrup=0 order by id desc limit 40")});
    int sol = 10, ust = 10, n = 0;
    for (qsizetype i = 0; i < gruplar.size() && n < 40; ++i) {
        const Record& q = gruplar[i];
        ++n;
        auto* b = new QPushButton(q.value(QStringLiteral("grupadi")).toString(), ui->gruplarSayfasi);
        b->setObjectName(QStringLiteral("grupbtn%1").arg(n));
        b->setGeometry(sol, ust, 80, 40);
        b->setProperty("tag", q.value(QStringLiteral("id")));
        b->setFocusPolicy(Qt::NoFocus);
        b->show();
        connect(b, &QAbstractButton::clicked, this, guarded([this, b] { TusClick(b); }));
        if (n % 5 == 0) {
            sol = 10;
            ust += 50;
        } else {
            sol += n == 1 ? 80 : 83;
        }
    }
    butonlaraYetir(ui->gruplarSayfasi);
}

void Thizlisatisform::TusClick(QPushButton* grup)
{
    for (const QPointer<QPushButton>& b : urunButonlari)
        delete b.data();
    urunButonlari.clear();
    ui->butonSayfalari->setTabVisible(1, true);
    ui->butonSayfalari->setCurrentIndex(1);
    const Records urunler = companyStatements().select(
        {QStringLiteral("Select * from stokkartlar where grubu=:grup and silindi=0 and hizliurun=1 order by id desc limit 40")},
        {{QStringLiteral("grup"), grup->text()}});
    int sol = 10, ust = 10, n = 0;
    for (qsizetype i = 0; i < urunler.size() && n < 40; ++i) {
        const Record& q = urunler[i];
        ++n;
        ++urunButonSayisi;
        const QString ad = q.value(QStringLiteral("stok_adi")).toString();
        auto* b = new QPushButton(ad, ui->urunlerSayfasi);
        b->setObjectName(QStringLiteral("stokbtn%1").arg(urunButonSayisi));
        b->setGeometry(sol, ust, 120, 80);
        b->setToolTip(ad);
        b->setProperty("tag", q.value(QStringLiteral("id")));
        b->setFocusPolicy(Qt::NoFocus);
        const QString resim = q.value(QStringLiteral("stokresim")).toString();
        if (!resim.isEmpty()) {
            QPixmap p(ProgramFolder::file(QStringLiteral("images/") + resim));
            if (p.isNull())
                p = QPixmap(ProgramFolder::file(QStringLiteral("images/resimyok.png")));
            if (p.isNull()) {
                throw std::runtime_error(QStringLiteral("Resim yüklenemedi: images/resimyok.png").toStdString());
            }
            b->setIcon(QIcon(p));
            b->setIconSize(QSize(48, 48));
        }
        b->show();
        urunButonlari << b;
        connect(b, &QAbstractButton::clicked, this, guarded([this, b] { Stokclik(b); }));
        if (n % 3 == 0) {
            sol = 10;
            ust += 90;
        } else {
            sol += 125;
        }
    }
    butonlaraYetir(ui->urunlerSayfasi);
}

void Thizlisatisform::Stokclik(QPushButton* urun)
{
    urunekle(urun->property("tag").toInt());
}

void Thizlisatisform::toplamlariHesapla()
{
    Dataset& d = dm->hizlisatis;
    if (d.isEditing())
        return;
    try {
        // The lines on screen are the draft's lines: their sums need no second reading.
        QVector<MoneyRules::TotalsLine> satirlar;
        QMap<QString, Amount> oranlar;
        const bool acik = d.isOpen();
        const int ara = acik ? d.fieldIndex(QStringLiteral("aratoplam")) : -1;
        const int kdv = acik ? d.fieldIndex(QStringLiteral("kdvtutari")) : -1;
        const int oran = acik ? d.fieldIndex(QStringLiteral("kdv")) : -1;
        const int n = acik ? d.recordCount() : 0;
        for (int i = 0; i < n && ara >= 0 && kdv >= 0; ++i) {
            MoneyRules::TotalsLine l;
            l.aratoplam = Amount::fromVariant(d.valueAt(i, ara));
            l.kdvtutari = Amount::fromVariant(d.valueAt(i, kdv));
            satirlar << l;
            if (oran >= 0)
                oranlar[d.valueAt(i, oran).toString()] += l.kdvtutari;
        }
        const MoneyRules::QuickSaleTotals t = MoneyRules::quickSaleTotals(satirlar);
        araToplam = t.araToplam;
        kdvToplam = t.kdv;
        hizlitoplam = t.toplam;
        ui->araToplamLabel->setText(toplamMetni(t.araToplam));
        ui->kdvLabel->setText(toplamMetni(t.kdv));
        ui->toplamLabel->setText(toplamMetni(t.toplam));
        odemeButonlari(n > 0);
        // A scan's posting writes the breakdown with its line; any other change of the lines has it
        // written once the screen has shown it, so the screen waits for nothing it does not show.
        matrah_.clear();
        for (auto it = oranlar.cbegin(); it != oranlar.cend(); ++it)
            matrah_.append({it.key(), it.value()});
        if (matrah_.size() > 1 && !matrahBekliyor_ && !matrahYazili()) {
            matrahBekliyor_ = true;
            runAfterPaint(this, guarded([this, id = acikfaturaid] { matrahlariYaz(id); }));
        }
    } catch (const std::exception&) {
        // The totals are a display: the labels keep what they showed.
    }
}

bool Thizlisatisform::matrahYazili() const
{
    return matrahTaslak_ == acikfaturaid && matrahYazilan_ == SalesDocument::vatBreakdownText(matrah_, SalesDocument::BreakdownStyle::Till);
}

void Thizlisatisform::matrahlariYaz(qint64 faturaId)
{
    matrahBekliyor_ = false;
    if (faturaId != acikfaturaid || matrah_.size() <= 1 || matrahYazili())   // the sums are of the draft on screen
        return;
    postInTransaction([&](const Session& s) { SalesDocument::writeVatBreakdown(s, faturaId, matrah_, SalesDocument::BreakdownStyle::Till); });
    matrahTaslak_ = faturaId;
    matrahYazilan_ = SalesDocument::vatBreakdownText(matrah_, SalesDocument::BreakdownStyle::Till);
}

void Thizlisatisform::odemeButonlari(bool acik)
{
    for (QPushButton* b : {ui->satisTamamlaButton, ui->nakitButton, ui->kartButton, ui->veresiyeButton})
        b->setEnabled(acik);
}

void Thizlisatisform::cariharekethesapla()
{
    if (!dm->hcari.isOpen() || dm->hcari.isEmpty()) {
        for (QLabel* l : {ui->borcLabel, ui->alacakLabel, ui->bakiyeLabel})
            l->setText(QStringLiteral("0 TL"));
        ui->durumLabel->setText(QStringLiteral("Cari Borç Alacaksız"));
        return;
    }
    const auto q = companyStatements().first(
        {QStringLiteral("Select Sum(borc) as borctutar, Sum(alacak) as alacaktutar  from carihareketler where Id is not null"),
         QStringLiteral(" and  cari =:cari")},
        {{QStringLiteral("cari"), dm->hcari.value(QStringLiteral("id"))}});
    const Amount b = q ? q->amount(QStringLiteral("borctutar")) : Amount();
    const Amount a = q ? q->amount(QStringLiteral("alacaktutar")) : Amount();
    const Amount fark = b - a;
    ui->borcLabel->setText(b.toTurkish() + QStringLiteral(" TL"));
    ui->alacakLabel->setText(a.toTurkish() + QStringLiteral(" TL"));
    ui->bakiyeLabel->setText((fark < Amount() ? -fark : fark).toTurkish() + QStringLiteral(" TL"));
    ui->durumLabel->setText(fark.isZero() ? QStringLiteral("Cari Alacak Borç Yok")
                                          : fark > Amount() ? QStringLiteral("Cari Borçlu") : QStringLiteral("Cari Alacaklı"));
}

void Thizlisatisform::satirDuzeltmesiniYaz(const Dataset::PostWrite& yaz)
{
    const QVariant belge = dm->hizlisatis.value(QStringLiteral("fatura_id"));
    const qint64 taslak = belge.isNull() ? acikfaturaid : belge.toLongLong();
    bool acik = false;
    postInTransaction([&](const Session& s) {
        acik = SalesDocument::lockOpenQuickSaleDraft(s, taslak);
        if (acik)
            yaz();
    });
    if (acik || taslakKapandi_)
        return;
    // The edit is dropped by the post; the screen moves on once the post has ended, as the dataset is
    // still in its post now.
    taslakKapandi_ = true;
    QTimer::singleShot(0, this, guarded([this] {
        taslakKapandi_ = false;
        kontrol();
        Dialogs::message(SalesDocument::notATillDraftMessage());
    }));
}

void Thizlisatisform::urunCikar()
{
    Dataset& d = dm->hizlisatis;
    if (!d.isOpen() || d.isEmpty())
        return;
    if (Dialogs::question(QStringLiteral("Bu ürünü çıkartmak ister misiniz? "), QStringLiteral("Ürün Çıkar")) != QMessageBox::Yes)
        return;
    const QVariant satir = d.value(QStringLiteral("id"));
    bool kaldirildi = false;
    postInTransaction([&](const Session& s) { kaldirildi = SalesDocument::removeQuickSaleLine(s, acikfaturaid, satir); });
    if (!kaldirildi) {
        // Paid or converted meanwhile: its lines stay with it, and the screen moves on to the next draft.
        kontrol();
        Dialogs::message(SalesDocument::notATillDraftMessage());
        return;
    }
    satirlariYukle();
}

void Thizlisatisform::listeyiTemizle()
{
    bool kaldirildi = true;
    if (Dialogs::question(QStringLiteral("Tüm ürünleri silmek ister misiniz?"), QStringLiteral("Silme İşlemi")) == QMessageBox::Yes)
        postInTransaction([&](const Session& s) { kaldirildi = SalesDocument::removeAllQuickSaleLines(s, acikfaturaid); });
    hizlicari(QString::number(cariid));
    kontrol();
    if (!kaldirildi)
        Dialogs::message(SalesDocument::notATillDraftMessage());
}

void Thizlisatisform::stoktanBul()
{
    FormRegistry::instance().open(QStringLiteral("Tstoksorgulaform"), this, {{QStringLiteral("cagiran"), 1}});
}

void Thizlisatisform::siparisFisi()
{
    if (!dm->hizlisatis.isOpen() || dm->hizlisatis.isEmpty())
        return;
    dm->cariquery.reopen({QStringLiteral(" Select * from cari where id= :hid")}, {{QStringLiteral("hid"), cariid}});
    const QVariant faturaId = dm->hizlisatis.value(QStringLiteral("fatura_id"));
    dm->faturaquery.reopen({QStringLiteral(" Select * from fatura where cari_id= :cid and id=:id")},
            {{QStringLiteral("cid"), cariid}, {QStringLiteral("id"), faturaId}});
    if (anaekranform && anaekranform->frxReport1)
        Reports::raporla(*anaekranform->frxReport1, QStringLiteral("raporlar/siparisfisi.fr3"));
}

void Thizlisatisform::donustur(int tur)
{
    static const char* const turler[] = {"Satış Faturası", "Alış Faturası", "İrsaliye"};
    static const char* const sorular[] = {
        "Bu işlemi Satış Faturasına dönüştürmeniz durumunda diğer işlemleri, Faturalar Menüsünden yapmanız gereklidir. Emin misiniz?",
        "Bu işlemi Alış Faturasına dönüştürmeniz durumunda diğer işlemleri, Faturalar Menüsünden yapmanız gereklidir. Emin misiniz?",
        "Bu işlemi İrsaliye Faturasına dönüştürmeniz durumunda diğer işlemleri, Faturalar Menüsünden yapmanız gereklidir. Emin misiniz?"};
    QPushButton* buton[] = {ui->satisFaturasiButton, ui->alisFaturasiButton, ui->irsaliyeButton};
    if (tur < 1 || tur > 3)
        return;
    if (Dialogs::question(QString::fromUtf8(sorular[tur - 1]), buton[tur - 1]->text()) != QMessageBox::Yes)
        return;
    const QString k = QString::fromUtf8(turler[tur - 1]);
    if (acikfaturaid == 0)
        return;
    SalesDocument::Conversion sonuc = SalesDocument::Conversion::NotATillDraft;
    postInTransaction([&](const Session& s) { sonuc = SalesDocument::convertDraft(s, acikfaturaid, cariid, k); });
    if (sonuc == SalesDocument::Conversion::KindAlreadyOpen) {
        Dialogs::message(QStringLiteral(" Bu müşteriye ait daha önceden kapatılmmamış ") + k
                         + QStringLiteral(" vardır. Lütfen farklı bir işlem deneyiniz"));
        return;
    }
    if (sonuc == SalesDocument::Conversion::NotATillDraft) {
        // Paid or converted meanwhile: the screen moves on to the customer's next draft and says so.
        kontrol();
        Dialogs::message(SalesDocument::notATillDraftMessage());
        return;
    }
    Dialogs::message(QStringLiteral("İşleminiz başarı ile gerçekleşmiştir."));
    kontrol();
}

QVector<QuickSaleShownLine> Thizlisatisform::gosterilenSatirlar() const
{
    const Dataset& d = dm->hizlisatis;
    QVector<QuickSaleShownLine> satirlar;
    for (int i = 0; d.isOpen() && i < d.recordCount(); ++i)
        satirlar.append(QuickSaleShownLine::of([&d, i](const QString& alan) {
            const int f = d.fieldIndex(alan);
            return f >= 0 ? d.valueAt(i, f) : QVariant();
        }));
    return satirlar;
}

void Thizlisatisform::odemeyeGec(int odemetipi)
{
    GridLink* link = GridLink::of(ui->hizlisatisGrid);
    if (link && !link->postPendingEdit())
        return;
    if (taslakKapandi_)
        return;   // the edit found the draft paid or converted: the screen is moving on
    // The lines as stored, not as a grid edit left them in memory: the payment screen shows their total
    // and the payment books exactly these.
    if (acikfaturaid != 0)
        satirlariYukle();
    if (!dm->hizlisatis.isOpen() || dm->hizlisatis.isEmpty()) {
        Dialogs::message(QStringLiteral("Lütfen hızlı satışı tamamlamak için ürün ekleyiniz."));
        return;
    }
    if (odemetipi != 0 && WorkstationSettings().read(QStringLiteral("Program"), QStringLiteral("hizlisatisyazdir")) == QLatin1String("1"))
        siparisFisi();
    Thizlisatisodemeform odeme(this);
    odeme.cariid = dm->hcari.value(QStringLiteral("id")).toString();
    odeme.faturaid = QString::number(acikfaturaid);
    odeme.toplamtutar = hizlitoplam;
    odeme.satirlar = gosterilenSatirlar();
    odeme.odemetipi = odemetipi;
    odeme.dolarKuru = anaekranform ? anaekranform->dolarsatis : QStringLiteral("0,0");
    odeme.euroKuru = anaekranform ? anaekranform->eurosatis : QStringLiteral("0,0");
    odeme.sonra = [this] { kontrol(); };
    odeme.fisYazdir = [this] { siparisFisi(); };
    Dialogs::execModal(odeme);
}
