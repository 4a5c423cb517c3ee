/*
 * Tests Tpaypalform in two ways. It checks the payment address as a pure static function, and it
 * checks that the main window's "Online Ödeme Al" action opens the form, whose browser must
 * request the page from a local FakeHttpServer. init clears customers and their movements and
 * writes an ini with onlineodeme=1. Each customer made by musteri gets one debt movement. The form
 * is shown modally, so the test inspects it inside the modal handler and then rejects it. main
 * prepares the web engine before building QApplication.
 */
#include "app/anaekranform.h"
#include "app/tdm.h"
#include "app/webengine.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "service/paypalform.h"
#include "tests/support/companyfixture.h"
#include "tests/support/fakehttpserver.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QWebEngineView>
#include <memory>

// The online payment page: its address for names that need folding and encoding, and the balance list's
// "Online Ödeme Al" loading it into the form's browser from a local server.
class PaypalFormTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> company_;
    CompanyFixture& c() { return *company_; }

    QAction* onlineOdeme(Tanaekranform& main)
    {
        // The action is found by its text among the grid's actions, and the function returns null
        // if none matches.
        for (QAction* a : main.findChild<DataGrid*>(QStringLiteral("cariListeGrid"))->actions())
            if (a->text() == QStringLiteral("Online Ödeme Al"))
                return a;
        return nullptr;
    }
    void listele(Tanaekranform& main)
    {
        // "TÜMÜ" is chosen before AdvGlassButton1 is clicked, so the list is not narrowed by
        // status.
        main.findChild<QComboBox*>(QStringLiteral("durumCombo"))->setCurrentText(QStringLiteral("TÜMÜ"));
        QTest::mouseClick(main.findChild<QPushButton*>(QStringLiteral("AdvGlassButton1")), Qt::LeftButton);
    }
    int musteri(const QString& adi, const QString& soyadi)
    {
        const int id = c().insert(QStringLiteral("cari"), {{"cari_adi", adi}, {"cari_soyadi", soyadi}, {"firma_adi", adi},
                                                           {"silindi", 0}});
        // One debt of 10 gives the customer a balance movement.
        c().insert(QStringLiteral("carihareketler"), {{"cari", id}, {"borc", "10"}, {"alacak", "0"}, {"tarih", "2024-01-10"}});
        return id;
    }

private slots:
    void initTestCase()
    {
        Dialogs::setTestMode(true);
        company_ = std::make_unique<CompanyFixture>(QStringLiteral("paypal"));
        QVERIFY2(c().ok(), qPrintable(c().error()));
    }
    void init()
    {
        Dialogs::reset();
        c().clear({"cari", "carihareketler"});
        // Every test starts with online payment on unless it writes its own ini.
        c().writeIni(QStringLiteral("[Program]\nonlineodeme=1\n"));
    }
    void cleanup()
    {
        Dialogs::setModalHandler({});
        QVERIFY2(Dialogs::takeUnansweredQuestions().isEmpty(), "a question was left unanswered");
    }
    void cleanupTestCase() { company_.reset(); }

    // Turkish letters folded, blanks, "*" and "?" as dashes, and whatever else could end or split the
    // query percent-encoded.
    void address_data()
    {
        QTest::addColumn<QString>("adi");
        QTest::addColumn<QString>("soyadi");
        QTest::addColumn<QString>("adres");
        const QString s = QStringLiteral("https://odeme.ornek.com/ode");
        QTest::newRow("one word each") << "Ali" << "Öz" << s + "?aciklama=Ali-Oz-Borc-Tutari";
        // Ş folds to S, * and ? become dashes, and a dash separates the two names, giving
        // "S-ukru--Cag".
        QTest::newRow("star and question mark") << "Ş*ükrü?" << "Çağ" << s + "?aciklama=S-ukru--Cag-Borc-Tutari";
        // # and & are encoded as %23 and %26, and the blanks around & become dashes.
        QTest::newRow("hash and ampersand") << "Ayşe#2" << "Kaya & Oğul" << s + "?aciklama=Ayse%232-Kaya-%26-Ogul-Borc-Tutari";
        // İ folds to I, + and % become %2B and %25, and è is encoded as its UTF-8 bytes %C3%A8.
        QTest::newRow("plus, percent, other letters") << "İpek+Su" << "100% Josè" << s + "?aciklama=Ipek%2BSu-100%25-Jos%C3%A8-Borc-Tutari";
        // An empty surname still keeps both separators, giving "Ali--Borc".
        QTest::newRow("no surname") << "Ali" << "" << s + "?aciklama=Ali--Borc-Tutari";
    }
    void address()
    {
        QFETCH(QString, adi);
        QFETCH(QString, soyadi);
        QFETCH(QString, adres);
        QCOMPARE(Tpaypalform::adres(QStringLiteral("https://odeme.ornek.com/ode"), adi, soyadi), adres);
    }

    // The listed customer's page opens in the form's own browser; Esc closes the form.
    void balanceListLoadsThePage()
    {
        FakeHttpServer site;
        site.setReply("/ode", {200, "<html><body>Ödeme</body></html>", "text/html; charset=utf-8", 0});
        // The page address points at the local server, and ayarlarquery is closed after the update
        // so its next use must open it again.
        c().exec(QStringLiteral("update ayarlar set onlineodeme1=:a"), {{"a", site.baseUrl() + QStringLiteral("/ode")}});
        dm->ayarlarquery.close();
        // The trailing * in the surname becomes a dash, which is why the expected path has
        // "Ogul--Borc".
        musteri(QStringLiteral("Ayşe#2"), QStringLiteral("Kaya & Oğul*"));
        Tanaekranform main;
        listele(main);
        QAction* giris = onlineOdeme(main);
        QVERIFY(giris && giris->isEnabled());

        const QByteArray path = "/ode?aciklama=Ayse%232-Kaya-%26-Ogul--Borc-Tutari";
        QString sinif, adres;
        bool fills = false, yuklendi = false, kapandi = false;
        Dialogs::setModalHandler([&](QDialog& form) {
            sinif = form.objectName();
            adres = form.property("odemeadresi").toString();
            auto* view = form.findChild<QWebEngineView*>(QStringLiteral("WebBrowser1"));
            if (!view)
                return int(QDialog::Rejected);
            // The browser must be the only item in the dialog's layout.
            fills = form.layout() && form.layout()->indexOf(view) >= 0 && form.layout()->count() == 1;
            const auto istendi = [&] {
                for (const FakeHttpServer::Request& r : site.requests())
                    if (r.path == path)
                        return true;
                return false;
            };
            // Waits up to 20 seconds for the server to receive exactly this path.
            yuklendi = QTest::qWaitFor(istendi, 20000);
            // Keys go to the view's focus proxy when it has one, since that widget takes keyboard
            // input.
            QWidget* hedef = view->focusProxy() ? view->focusProxy() : view;
            QApplication::setActiveWindow(&form);
            QTest::keyClick(hedef, Qt::Key_Escape);
            kapandi = !form.isVisible();
            return int(QDialog::Rejected);
        });
        giris->trigger();
        QCOMPARE(sinif, QStringLiteral("Tpaypalform"));
        QCOMPARE(adres, site.baseUrl() + QString::fromLatin1(path));
        QVERIFY(fills);
        QVERIFY2(yuklendi, "the page was not asked for");
        QVERIFY(kapandi);
        QVERIFY(shownTexts().isEmpty());
    }

    // Online payment off at this workstation: the entry is not offered, even with a customer listed.
    void entryHiddenWhenTheWorkstationTakesNoPayments_data()
    {
        QTest::addColumn<QString>("onlineodeme");
        QTest::addColumn<bool>("visible");
        QTest::newRow("on") << "1" << true;
        QTest::newRow("off") << "0" << false;
        // A missing key counts as off.
        QTest::newRow("key absent") << "" << false;
    }
    void entryHiddenWhenTheWorkstationTakesNoPayments()
    {
        QFETCH(QString, onlineodeme);
        QFETCH(bool, visible);
        c().writeIni(onlineodeme.isEmpty() ? QStringLiteral("[Program]\n")
                                           : QStringLiteral("[Program]\nonlineodeme=%1\n").arg(onlineodeme));
        musteri(QStringLiteral("Ali"), QStringLiteral("Öz"));
        Tanaekranform main;
        // Visibility is checked both before and after listing, so a listed customer does not turn
        // the entry on.
        QCOMPARE(onlineOdeme(main)->isVisible(), visible);
        listele(main);
        QCOMPARE(onlineOdeme(main)->isVisible(), visible);
        QCOMPARE(onlineOdeme(main)->isEnabled(), visible);   // a hidden entry cannot be triggered by its key either
    }

    // Without a page address there is nothing to open; without a listed customer the entry is off.
    void nothingToOpen()
    {
        // With no page address set, the query is closed so the NULL value takes effect.
        c().exec(QStringLiteral("update ayarlar set onlineodeme1=NULL"));
        dm->ayarlarquery.close();
        Tanaekranform main;
        listele(main);
        // With no customer listed, the entry is off even though online payment is on.
        QVERIFY(!onlineOdeme(main)->isEnabled());
        musteri(QStringLiteral("Ali"), QStringLiteral("Öz"));
        listele(main);
        // Earlier boxes are cleared so that only the trigger's message is compared.
        Dialogs::clearShown();
        onlineOdeme(main)->trigger();
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Online ödeme sayfasının adresi şirket ayarlarında tanımlı değil.")});
    }
};

int main(int argc, char* argv[])
{
    // prepareWebEngine runs before the QApplication is constructed, which is why this file writes
    // its own main instead of using QTEST_MAIN.
    prepareWebEngine();
    QApplication app(argc, argv);
    PaypalFormTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_paypalform.moc"
