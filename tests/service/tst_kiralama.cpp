/*
 * Tests the Tkiralamaform rental screen against a company fixture. It checks that the screen opens
 * with only closing enabled, and that a customer id can be taken either by hizlicari or through
 * the customer picker dialog. Tkiralamaform::secilicari is static and outlives any window, so init
 * resets it to 0 and empties cari before each test. cleanup removes any modal handler and fails on
 * a question left unanswered.
 */
#include "app/tdm.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "service/kiralamaform.h"
#include "tests/support/companyfixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

class KiralamaTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> company_;
    CompanyFixture& c() { return *company_; }

    std::unique_ptr<Tkiralamaform> open()
    {
        auto form = std::make_unique<Tkiralamaform>();
        form->show();
        return form;
    }
    // The customer box is found by its object name, suiEdit14. It is read-only, so only the form's
    // code fills it.
    QString musteriKutusu(QWidget& form) { return control<QLineEdit>(form, "suiEdit14")->text(); }

private slots:
    void initTestCase()
    {
        Dialogs::setTestMode(true);
        company_ = std::make_unique<CompanyFixture>(QStringLiteral("kiralama"));
        QVERIFY2(c().ok(), qPrintable(c().error()));
    }
    void init()
    {
        Dialogs::reset();
        c().clear({"cari"});
        // The static id would otherwise carry a customer over from the previous test.
        Tkiralamaform::secilicari = 0;
    }
    void cleanup()
    {
        // Handlers capture test locals, so none may survive into the next test.
        Dialogs::setModalHandler({});
        QVERIFY2(Dialogs::takeUnansweredQuestions().isEmpty(), "a question was left unanswered");
    }
    void cleanupTestCase() { company_.reset(); }

    // A frame: only "Kapat" works; what would store a rental is switched off, so nothing typed is lost.
    void opensAsAFrame()
    {
        auto form = open();
        QCOMPARE(form->windowTitle(), QStringLiteral("Kiralama İşlemleri"));
        QCOMPARE(control<QLabel>(*form, "musteriLabel")->text(), QStringLiteral("Müşteri "));
        QVERIFY(musteriKutusu(*form).isEmpty());
        QVERIFY(control<QLineEdit>(*form, "suiEdit14")->isReadOnly());
        QVERIFY(control<QPushButton>(*form, "kapatButton")->isEnabled());
        for (const char* name : {"silButton", "kaydetButton", "iptalButton", "musteriSecButton", "yeniKayitButton",
                                 "smsGonderButton", "yeniUrunEkleButton"})
            QVERIFY2(!control<QPushButton>(*form, name)->isEnabled(), name);
        QVERIFY(!control<QLineEdit>(*form, "kefilAdiEdit")->isEnabled());
        // Opening the form does not touch the kept id.
        QCOMPARE(Tkiralamaform::secilicari, 0);
    }

    void onlyKapatCloses()
    {
        auto form = open();
        // The form is made active so that key events reach the focused widget.
        QApplication::setActiveWindow(form.get());
        auto* kapat = control<QPushButton>(*form, "kapatButton");
        kapat->setFocus();
        // Escape, whether sent to the focused button or to the form itself, leaves the window
        // open.
        QTest::keyClick(kapat, Qt::Key_Escape);
        QVERIFY(form->isVisible());
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QVERIFY(form->isVisible());
        // Only a real click on Kapat hides it.
        QTest::mouseClick(kapat, Qt::LeftButton);
        QVERIFY(!form->isVisible());
    }

    void hizlicari_data()
    {
        QTest::addColumn<QString>("hangi");   // "var", "silinmis", "yok", or the text itself
        QTest::addColumn<QString>("kutu");
        QTest::addColumn<bool>("alinir");
        QTest::addColumn<QString>("mesaj");
        QTest::addColumn<bool>("hataKutusu");
        QTest::newRow("a customer") << "var" << "Veli Ticaret" << true << "" << false;
        QTest::newRow("a deleted customer is taken too") << "silinmis" << "Eski Firma" << true << "" << false;
        QTest::newRow("no such customer") << "yok" << "Önceki" << false << "Lütfen İşlem Yapacağınız Cariyi Seçiniz." << false;
        // A non-numeric text is refused with an error box, while an unknown id shows a plain
        // message.
        QTest::newRow("not a number") << "12a" << "Önceki" << false << "'12a' geçerli bir tamsayı değil" << true;
    }

    // The picked customer's company name goes into the box and its id is kept; without a customer of
    // that id, or with no id at all, the box and the kept id stay as they were.
    void hizlicari()
    {
        QFETCH(QString, hangi);
        QFETCH(QString, kutu);
        QFETCH(bool, alinir);
        QFETCH(QString, mesaj);
        QFETCH(bool, hataKutusu);
        // onceki is picked first, so every row can check that a failed lookup keeps the earlier
        // box text and id.
        const int onceki = c().insert(QStringLiteral("cari"), {{"cari_adi", "Ayşe"}, {"firma_adi", "Önceki"}});
        const int var = c().insert(QStringLiteral("cari"), {{"cari_adi", "Veli"}, {"firma_adi", "Veli Ticaret"}});
        // The deleted flag is set, yet the data rows expect this customer to be taken as well.
        const int silinmis = c().insert(QStringLiteral("cari"), {{"cari_adi", "Eski"}, {"firma_adi", "Eski Firma"}, {"silindi", 1}});
        // silinmis + 10 is past every inserted id, so no customer has it.
        const int id = hangi == QLatin1String("var") ? var : hangi == QLatin1String("silinmis") ? silinmis : silinmis + 10;
        auto form = open();
        form->hizlicari(QString::number(onceki));
        QCOMPARE(Tkiralamaform::secilicari, onceki);
        form->hizlicari(hangi == QLatin1String("12a") ? hangi : QString::number(id));
        QCOMPARE(musteriKutusu(*form), kutu);
        QCOMPARE(Tkiralamaform::secilicari, alinir ? id : onceki);
        QCOMPARE(shownTexts(), mesaj.isEmpty() ? QStringList{} : QStringList{mesaj});
        if (!mesaj.isEmpty())
            QCOMPARE(Dialogs::shown().first().kind == Dialogs::Kind::Error, hataKutusu);
    }

    // "Müşteri Seç" opens the picker as caller 2, and the customer chosen there becomes the rental's.
    // The button stays off as designed; its handler is the way in.
    void thePickerHandsTheCustomerOver()
    {
        c().insert(QStringLiteral("cari"), {{"cari_adi", "Ali"}, {"firma_adi", "Ali Ticaret"}});
        const int ikinci = c().insert(QStringLiteral("cari"), {{"cari_adi", "Şule"}, {"firma_adi", "Şule Ltd."}});
        auto form = open();
        QStringList acilan;
        Dialogs::setModalHandler([&](QDialog& d) {
            // Records the dialog's object name and its cagiran property, as in "Tcariaraform/2".
            acilan << d.objectName() + QLatin1Char('/') + d.property("cagiran").toString();
            // If dm->islemquery cannot be positioned on ikinci's row, the picker is rejected and
            // nothing is handed over.
            if (!dm->islemquery.locate(QStringLiteral("id"), ikinci))
                return int(QDialog::Rejected);
            control<QPushButton>(d, "XiButton2")->click();
            return int(QDialog::Accepted);
        });
        form->musteriSecButtonClick();
        QCOMPARE(acilan, QStringList{"Tcariaraform/2"});
        QCOMPARE(musteriKutusu(*form), QStringLiteral("Şule Ltd."));
        QCOMPARE(Tkiralamaform::secilicari, ikinci);
        // Kept for the program's lifetime, beyond this window.
        form.reset();
        auto again = open();
        QCOMPARE(Tkiralamaform::secilicari, ikinci);
    }
};

QTEST_MAIN(KiralamaTest)
#include "tst_kiralama.moc"
