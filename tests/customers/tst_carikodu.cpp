#include "app/tdm.h"
#include "customers/customercode.h"
#include "platform/dataset.h"
#include "platform/dberror.h"
#include "platform/mysqlconnection.h"
#include "tests/support/companyfixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <barrier>
#include <memory>

// Customer codes of live cards are unique in the database itself, so two workstations numbering at the
// same moment cannot both save one code.
namespace {
// One workstation: a connection of its own in a thread of its own, saving `count` new customers the way
// the customer card does (next free code, then the insert, stepping on when the key refuses).
class Workstation : public QThread {
public:
    // With `inStep`, each save starts when the other workstation's does.
    Workstation(const MysqlLogin& login, QString name, int count, std::barrier<>* inStep = nullptr)
        : login_(login), name_(std::move(name)), count_(count), inStep_(inStep)
    {
    }
    QStringList errors;
    QStringList codes;

protected:
    void run() override
    {
        QString error;
        if (!MysqlConnection::open(name_, login_, &error)) {
            errors << error;
            return;
        }
        {
            Dataset scratch(QStringLiteral("islemquery"));
            scratch.setConnectionName(name_);
            for (int i = 0; i < count_; ++i) {
                if (inStep_)
                    inStep_->arrive_and_wait();
                try {
                    const QString code = CustomerCode::saveUnderFreeCode(
                        CustomerCode::next(scratch),
                        [&](const QString& kod) {
                            scratch.close();
                            scratch.clearParams();
                            scratch.setSql(QStringLiteral("insert into cari (cari_kodu, cari_adi, cari_soyadi) values (:kod, :adi, 'Yarış')"));
                            scratch.param(QStringLiteral("kod")) = kod;
                            scratch.param(QStringLiteral("adi")) = name_;
                            scratch.exec();
                        },
                        scratch);
                    codes << code;
                } catch (const std::exception& e) {
                    errors << QString::fromUtf8(e.what());
                    if (!inStep_)
                        break;
                }
            }
        }
        MysqlConnection::close(name_);
        QSqlDatabase::removeDatabase(name_);
    }

private:
    MysqlLogin login_;
    QString name_;
    int count_;
    std::barrier<>* inStep_;
};
}

class CarikoduTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> company_;
    CompanyFixture& c() { return *company_; }

    QString raised(const QString& sql)
    {
        QSqlQuery q(c().db().connect(QStringLiteral("carikodu")));
        return q.exec(sql) ? QString() : q.lastError().nativeErrorCode();
    }

    // The insert as the card runs it, on the data module's scratch dataset.
    static void islem(const QString& sql, const QString& kod)
    {
        Dataset& q = dm->islemquery;
        q.close();
        q.clearParams();
        q.setSql(sql);
        q.param(QStringLiteral("kod")) = kod;
        q.exec();
    }

private slots:
    void initTestCase()
    {
        company_ = std::make_unique<CompanyFixture>(QStringLiteral("carikodu"));
        QVERIFY2(c().ok(), qPrintable(c().error()));
        c().writeIni(QStringLiteral("[Program]\ncarikod=PLM\ncarikodbas=0001\n"));
    }
    void init() { c().clear({QStringLiteral("cari")}); }

    // Deleted cards keep their codes without holding them: only live cards are unique.
    void onlyLiveCardsHoldACode_data()
    {
        QTest::addColumn<int>("firstDeleted");
        QTest::addColumn<int>("secondDeleted");
        QTest::addColumn<QString>("error");
        QTest::newRow("two live cards") << 0 << 0 << "1062";
        QTest::newRow("a deleted and a live card") << 1 << 0 << "";
        QTest::newRow("two deleted cards") << 1 << 1 << "";
    }
    void onlyLiveCardsHoldACode()
    {
        QFETCH(int, firstDeleted);
        QFETCH(int, secondDeleted);
        QFETCH(QString, error);
        QCOMPARE(raised(QStringLiteral("insert into cari (cari_kodu, silindi) values ('PLM000002', %1)").arg(firstDeleted)), QString());
        QCOMPARE(raised(QStringLiteral("insert into cari (cari_kodu, silindi) values ('plm000002', %1)").arg(secondDeleted)), error);
    }

    void deletingACardFreesItsCode()
    {
        c().insert(QStringLiteral("cari"), {{"cari_kodu", "PLM000002"}});
        QCOMPARE(raised(QStringLiteral("update cari set silindi=1")), QString());
        QCOMPARE(raised(QStringLiteral("insert into cari (cari_kodu) values ('PLM000002')")), QString());
        QCOMPARE(raised(QStringLiteral("update cari set silindi=0")), QStringLiteral("1062"));   // two live ones again
    }

    // A code saved by another workstation since it was proposed gives way to the next free one.
    void aClashTakesTheNextFreeCode()
    {
        int inserts = 0;
        const QString saved = CustomerCode::saveUnderFreeCode(QStringLiteral("PLM000002"), [&](const QString& kod) {
            ++inserts;
            if (inserts == 1)
                c().insert(QStringLiteral("cari"), {{"cari_kodu", "PLM000002"}, {"cari_adi", "Öteki istasyon"}});
            islem(QStringLiteral("insert into cari (cari_kodu, cari_adi) values (:kod, 'Bu istasyon')"), kod);
        });
        QCOMPARE(saved, QStringLiteral("PLM000003"));
        QCOMPARE(inserts, 2);
        QCOMPARE(c().scalar(QStringLiteral("select cari_kodu from cari where cari_adi='Bu istasyon'")).toString(), saved);
    }

    void otherFailuresAreRaisedAsTheyAre()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, CustomerCode::saveUnderFreeCode(QStringLiteral("PLM000002"), [&](const QString& kod) {
            islem(QStringLiteral("insert into cari (yok) values (:kod)"), kod);
        }));
    }

    void twoWorkstationsSavingAtOnceGetDistinctCodes()
    {
        const MysqlLogin login = c().db().rootLogin();
        Workstation a(login, QStringLiteral("istasyonA"), 20);
        Workstation b(login, QStringLiteral("istasyonB"), 20);
        a.start();
        b.start();
        QVERIFY(a.wait(60000) && b.wait(60000));
        QVERIFY2(a.errors.isEmpty(), qPrintable(a.errors.join(QLatin1Char('\n'))));
        QVERIFY2(b.errors.isEmpty(), qPrintable(b.errors.join(QLatin1Char('\n'))));
        QCOMPARE(c().scalar(QStringLiteral("select count(*) from cari")).toInt(), 40);
        QCOMPARE(c().scalar(QStringLiteral("select count(distinct cari_kodu) from cari")).toInt(), 40);
        QSet<QString> all(a.codes.begin(), a.codes.end());
        all.unite(QSet<QString>(b.codes.begin(), b.codes.end()));
        QCOMPARE(all.size(), 40);
    }

    // Two workstations saving a new card at the same moment, round after round, both proposing the same
    // next code: the one that meets the other's insert in the unique key steps to the next free code, a
    // deadlock between the two inserts is tried once more, and every card is saved with a code of its own.
    void twoWorkstationsSavingNewCardsAtTheSameMoment()
    {
        const int rounds = 100;
        const MysqlLogin login = c().db().rootLogin();
        const int deadlocksBefore = c().scalar(QStringLiteral("select variable_value from information_schema.global_status"
                                                              " where variable_name='INNODB_DEADLOCKS'")).toInt();
        std::barrier<> inStep(2);
        Workstation a(login, QStringLiteral("anlikA"), rounds, &inStep);
        Workstation b(login, QStringLiteral("anlikB"), rounds, &inStep);
        a.start();
        b.start();
        QVERIFY(a.wait(120000) && b.wait(120000));
        qInfo("deadlocks met by the server: %d",
              c().scalar(QStringLiteral("select variable_value from information_schema.global_status"
                                        " where variable_name='INNODB_DEADLOCKS'")).toInt() - deadlocksBefore);
        // Nothing reached the user: no failure at all, so neither the server's English nor a second conflict.
        QVERIFY2(a.errors.isEmpty() && b.errors.isEmpty(),
                 qPrintable(QStringLiteral("%1 of %2 saves failed, first: %3")
                                .arg(a.errors.size() + b.errors.size())
                                .arg(2 * rounds)
                                .arg((a.errors + b.errors).value(0))));
        QCOMPARE(c().scalar(QStringLiteral("select count(*) from cari")).toInt(), 2 * rounds);
        QCOMPARE(c().scalar(QStringLiteral("select count(distinct cari_kodu) from cari")).toInt(), 2 * rounds);
    }
};

QTEST_MAIN(CarikoduTest)
#include "tst_carikodu.moc"
