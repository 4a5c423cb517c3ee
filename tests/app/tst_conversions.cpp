/*
 * Drives the conversion helpers with table-driven cases: day counts, rounding, Turkish letter
 * case, null substitution, splitting, month ends, money text, letter folding and grid clearing.
 * Two helpers read a company database. init gives each test a fresh temporary program folder, so
 * pelmora.ini written by writeIni lands there and is gone by the next test. Database tests build a
 * Company through openCompany; it opens its own test database and points the global dm at a
 * connected data module. cleanup drops the Company, so every database test starts from empty
 * tables.
 */
#include "app/conversions.h"
#include "app/tdm.h"
#include "platform/programfolder.h"
#include "tests/support/testdb.h"

#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// A company database of its own with the data module connected to it.
struct Company {
    // db is declared before data, so the database exists before the module and is destroyed after
    // it.
    TestDb db{QStringLiteral("conv")};
    Tdm data;
    Company()
    {
        // If the test database could not be made, dm is left untouched and openCompany reports
        // db.error() through QVERIFY2.
        if (!db.ok())
            return;
        // The helpers under test reach the database through dm, so it must point at this module
        // before connectMysql and before any helper runs.
        dm = &data;
        data.myLogin = db.rootLogin();
        QString error;
        // A failed connection ends the whole run through qFatal rather than failing a single test.
        if (!data.connectMysql(&error))
            qFatal("cannot connect: %s", qPrintable(error));
    }
};

// Write-only mode truncates the file, so each call replaces any pelmora.ini left in the current
// program folder.
void writeIni(const QString& text)
{
    QFile f(ProgramFolder::file(QStringLiteral("pelmora.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}
}

class ConversionsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> home_;
    // Filled only by tests that need a database and released in cleanup.
    std::unique_ptr<Company> company_;

    void openCompany()
    {
        // Each call builds a new Company, which also replaces one left from an earlier call in the
        // same test.
        company_ = std::make_unique<Company>();
        QVERIFY2(company_->db.ok(), qPrintable(company_->db.error()));
    }

private slots:
    void init()
    {
        // A new directory per test keeps ini files from one test out of the next.
        home_ = std::make_unique<QTemporaryDir>();
        QVERIFY(home_->isValid());
        ProgramFolder::setForTests(home_->path());
    }
    void cleanup() { company_.reset(); }

    void uygulamayoluEndsWithASlash()
    {
        // The helper gives the program folder as an absolute path plus a slash: a folder /tmp/x is
        // expected as "/tmp/x/".
        QCOMPARE(uygulamayolu(), QDir(home_->path()).absolutePath() + QLatin1Char('/'));
    }

    // The rows expect a−b+1 days when a is on or after b, and 0 otherwise. The same day gives 1,
    // and a day later gives 2. 2024-03-01 against 2024-02-28 gives 3 because 29 February lies
    // between them.
    void kalangun_data()
    {
        QTest::addColumn<QDate>("a");
        QTest::addColumn<QDate>("b");
        QTest::addColumn<int>("days");
        QTest::newRow("same day") << QDate(2024, 3, 5) << QDate(2024, 3, 5) << 1;
        QTest::newRow("a a day earlier") << QDate(2024, 3, 4) << QDate(2024, 3, 5) << 0;
        QTest::newRow("a long before") << QDate(2023, 1, 1) << QDate(2024, 3, 5) << 0;
        QTest::newRow("a a day later") << QDate(2024, 3, 6) << QDate(2024, 3, 5) << 2;
        QTest::newRow("across February of a leap year") << QDate(2024, 3, 1) << QDate(2024, 2, 28) << 3;
    }
    void kalangun()
    {
        QFETCH(QDate, a);
        QFETCH(QDate, b);
        QFETCH(int, days);
        QCOMPARE(::kalangun(a, b), days);
    }

    // Dates are built relative to today, so the expected count is the distance without its sign:
    // 40 days ago gives 40, not −40.
    void gunfarki_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("days");
        QTest::newRow("today") << 0 << 0;
        QTest::newRow("in the future") << 5 << 5;
        QTest::newRow("in the past") << -40 << 40;
    }
    void gunfarki()
    {
        QFETCH(int, offset);
        QFETCH(int, days);
        const QDate date = QDate::currentDate().addDays(offset);
        // The text must be in day.month.year form with two-digit day and month.
        QCOMPARE(::gunfarki(date.toString(QStringLiteral("dd.MM.yyyy"))), days);
    }
    void gunfarkiRefusesTextThatIsNotADate()
    {
        // 31 February is no date, and neither is empty text; both must throw
        // std::invalid_argument.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ::gunfarki(QStringLiteral("31.02.2024")));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ::gunfarki(QString()));
    }

    // Halves go down and values above the half go up: 2.25 to one place gives 2.2, and 2.26 gives
    // 2.3. 0.999 to two places carries into the whole part and gives 1.0. Negatives are cut
    // towards zero: −1.239 to two places gives −1.23.
    void yuvarla_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("an exact half goes down") << 1 << 2.25 << 2.2;
        QTest::newRow("carried into the whole part") << 2 << 0.999 << 1.0;
        QTest::newRow("above the half goes up") << 1 << 2.26 << 2.3;
        QTest::newRow("below the half goes down") << 2 << 3.141 << 3.14;
        QTest::newRow("whole number unchanged") << 2 << 7.0 << 7.0;
        QTest::newRow("no decimals") << 0 << 4.7 << 5.0;
        // On the exact decimal, not the binary double: 2.45 is an exact half, -208.1 has nothing to cut.
        QTest::newRow("a half that is a half") << 1 << 2.45 << 2.4;
        QTest::newRow("negative with nothing beyond") << 1 << -208.1 << -208.1;
        QTest::newRow("negative is cut") << 2 << -1.239 << -1.23;
    }
    void yuvarla()
    {
        QFETCH(int, decimals);
        QFETCH(double, value);
        QFETCH(double, expected);
        // QCOMPARE on doubles allows for tiny binary differences, so 2.2 matches the helper's
        // result.
        QCOMPARE(::yuvarla(decimals, value), expected);
    }

    // Modes as the rows use them: 0 lower case, 1 upper case, 2 capitalises only the first
    // character, 3 capitalises after a blank or full stop and lowers the rest, and any other mode
    // returns the text unchanged.
    void harfcevir_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");
        // The dotted/dotless pairs must map i→İ and ı→I, and back.
        QTest::newRow("upper: dotted and dotless i") << "istanbul ılık" << 1 << "İSTANBUL ILIK";
        QTest::newRow("lower: dotted and dotless I") << "İSTANBUL ILIK" << 0 << "istanbul ılık";
        QTest::newRow("title after blank and full stop") << "ali veli.can" << 3 << "Ali Veli.Can";
        QTest::newRow("title lowers the rest") << "ŞİŞLİ ÇARŞI" << 3 << "Şişli Çarşı";
        QTest::newRow("sentence: first letter only") << "ALİ VELİ" << 2 << "Ali veli";
        // Sentence mode looks only at the first character, so a leading blank leaves every letter
        // as it was.
        QTest::newRow("sentence: a blank first stays") << " ali" << 2 << " ali";
        // Q, W and X stay as typed in both directions, while the Turkish letters beside them still
        // change.
        QTest::newRow("Q W X take no part in upper") << "qwx ğ" << 1 << "qwx Ğ";
        QTest::newRow("Q W X take no part in lower") << "QWX Ü" << 0 << "QWX ü";
        QTest::newRow("digits and signs stay") << "a1-b2" << 1 << "A1-B2";
        QTest::newRow("other mode leaves the text") << "Ali" << 4 << "Ali";
    }
    void harfcevir()
    {
        QFETCH(QString, text);
        QFETCH(int, mode);
        QFETCH(QString, expected);
        QCOMPARE(::harfcevir(text, mode), expected);
    }

    // Only a variant whose isNull() is true is replaced by the fallback. Text, including a
    // default-constructed QString held in a variant, and the number 0 come back as given.
    void bosisedeger_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("empty text is not Null") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""));
        QTest::newRow("null QString is text, not Null") << QVariant(QString()) << QVariant(QString());
        QTest::newRow("Null text column") << QVariant(QMetaType::fromType<QString>()) << QVariant(QStringLiteral("yedek"));
        QTest::newRow("Null number column") << QVariant(QMetaType::fromType<int>()) << QVariant(QStringLiteral("yedek"));
        QTest::newRow("invalid") << QVariant() << QVariant(QStringLiteral("yedek"));
        QTest::newRow("zero is a value") << QVariant(0) << QVariant(0);
    }
    void bosisedeger()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        const QVariant result = ::bosisedeger(value, QStringLiteral("yedek"));
        // Checked through text and nullness, because the fallback is a QString even for an int
        // column and the types would not compare equal.
        QCOMPARE(result.toString(), expected.toString());
        QCOMPARE(result.isNull(), expected.isNull());
    }

    // Empty pieces between separators are dropped, but the piece after the last separator is kept
    // even when empty: "A*B**" gives A, B, "". An empty separator leaves the whole text as one
    // item.
    void Parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("empty pieces dropped, empty rest kept") << "A*B**" << "*" << QStringList{"A", "B", ""};
        QTest::newRow("rest kept") << "A*B" << "*" << QStringList{"A", "B"};
        QTest::newRow("leading separator") << "*A" << "*" << QStringList{"A"};
        QTest::newRow("no separator") << "ABC" << "*" << QStringList{"ABC"};
        QTest::newRow("empty text") << "" << "*" << QStringList{""};
        QTest::newRow("longer separator") << "1-*-2-*-" << "-*-" << QStringList{"1", "2", ""};
        QTest::newRow("empty separator") << "A*B" << "" << QStringList{"A*B"};
    }
    void Parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QStringList, items);
        // The list starts with an item, so the comparison proves Parse appends to it instead of
        // clearing it.
        QStringList list{QStringLiteral("önceki")};
        ::Parse(text, separator, list);
        QCOMPARE(list, QStringList{QStringLiteral("önceki")} + items);
    }

    // Gives the last day of the date's month under Gregorian leap rules: 2024 is a leap year,
    // while 2023 and 2100 are not.
    void aysonu_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("end");
        QTest::newRow("February of a leap year") << QDate(2024, 2, 10) << QDate(2024, 2, 29);
        QTest::newRow("February of a common year") << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        QTest::newRow("century is no leap year") << QDate(2100, 2, 1) << QDate(2100, 2, 28);
        QTest::newRow("30-day month") << QDate(2024, 4, 30) << QDate(2024, 4, 30);
        QTest::newRow("December") << QDate(2024, 12, 1) << QDate(2024, 12, 31);
    }
    void aysonu()
    {
        QFETCH(QDate, date);
        QFETCH(QDate, end);
        QCOMPARE(::aysonu(date), end);
    }

    void TarihSetHasNoLeadingZeros()
    {
        // Month and day carry no leading zero: 5 March 2018 becomes "2018-3-5".
        QCOMPARE(TarihSet(QDate(2018, 3, 5)), QStringLiteral("2018-3-5"));
        QCOMPARE(TarihSet(QDate(2018, 12, 25)), QStringLiteral("2018-12-25"));
    }

    // A comma is the decimal mark and points are thousands marks, both on input and output. The
    // result always has two decimals, and −1234567,895 rounds half up to −1.234.567,90.
    void parabicimle_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("decimal comma") << "1234,5" << "1.234,50";
        QTest::newRow("zero") << "0" << "0,00";
        QTest::newRow("negative millions, half up") << "-1234567,895" << "-1.234.567,90";
        QTest::newRow("thousands points accepted") << "1.500,5" << "1.500,50";
    }
    void parabicimle()
    {
        QFETCH(QString, amount);
        QFETCH(QString, shown);
        QCOMPARE(::parabicimle(amount), shown);
    }
    void parabicimleRefusesText()
    {
        // Text that is not an amount must throw std::invalid_argument.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ::parabicimle(QStringLiteral("on lira")));
    }

    void uTurkceHarfYokEtFoldsTheTwelveLetters()
    {
        // Folds the six Turkish letters in both cases to their ASCII base letters; other letters
        // such as â and Q pass through.
        QCOMPARE(uTurkceHarfYokEt(QStringLiteral("ÇĞÖÜİŞ çğöüış âQ")), QStringLiteral("CGOUIS cgouis âQ"));
    }

    // Every cell below row 0 must end with empty text while the title row keeps its texts. The row
    // count stays at 3, so rows are emptied, not removed.
    void gridtemizleKeepsTheTitleRow()
    {
        QTableWidget grid(3, 2);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                grid.setItem(r, c, new QTableWidgetItem(QStringLiteral("%1,%2").arg(r).arg(c)));
        gridtemizle(grid);
        QCOMPARE(grid.item(0, 0)->text(), QStringLiteral("0,0"));
        QCOMPARE(grid.item(0, 1)->text(), QStringLiteral("0,1"));
        for (int r = 1; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                QCOMPARE(grid.item(r, c)->text(), QString());
        QCOMPARE(grid.rowCount(), 3);
    }

    // The expected value is the greatest number among cari_kodu values that start with the prefix
    // and continue with digits only. The prefix defaults to PLM and is matched case-insensitively
    // at the start. Numbers are compared as integers, so PLM10 beats PLM9, and one too large for
    // 64 bits is skipped. With no match, the result is [Program] carikodbas, or 1 when the ini has
    // none.
    void soncarikod_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("newest of two") << "" << QStringList{"PLM0009", "PLM0010"} << qint64(10);
        QTest::newRow("no code: first number") << "" << QStringList{} << qint64(1);
        // STK0005 does not carry the default prefix, so the fallback 0100 from the file gives 100.
        QTest::newRow("no code: first number from the file")
            << "[Program]\ncarikodbas=0100\n" << QStringList{"STK0005"} << qint64(100);
        QTest::newRow("prefix not followed by digits ignored") << "" << QStringList{"PLMX12", "PLM0003"} << qint64(3);
        QTest::newRow("only codes without digits") << "" << QStringList{"PLMX12", "PLM"} << qint64(1);
        QTest::newRow("prefix inside the code ignored") << "" << QStringList{"XPLM0050", "PLM0004"} << qint64(4);
        QTest::newRow("12-digit number") << "" << QStringList{"PLM123456789012", "PLM0001"} << qint64(123456789012);
        QTest::newRow("number past 64 bits ignored") << "" << QStringList{"PLM99999999999999999999", "PLM0002"} << qint64(2);
        QTest::newRow("greatest number, not greatest text") << "" << QStringList{"PLM9", "PLM10"} << qint64(10);
        QTest::newRow("prefix in other case") << "" << QStringList{"plm0007", "PLM0006"} << qint64(7);
        QTest::newRow("own prefix") << "[Program]\ncarikod=MÜŞ\n" << QStringList{"MÜŞ0041", "PLM0099"} << qint64(41);
        // With an empty prefix only codes made wholly of digits count: "0123" gives 123, while
        // "PLM0999" and "12A" are skipped.
        QTest::newRow("empty prefix: digits only")
            << "[Program]\ncarikod=\n" << QStringList{"0123", "PLM0999", "12A"} << qint64(123);
    }
    void soncarikod()
    {
        QFETCH(QString, ini);
        QFETCH(QStringList, codes);
        QFETCH(qint64, expected);
        // The ini is written before openCompany, so it is in place before any code under test
        // runs.
        writeIni(ini);
        openCompany();
        for (const QString& code : codes)
            company_->db.exec(QStringLiteral("insert into cari (cari_kodu) values (:kod)"), {{"kod", code}});
        QCOMPARE(::soncarikod(), expected);
    }
    void soncarikodRefusesAFirstNumberThatIsNoNumber()
    {
        // An empty carikodbas is no number, and with an empty cari table that fallback is what
        // gets read, so the call must throw.
        writeIni(QStringLiteral("[Program]\ncarikodbas=\n"));
        openCompany();
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ::soncarikod());
    }

    // The expected value is the lowest-id kind-2 price of stock 5, as text with a decimal comma
    // and no trailing zeros: 12.50 becomes "12,5". With no such row the result is "0".
    void fiyatcek_data()
    {
        QTest::addColumn<QStringList>("prices");   // "kind:price" in id order, for stock 5
        QTest::addColumn<QString>("expected");
        QTest::newRow("first sales price") << QStringList{"1:3.00", "2:12.50", "2:99"} << "12,5";
        QTest::newRow("no sales price") << QStringList{"1:3.00"} << "0";
        QTest::newRow("no price at all") << QStringList{} << "0";
        QTest::newRow("whole price") << QStringList{"2:1500"} << "1500";
        QTest::newRow("four decimals") << QStringList{"2:0.0001"} << "0,0001";
    }
    void fiyatcek()
    {
        QFETCH(QStringList, prices);
        QFETCH(QString, expected);
        openCompany();
        // A kind-2 price for stock 6 is always present, so a row from another stock must not be
        // picked.
        company_->db.exec(QStringLiteral("insert into stokfiyatlar (stokid, tur, fiyat) values (6, 2, 77)"));
        for (const QString& p : prices)
            company_->db.exec(QStringLiteral("insert into stokfiyatlar (stokid, tur, fiyat) values (5, :tur, :fiyat)"),
                              {{"tur", p.section(':', 0, 0).toInt()}, {"fiyat", p.section(':', 1)}});
        QCOMPARE(::fiyatcek(5), expected);
    }
};

QTEST_MAIN(ConversionsTest)
#include "tst_conversions.moc"
