/*
 * Tests the TurkishFormat helpers that turn dates, times, money, quantities and decimals into
 * Turkish screen text and back. It also covers Turkish day and month names, Turkish case changes
 * and folding to ASCII. Each test is table-driven: a _data function lists inputs and expected
 * text, and the test feeds each row through one helper. Invalid dates and times, and day or month
 * numbers out of range, must yield an empty string. The parsers must reject any text outside the
 * strict Turkish form.
 */
#include "platform/turkishformats.h"

#include <QLocale>
#include <QTest>

class TurkishFormatsTest : public QObject {
    Q_OBJECT
private slots:
    // A machine set to English must not change what is written or accepted.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void shortDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        // Day and month always take two digits and the year four, separated by points.
        QTest::newRow("leading zeros") << QDate(2024, 3, 5) << "05.03.2024";
        QTest::newRow("two digits") << QDate(1999, 12, 31) << "31.12.1999";
        QTest::newRow("invalid") << QDate() << "";
    }
    void shortDate()
    {
        QFETCH(QDate, date);
        QTEST(TurkishFormat::shortDate(date), "text");
    }

    void longTime_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("leading zeros") << QTime(9, 5, 7) << "09:05:07";
        QTest::newRow("24 hour clock") << QTime(23, 59, 59) << "23:59:59";
        QTest::newRow("midnight") << QTime(0, 0, 0) << "00:00:00";
        // The 999 ms must be dropped, not rounded up to the next second.
        QTest::newRow("milliseconds cut, not rounded") << QTime(12, 0, 0, 999) << "12:00:00";
        QTest::newRow("invalid") << QTime() << "";
    }
    void longTime()
    {
        QFETCH(QTime, time);
        QTEST(TurkishFormat::longTime(time), "text");
    }

    void parseShortDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("as written") << "05.03.2024" << QDate(2024, 3, 5);
        // Reading is looser than writing: one-digit days and months are accepted, and blanks
        // around the text are trimmed.
        QTest::newRow("one-digit day and month") << "5.3.2024" << QDate(2024, 3, 5);
        QTest::newRow("blanks around") << " 29.02.2024 " << QDate(2024, 2, 29);
        // 2024 is a leap year and 2023 is not, so of the two 29 February rows only the first
        // parses.
        QTest::newRow("no leap day") << "29.02.2023" << QDate();
        QTest::newRow("no 31 April") << "31.04.2024" << QDate();
        QTest::newRow("month 13") << "01.13.2024" << QDate();
        // Only day.month.year with points and a four-digit year is accepted. Any other form, even
        // one QDate could read, gives an invalid QDate.
        QTest::newRow("machine order") << "2024-03-05" << QDate();
        QTest::newRow("slashes") << "05/03/2024" << QDate();
        QTest::newRow("two-digit year") << "05.03.24" << QDate();
        QTest::newRow("with a time") << "05.03.2024 10:00" << QDate();
        QTest::newRow("letters") << "aa.bb.cccc" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void parseShortDate()
    {
        QFETCH(QString, text);
        QTEST(TurkishFormat::parseShortDate(text), "date");
    }

    void yearMonthDay_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        // Unlike shortDate, this form drops leading zeros.
        QTest::newRow("no leading zeros") << QDate(2024, 3, 5) << "2024-3-5";
        QTest::newRow("two digits") << QDate(2024, 12, 31) << "2024-12-31";
        QTest::newRow("invalid") << QDate() << "";
    }
    void yearMonthDay()
    {
        QFETCH(QDate, date);
        QTEST(TurkishFormat::yearMonthDay(date), "text");
    }

    void moneyFromDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0,00";
        QTest::newRow("thousands") << 1500.5 << "1.500,50";
        QTest::newRow("millions negative") << -1234567.891 << "-1.234.567,89";
        // 2.675 is stored in binary just below 2.675, yet must print 2,68. Rounding is half away
        // from zero on the value as written, for negatives too.
        QTest::newRow("stored below the half") << 2.675 << "2,68";
        QTest::newRow("stored below the half, negative") << -2.675 << "-2,68";
        QTest::newRow("half a kuruş") << 0.005 << "0,01";
        QTest::newRow("half a kuruş negative") << -0.005 << "-0,01";
        QTest::newRow("just below half a kuruş") << 0.00499 << "0,00";
        // -0.004 rounds to zero and must lose its sign rather than print -0,00.
        QTest::newRow("no negative zero") << -0.004 << "0,00";
        // 999.995 rounds up to 1000, which then needs a thousands point: 1.000,00.
        QTest::newRow("carry into thousands") << 999.995 << "1.000,00";
        QTest::newRow("binary noise") << (0.1 + 0.2) << "0,30";
        QTest::newRow("tiny") << 1e-7 << "0,00";
        // 1e15 must still format in full, with five thousands points and two decimals.
        QTest::newRow("beyond Amount's range") << 1e15 << "1.000.000.000.000.000,00";
    }
    void moneyFromDouble()
    {
        QFETCH(double, value);
        QTEST(TurkishFormat::money(value), "text");
    }

    void moneyFromAmount()
    {
        // 1234,565 sits exactly on the half and rounds up to 1.234,57. -0,005 rounds away from
        // zero to -0,01.
        QCOMPARE(TurkishFormat::money(Amount::parseTurkish(QStringLiteral("1234,565"))), QStringLiteral("1.234,57"));
        QCOMPARE(TurkishFormat::money(Amount::parseTurkish(QStringLiteral("-0,005"))), QStringLiteral("-0,01"));
    }

    void plainDecimal_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << "1500" << "1500";
        // Trailing decimal zeros are dropped, no thousands points are added, and a fourth decimal
        // place is kept.
        QTest::newRow("trailing zeros dropped") << "12,50" << "12,5";
        QTest::newRow("four decimals") << "0,0001" << "0,0001";
        QTest::newRow("negative") << "-0,25" << "-0,25";
        QTest::newRow("zero") << "0" << "0";
    }
    void plainDecimal()
    {
        QFETCH(QString, amount);
        QTEST(TurkishFormat::plainDecimal(Amount::parseTurkish(amount)), "text");
    }

    // A quantity as the screens show it: Turkish decimals without trailing zeros, thousands points.
    void quantity_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 12.0 << "12";
        QTest::newRow("three quarters") << 1.75 << "1,75";
        QTest::newRow("a half") << 93.5 << "93,5";
        QTest::newRow("thousands") << 1234.5 << "1.234,5";
        QTest::newRow("three places kept") << 0.125 << "0,125";
        // At most three decimal places: 2.0005 becomes 2,001, while 0.125 keeps all three.
        QTest::newRow("rounded to three, half away") << 2.0005 << "2,001";
        QTest::newRow("negative") << -2.5 << "-2,5";
        QTest::newRow("binary noise") << (0.1 + 0.2) << "0,3";
        // -0.0001 rounds to zero at three places and must print as a plain 0.
        QTest::newRow("no negative zero") << -0.0001 << "0";
    }
    void quantity()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(TurkishFormat::quantity(value), text);
        // The Amount overload must give the same text as the double overload for every row.
        QCOMPARE(TurkishFormat::quantity(Amount::fromDouble(value)), text);
    }

    void parseDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("good");
        QTest::addColumn<double>("value");
        QTest::newRow("screen total") << "1.234,50" << true << 1234.5;
        QTest::newRow("millions") << "-1.234.567,89" << true << -1234567.89;
        QTest::newRow("whole") << "-3" << true << -3.0;
        QTest::newRow("comma only") << "0,5" << true << 0.5;
        QTest::newRow("no whole part") << ",25" << true << 0.25;
        // The point is always a thousands separator, so 1.500 reads as 1500, never 1.5.
        QTest::newRow("point is thousands") << "1.500" << true << 1500.0;
        QTest::newRow("blanks around") << " 12 " << true << 12.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        // Trailing text, a second comma, an exponent, or a sign or comma with no digits makes the
        // result empty.
        QTest::newRow("currency after") << "12 TL" << false << 0.0;
        QTest::newRow("two commas") << "1,2,3" << false << 0.0;
        QTest::newRow("exponent") << "1e3" << false << 0.0;
        QTest::newRow("sign only") << "-" << false << 0.0;
        QTest::newRow("comma alone") << "," << false << 0.0;
    }
    void parseDecimal()
    {
        QFETCH(QString, text);
        QFETCH(bool, good);
        QFETCH(double, value);
        const auto parsed = TurkishFormat::parseDecimal(text);
        QCOMPARE(parsed.has_value(), good);
        // The value is read only when parsing succeeded; an empty optional is never dereferenced.
        if (good)
            QCOMPARE(*parsed, value);
    }

    void dayName_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        // 4 March 2024 was a Monday, so the seven rows cover one full week in order.
        QTest::newRow("Monday") << QDate(2024, 3, 4) << "Pazartesi";
        QTest::newRow("Tuesday") << QDate(2024, 3, 5) << "Salı";
        QTest::newRow("Wednesday") << QDate(2024, 3, 6) << "Çarşamba";
        QTest::newRow("Thursday") << QDate(2024, 3, 7) << "Perşembe";
        QTest::newRow("Friday") << QDate(2024, 3, 8) << "Cuma";
        QTest::newRow("Saturday") << QDate(2024, 3, 9) << "Cumartesi";
        QTest::newRow("Sunday") << QDate(2024, 3, 10) << "Pazar";
        QTest::newRow("invalid") << QDate() << "";
    }
    void dayName()
    {
        QFETCH(QDate, date);
        QFETCH(QString, name);
        QCOMPARE(TurkishFormat::dayName(date), name);
        // Qt numbers weekdays 1 for Monday through 7 for Sunday, so the number overload must agree
        // with the date overload.
        if (date.isValid())
            QCOMPARE(TurkishFormat::dayName(date.dayOfWeek()), name);
    }

    void dayNumberOutsideTheWeek()
    {
        // 0 and 8 lie outside Qt's 1..7 weekday range and must give an empty name.
        QCOMPARE(TurkishFormat::dayName(0), QString());
        QCOMPARE(TurkishFormat::dayName(8), QString());
    }

    void monthName_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("name");
        const QStringList names{"Ocak", "Şubat", "Mart", "Nisan", "Mayıs", "Haziran",
                                "Temmuz", "Ağustos", "Eylül", "Ekim", "Kasım", "Aralık"};
        // Rows are generated from the list and named after each month, so month m expects names[m
        // - 1].
        for (int m = 1; m <= 12; ++m)
            QTest::newRow(qPrintable(names.at(m - 1))) << m << names.at(m - 1);
        // 0 and 13 fall outside 1..12 and must give an empty name.
        QTest::newRow("zero") << 0 << "";
        QTest::newRow("thirteen") << 13 << "";
    }
    void monthName()
    {
        QFETCH(int, month);
        QTEST(TurkishFormat::monthName(month), "name");
    }

    void changesCaseTheTurkishWay_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("upper");
        // Turkish pairs i with İ and ı with I. A case change without these rules would turn
        // istanbul into ISTANBUL and lose the dot.
        QTest::newRow("dotted i") << "istanbul" << "İSTANBUL";
        QTest::newRow("dotless i") << "ılık" << "ILIK";
        QTest::newRow("both") << "hızlı satış" << "HIZLI SATIŞ";
        QTest::newRow("other Turkish letters") << "çağrı öğün ülkü" << "ÇAĞRI ÖĞÜN ÜLKÜ";
        QTest::newRow("digits and signs") << "a-1/b" << "A-1/B";
    }
    void changesCaseTheTurkishWay()
    {
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        // Each row is checked in both directions, so the mapping must round-trip exactly.
        QCOMPARE(TurkishFormat::toUpper(lower), upper);
        QCOMPARE(TurkishFormat::toLower(upper), lower);
    }

    void foldsToAscii_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ascii");
        QTest::newRow("small letters") << "çağrı şişli öğün ülkü" << "cagri sisli ogun ulku";
        QTest::newRow("capitals") << "ÇAĞRI ŞİŞLİ ÖĞÜN ÜLKÜ IĞDIR" << "CAGRI SISLI OGUN ULKU IGDIR";
        QTest::newRow("dotted capital I") << "İzmir" << "Izmir";
        QTest::newRow("plain ASCII unchanged") << "abc-123 XYZ" << "abc-123 XYZ";
    }
    void foldsToAscii()
    {
        QFETCH(QString, text);
        QTEST(TurkishFormat::foldToAscii(text), "ascii");
    }
};

QTEST_MAIN(TurkishFormatsTest)
#include "tst_turkishformats.moc"
