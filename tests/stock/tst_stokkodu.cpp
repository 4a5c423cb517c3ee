#include "tests/support/companyfixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <memory>

// Stock codes of live cards are unique in the database itself, so two workstations or two imports
// saving at the same moment cannot both keep one code.
class StokkoduTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> company_;
    CompanyFixture& c() { return *company_; }

    QString raised(const QString& sql)
    {
        QSqlQuery q(c().db().connect(QStringLiteral("stokkodu")));
        return q.exec(sql) ? QString() : q.lastError().nativeErrorCode();
    }

private slots:
    void initTestCase()
    {
        company_ = std::make_unique<CompanyFixture>(QStringLiteral("stokkodu"));
        QVERIFY2(c().ok(), qPrintable(c().error()));
    }
    void init() { c().clear({QStringLiteral("stokkartlar")}); }

    // Deleted cards keep their codes without holding them; codes compare as Turkish text, so case does
    // not tell two apart; cards without a code are not codes at all.
    void onlyLiveCodesAreUnique_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("firstDeleted");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("secondDeleted");
        QTest::addColumn<QString>("error");
        QTest::newRow("two live cards") << "'STK0001'" << 0 << "'STK0001'" << 0 << "1062";
        QTest::newRow("case differs") << "'stk0001'" << 0 << "'STK0001'" << 0 << "1062";
        QTest::newRow("dotted and dotless i") << "'KALEMİ'" << 0 << "'kalemi'" << 0 << "1062";
        QTest::newRow("a deleted and a live card") << "'STK0001'" << 1 << "'STK0001'" << 0 << "";
        QTest::newRow("two deleted cards") << "'STK0001'" << 1 << "'STK0001'" << 1 << "";
        QTest::newRow("two empty codes") << "''" << 0 << "''" << 0 << "";
        QTest::newRow("two Null codes") << "null" << 0 << "null" << 0 << "";
        QTest::newRow("other codes") << "'STK0001'" << 0 << "'STK0002'" << 0 << "";
    }
    void onlyLiveCodesAreUnique()
    {
        QFETCH(QString, first);
        QFETCH(int, firstDeleted);
        QFETCH(QString, second);
        QFETCH(int, secondDeleted);
        QFETCH(QString, error);
        const QString insert = QStringLiteral("insert into stokkartlar (stok_kodu, silindi) values (%1, %2)");
        QCOMPARE(raised(insert.arg(first).arg(firstDeleted)), QString());
        QCOMPARE(raised(insert.arg(second).arg(secondDeleted)), error);
    }

    void deletingACardFreesItsCode()
    {
        QCOMPARE(raised(QStringLiteral("insert into stokkartlar (stok_kodu) values ('STK0001')")), QString());
        QCOMPARE(raised(QStringLiteral("update stokkartlar set silindi=1")), QString());
        QCOMPARE(raised(QStringLiteral("insert into stokkartlar (stok_kodu) values ('STK0001')")), QString());
        QCOMPARE(raised(QStringLiteral("update stokkartlar set silindi=0")), QStringLiteral("1062"));   // two live ones again
    }
};

QTEST_MAIN(StokkoduTest)
#include "tst_stokkodu.moc"
