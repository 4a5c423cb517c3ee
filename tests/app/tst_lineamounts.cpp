/*
 * Checks the line amounts that invoice-line datasets compute and store when a row is posted. Lines
 * go in through hizlisatis ("quick") or satisquery ("sales") from a Tdm held by one
 * TestDataModule. That module lives for the whole test case, and every posted line points at the
 * single fatura row created in initTestCase. Each posted row is read back from faturadetay as
 * Amount values. A refused post must throw DbError, keep the row in Insert and write nothing.
 */
#include "app/tdm.h"
#include "platform/dberror.h"
#include "tests/support/testdatamodule.h"

#include <QTest>

// The line rules run whoever posts a line through the two line datasets; here code posts, no form.
class LineAmountsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataModule> fixture_;
    // Both point into fixture_ and are valid only until cleanupTestCase resets it.
    TestDb* db_ = nullptr;
    Tdm* tdm_ = nullptr;
    // Parent invoice for every line that any data row posts.
    qlonglong faturaId_ = 0;

    // Any rule other than "quick" selects satisquery.
    Dataset& dataset(const QString& rule) { return rule == QLatin1String("quick") ? tdm_->hizlisatis : tdm_->satisquery; }

    Amount stored(qlonglong lineId, const char* column)
    {
        // Only the column name is spliced in, from fixed literals. The value is wrapped as an
        // Amount, so comparisons are made on amounts rather than on text.
        return Amount::fromVariant(db_->scalar(QStringLiteral("select %1 from faturadetay where id=:id").arg(QLatin1String(column)),
                                               {{QStringLiteral("id"), lineId}}));
    }

private slots:
    void initTestCase()
    {
        // The fixture is shared by every data row, so lines from earlier rows stay in faturadetay.
        fixture_ = std::make_unique<TestDataModule>(QStringLiteral("lines"));
        QVERIFY2(fixture_->ok(), qPrintable(fixture_->error()));
        db_ = &fixture_->db();
        tdm_ = &fixture_->tdm();
        db_->exec(QStringLiteral("insert into fatura (cari_id) values (1)"));
        faturaId_ = db_->scalar(QStringLiteral("select max(id) from fatura")).toLongLong();
    }

    void postComputesTheLine_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QVariant>("fiyat");
        QTest::addColumn<QVariant>("miktar");
        QTest::addColumn<QVariant>("temelmiktar");
        QTest::addColumn<QString>("kdv");
        QTest::addColumn<QVariant>("iskonto");
        QTest::addColumn<QVariant>("kdvdh");
        QTest::addColumn<QString>("sadet");
        QTest::addColumn<QString>("iskontotutari");
        QTest::addColumn<QString>("kdvtutari");
        QTest::addColumn<QString>("aratoplam");

        // A null QVariant leaves the column unset. A missing kdvdh behaves as VAT included, and a
        // missing miktar or temelmiktar takes the special cases listed below.
        const QVariant null;
        const QVariant haric = QStringLiteral("HARİÇ");
        // sadet is 2×1 = 2, and 10% off 200 leaves 180. Since 180/1.18 gives 152,5424, VAT is
        // 27,4576. The sales row stores the same net, but its VAT is 200 − 152,5424 = 47,4576.
        QTest::newRow("quick, VAT included, 10% off") << "quick" << QVariant(100) << QVariant(2) << QVariant(1) << "18" << QVariant(10) << null << "2" << "10" << "27,4576" << "152,5424";
        QTest::newRow("sales, VAT included, 10% off") << "sales" << QVariant(100) << QVariant(2) << QVariant(1) << "18" << QVariant(10) << null << "2" << "10" << "47,4576" << "152,5424";
        // With VAT excluded, 180×0.18 gives 32,4. The till stores 180 as aratoplam, while the
        // sales row stores the undiscounted 200.
        QTest::newRow("quick, VAT excluded, 10% off") << "quick" << QVariant(100) << QVariant(2) << QVariant(1) << "18" << QVariant(10) << haric << "2" << "10" << "32,4" << "180";
        QTest::newRow("sales, VAT excluded, 10% off") << "sales" << QVariant(100) << QVariant(2) << QVariant(1) << "18" << QVariant(10) << haric << "2" << "10" << "32,4" << "200";
        QTest::newRow("rate 8 reads as 08") << "quick" << QVariant(100) << QVariant(1) << QVariant(1) << "8" << QVariant(0) << null << "1" << "0" << "7,4074" << "92,5926";
        QTest::newRow("rate 08") << "sales" << QVariant(100) << QVariant(1) << QVariant(1) << "08" << QVariant(0) << null << "1" << "0" << "7,4074" << "92,5926";
        QTest::newRow("rate 0 is no VAT") << "quick" << QVariant(100) << QVariant(1) << QVariant(1) << "0" << QVariant(0) << null << "1" << "0" << "0" << "100";
        // The 0,4 is stored as iskontotutari, but nothing is taken off: 100/1.18 gives 84,7458.
        QTest::newRow("discount below one half is not applied") << "quick" << QVariant(100) << QVariant(1) << QVariant(1) << "18" << QVariant(0.4) << null << "1" << "0,4" << "15,2542" << "84,7458";
        // A null temelmiktar zeroes every amount, even though miktar is 2.
        QTest::newRow("no multiplier gives nothing") << "quick" << QVariant(100) << QVariant(2) << null << "18" << QVariant(0) << null << "0" << "0" << "0" << "0";
        QTest::newRow("no quantity counts as one") << "sales" << QVariant(100) << null << QVariant(1) << "18" << QVariant(0) << haric << "1" << "0" << "18" << "100";
        // sadet is 3×12 = 36, so 360/1.18 gives 305,0847 and 54,9153 VAT.
        QTest::newRow("3 boxes of 12") << "quick" << QVariant(10) << QVariant(3) << QVariant(12) << "18" << QVariant(0) << null << "36" << "0" << "54,9153" << "305,0847";
        // A card without a rate gives a line without VAT, on the till and on the sales grid alike.
        QTest::newRow("empty rate is no VAT, included") << "quick" << QVariant(100) << QVariant(2) << QVariant(1) << "" << QVariant(10) << null << "2" << "10" << "0" << "180";
        // A blank rate made of one space also counts as no VAT.
        QTest::newRow("empty rate is no VAT, excluded") << "sales" << QVariant(100) << QVariant(2) << QVariant(1) << " " << QVariant(0) << haric << "2" << "0" << "0" << "200";
    }

    void postComputesTheLine()
    {
        QFETCH(QString, rule);
        Dataset& lines = dataset(rule);
        // The dataset is opened again for each row before a new record is inserted and posted.
        lines.open();
        lines.insert();
        lines.setValue(QStringLiteral("fatura_id"), faturaId_);
        QFETCH(QVariant, fiyat);
        QFETCH(QVariant, miktar);
        QFETCH(QVariant, temelmiktar);
        QFETCH(QString, kdv);
        QFETCH(QVariant, iskonto);
        QFETCH(QVariant, kdvdh);
        lines.setValue(QStringLiteral("fiyat"), fiyat);
        lines.setValue(QStringLiteral("miktar"), miktar);
        lines.setValue(QStringLiteral("temelmiktar"), temelmiktar);
        lines.setValue(QStringLiteral("kdv"), kdv);
        lines.setValue(QStringLiteral("iskonto"), iskonto);
        lines.setValue(QStringLiteral("kdvdh"), kdvdh);
        lines.post();
        // The row's id is read back after posting.
        const qlonglong id = lines.value(QStringLiteral("id")).toLongLong();
        QVERIFY(id > 0);

        QFETCH(QString, sadet);
        QFETCH(QString, iskontotutari);
        QFETCH(QString, kdvtutari);
        QFETCH(QString, aratoplam);
        // Expected amounts use a decimal comma and are parsed with Amount::parseTurkish.
        QCOMPARE(stored(id, "sadet"), Amount::parseTurkish(sadet));
        QCOMPARE(stored(id, "iskontotutari"), Amount::parseTurkish(iskontotutari));
        QCOMPARE(stored(id, "kdvtutari"), Amount::parseTurkish(kdvtutari));
        QCOMPARE(stored(id, "aratoplam"), Amount::parseTurkish(aratoplam));
    }

    void refusedPostKeepsTheRowInEdit_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("kdv");
        QTest::addColumn<QVariant>("fiyat");
        QTest::newRow("rate not a number") << "quick" << "abc" << QVariant(100);
        QTest::newRow("negative rate") << "sales" << "-5" << QVariant(100);
        // A dot-decimal rate is refused as not a whole number.
        QTest::newRow("fractional rate") << "sales" << "7.5" << QVariant(100);
        QTest::newRow("price not a number") << "quick" << "18" << QVariant(QStringLiteral("yüz"));
    }

    void refusedPostKeepsTheRowInEdit()
    {
        QFETCH(QString, rule);
        QFETCH(QString, kdv);
        QFETCH(QVariant, fiyat);
        Dataset& lines = dataset(rule);
        lines.open();
        // Rows left by earlier data rows are counted first, so the check afterwards only looks for
        // new rows.
        const qlonglong before = db_->scalar(QStringLiteral("select count(*) from faturadetay")).toLongLong();
        lines.insert();
        lines.setValue(QStringLiteral("fatura_id"), faturaId_);
        lines.setValue(QStringLiteral("temelmiktar"), 1);
        lines.setValue(QStringLiteral("kdv"), kdv);
        lines.setValue(QStringLiteral("fiyat"), fiyat);
        // The refusal comes as a DbError thrown from post.
        QVERIFY_THROWS_EXCEPTION(DbError, lines.post());
        // The row stays in Insert with the rate as typed, so it can be corrected and posted again.
        QCOMPARE(lines.state(), Dataset::State::Insert);
        QCOMPARE(lines.value(QStringLiteral("kdv")).toString(), kdv);
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from faturadetay")).toLongLong(), before);
        // Cancelling keeps the shared dataset from staying in Insert for the next data row.
        lines.cancel();
    }

    void cleanupTestCase()
    {
        // Releasing the fixture leaves db_ and tdm_ dangling, and nothing uses them afterwards.
        fixture_.reset();
    }
};

QTEST_MAIN(LineAmountsTest)
#include "tst_lineamounts.moc"
