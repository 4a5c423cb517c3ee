/*
 * Drives the main window through MainWindowFixture with Qt Test, checking its menus, area buttons,
 * function keys, form openers, exit question, style choice, clock, about box, report designer
 * entries, e-invoice portal page and the members other screens use. One fixture and database serve
 * every case: initTestCase builds it once, init resets its rows and the dialog and program-end
 * recorders before each case, each case calls start() for a fresh window, and cleanup destroys
 * that window. Modal forms never really run: Dialogs' modal handler records the form's object name
 * and returns Rejected at once. Message texts and kinds are read back from Dialogs::shown(), and
 * scripted answers are queued with answerNext before the action that asks.
 */
#include "app/anaekranform.h"
#include "app/formregistry.h"
#include "platform/dialogs.h"
#include "platform/programend.h"
#include "platform/report/reportcomponent.h"
#include "platform/styles.h"
#include "platform/turkishformats.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/mainwindowfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineView>
#include <memory>

namespace {
// The refusal the quick sale shows while the cari table holds no walk-in customer row; several
// cases compare recorded texts against it.
const QString NoWalkInCustomer =
    QStringLiteral("Bu ekranı kullanabilmek için Lütfen bir Hızlı Satış carisi belirleyiniz");
// Asked by the quick search when nobody is on file; keysReachTheWindowFromAnyControl queues a No
// for it before pressing F4.
const QString NewCustomerQuestion = QStringLiteral("Yeni Müşteri Kaydı Yapmak İster Misiniz?");

// Collects the text of every message recorded since the last reset or clearShown, in the order
// shown, so a case can compare the whole sequence at once.
QStringList texts()
{
    QStringList list;
    for (const Dialogs::Shown& s : Dialogs::shown())
        list << s.text;
    return list;
}

// Finds a child by type and object name and aborts the whole test program with qFatal when there
// is none, so callers dereference the result without a null check.
template <typename T>
T* control(QWidget& form, const QString& name)
{
    T* widget = form.findChild<T*>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

// The entries in order; those of a submenu follow its title, as "title › entry".
QStringList entries(const QMenu* menu)
{
    QStringList list;
    for (const QAction* a : menu->actions()) {
        // A plain entry contributes its text; a submenu's own title is not listed alone but
        // prefixed to each of its entries, recursing to any depth. Example: "Excel Aktarım"
        // holding "Toplu Cari Kart Aktarımı" yields "Excel Aktarım › Toplu Cari Kart Aktarımı".
        if (!a->menu()) {
            list << a->text();
            continue;
        }
        for (const QString& sub : entries(a->menu()))
            list << a->text() + QStringLiteral(" › ") + sub;
    }
    return list;
}

// Flattens a menu depth first into every action it holds, submenu title actions included, so
// menusHoldEveryEntry can check each title as well as each entry for enabled and visible.
QList<const QAction*> allActions(const QMenu* menu)
{
    QList<const QAction*> list;
    for (const QAction* a : menu->actions()) {
        list << a;
        if (a->menu())
            list << allActions(a->menu());
    }
    return list;
}

// Stands in for a form not built yet, declaring the fields its openers preset (the opener refuses others).
class StandInForm : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QVariant cariid MEMBER cariid)
    Q_PROPERTY(QVariant faturatur MEMBER faturatur)
    Q_PROPERTY(QVariant aktarimturu MEMBER aktarimturu)
public:
    using QDialog::QDialog;
    // The MEMBER properties make these fields readable and writable through QObject::property and
    // setProperty by name; they start as invalid QVariants, so a field the opener never sets still
    // compares equal to an invalid expected value.
    QVariant cariid, faturatur, aktarimturu;
};
}

// Qt Test runs the slots in declaration order, calling init before and cleanup after each; fx_
// lives for the whole run while window_ is rebuilt by every case that calls start().
class AnaekranTest : public QObject {
    Q_OBJECT
private slots:
    // One database for the whole program: the template is replayed once and each case gets its rows back.
    void initTestCase()
    {
        // Switched on before the fixture is built, so Dialogs is already in its test mode for
        // everything that follows, fixture setup included.
        Dialogs::setTestMode(true);
        fx_ = std::make_unique<MainWindowFixture>(QStringLiteral("anaekran"), MainWindowFixture::Use::SharedByCases);
        // A failure here makes Qt Test skip every case, with the fixture's own error text as the
        // message.
        QVERIFY2(fx_->ok(), qPrintable(fx_->error()));
    }

    void init()
    {
        Dialogs::reset();
        // The empty handler means a Yes to the exit question is only observed through
        // ProgramEnd::ended(); exitQuestion relies on this.
        ProgramEnd::reset();
        ProgramEnd::setHandler([] {});
        // Puts the database rows back to the shared template state, so rows a case inserts, such
        // as the walk-in customer, are gone before the next case.
        QVERIFY2(fx_->reset(), qPrintable(fx_->error()));
        fx_->quiet();
        // Forms the keys and buttons open are noted and closed at once.
        opened.clear();
        // Default handler for the case: each modal form is noted by object name in the member
        // `opened` and rejected at once so nothing blocks; cases that inspect a form install their
        // own handler afterwards.
        Dialogs::setModalHandler([this](QDialog& form) {
            opened << form.objectName();
            return int(QDialog::Rejected);
        });
    }

    void cleanup()
    {
        // Destroys the window after every case, so each case that calls start() begins from a
        // newly built window.
        window_.reset();
    }

    void cleanupTestCase()
    {
        // Released last, after the final cleanup has already destroyed any window built on it.
        fx_.reset();
    }

    void menusHoldEveryEntry_data()
    {
        // One row per menu object name with its expected entries in display order, submenu entries
        // written as "title › entry".
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Cari - Müşteri") << "cariMenu"
            << QStringList{"Cari - Müşteri Kartı", "Cari Grup Tanımları", "Root Tanımaları", "Hizmet ve Ürün Takipleri",
                           "Taksit Takip Sistemi", "Toplu Cari Hareketleri", "Excel Aktarım › Toplu Cari Kart Aktarımı",
                           "Excel Aktarım › Toplu Cari Hareket Aktarımı"};
        QTest::newRow("Stok") << "stokMenu"
            << QStringList{"Ürün - Hizmet Kartı", "Kiralama İşlemleri", "Stok Etiket Basımı", "Grup İşlemleri",
                           "Birim İşlemleri", "Depo Tanımları", "Depo Transfer", "Stok Fiyat Güncelleme",
                           "Ürün Stok Raporu", "Stok Sayım", "Excel Aktarım › Toplu Stok Kartı Aktarımı",
                           "Excel Aktarım › Toplu Stok Hareket Aktarımı", "Excel Aktarım › Toplu Stok Fiyatı Aktarımı"};
        QTest::newRow("Alış Satış") << "alisSatisMenu"
            << QStringList{"Satış Faturası Oluştur (F4)", "Alış Faturası Oluştur", "İrsaliye Oluştur"};
        QTest::newRow("Fatura") << "faturaMenu"
            << QStringList{"Tüm Faturalar", "Satış Faturaları", "Alış Faturaları", "İrsaliye Faturaları",
                           "Hızlı Satış Faturaları", "E-Fatura Portalı"};
        // The cash and bank menus are expected to carry the same five entries, so this one list
        // feeds both rows.
        const QStringList kasa{"Kasa İşlemleri", "Gelir - Gider Türleri", "Gün Sonu Raporu", "Dönemsel Kasa Raporu",
                               "Toplu Excel Aktarımı"};
        QTest::newRow("Kasa") << "kasaMenu" << kasa;
        QTest::newRow("Banka") << "bankaMenu" << kasa;
        QTest::newRow("Çek / Senet") << "cekSenetMenu" << QStringList{"Çek- Senet İşlemleri"};
        QTest::newRow("Teknik Servis") << "teknikServisMenu"
                                       << QStringList{"Teknik Servis - F11", "Servis Türleri", "Servis İşlemleri"};
        QTest::newRow("Ayarlar") << "ayarlarMenu"
                                 << QStringList{"SQL İŞLEMLERİ", "KULLANICI İŞLEMLERİ", "TANIMLAMALAR"};
        QTest::newRow("Rapor Düzenle") << "raporDuzenleMenu"
            << QStringList{"Cari Raporlar › Cari Listesi", "Cari Raporlar › Cari Bakiye Raporu",
                           "Cari Raporlar › Cari Hareket Raporu", "Cari Raporlar › Cari Hareket Makbuzu",
                           "Cari Raporlar › Cari Telefon Defteri", "Cari Raporlar › Ürün Hizmet Raporu",
                           "Stok Raporları › Stok Listesi", "Stok Raporları › Toplu Stok Hareketleri",
                           "Stok Raporları › Stok Hareketleri", "Stok Raporları › Stok Fiyatları",
                           "Stok Raporları › Barkod Dizayn", "Faturalar › Fatura Dizaynı", "Faturalar › Fatura listesi",
                           "Faturalar › Sipariş Fişi", "Teknik Servisi › Servis Giriş Fişi",
                           "Teknik Servisi › Servis Çıkış Fişi", "Kasa Raporlar › Kasa Hareket Raporu"};
        QTest::newRow("tray") << "trayMenu" << QStringList{"Hakkında", "Çıkış"};
    }

    // Every entry is there, in its menu and order, enabled.
    void menusHoldEveryEntry()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, expected);
        start();
        // control aborts if the menu name is unknown; entries() must match in content and order,
        // and any disabled or invisible action fails with its own text as the message.
        const QMenu* m = control<QMenu>(*window_, menu);
        QCOMPARE(entries(m), expected);
        for (const QAction* a : allActions(m))
            QVERIFY2(a->isEnabled() && a->isVisible(), qPrintable(a->text()));
    }

    void everyAreaStartsOpen()
    {
        start();
        // Skipped buttons are the tab bars' scroll buttons and Qt's internal qt_-named ones; every
        // other tool button counts and must be enabled and not hidden.
        int areas = 0;
        for (const QToolButton* b : window_->findChildren<QToolButton*>()) {
            if (qobject_cast<QTabBar*>(b->parentWidget()) || b->objectName().startsWith(QLatin1String("qt_")))
                continue;   // the pagers' scroll buttons and the calendars' own
            QVERIFY2(b->isEnabled() && !b->isHidden(), qPrintable(b->objectName()));
            ++areas;
        }
        // 9 + 3 + 8 + 1 gives 21; a button added to or taken from any of these groups changes the
        // expected total.
        QCOMPARE(areas, 9 + 3 + 8 + 1);   // "Menüler", "Ekstralar", "Pelmo Ekstralar", the pager's close
    }

    void functionKeys_data()
    {
        QTest::addColumn<int>("key");
        // An empty value leaves the window as built; then F1, F2 and F8 act, while F9 has no
        // binding and reports false.
        QTest::addColumn<QString>("switchedOff");   // an area button or menu entry
        QTest::addColumn<bool>("hide");             // hidden instead of disabled
        QTest::addColumn<bool>("acts");
        QTest::newRow("F1") << int(Qt::Key_F1) << "" << false << true;
        QTest::newRow("F1, area off") << int(Qt::Key_F1) << "cariButton" << false << false;
        QTest::newRow("F1, entry off") << int(Qt::Key_F1) << "cariKartAction" << false << false;
        QTest::newRow("F2") << int(Qt::Key_F2) << "" << false << true;
        QTest::newRow("F2, query button off") << int(Qt::Key_F2) << "AdvGlassButton1" << false << false;
        QTest::newRow("F2, query button hidden") << int(Qt::Key_F2) << "AdvGlassButton1" << true << false;
        // Hiding the side bar named hizliMenu is expected to switch F2 off as well.
        QTest::newRow("F2, side bar away for the service page") << int(Qt::Key_F2) << "hizliMenu" << true << false;
        QTest::newRow("F3, entry off") << int(Qt::Key_F3) << "urunHizmetKartAction" << false << false;
        QTest::newRow("F4, area hidden") << int(Qt::Key_F4) << "alisSatisButton" << true << false;
        QTest::newRow("F5, entry off") << int(Qt::Key_F5) << "tumFaturalarAction" << false << false;
        QTest::newRow("F6, area off") << int(Qt::Key_F6) << "bankaButton" << false << false;
        QTest::newRow("F7, area off") << int(Qt::Key_F7) << "cekSenetButton" << false << false;
        QTest::newRow("F8") << int(Qt::Key_F8) << "" << false << true;
        QTest::newRow("F8, entry off") << int(Qt::Key_F8) << "kasaIslemleriAction" << false << false;
        QTest::newRow("F11, area hidden") << int(Qt::Key_F11) << "teknikServisButton" << true << false;
        QTest::newRow("F12, area off") << int(Qt::Key_F12) << "hizliSatisButton" << false << false;
        QTest::newRow("F9 means nothing") << int(Qt::Key_F9) << "" << false << false;
    }

    // A key acts only while its area button is enabled and visible, and its menu entry enabled.
    void functionKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, switchedOff);
        QFETCH(bool, hide);
        QFETCH(bool, acts);
        start();
        // A name found as an action is disabled, whatever hide says; otherwise the named widget is
        // hidden or disabled as the row asks.
        if (auto* action = window_->findChild<QAction*>(switchedOff))
            action->setEnabled(false);
        else if (!switchedOff.isEmpty())
            hide ? control<QWidget>(*window_, switchedOff)->hide() : control<QWidget>(*window_, switchedOff)->setEnabled(false);
        // fonksiyontusu reports whether the key acted, which is compared with the row's
        // expectation.
        QCOMPARE(window_->fonksiyontusu(key), acts);
    }

    void openersOpenTheirForms_data()
    {
        // Function-key openers are written "F<n>"; anything else is looked up first as an action,
        // then as a tool button.
        QTest::addColumn<QString>("opener");   // a menu entry, a toolbar button or a function key "F<n>"
        QTest::addColumn<bool>("walkInCustomer");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QVariantMap>("fields");   // an invalid value: the field is not set
        // The opener's name doubles as the row tag; empty fields mean no property is read back,
        // and walkIn defaults to no walk-in customer on file.
        const auto row = [](const char* opener, const char* form, const QVariantMap& fields = {}, bool walkIn = false) {
            QTest::newRow(opener) << QString::fromLatin1(opener) << walkIn << QString::fromLatin1(form) << fields;
        };
        // Each Excel entry passes its own aktarimturu number to the one Excel screen, as the rows
        // below show.
        const auto aktarim = [](int tur) { return QVariantMap{{"aktarimturu", tur}}; };
        const auto fatura = [](int tur) { return QVariantMap{{"faturatur", tur}}; };
        // No customer chosen: the opener sets no cariid, so the screen keeps its default 0.
        const auto satis = [](int tur) { return QVariantMap{{"faturatur", tur}, {"cariid", 0}}; };
        row("cariKartAction", "Tcarikartform");
        row("cariGrupAction", "Tcarigrupform");
        row("rootTanimAction", "Trootgruplarform");
        row("urunHizmetTakipAction", "Turunhizmetform");
        row("taksitTakipAction", "Ttaksitform");
        row("topluCariHareketAction", "TCarihareketraporform");
        row("excelCariKartAction", "Texcelform", aktarim(1));
        row("excelCariHareketAction", "Texcelform", aktarim(2));
        row("urunHizmetKartAction", "Tstokekranform");
        row("kiralamaAction", "Tkiralamaform");
        row("stokEtiketAction", "TStokbarkodform");
        row("grupIslemAction", "Tgrupform");
        row("birimIslemAction", "Tbirimform");
        row("depoTanimAction", "TDepoform");
        row("depoTransferAction", "TDepotransferform");
        row("stokFiyatGuncelleAction", "Tsfiyatguncelleform");
        row("urunStokRaporAction", "Turunstokraporform");
        row("stokSayimAction", "TStoksayimform");
        row("excelStokKartAction", "Texcelform", aktarim(3));
        row("excelStokHareketAction", "Texcelform", aktarim(4));
        row("excelStokFiyatAction", "Texcelform", aktarim(7));
        // An empty balance list: no customer chosen. A customer on file: the quick search finds someone.
        row("satisFaturasiAction", "Tsatisform", satis(1), true);
        row("alisFaturasiAction", "Tsatisform", satis(2));
        row("irsaliyeAction", "Tsatisform", satis(3));
        // The invoice list gets faturatur 0 from "Tüm Faturalar" and 1 to 4 from the typed lists,
        // in menu order.
        row("tumFaturalarAction", "Tfaturaform", fatura(0));
        row("satisFaturalariAction", "Tfaturaform", fatura(1));
        row("alisFaturalariAction", "Tfaturaform", fatura(2));
        row("irsaliyeFaturalariAction", "Tfaturaform", fatura(3));
        row("hizliSatisFaturalariAction", "Tfaturaform", fatura(4));
        row("kasaIslemleriAction", "Tkasaform");
        row("gelirGiderTurAction", "Tgelirgiderturform");
        // The two cash report entries open the same form and differ only in raportur, 1 for the
        // end-of-day report and 2 for the periodic one.
        row("gunSonuRaporAction", "Tkasaraporform", {{"raportur", 1}});
        row("donemselKasaRaporAction", "Tkasaraporform", {{"raportur", 2}});
        row("kasaExcelAction", "Texcelform", aktarim(6));
        row("bankaButton", "Tbankalarform");
        row("cekSenetIslemleriAction", "Tceksenetform");
        row("teknikServisAction", "Ttservisform");
        row("servisTurleriAction", "Tcihazturform");
        row("servisIslemleriAction", "Tcihazislemform");
        row("hizliSatisButton", "Thizlisatisform", {}, true);
        row("sqlIslemleriAction", "Trapormatikform");
        row("kullaniciIslemleriAction", "Tkullaniciform");
        row("tanimlamalarAction", "Ttanimlamaform");
        row("hatirlaticiButton", "Thatirlatmaform");
        row("yedekMerkeziButton", "Tyedeklemeform");
        row("gsmTemizleButton", "Tgsmtemizleform");
        row("smsMailButton", "Tsmsmailform");
        // The invalid value asserts the toolbar's Excel button leaves aktarimturu unset, unlike
        // the menu entries that give a number.
        row("excelAktarimButton", "Texcelform", {{"aktarimturu", QVariant()}});
        // The version passed here is the one aboutBoxShowsTheVersion expects on the about box's
        // LED display.
        row("hakkindaButton", "Thakkindaform", {{"programversiyon", "1.26"}});
        row("trayHakkindaAction", "Thakkindaform");
        row("istekOneriButton", "Tistekoneriform");
        // Each function key is expected to open the same form, with the same fields, as its menu
        // entry or toolbar button.
        row("F1", "Tcarikartform");
        row("F3", "Tstokekranform");
        row("F4", "Tsatisform", satis(1), true);
        row("F5", "Tfaturaform", fatura(0));
        row("F6", "Tbankalarform");
        row("F7", "Tceksenetform");
        row("F8", "Tkasaform");
        row("F11", "Ttservisform");
        row("F12", "Thizlisatisform", {}, true);
        // Without the walk-in row F12 refuses the quick sale and opens the cari card form instead;
        // no fields are read.
        QTest::newRow("F12, no walk-in customer") << "F12" << false << "Tcarikartform" << QVariantMap();
    }

    // Each opener creates its form by class name with its fields set. A form no issue has built yet
    // opens nothing and shows nothing.
    void openersOpenTheirForms()
    {
        QFETCH(QString, opener);
        QFETCH(bool, walkInCustomer);
        QFETCH(QString, form);
        QFETCH(QVariantMap, fields);
        // The walk-in customer row is inserted before start(), so the window built next already
        // finds it.
        if (walkInCustomer)
            fx_->db().exec(QStringLiteral("insert into cari (cari_kodu, cari_adi, firma_adi, hcari, silindi) "
                                          "values ('PLM0001', 'Perakende', 'Perakende', 1, 0)"));
        start();
        const auto open = [&] {
            // Qt's F-key codes are consecutive, so "F11" becomes Qt::Key_F1 + 11 - 1, that is
            // Qt::Key_F11; a name that is neither an action nor a tool button aborts through
            // control.
            if (opener.startsWith(QLatin1Char('F')) && opener.mid(1).toInt() > 0)
                window_->fonksiyontusu(Qt::Key_F1 + opener.mid(1).toInt() - 1);
            else if (auto* action = window_->findChild<QAction*>(opener))
                action->trigger();
            else
                control<QToolButton>(*window_, opener)->click();
        };
        // Counts recorded messages of kind Error or Form; each bool comparison adds one when it
        // holds.
        const auto errors = [] {
            int n = 0;
            for (const Dialogs::Shown& s : Dialogs::shown())
                n += s.kind == Dialogs::Kind::Error || s.kind == Dialogs::Kind::Form;
            return n;
        };

        FormRegistry& registry = FormRegistry::instance();
        // When the registry does not hold the class, the opener is first run as things are: it
        // must show no error or form message and leave no question unanswered.
        const bool standIn = !registry.has(form);
        if (standIn) {
            open();
            QCOMPARE(errors(), 0);
            QVERIFY(Dialogs::unansweredQuestions().isEmpty());
            // Then a StandInForm creator is registered under the class name, with its object name
            // set so the handler below records it under that name.
            registry.add(form, [form](QWidget* parent) {
                auto* d = new StandInForm(parent);
                d->setObjectName(form);
                return d;
            });
        }
        // This local list shadows the member `opened`, and the handler below replaces init's, so
        // only forms from the second open are counted.
        QStringList opened;
        QVariantMap got;
        Dialogs::setModalHandler([&](QDialog& d) {
            opened << d.objectName();
            // For each expected field the property of that name is read; a form without such a
            // property gives an invalid QVariant, which fails the comparison unless an invalid
            // value was expected.
            for (auto it = fields.cbegin(); it != fields.cend(); ++it)
                got.insert(it.key(), d.property(it.key().toUtf8().constData()));
            return int(QDialog::Rejected);
        });
        open();
        // The temporary registration is removed at once, so later rows and cases see the registry
        // as before.
        if (standIn)
            registry.remove(form);
        // Exactly one form must open, the expected one, with every listed field holding its
        // expected value.
        QCOMPARE(opened, QStringList{form});
        QCOMPARE(got, fields);
    }

    void keysReachTheWindowFromAnyControl_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("switchedOff");
        QTest::addColumn<QStringList>("shown");
        // Each case sets this combo to 2 before the key; rows expecting 2 require it untouched,
        // while the F4 row expects 0 afterwards.
        QTest::addColumn<int>("searchKind");   // the service page's search kind afterwards
        QTest::newRow("F12") << int(Qt::Key_F12) << "adiEdit" << "" << QStringList{NoWalkInCustomer} << 2;
        QTest::newRow("F12, area off") << int(Qt::Key_F12) << "adiEdit" << "hizliSatisButton" << QStringList{} << 2;
        // Nobody on file: the quick search offers a new customer (answered No) before the sales screen.
        QTest::newRow("F4") << int(Qt::Key_F4) << "toplamEdit" << "" << QStringList{NewCustomerQuestion} << 0;
        QTest::newRow("F4, area off") << int(Qt::Key_F4) << "toplamEdit" << "alisSatisButton" << QStringList{} << 2;
        QTest::newRow("F10 on the toolbar") << int(Qt::Key_F10) << "suiComboBox7" << ""
                                            << QStringList{"Test", NoWalkInCustomer} << 2;
        QTest::newRow("F10 elsewhere") << int(Qt::Key_F10) << "adiEdit" << "" << QStringList{} << 2;
    }

    // Keys are the form's before the focused control's: pressed in any edit, they act.
    void keysReachTheWindowFromAnyControl()
    {
        QFETCH(int, key);
        QFETCH(QString, focus);
        QFETCH(QString, switchedOff);
        QFETCH(QStringList, shown);
        QFETCH(int, searchKind);
        start();
        Dialogs::clearShown();
        // The No is queued before the key press, so the new-customer question is answered and the
        // key's action goes on.
        if (shown.contains(NewCustomerQuestion))
            Dialogs::answerNext(QMessageBox::No);
        control<QComboBox>(*window_, "hizliSorguTurCombo")->setCurrentIndex(2);
        if (!switchedOff.isEmpty())
            control<QWidget>(*window_, switchedOff)->setEnabled(false);
        QWidget* target = control<QWidget>(*window_, focus);
        // The window is made active first, since setFocus only moves focus inside the active
        // window.
        QApplication::setActiveWindow(window_.get());
        target->setFocus();
        // The key is sent to the focused edit itself; the window acting on it is what the recorded
        // texts and combo index prove.
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(texts(), shown);
        QCOMPARE(control<QComboBox>(*window_, "hizliSorguTurCombo")->currentIndex(), searchKind);
    }

    void enterMovesOnCtrlYShowsTheStatement()
    {
        start();
        QApplication::setActiveWindow(window_.get());
        auto* adi = control<QLineEdit>(*window_, "adiEdit");
        adi->setFocus();
        // Return in the first-name edit must move focus to the surname edit rather than act as a
        // default button.
        QTest::keyClick(adi, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(*window_, "soyadiEdit"));
        auto* memo = control<QPlainTextEdit>(*window_, "sqlMemo");
        QVERIFY(memo->isHidden());
        // Ctrl+Y toggles the statement memo: the first press shows it, the second hides it again.
        QTest::keyClick(adi, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(!memo->isHidden());
        QTest::keyClick(adi, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(memo->isHidden());
        // Escape must neither close the window nor raise any message, not even the exit question.
        QTest::keyClick(adi, Qt::Key_Escape);
        QVERIFY(window_->isVisible());
        QVERIFY(Dialogs::shown().isEmpty());
    }

    void exitQuestion_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("yes");
        // Four ways out, each with a No and a Yes row, gives eight rows tagged like "cikisButton,
        // No".
        for (const char* way : {"cikisButton", "trayCikisAction", "pagerKapatButton", "close box"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, No").arg(QLatin1String(way)))) << QString::fromLatin1(way) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, Yes").arg(QLatin1String(way)))) << QString::fromLatin1(way) << true;
        }
    }

    // Every way out asks; No keeps everything open, Yes ends the program.
    void exitQuestion()
    {
        QFETCH(QString, way);
        QFETCH(bool, yes);
        start();
        Dialogs::clearShown();
        Dialogs::answerNext(yes ? QMessageBox::Yes : QMessageBox::No);
        // The close box is taken through close(), so the window's close handling asks; actions are
        // triggered and buttons clicked with the mouse.
        if (way == QLatin1String("close box"))
            window_->close();
        else if (auto* action = window_->findChild<QAction*>(way))
            action->trigger();
        else
            QTest::mouseClick(control<QToolButton>(*window_, way), Qt::LeftButton);
        // Whichever way is taken, exactly one question with this text and caption is shown, and
        // the program ends only on Yes.
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Çıkmak İstediğinize Emin Misiniz?"));
        QCOMPARE(Dialogs::shown().first().caption, QStringLiteral("Çıkma İşlemi"));
        QCOMPARE(ProgramEnd::ended(), yes);
        if (!yes)
            QVERIFY(window_->isVisible());
    }

    void terminalStyleSurvivesARestart()
    {
        start();
        auto* box = control<QComboBox>(*window_, "suiComboBox7");
        // The style combo is expected to list 19 styles.
        QCOMPARE(box->count(), 19);
        box->setCurrentIndex(box->findText(QStringLiteral("Terminal")));
        // setCurrentIndex alone does not emit activated, which QComboBox emits only for user
        // choices, so the signal is raised by hand to run the window's reaction.
        emit box->activated(box->currentIndex());
        // The choice is stored as its combo index, here "12" for Terminal, under Program/style in
        // the settings ini.
        QCOMPARE(fx_->ini().readString(QStringLiteral("Program"), QStringLiteral("style")), QStringLiteral("12"));
        // The window is destroyed before the second start(), so the restart reads the style back
        // from the ini only.
        window_.reset();

        start();
        QCOMPARE(control<QComboBox>(*window_, "suiComboBox7")->currentText(), QStringLiteral("Terminal"));
        QCOMPARE(window_->palette().color(QPalette::Window), Styles::palette(12).color(QPalette::Window));
        // The whole window wears it, down to the edits.
        QCOMPARE(control<QLineEdit>(*window_, "adiEdit")->palette().color(QPalette::Base),
                 Styles::palette(12).color(QPalette::Base));
    }

    void storedStyle_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("palette");
        QTest::addColumn<QString>("written");
        // An absent key or a non-number falls back to index 0 and writes "0" back; an out-of-range
        // number leaves the combo at -1, writes "-1" and is expected with palette 4.
        QTest::newRow("absent") << "-" << 0 << 0 << "0";
        QTest::newRow("an index") << "3" << 3 << 3 << "3";
        QTest::newRow("not a number") << "mavi" << 0 << 0 << "0";
        QTest::newRow("outside the list") << "25" << -1 << 4 << "-1";
    }

    void storedStyle()
    {
        QFETCH(QString, stored);
        QFETCH(int, index);
        QFETCH(int, palette);
        QFETCH(QString, written);
        // "-" means the style key is not written, so the window starts without a stored value.
        if (stored != QLatin1String("-"))
            fx_->ini().writeString(QStringLiteral("Program"), QStringLiteral("style"), stored);
        start();
        QCOMPARE(control<QComboBox>(*window_, "suiComboBox7")->currentIndex(), index);
        QCOMPARE(window_->palette().color(QPalette::Window), Styles::palette(palette).color(QPalette::Window));
        // The value read back shows what the window writes on start, which is stored even when the
        // key was absent.
        QCOMPARE(fx_->ini().readString(QStringLiteral("Program"), QStringLiteral("style")), written);
    }

    // The settings form's style choice reaches this window as if chosen here.
    void settingsFormAppliesTheStyle()
    {
        start();
        // Acts inside the settings form: it picks index 15 in that form's own style combo and
        // emits activated as a user would; a form without that combo is rejected.
        Dialogs::setModalHandler([](QDialog& form) {
            auto* box = form.findChild<QComboBox*>(QStringLiteral("suiComboBox7"));
            if (!box)
                return int(QDialog::Rejected);
            box->setCurrentIndex(15);
            emit box->activated(15);
            return int(QDialog::Accepted);
        });
        control<QAction>(*window_, "tanimlamalarAction")->trigger();
        // The window's combo, its palette and the stored ini value must all follow the choice made
        // in the other form.
        QCOMPARE(control<QComboBox>(*window_, "suiComboBox7")->currentIndex(), 15);
        QCOMPARE(window_->palette().color(QPalette::Window), Styles::palette(15).color(QPalette::Window));
        QCOMPARE(fx_->ini().readString(QStringLiteral("Program"), QStringLiteral("style")), QStringLiteral("15"));
    }

    void clockShowsDateTimeAndTurkishDay()
    {
        start();
        // The timer slot is called directly so the labels are filled without waiting for Timer3 to
        // fire.
        window_->Timer3Timer();
        const QString shown = control<QLabel>(*window_, "Label16")->text();
        QCOMPARE(control<QLabel>(*window_, "Label39")->text(), shown);
        // Expected shape: "dd.MM.yyyy hh:mm:ss ", a newline, then the Turkish day name of that
        // date.
        const QRegularExpression form(QStringLiteral("^(\\d\\d\\.\\d\\d\\.\\d{4}) \\d\\d:\\d\\d:\\d\\d \\n(.+)$"));
        const QRegularExpressionMatch m = form.match(shown);
        QVERIFY2(m.hasMatch(), qPrintable(shown));
        const QDate date = TurkishFormat::parseShortDate(m.captured(1));
        QCOMPARE(m.captured(2), TurkishFormat::dayName(date));
        // One day of slack keeps the check passing if midnight passes between filling the label
        // and reading the date.
        QVERIFY(qAbs(date.daysTo(QDate::currentDate())) <= 1);
        QVERIFY(window_->findChild<QTimer*>(QStringLiteral("Timer3"))->isActive());
    }

    void aboutBoxShowsTheVersion_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::newRow("toolbar") << "hakkindaButton";
        QTest::newRow("tray") << "trayHakkindaAction";
    }

    void aboutBoxShowsTheVersion()
    {
        QFETCH(QString, opener);
        start();
        QString led;
        QString name;
        // The handler reads the LED label while the about box is open, then presses Escape and
        // returns the form's own result.
        Dialogs::setModalHandler([&](QDialog& form) {
            name = form.objectName();
            led = form.findChild<QLabel*>(QStringLiteral("RzLEDDisplay1"))->text();
            QTest::keyClick(&form, Qt::Key_Escape);
            return form.result();
        });
        if (auto* action = window_->findChild<QAction*>(opener))
            action->trigger();
        else
            QTest::mouseClick(control<QToolButton>(*window_, opener), Qt::LeftButton);
        QCOMPARE(name, QStringLiteral("Thakkindaform"));
        QCOMPARE(led, QStringLiteral("Versiyon 1.26"));
    }

    void toolbarOpensItsForms_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("caption");
        // The trailing space belongs to the form's window title, which is compared exactly.
        QTest::newRow("Yedek Merkezi") << "yedekMerkeziButton" << "Tyedeklemeform" << "YEDEKLEME ";
        QTest::newRow("Gsm Temizle") << "gsmTemizleButton" << "Tgsmtemizleform" << "Gsm Temizleme";
        QTest::newRow("İstek, Öneri ve Şikayet") << "istekOneriButton" << "Tistekoneriform"
                                                 << "Tervandel İstek - Öneri - Şikayet";
    }

    // The toolbar opens these forms by their class names, modally.
    void toolbarOpensItsForms()
    {
        QFETCH(QString, button);
        QFETCH(QString, form);
        QFETCH(QString, caption);
        start();
        QStringList opened;
        Dialogs::setModalHandler([&](QDialog& shown) {
            // Object name and window title are joined with "|" so one comparison checks both and
            // that exactly one form opened.
            opened << shown.objectName() + QLatin1Char('|') + shown.windowTitle();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(control<QToolButton>(*window_, button), Qt::LeftButton);
        QCOMPARE(opened, QStringList{form + QLatin1Char('|') + caption});
    }

    void reportDesignEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("supplied");   // a template file laid into the program folder, or ""
        QTest::addColumn<bool>("loadError");
        // Without a template file the component's load error is the only message and no designer
        // opens.
        QTest::newRow("missing template") << "carilistesiRaporAction" << "" << true;
        QTest::newRow("name in another case") << "stokhareketleriRaporAction" << "raporlar/stokhareketleri.fr3" << false;
        // Each pair names an entry and the file base laid into raporlar as a template for it.
        const std::pair<const char*, const char*> templates[] = {
            {"carilistesiRaporAction", "carilistesi"}, {"caribakiyeRaporAction", "caribakiyeraporu"},
            {"carihareketRaporAction", "carihareketraporu"}, {"carihareketmakbuzuRaporAction", "carihareketmakbuzu"},
            {"caritelefondefteriRaporAction", "caritelefondefteri"}, {"uhtakipRaporAction", "uhtakip"},
            {"stoklistesiRaporAction", "stoklistesi"}, {"toplustokhareketRaporAction", "toplustokhareket"},
            {"stokfiyatlarRaporAction", "stokfiyatlar"}, {"stoketiketRaporAction", "stoketiket"},
            {"faturaRaporAction", "fatura"}, {"faturalarRaporAction", "faturalar"},
            {"siparisfisiRaporAction", "siparisfisi"}, {"servisgirisfisiRaporAction", "servisgirisfisi"},
            {"kasahareketRaporAction", "kasahareketraporu"}};
        for (const auto& [entry, name] : templates)
            QTest::newRow(entry) << QString::fromLatin1(entry) << QStringLiteral("raporlar/%1.fr3").arg(QLatin1String(name))
                                 << false;
        // The service entries open the designer with no error even when no template file is laid
        // down.
        QTest::newRow("service entry, no template") << "servisgirisfisiRaporAction" << "" << false;
        QTest::newRow("service entry, backslash name") << "serviscikisfisiRaporAction" << "raporlar/serviscikisfisi.fr3"
                                                       << false;
    }

    // Each entry loads its template and opens the designer; a missing one is the component's load
    // error, except for the service entries, which check and design whatever the component holds.
    void reportDesignEntries()
    {
        QFETCH(QString, entry);
        QFETCH(QString, supplied);
        QFETCH(bool, loadError);
        if (!supplied.isEmpty()) {
            // The raporlar folder is made under the fixture's folder and a small XML report
            // written there, enough for the component to load.
            QDir().mkpath(fx_->file(QStringLiteral("raporlar")));
            QFile f(fx_->file(supplied));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<report><page paper=\"A4\"><band type=\"reportTitle\" height=\"10\">"
                    "<text x=\"0\" y=\"0\" width=\"90\" height=\"6\">Başlık</text></band></page></report>");
        }
        start();
        Dialogs::clearShown();
        QStringList forms;
        Dialogs::setModalHandler([&](QDialog& form) {
            forms << form.objectName();
            return int(QDialog::Rejected);
        });
        control<QAction>(*window_, entry)->trigger();
        // A load error shows one Error and no form; otherwise nothing is shown and the
        // ReportDesigner form opens once.
        QCOMPARE(Dialogs::shown().size(), loadError ? 1 : 0);
        if (loadError) {
            QCOMPARE(Dialogs::shown().first().kind, Dialogs::Kind::Error);
            QVERIFY(forms.isEmpty());
            return;
        }
        QCOMPARE(forms, QStringList{QStringLiteral("ReportDesigner")});
        // When a file was supplied the component must hold that very file; canonical paths make
        // differing spellings of the same path compare equal.
        if (!supplied.isEmpty())
            QCOMPARE(QFileInfo(window_->frxReport1->fileName()).canonicalFilePath(),
                     QFileInfo(fx_->file(supplied)).canonicalFilePath());
    }

    // Without a walk-in customer the quick sale refuses, whoever presses its button.
    void quickSaleWantsAWalkInCustomer()
    {
        start();
        Dialogs::clearShown();
        // The first click finds no walk-in customer: the refusal is shown and the cari card form
        // is opened through init's handler, which fills the member `opened`.
        QTest::mouseClick(control<QToolButton>(*window_, "hizliSatisButton"), Qt::LeftButton);
        QCOMPARE(texts(), QStringList{NoWalkInCustomer});
        QCOMPARE(opened, QStringList{"Tcarikartform"});   // to make one
        // The row is added without restarting the window, so the second click shows the customer
        // is looked up at click time.
        fx_->db().exec(QStringLiteral("insert into cari (cari_kodu, cari_adi, firma_adi, hcari, silindi) "
                                      "values ('PLM0001', 'Perakende', 'Perakende', 1, 0)"));
        Dialogs::clearShown();
        QTest::mouseClick(control<QToolButton>(*window_, "hizliSatisButton"), Qt::LeftButton);
        QVERIFY(Dialogs::shown().isEmpty());
    }

    // The portal's page comes into the window's own browser on its tab, made visible and current.
    void eInvoicePortalPageOpensOnRequest()
    {
        FakeHttpServer portal;
        // The fake server serves the portal page, and the ini's Servisler/efaturaportal key points
        // the window at it before start().
        portal.setReply("/panel", {200, "<html><body>E-Fatura</body></html>", "text/html; charset=utf-8", 0});
        fx_->ini().writeString(QStringLiteral("Servisler"), QStringLiteral("efaturaportal"),
                               portal.baseUrl() + QStringLiteral("/panel"));
        start();
        auto* pages = control<QTabWidget>(*window_, "anasayfalar");
        QWidget* page = control<QWidget>(*window_, "eFaturaPortalPage");
        const int at = pages->indexOf(page);
        // The portal tab starts hidden, and no web view exists until the entry is triggered.
        QVERIFY(!pages->isTabVisible(at));
        QVERIFY(!window_->findChild<QWebEngineView*>());   // no browser engine until asked for

        const auto panelRequests = [&] {
            int n = 0;
            for (const FakeHttpServer::Request& r : portal.requests())
                n += r.path == "/panel";
            return n;
        };
        // Triggering twice must reuse one view and request the page again each time; QTRY polls up
        // to 20 seconds for the request count to reach 1, then 2.
        for (int opened = 1; opened <= 2; ++opened) {
            control<QAction>(*window_, "eFaturaPortaliAction")->trigger();
            QVERIFY(pages->isTabVisible(at));
            QCOMPARE(pages->currentIndex(), at);
            const QList<QWebEngineView*> views = window_->findChildren<QWebEngineView*>();
            QCOMPARE(views.size(), 1);   // the second time the same browser loads the page again
            QVERIFY(page->isAncestorOf(views.first()));
            QTRY_COMPARE_WITH_TIMEOUT(panelRequests(), opened, 20000);
        }
    }

    // Other screens reach the window and its members through `anaekranform` while it lives.
    void publicMembersForOtherScreens()
    {
        start();
        // While the window lives, the global anaekranform points at it, and its members hold the
        // logged-in user and the two ini files in the fixture's folder.
        QCOMPARE(anaekranform, window_.get());
        QCOMPARE(anaekranform->kullaniciid, fx_->adminId());
        QCOMPARE(anaekranform->ayarini.path(), fx_->file(QStringLiteral("pelmora.ini")));
        QCOMPARE(anaekranform->yetkiini.path(), fx_->file(QStringLiteral("kullanici.ini")));
        QCOMPARE(anaekranform->dolaralis, QStringLiteral("0.0"));
        // The record routines other screens call through the window, the two plain ones among them.
        QCOMPARE(anaekranform->gunfarki(TurkishFormat::shortDate(QDate::currentDate().addDays(-3))), 3);
        // Mode 1 upper-cases with Turkish letters: "i" becomes "İ" and "ı" becomes "I".
        QCOMPARE(anaekranform->harfcevir(QStringLiteral("istanbul ılık"), 1), QStringLiteral("İSTANBUL ILIK"));
        // Both lists are sorted, so only the set of dataset names matters, not the order the
        // report component holds them in.
        QStringList names = anaekranform->frxReport1->datasetNames();
        names.sort();
        QStringList templatesRead{"bankahareketler", "bankalarquery", "carianarapor", "carihareketler", "cariler",
                                     "faturadetay", "faturalar", "frxteknikservis", "hastahareketler", "hizlisiparis",
                                     "kasahareketler", "kasalar", "stokfiyatlar", "stokhareketler", "stoketiketler",
                                     "stoklar", "taksitdetay", "taksitler", "uhtakip", "uygulamatakip"};
        templatesRead.sort();
        QCOMPARE(names, templatesRead);
        window_.reset();
        // Destroying the window clears the global pointer, so other screens cannot reach a
        // destroyed window through it.
        QCOMPARE(anaekranform, nullptr);
    }

private:
    void start()
    {
        // Builds a window logged in as the fixture's admin user; cases that start twice reset
        // window_ first so only one window lives at a time.
        window_ = fx_->start(fx_->adminId());
    }

    std::unique_ptr<MainWindowFixture> fx_;
    std::unique_ptr<Tanaekranform> window_;
    // Filled by init's default modal handler; quickSaleWantsAWalkInCustomer reads it, and
    // openersOpenTheirForms uses its own list instead.
    QStringList opened;   // object names of the modal forms shown
};

QTEST_MAIN(AnaekranTest)
#include "tst_anaekran.moc"
