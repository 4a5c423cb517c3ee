/*
 * Checks the Amount value type against tables of cases: reading and writing Turkish text (point
 * for thousands, comma for decimals), rounding half away from zero, conversion from doubles, SQL
 * decimal text and QVariants, and overflow in arithmetic. Amounts are held as whole units of one
 * ten-thousandth, as the tables show: "0,0001" is one unit and "-3" is -30000. Each slot ending in
 * _data fills a table, and QtTest runs the slot of the same name without the suffix once per row.
 * The last slot stores amounts in a DECIMAL column of a TestDb database and reads them back, so it
 * needs that server.
 */
#include "platform/amount.h"
#include "tests/support/testdb.h"

#include <QSqlQuery>
#include <QTest>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {
constexpr qint64 MaxUnits = std::numeric_limits<qint64>::max();
// Negating this value has no qint64 result, which arithmeticRaisesOnOverflow expects to throw;
// formatting it still works.
constexpr qint64 MinUnits = std::numeric_limits<qint64>::min();

// units() is std::int64_t (long), the tables hold qint64 (long long): QTEST needs one type.
qint64 unitsOf(Amount a)
{
    return a.units();
}
}

class AmountTest : public QObject {
    Q_OBJECT
private slots:
    void parsesTurkishText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("units");
        // Worked: 1500,50 lira times 10000 units per lira gives 15005000.
        QTest::newRow("thousands and decimals") << "1.500,50" << qint64(15005000);
        QTest::newRow("no thousands point") << "1500,5" << qint64(15005000);
        QTest::newRow("whole negative") << "-3" << qint64(-30000);
        QTest::newRow("plus sign") << "+12" << qint64(120000);
        QTest::newRow("one unit") << "0,0001" << qint64(1);
        // A point followed by exactly three digits is a thousands separator, never a decimal
        // point, so this is 1500 lira.
        QTest::newRow("point is thousands") << "1.500" << qint64(15000000);
        QTest::newRow("millions") << "-1.234.567,89" << qint64(-12345678900);
        QTest::newRow("surrounding blanks") << "  7,25 " << qint64(72500);
        // Half a unit rounds up, and its negative rounds down to -1, so ties go away from zero
        // rather than to the even neighbour.
        QTest::newRow("fifth decimal half up") << "0,00005" << qint64(1);
        QTest::newRow("fifth decimal half away from zero") << "-0,00005" << qint64(-1);
        QTest::newRow("fifth decimal below half") << "0,000049999" << qint64(0);
        // 9,99995 is 99999,5 units, which rounds to 100000, that is 10 lira.
        QTest::newRow("rounding carries into lira") << "9,99995" << qint64(100000);
        // This is qint64's largest value written as lira, with full grouping.
        QTest::newRow("largest") << "922.337.203.685.477,5807" << MaxUnits;
        // The table goes down only to -MaxUnits and is written without grouping, which shows that
        // the points are optional.
        QTest::newRow("most negative accepted") << "-922337203685477,5807" << -MaxUnits;
    }
    void parsesTurkishText()
    {
        QFETCH(QString, text);
        QFETCH(qint64, units);
        // The optional-returning and the throwing parsers must agree on every row.
        const auto a = Amount::tryParseTurkish(text);
        QVERIFY(a.has_value());
        QCOMPARE(unitsOf(*a), units);
        QCOMPARE(unitsOf(Amount::parseTurkish(text)), units);
    }

    void refusesBadTurkishText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("letters") << "abc";
        QTest::newRow("trailing letters") << "12TL";
        QTest::newRow("sign only") << "-";
        QTest::newRow("comma only") << ",";
        QTest::newRow("two commas") << "1,2,3";
        // Contrast with "1.500": a point that is not followed by a group of three is refused, not
        // read as a decimal point.
        QTest::newRow("point as decimal") << "1.50";
        QTest::newRow("point as decimal, long whole") << "1500.50";
        QTest::newRow("group of four") << "1.5000,00";
        QTest::newRow("group of two") << "12.34,5";
        QTest::newRow("point after comma") << "1,5.000";
        QTest::newRow("exponent") << "1e3";
        QTest::newRow("double sign") << "--1";
        QTest::newRow("inner blank") << "1 500";
        // One unit past MaxUnits.
        QTest::newRow("just past the largest") << "922337203685477,5808";
        // The fifth decimal rounds this up to ,5808, which is one unit past the range, so rounding
        // is checked against the range too.
        QTest::newRow("rounding past the largest") << "922337203685477,58075";
        QTest::newRow("far too large") << "99999999999999999999";
    }
    void refusesBadTurkishText()
    {
        QFETCH(QString, text);
        QVERIFY(!Amount::tryParseTurkish(text).has_value());
        // parseTurkish must throw std::invalid_argument; QFAIL is reached only when nothing is
        // thrown. The message must start with the Turkish prefix and quote the rejected text.
        try {
            Amount::parseTurkish(text);
            QFAIL("parseTurkish accepted bad text");
        } catch (const std::invalid_argument& e) {
            const QString message = QString::fromUtf8(e.what());
            QVERIFY2(message.startsWith(QStringLiteral("Geçersiz tutar")), qPrintable(message));
            QVERIFY2(message.contains(text), qPrintable(message));
        }
    }

    void formatsTurkish_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("text");
        // toTurkish with no argument writes two decimals and always groups by thousands.
        QTest::newRow("zero") << qint64(0) << "0,00";
        QTest::newRow("thousands") << qint64(15005000) << "1.500,50";
        QTest::newRow("millions negative") << qint64(-12345678900) << "-1.234.567,89";
        QTest::newRow("three digits, no point") << qint64(9990000) << "999,00";
        // 50 units is 0,005 lira, which rounds to one kuruş.
        QTest::newRow("half a kuruş up") << qint64(50) << "0,01";
        QTest::newRow("half a kuruş away from zero") << qint64(-50) << "-0,01";
        QTest::newRow("below half") << qint64(49) << "0,00";
        // -49 rounds to zero, and a zero result is written without a minus sign.
        QTest::newRow("below half negative has no sign") << qint64(-49) << "0,00";
        // 999,9995 rounds to 1000,00, and the carry adds a thousands group.
        QTest::newRow("carry into thousands") << qint64(9999950) << "1.000,00";
        QTest::newRow("largest") << MaxUnits << "922.337.203.685.477,58";
        // MinUnits, ending in ,5808, rounds to ,58 and formats without overflow.
        QTest::newRow("most negative") << MinUnits << "-922.337.203.685.477,58";
    }
    void formatsTurkish()
    {
        QFETCH(qint64, units);
        QTEST(Amount::fromUnits(units).toTurkish(), "text");
    }

    void formatsWithChosenDecimals_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // 15000 units is 1,5 lira; with zero decimals it rounds to 2.
        QTest::newRow("none, half up") << qint64(15000) << 0 << "2";
        QTest::newRow("none, half away from zero") << qint64(-15000) << 0 << "-2";
        QTest::newRow("all four") << qint64(12345) << 4 << "1,2345";
        // 1,2345 at three decimals rounds half away to 1,235.
        QTest::newRow("three") << qint64(12345) << 3 << "1,235";
    }
    void formatsWithChosenDecimals()
    {
        QFETCH(qint64, units);
        QFETCH(int, decimals);
        QTEST(Amount::fromUnits(units).toTurkish(decimals), "text");
    }

    // rounded keeps the value in units with the digits past the chosen decimal place set to zero:
    // 26750 (2,675) becomes 26800 (2,68), and 25000 (2,5) at zero decimals becomes 30000.
    void roundsHalfAwayFromZero_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<qint64>("rounded");
        QTest::newRow("0,005 up") << qint64(50) << 2 << qint64(100);
        QTest::newRow("-0,005 down") << qint64(-50) << 2 << qint64(-100);
        QTest::newRow("0,0049 to zero") << qint64(49) << 2 << qint64(0);
        QTest::newRow("-0,0049 to zero") << qint64(-49) << 2 << qint64(0);
        QTest::newRow("2,675 up") << qint64(26750) << 2 << qint64(26800);
        QTest::newRow("-2,675 down") << qint64(-26750) << 2 << qint64(-26800);
        QTest::newRow("whole lira") << qint64(25000) << 0 << qint64(30000);
    }
    void roundsHalfAwayFromZero()
    {
        QFETCH(qint64, units);
        QFETCH(int, decimals);
        QTEST(unitsOf(Amount::fromUnits(units).rounded(decimals)), "rounded");
    }

    // The expected values follow the double's shortest written decimal, not its exact binary
    // value: 0.00015 is 1,5 units as written, so it gives 2 units, and 0.1 + 0.2 gives exactly
    // 3000.
    void fromDoubleRoundsTheWrittenDecimal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("units");
        QTest::newRow("exact") << 1500.5 << qint64(15005000);
        QTest::newRow("stored just below the half") << 0.00015 << qint64(2);
        QTest::newRow("negative just below the half") << -0.00015 << qint64(-2);
        QTest::newRow("sum with binary noise") << (0.1 + 0.2) << qint64(3000);
        QTest::newRow("negative zero") << -0.0 << qint64(0);
    }
    void fromDoubleRoundsTheWrittenDecimal()
    {
        QFETCH(double, value);
        QTEST(unitsOf(Amount::fromDouble(value)), "units");
    }

    void fromDoubleRefusesWhatDoesNotFit_data()
    {
        QTest::addColumn<double>("value");
        // 1e15 lira is 1e19 units, beyond qint64's largest value of about 9.22e18. NaN and
        // infinity are refused with the same std::out_of_range.
        QTest::newRow("too large") << 1e15;
        QTest::newRow("too small") << -1e15;
        QTest::newRow("not a number") << std::nan("");
        QTest::newRow("infinite") << HUGE_VAL;
    }
    void fromDoubleRefusesWhatDoesNotFit()
    {
        QFETCH(double, value);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, Amount::fromDouble(value));
    }

    void sqlTextRoundTrips_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("sql");
        // toSql writes a point, no grouping and always four decimals, so the text matches the
        // column's scale.
        QTest::newRow("decimals") << qint64(15005000) << "1500.5000";
        QTest::newRow("negative whole") << qint64(-30000) << "-3.0000";
        QTest::newRow("one unit") << qint64(1) << "0.0001";
        QTest::newRow("minus one unit") << qint64(-1) << "-0.0001";
        QTest::newRow("zero") << qint64(0) << "0.0000";
        QTest::newRow("largest") << MaxUnits << "922337203685477.5807";
    }
    void sqlTextRoundTrips()
    {
        QFETCH(qint64, units);
        QFETCH(QString, sql);
        QCOMPARE(Amount::fromUnits(units).toSql(), sql);
        const auto back = Amount::tryParseSql(sql);
        QVERIFY(back.has_value());
        QCOMPARE(unitsOf(*back), units);
    }

    void readsSqlText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("good");
        QTest::addColumn<qint64>("units");
        QTest::newRow("server decimal") << "152.5424" << true << qint64(1525424);
        QTest::newRow("whole") << "-3" << true << qint64(-30000);
        // Extra decimals are rounded, not refused: 1,000050 is 10000,5 units, which rounds to
        // 10001.
        QTest::newRow("six decimals rounded") << "1.000050" << true << qint64(10001);
        QTest::newRow("exponent") << "1e2" << false << qint64(0);
        QTest::newRow("decimal comma") << "1,5" << false << qint64(0);
        QTest::newRow("two points") << "1.2.3" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        // One unit past MaxUnits.
        QTest::newRow("out of range") << "922337203685477.5808" << false << qint64(0);
    }
    void readsSqlText()
    {
        QFETCH(QString, text);
        QFETCH(bool, good);
        QFETCH(qint64, units);
        const auto a = Amount::tryParseSql(text);
        QCOMPARE(a.has_value(), good);
        if (good)
            QCOMPARE(unitsOf(*a), units);
    }

    void fromVariantReadsWhatTheDriverGives_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("units");
        QTest::newRow("exact decimal text") << QVariant(QStringLiteral("152.5424")) << qint64(1525424);
        // A null value, untyped or typed, reads as zero instead of throwing.
        QTest::newRow("null") << QVariant() << qint64(0);
        QTest::newRow("typed null") << QVariant(QMetaType::fromType<QString>()) << qint64(0);
        QTest::newRow("int") << QVariant(3) << qint64(30000);
        QTest::newRow("long long") << QVariant(qlonglong(-7)) << qint64(-70000);
        QTest::newRow("double") << QVariant(2.5) << qint64(25000);
        QTest::newRow("an amount") << QVariant::fromValue(Amount::fromUnits(42)) << qint64(42);
    }
    void fromVariantReadsWhatTheDriverGives()
    {
        QFETCH(QVariant, value);
        QTEST(unitsOf(Amount::fromVariant(value)), "units");
    }

    void fromVariantRaisesOnWhatDoesNotFit_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("junk text") << QVariant(QStringLiteral("abc"));
        // 1e15 lira does not fit in units whether it arrives as text, as an integer or as a
        // double; any std::exception is accepted.
        QTest::newRow("text out of range") << QVariant(QStringLiteral("1000000000000000"));
        QTest::newRow("long long out of range") << QVariant(qlonglong(1000000000000000LL));
        QTest::newRow("unsigned out of range") << QVariant(qulonglong(std::numeric_limits<qulonglong>::max()));
        QTest::newRow("double out of range") << QVariant(1e300);
    }
    void fromVariantRaisesOnWhatDoesNotFit()
    {
        QFETCH(QVariant, value);
        QVERIFY_THROWS_EXCEPTION(std::exception, Amount::fromVariant(value));
    }

    // Every operation whose exact result leaves the qint64 range throws std::overflow_error
    // instead of wrapping around.
    void arithmeticRaisesOnOverflow()
    {
        const Amount largest = Amount::fromUnits(MaxUnits);
        const Amount smallest = Amount::fromUnits(MinUnits);
        const Amount unit = Amount::fromUnits(1);
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, largest + unit);
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, smallest - unit);
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, -smallest);
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, largest.mul(2));
        // Rounding ,5807 up to a whole lira would pass the largest value.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, largest.rounded(0));
        Amount sum = largest;
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, sum += unit);
        // The compound assignment computes before it stores, so a throw leaves the left side
        // unchanged.
        QCOMPARE(sum, largest);   // a refused sum leaves the total as it was
        // Here the intermediate value stays in range, so this chain succeeds.
        QCOMPARE(unitsOf(largest - unit + unit), MaxUnits);
    }

    // The amount written as bound text comes back from a DECIMAL column unchanged.
    void decimalColumnRoundTrips()
    {
        TestDb db(QStringLiteral("amount"), TestDb::Content::Empty);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // decimal(15,4) leaves 11 integer digits, enough for each amount below.
        db.exec(QStringLiteral("create table tutarlar (id int auto_increment primary key, tutar decimal(15,4))"));
        const QList<Amount> amounts{Amount::parseTurkish(QStringLiteral("152,5424")),
                                    Amount::parseTurkish(QStringLiteral("-1.234.567.890,0001")),
                                    Amount::parseTurkish(QStringLiteral("99.999.999.999,9999"))};
        for (const Amount& a : amounts)
            db.exec(QStringLiteral("insert into tutarlar (tutar) values (:t)"), {{QStringLiteral("t"), a.toSql()}});
        // A second named connection reads the rows, so the values come back from the server and
        // not from the inserting session.
        QSqlQuery q(db.connect(QStringLiteral("amountread")));
        QVERIFY(q.exec(QStringLiteral("select tutar from tutarlar order by id")));
        for (const Amount& a : amounts) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), a.toSql());   // exact text, not a double
            // fromVariant on whatever the driver returns must rebuild the same Amount.
            QCOMPARE(Amount::fromVariant(q.value(0)), a);
        }
    }
};

QTEST_MAIN(AmountTest)
#include "tst_amount.moc"
