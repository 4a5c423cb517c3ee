/*
 * Checks ColumnLimits, which reads a table's column types from the server and answers whether an
 * Amount or a text fits a column, builds Turkish refusal messages, and keeps what it read for each
 * connection until forget(). initTestCase creates one table t with a column of each kind, and
 * every later slot uses that shared connection, so it has to run first. Amount and text cases also
 * insert the value through serverAccepts, so each answer from the limits is compared with what the
 * server really stores. Table and column names are matched regardless of case, and an unknown
 * column or table, or a SQLite connection, gives no limit.
 */
#include "platform/columnlimits.h"
#include "tests/support/testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <memory>

// Limits are read from the server's own description of the columns, so every case is checked against
// what a strict session then really accepts.
class ColumnLimitsTest : public QObject {
    Q_OBJECT
private:
    // Owns the test database for the whole run. conn_ stays open across slots, so limits cached
    // for it carry from one slot to the next.
    std::unique_ptr<TestDb> db_;
    QSqlDatabase conn_;

    // The column name is written into the SQL, and the value is bound. The delete runs whether or
    // not the insert succeeded, so every check starts with an empty table.
    bool serverAccepts(const QString& column, const QVariant& value)
    {
        QSqlQuery q(conn_);
        q.prepare(QStringLiteral("insert into t (%1) values (:v)").arg(column));
        q.bindValue(QStringLiteral(":v"), value);
        const bool ok = q.exec();
        QSqlQuery(conn_).exec(QStringLiteral("delete from t"));
        return ok;
    }

private slots:
    void initTestCase()
    {
        db_ = std::make_unique<TestDb>(QStringLiteral("collim"), TestDb::Content::Empty);
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        conn_ = db_->connect(QStringLiteral("limits"));
        QSqlQuery q(conn_);
        // The utf8mb4 charset with Turkish collation makes varchar and char lengths count
        // characters, including Turkish and astral letters.
        QVERIFY2(q.exec(QStringLiteral(
                     "create table t (id int auto_increment primary key, tutar decimal(15,4), kisa decimal(10,2) not null default 0, "
                     "oran decimal(5,2) unsigned, adet int(11), kucuk smallint(6), bayrak tinyint(1) unsigned, buyuk bigint, "
                     "ad varchar(10), kod char(3), notlar text, tarih date, kesir double) "
                     "default charset=utf8mb4 collate=utf8mb4_turkish_ci")),
                 qPrintable(q.lastError().text()));
    }

    void describesColumns()
    {
        // Upper-case names find the lower-case table and column.
        const auto tutar = ColumnLimits::find(conn_, QStringLiteral("T"), QStringLiteral("TUTAR"));
        QVERIFY(tutar);
        QCOMPARE(tutar->kind, ColumnLimit::Kind::Decimal);
        QCOMPARE(tutar->precision, 15);
        QCOMPARE(tutar->scale, 4);
        QCOMPARE(tutar->largestText(), QStringLiteral("99.999.999.999,9999"));
        QCOMPARE(tutar->smallestText(), QStringLiteral("-99.999.999.999,9999"));

        const auto kisa = ColumnLimits::find(conn_, QStringLiteral("t"), QStringLiteral("kisa"));
        QVERIFY(kisa && !kisa->nullable);

        const auto ad = ColumnLimits::find(conn_, QStringLiteral("t"), QStringLiteral("ad"));
        QVERIFY(ad);
        QCOMPARE(ad->kind, ColumnLimit::Kind::Text);
        QCOMPARE(ad->maxLength, 10);

        const auto kucuk = ColumnLimits::find(conn_, QStringLiteral("t"), QStringLiteral("kucuk"));
        QVERIFY(kucuk);
        QCOMPARE(kucuk->kind, ColumnLimit::Kind::Integer);
        QCOMPARE(kucuk->largestText(), QStringLiteral("32.767"));
        // A date column is Kind::Other and a double is Kind::Float; find is dereferenced directly
        // because both columns exist.
        QCOMPARE(ColumnLimits::find(conn_, QStringLiteral("t"), QStringLiteral("tarih"))->kind, ColumnLimit::Kind::Other);
        QCOMPARE(ColumnLimits::find(conn_, QStringLiteral("t"), QStringLiteral("kesir"))->kind, ColumnLimit::Kind::Float);

        // A missing column and a missing table both give an empty result instead of throwing.
        QVERIFY(!ColumnLimits::find(conn_, QStringLiteral("t"), QStringLiteral("yok")));
        QVERIFY(!ColumnLimits::find(conn_, QStringLiteral("yok"), QStringLiteral("ad")));
    }

    // Each amount is also inserted, so the limit and the strict server agree on every edge.
    void amountsAgreeWithTheServer_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("fits");
        // Each row gives the column, the amount as a user types it, and whether it fits, which
        // both the limit and the server must agree on.
        QTest::newRow("largest of 15,4") << "tutar" << "99.999.999.999,9999" << true;
        QTest::newRow("one past 15,4") << "tutar" << "100.000.000.000" << false;
        QTest::newRow("most negative of 15,4") << "tutar" << "-99.999.999.999,9999" << true;
        QTest::newRow("past negative 15,4") << "tutar" << "-100.000.000.000" << false;
        QTest::newRow("largest of 10,2") << "kisa" << "99.999.999,99" << true;
        // Both the limit and the server round to the column's scale first: ,995 becomes
        // 100.000.000,00 and no longer fits in 8 integer digits, while ,994 rounds down and fits.
        QTest::newRow("rounds past 10,2") << "kisa" << "99.999.999,995" << false;
        QTest::newRow("rounds within 10,2") << "kisa" << "99.999.999,994" << true;
        // An unsigned decimal refuses any negative value.
        QTest::newRow("unsigned negative") << "oran" << "-1" << false;
        QTest::newRow("unsigned largest") << "oran" << "999,99" << true;
        QTest::newRow("int largest") << "adet" << "2147483647" << true;
        QTest::newRow("int one past") << "adet" << "2147483648" << false;
        QTest::newRow("int smallest") << "adet" << "-2147483648" << true;
        QTest::newRow("smallint past") << "kucuk" << "32768" << false;
        QTest::newRow("tinyint unsigned largest") << "bayrak" << "255" << true;
        QTest::newRow("tinyint unsigned past") << "bayrak" << "256" << false;
        QTest::newRow("bigint huge amount") << "buyuk" << "99999999999" << true;
    }
    void amountsAgreeWithTheServer()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(bool, fits);
        const Amount a = Amount::parseTurkish(typed);
        const auto limit = ColumnLimits::find(conn_, QStringLiteral("t"), column);
        QVERIFY(limit);
        QCOMPARE(limit->fits(a), fits);
        // An integer column is given the amount rounded to whole lira, as units divided by
        // Amount::Scale and bound as a number. Other columns get the SQL decimal text.
        const QVariant bound = limit->kind == ColumnLimit::Kind::Integer ? QVariant(qlonglong(a.rounded(0).units() / Amount::Scale))
                                                                        : QVariant(a.toSql());
        QCOMPARE(serverAccepts(column, bound), fits);
    }

    void textsAgreeWithTheServer_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        // Ten Turkish letters are more than ten bytes in UTF-8 but fit varchar(10), because the
        // limit counts characters.
        QTest::newRow("ten letters") << "ad" << "ŞĞÜİÇÖışğü" << true;
        QTest::newRow("eleven letters") << "ad" << "abcdefghijk" << false;
        QTest::newRow("char of three") << "kod" << "ABC" << true;
        QTest::newRow("char of four") << "kod" << "ABCD" << false;
        // Each emoji is two QChars but one character to the server, so ten of them fit varchar(10)
        // just as the limit reports.
        QTest::newRow("astral letters count once") << "ad" << QString::fromUtf8("😀😀😀😀😀😀😀😀😀😀") << true;
        // A TEXT column is limited in bytes (65535). U+015F takes two bytes in UTF-8, so 20000 of
        // them (40000 bytes) fit and 40000 of them (80000 bytes) do not.
        QTest::newRow("long memo") << "notlar" << QString(20000, QChar(0x015f)) << true;
        QTest::newRow("memo past its bytes") << "notlar" << QString(40000, QChar(0x015f)) << false;
    }
    void textsAgreeWithTheServer()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(bool, fits);
        const auto limit = ColumnLimits::find(conn_, QStringLiteral("t"), column);
        QVERIFY(limit);
        QCOMPARE(limit->fitsText(text), fits);
        QCOMPARE(serverAccepts(column, text), fits);
    }

    void checksRaiseTurkishMessages()
    {
        try {
            // The range in the message is shown as money, with two decimals, even though the
            // column has four.
            ColumnLimits::checkAmount(conn_, QStringLiteral("t"), QStringLiteral("tutar"), Amount::parseTurkish("100.000.000.000"),
                                      QStringLiteral("Tutar"));
            QFAIL("no refusal");
        } catch (const std::invalid_argument& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("\"Tutar\" alanına -99.999.999.999,99 ile 99.999.999.999,99 arasında bir değer giriniz."));
        }
        try {
            ColumnLimits::checkText(conn_, QStringLiteral("t"), QStringLiteral("ad"), QString(11, QLatin1Char('a')), QStringLiteral("Adı"));
            QFAIL("no refusal");
        } catch (const std::invalid_argument& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("\"Adı\" alanı en fazla 10 karakter olabilir."));
        }
        try {
            // This value is far past smallint, and the message shows the column's grouped range.
            ColumnLimits::checkInteger(conn_, QStringLiteral("t"), QStringLiteral("kucuk"), 99999999999LL, QStringLiteral("Adet"));
            QFAIL("no refusal");
        } catch (const std::invalid_argument& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("\"Adet\" alanına -32.768 ile 32.767 arasında bir değer giriniz."));
        }
        // What fits, and a column that is not known, pass.
        ColumnLimits::checkAmount(conn_, QStringLiteral("t"), QStringLiteral("tutar"), Amount::parseTurkish("1.500,50"), QStringLiteral("Tutar"));
        // A column that the limits do not know is not checked, so nothing is thrown.
        ColumnLimits::checkText(conn_, QStringLiteral("t"), QStringLiteral("yok"), QString(500, QLatin1Char('a')), QStringLiteral("Yok"));
    }

    // A line amount past its column: what it came to and the limit as money is read (two decimals), a
    // quantity as a quantity, and the advice by the sign of what it came to.
    void derivedRefusals_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("money");
        QTest::addColumn<QString>("message");
        // As money, the result and the limit are written with two decimals. A result past the top
        // advises a smaller quantity, and one below the bottom (the next row, -100.000.000,004
        // shown as -100.000.000,00) advises one nearer zero.
        QTest::newRow("amount past the top") << "tutar" << 123456789012.5 << true
                                             << "\"Miktarı\" ile satırın ara toplamı 123.456.789.012,50 olur; bir satırın ara toplamı en çok"
                                                " 99.999.999.999,99 olabilir. Lütfen daha küçük bir miktar yazınız.";
        QTest::newRow("amount past the bottom") << "kisa" << -100000000.004 << true
                                                << "\"Miktarı\" ile satırın ara toplamı -100.000.000,00 olur; bir satırın ara toplamı en az"
                                                   " -99.999.999,99 olabilir. Lütfen sıfıra daha yakın bir miktar yazınız.";
        // 1e20 is beyond anything an Amount can hold, yet the message still writes it out in full.
        QTest::newRow("beyond any amount") << "tutar" << 1e20 << true
                                           << "\"Miktarı\" ile satırın ara toplamı 100.000.000.000.000.000.000,00 olur; bir satırın ara"
                                              " toplamı en çok 99.999.999.999,99 olabilir. Lütfen daha küçük bir miktar yazınız.";
        // With money false the result keeps its own decimals (,5), while the limit is still shown
        // with two.
        QTest::newRow("a quantity keeps its decimals") << "kisa" << 123456789.5 << false
                                                       << "\"Miktarı\" ile satırın ara toplamı 123.456.789,5 olur; bir satırın ara"
                                                          " toplamı en çok 99.999.999,99 olabilir. Lütfen daha küçük bir miktar yazınız.";
    }
    void derivedRefusals()
    {
        QFETCH(QString, column);
        QFETCH(double, value);
        QFETCH(bool, money);
        QFETCH(QString, message);
        const auto limit = ColumnLimits::find(conn_, QStringLiteral("t"), column);
        QVERIFY(limit);
        // box names the field in quotes, result is the derived figure's name, and typed is the
        // word used in the advice; value and money decide the number and how it is written.
        ColumnLimits::DerivedValue d;
        d.box = QStringLiteral("Miktarı");
        d.result = QStringLiteral("ara toplamı");
        d.typed = QStringLiteral("miktar");
        d.value = value;
        d.money = money;
        QCOMPARE(ColumnLimits::derivedOutOfRangeMessage(d, *limit), message);
    }

    // Read once per connection: a column added later is seen only after forget().
    void cachedUntilForgotten()
    {
        // The first lookup reads and caches the table's columns, so a column added afterwards
        // stays unseen until forget() drops the cache for this connection.
        QVERIFY(!ColumnLimits::find(conn_, QStringLiteral("t"), QStringLiteral("yeni")));
        QSqlQuery q(conn_);
        QVERIFY(q.exec(QStringLiteral("alter table t add column yeni varchar(7)")));
        QVERIFY(!ColumnLimits::find(conn_, QStringLiteral("t"), QStringLiteral("yeni")));
        ColumnLimits::forget(conn_);
        const auto yeni = ColumnLimits::find(conn_, QStringLiteral("t"), QStringLiteral("yeni"));
        QVERIFY(yeni);
        QCOMPARE(yeni->maxLength, 7);
    }

    void sqliteHasNoLimits()
    {
        // A SQLite connection gives no limit even for a declared varchar(3).
        QSqlDatabase lite = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lite"));
        lite.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(lite.open());
        QVERIFY(QSqlQuery(lite).exec(QStringLiteral("create table t (ad varchar(3))")));
        QVERIFY(!ColumnLimits::find(lite, QStringLiteral("t"), QStringLiteral("ad")));
    }
};

QTEST_MAIN(ColumnLimitsTest)
#include "tst_columnlimits.moc"
