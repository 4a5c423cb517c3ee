/*
 * Exercises the quick customer form with a company fixture and scripted dialogs: the code it
 * proposes on opening, the cari row it writes on save, the required boxes, a code taken after
 * opening, and cancel. init empties the ini and the cari table before each test. fill types first
 * name, surname and the gsm digits, kaydet presses the save button, and results are read back by
 * SQL through the fixture.
 */
#include "customers/hizlicariform.h"
#include "platform/dialogs.h"
#include "platform/turkishformats.h"
#include "tests/support/companyfixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {
void fill(QWidget& form, const QString& adi, const QString& soyadi, const QString& gsmDigits)
{
    typeText(control<QLineEdit>(form, "suiEdit1"), adi);
    typeText(control<QLineEdit>(form, "suiEdit2"), soyadi);
    auto* gsm = control<QLineEdit>(form, "suiMaskEdit1");
    // Cursor at 1 puts the typed digits after the mask's fixed 5, so "321234567" is stored as
    // "5321234567".
    gsm->setCursorPosition(1);   // after the fixed 5
    typeText(gsm, gsmDigits);
}

void kaydet(QWidget& form)
{
    QTest::mouseClick(control<QPushButton>(form, "XiButton1"), Qt::LeftButton);
}
}

class HizlicariTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> company_;

    CompanyFixture& c() { return *company_; }
    int rows() { return c().scalar(QStringLiteral("select count(*) from cari")).toInt(); }

private slots:
    void initTestCase()
    {
        Dialogs::setTestMode(true);
        company_ = std::make_unique<CompanyFixture>(QStringLiteral("hizlicari"));
        QVERIFY2(c().ok(), qPrintable(c().error()));
    }
    void init()
    {
        Dialogs::reset();
        c().writeIni(QString());
        c().clear({"cari"});
    }
    void cleanupTestCase() { company_.reset(); }

    // With no codes and carikodbas=0001 the form proposes PLM000002. With PLM000041 and PLM000009,
    // 42 follows the larger number even though 9 was inserted later. After PLM999999 and PLM100000
    // the proposal is PLM100001.
    void proposedCode_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no code yet, first number 0001") << "[Program]\ncarikodbas=0001\n" << QStringList{} << "PLM000002";
        QTest::newRow("next after the newest") << "" << QStringList{"PLM000041", "PLM000009"} << "PLM000042";
        // With no prefix every digit code counts, the ten-digit ones of the service quick page too.
        QTest::newRow("empty prefix and a ten-digit code")
            << "[Program]\ncarikod=\n" << QStringList{"2424000015", "000003"} << "242400";
        QTest::newRow("six nines: the cut candidate is tested like any other")
            << "" << QStringList{"PLM999999", "PLM100000"} << "PLM100001";
    }

    void proposedCode()
    {
        QFETCH(QString, ini);
        QFETCH(QStringList, codes);
        QFETCH(QString, expected);
        c().writeIni(ini);
        for (const QString& code : codes)
            c().insert(QStringLiteral("cari"), {{"cari_kodu", code}});
        Thizlicariform form;
        // Label7 shows the proposed code.
        QCOMPARE(control<QLabel>(form, "Label7")->text(), expected);
        // Computed once: a second form open at the same time proposes the same code.
        Thizlicariform second;
        QCOMPARE(second.carikodu, expected);
    }

    void savesTheRow()
    {
        // il comes from the ini; ilce is absent and falls back to MERKEZ.
        c().writeIni(QStringLiteral("[Program]\nil=ANKARA\n"));
        Thizlicariform form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Hızlı Cari Oluştur"));
        QCOMPARE(control<QLineEdit>(form, "suiEdit3")->text(), QStringLiteral("ANKARA"));
        QCOMPARE(control<QLineEdit>(form, "suiEdit4")->text(), QStringLiteral("MERKEZ"));   // absent key: fallback
        // The surname's quotes are stored verbatim, and firma_adi joins first name and surname
        // with one space.
        fill(form, QStringLiteral("Gülşen"), QStringLiteral("O'Dağ \"Kız\""), QStringLiteral("321234567"));
        control<QCheckBox>(form, "CheckGroup1Sms")->setChecked(true);
        control<QCheckBox>(form, "CheckGroup1Telefon")->setChecked(true);
        kaydet(form);

        // Saving shows only the success box and hides the form.
        QCOMPARE(shownTexts(), QStringList{"İşlem Başarı İle Gerçekleşmiştir"});
        QVERIFY(!form.isVisible());
        QCOMPARE(rows(), 1);
        // The SMS and phone boxes were ticked, so both flags are 1 while email stays 0;
        // kayittarihi is today's short Turkish date.
        const std::pair<const char*, QString> expected[] = {
            {"cari_kodu", "PLM000002"}, {"grup", "MÜŞTERİ"}, {"cari_adi", "Gülşen"}, {"cari_soyadi", "O'Dağ \"Kız\""},
            {"firma_adi", "Gülşen O'Dağ \"Kız\""}, {"gsm", "5321234567"}, {"il", "ANKARA"}, {"ilce", "MERKEZ"},
            {"durum", "1"}, {"smsbilgi", "1"}, {"emailbilgi", "0"}, {"telefonbilgi", "1"},
            {"kayittarihi", TurkishFormat::shortDate(QDate::currentDate())}, {"silindi", "0"}, {"hcari", "0"}};
        for (const auto& [column, value] : expected)
            QCOMPARE(c().scalar(QStringLiteral("select %1 from cari").arg(QString::fromLatin1(column))).toString(), value);
        // kaydeden is left null by this form.
        QVERIFY(c().scalar(QStringLiteral("select kaydeden from cari")).isNull());
    }

    void settingsPresentButEmptyStayEmpty()
    {
        // Keys present with empty values keep the boxes empty, unlike an absent ilce, which falls
        // back to MERKEZ.
        c().writeIni(QStringLiteral("[Program]\nil=\nilce=\n"));
        Thizlicariform form;
        form.show();
        QCOMPARE(control<QLineEdit>(form, "suiEdit3")->text(), QString());
        QCOMPARE(control<QLineEdit>(form, "suiEdit4")->text(), QString());
        form.close();
    }

    void requiredBoxes_data()
    {
        QTest::addColumn<QString>("adi");
        QTest::addColumn<QString>("soyadi");
        QTest::addColumn<int>("rowsAfter");
        // A surname of blanks counts as empty. An untouched gsm box still holds the fixed 5, so it
        // passes and "5" is stored.
        QTest::newRow("no first name") << "" << "Yılmaz" << 0;
        QTest::newRow("surname of blanks") << "Ali" << "   " << 0;
        // The fixed 5 is always there: an untouched gsm box passes.
        QTest::newRow("untouched gsm") << "Ali" << "Yılmaz" << 1;
    }

    void requiredBoxes()
    {
        QFETCH(QString, adi);
        QFETCH(QString, soyadi);
        QFETCH(int, rowsAfter);
        Thizlicariform form;
        form.show();
        fill(form, adi, soyadi, QString());
        kaydet(form);
        QCOMPARE(rows(), rowsAfter);
        // A refusal shows one message and leaves the form open, so it is closed by hand here.
        if (rowsAfter == 0) {
            QCOMPARE(shownTexts(), QStringList{"Lütfen Tüm Alanları Doldurunuz"});
            QVERIFY(form.isVisible());
            form.close();
        } else {
            QCOMPARE(c().scalar(QStringLiteral("select gsm from cari")).toString(), QStringLiteral("5"));
        }
    }

    // PLM000002 was free when the form opened and is taken before saving. The save then stores
    // PLM000003 instead of writing a second PLM000002.
    void codeTakenSinceTheFormOpened()
    {
        Thizlicariform form;
        form.show();
        QCOMPARE(form.carikodu, QStringLiteral("PLM000002"));
        c().insert(QStringLiteral("cari"), {{"cari_kodu", "PLM000002"}});
        fill(form, QStringLiteral("Ali"), QStringLiteral("Veli"), QStringLiteral("321234567"));
        kaydet(form);
        QCOMPARE(c().scalar(QStringLiteral("select count(*) from cari where cari_kodu='PLM000002'")).toInt(), 1);
        QCOMPARE(c().scalar(QStringLiteral("select cari_kodu from cari where cari_adi='Ali'")).toString(),
                 QStringLiteral("PLM000003"));
    }

    // XiButton2 closes the filled form and writes no row.
    void vazgecWritesNothing()
    {
        Thizlicariform form;
        form.show();
        fill(form, QStringLiteral("Ali"), QStringLiteral("Veli"), QStringLiteral("321234567"));
        QTest::mouseClick(control<QPushButton>(form, "XiButton2"), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(rows(), 0);
    }
};

QTEST_MAIN(HizlicariTest)
#include "tst_hizlicari.moc"
