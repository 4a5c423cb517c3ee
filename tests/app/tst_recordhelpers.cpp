/*
 * Exercises RecordHelpers against a fresh test database for each test. init builds a TestDb,
 * connects a Tdm to it as root, points the global dm at that module and seeds three cari rows, ids
 * 1 to 3, with a null, a 2020 and a 2021 last-activity date. cleanup destroys the helpers, the
 * module and the database in that order. The tests cover the id of a just-inserted row, stamping
 * who saved or edited a record and when, linking a movement to a cash box or bank, the running
 * balance per customer, stock price lookup, and routing to the sales or invoice screen through
 * FormRegistry and the Dialogs modal handler.
 */
#include "app/formregistry.h"
#include "app/recordhelpers.h"
#include "app/tdm.h"
#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/transaction.h"
#include "tests/support/testdb.h"

#include <QDateTime>
#include <QDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// Stands in for the sales screen and the invoice list in the router test: the two public fields.
class RoutedForm : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString cariid MEMBER cariid)
    Q_PROPERTY(int faturatur MEMBER faturatur)
public:
    using QDialog::QDialog;
    // The "unset" default lets the router test tell a form whose cariid was never written from one
    // that was.
    QString cariid = QStringLiteral("unset");
    // Starting at 0 means the expected 1 can only come from the router setting it.
    int faturatur = 0;
};

// One record per form that reaches the modal handler: its object name and the two public fields as
// they stood when shown.
struct Routed {
    QString form;
    QString cariid;
    int faturatur;
};

// Builds the :id parameter map for the scalar lookups below.
QVariantMap row(const QString& id)
{
    return {{QStringLiteral("id"), id}};
}
}

class RecordHelpersTest : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    // helpers_ is built over *data_, which connects to db_; cleanup resets them in the reverse
    // order so none outlives what it depends on.
    std::unique_ptr<TestDb> db_;
    std::unique_ptr<Tdm> data_;
    std::unique_ptr<RecordHelpers> helpers_;

    TestDb& db() { return *db_; }
    QVariant scalar(const QString& sql, const QVariantMap& params = {}) { return db_->scalar(sql, params); }

    // A customer and its movements (tarih, borc, alacak; an empty text is Null).
    int addMovement(int customer, const QString& tarih, const QString& borc, const QString& alacak)
    {
        // An empty text becomes a null QVariant of string type, so the column stores NULL rather
        // than ''.
        const auto value = [](const QString& s) { return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s); };
        db().exec(QStringLiteral("insert into carihareketler (cari, tarih, borc, alacak) values (:c, :t, :b, :a)"),
                  {{"c", customer}, {"t", tarih}, {"b", value(borc)}, {"a", value(alacak)}});
        // The new row's id is taken as max(id), which holds while ids only grow.
        return scalar(QStringLiteral("select max(id) from carihareketler")).toInt();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        // The program folder points at a temporary directory for the whole run.
        ProgramFolder::setForTests(home_.path());
        Dialogs::setTestMode(true);
    }

    void init()
    {
        // Clears the messages recorded and handlers set by the previous test.
        Dialogs::reset();
        db_ = std::make_unique<TestDb>(QStringLiteral("helpers"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        data_ = std::make_unique<Tdm>();
        // The global dm is pointed at this test's module before the helpers are built.
        dm = data_.get();
        data_->myLogin = db_->rootLogin();
        QString error;
        QVERIFY2(data_->connectMysql(&error), qPrintable(error));
        helpers_ = std::make_unique<RecordHelpers>(*data_);
        // Seeds the three customers, each with a known sonislemtarihi, so later tests can see
        // whether it changed.
        db().exec(QStringLiteral("insert into cari (id, cari_kodu, sonislemtarihi) values (1,'PLM0001',null),"
                                 " (2,'PLM0002','2020-01-01'), (3,'PLM0003','2021-06-30')"));
    }

    void cleanup()
    {
        helpers_.reset();
        data_.reset();
        db_.reset();
    }

    void sonkayitidGivesTheRowJustInserted()
    {
        // Row 41 is inserted first, so the next automatic id is 42.
        db().exec(QStringLiteral("insert into kasa (id, aciklama) values (41, 'önceki')"));
        Dataset& q = data_->islemquery;
        q.setSql(QStringLiteral("insert into kasa (aciklama) values (:a)"));
        q.param(QStringLiteral("a")) = QStringLiteral("tahsilat");
        q.exec();

        // Besides returning 42, sonkayitid must leave the dataset closed and with no SQL text.
        QCOMPARE(helpers_->sonkayitid(q), qint64(42));
        QVERIFY(!q.isOpen());
        QVERIFY(q.sqlText().isEmpty());
    }

    void sonkayitidLeavesTheDatasetEmptyOnFailure()
    {
        Dataset& q = data_->islemquery;
        // Disconnecting makes the lookup fail; the call must throw and still leave the dataset
        // closed and empty.
        data_->disconnectMysql();
        QVERIFY_THROWS_EXCEPTION(std::exception, helpers_->sonkayitid(q));
        QVERIFY(!q.isOpen());
        QVERIFY(q.sqlText().isEmpty());
    }

    void kayitimzala_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("userColumn");
        QTest::addColumn<QString>("stampColumn");
        QTest::newRow("insert") << "Kayit" << "kaydeden" << "kayittarihi";
        QTest::newRow("edit") << "Duzenle" << "degistiren" << "degistirmetarihi";
    }
    void kayitimzala()
    {
        QFETCH(QString, mode);
        QFETCH(QString, userColumn);
        QFETCH(QString, stampColumn);
        // One second before the call and one second after give a window that the written stamp
        // must fall inside.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        // "Kayit" writes the user and time into kaydeden and kayittarihi; "Duzenle" writes them
        // into degistiren and degistirmetarihi.
        helpers_->kayitimzala(QStringLiteral("7"), QStringLiteral("cari"), mode, QStringLiteral("2"));
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);

        QCOMPARE(scalar(QStringLiteral("select %1 from cari where id=2").arg(userColumn)).toInt(), 7);
        const QString stamp = scalar(QStringLiteral("select %1 from cari where id=2").arg(stampColumn)).toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$")).match(stamp).hasMatch(),
                 qPrintable(stamp));
        const QDateTime written = QDateTime::fromString(stamp, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        // The stamp has no milliseconds, so those are dropped from before: 10:00:04.730 becomes
        // 10:00:04.000, and a stamp of 10:00:04 still passes.
        QVERIFY(written >= before.addMSecs(-before.time().msec()) && written <= after);
        // Only that row, only those two columns.
        QCOMPARE(scalar(QStringLiteral("select count(*) from cari where kaydeden is not null or degistiren is not null"
                                       " or kayittarihi is not null or degistirmetarihi is not null")).toInt(), 1);
    }

    void kayitimzalaIgnoresAnotherMode_data()
    {
        QTest::addColumn<QString>("mode");
        // The mode match is case-sensitive, so "kayit" writes nothing.
        QTest::newRow("lower case") << "kayit";
        QTest::newRow("empty") << "";
        QTest::newRow("other") << "Sil";
    }
    void kayitimzalaIgnoresAnotherMode()
    {
        QFETCH(QString, mode);
        // The same call with integer user and id instead of strings.
        helpers_->kayitimzala(7, QStringLiteral("cari"), mode, 2);
        QCOMPARE(scalar(QStringLiteral("select count(*) from cari where kaydeden is not null or degistiren is not null")).toInt(), 0);
    }

    void kasabankabagla_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("other");
        QTest::newRow("bank") << "Banka" << "bankaid" << "kasaid";
        QTest::newRow("cash") << "Kasa" << "kasaid" << "bankaid";
    }
    void kasabankabagla()
    {
        QFETCH(QString, kind);
        QFETCH(QString, column);
        QFETCH(QString, other);
        // Two movements for customer 1; only the first is linked, so the count below shows the
        // second stayed untouched.
        const int movement = addMovement(1, QStringLiteral("2024-01-05"), QStringLiteral("10"), QString());
        addMovement(1, QStringLiteral("2024-01-06"), QStringLiteral("20"), QString());
        helpers_->kasabankabagla(40000, QStringLiteral("carihareketler"), kind, movement);   // past smallint
        // The full value 40000 must come back from the chosen column.
        QCOMPARE(scalar(QStringLiteral("select %1 from carihareketler where id=:id").arg(column), row(QString::number(movement))).toInt(), 40000);
        QVERIFY(scalar(QStringLiteral("select %1 from carihareketler where id=:id").arg(other), row(QString::number(movement))).isNull());
        QCOMPARE(scalar(QStringLiteral("select count(*) from carihareketler where kasaid is not null or bankaid is not null")).toInt(), 1);
    }

    void kasabankabaglaRefusesAnotherKind()
    {
        const int movement = addMovement(1, QStringLiteral("2024-01-05"), QStringLiteral("10"), QString());
        // Any kind other than Banka or Kasa, here "Cek", must throw invalid_argument and write
        // nothing.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 helpers_->kasabankabagla(5, QStringLiteral("carihareketler"), QStringLiteral("Cek"), movement));
        QCOMPARE(scalar(QStringLiteral("select count(*) from carihareketler where kasaid is not null or bankaid is not null")).toInt(), 0);
    }

    void aTableNameThatIsNotAnIdentifierIsRefused_data()
    {
        QTest::addColumn<QString>("table");
        // None of these is a bare identifier: one adds statements, one a condition; others are
        // backquoted, end in a space, or are empty.
        QTest::newRow("second statement") << "cari set kaydeden=1; drop table kasa; update cari";
        QTest::newRow("condition") << "cari set kaydeden=9 where 1=1 or id";
        QTest::newRow("quoted") << "`cari`";
        QTest::newRow("blank") << "cari ";
        QTest::newRow("empty") << "";
    }
    void aTableNameThatIsNotAnIdentifierIsRefused()
    {
        QFETCH(QString, table);
        const int movement = addMovement(1, QStringLiteral("2024-01-05"), QStringLiteral("10"), QString());
        // Both helpers must throw DbError, and the counts after show that nothing was signed or
        // linked.
        QVERIFY_THROWS_EXCEPTION(DbError, helpers_->kayitimzala(9, table, QStringLiteral("Kayit"), 1));
        QVERIFY_THROWS_EXCEPTION(DbError, helpers_->kasabankabagla(9, table, QStringLiteral("Kasa"), movement));
        QCOMPARE(scalar(QStringLiteral("select count(*) from cari where kaydeden is not null")).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from carihareketler where kasaid is not null")).toInt(), 0);
        // This query runs only if kasa still exists, and its count stays 0.
        QCOMPARE(scalar(QStringLiteral("select count(*) from kasa")).toInt(), 0);
    }

    void yuruyenbakiyeWritesTheRunningBalance()
    {
        // Ids out of date order: the balance runs in id order; Null amounts count as 0.
        const int m1 = addMovement(2, QStringLiteral("2024-03-10"), QStringLiteral("100.50"), QString());
        // A row of customer 3 sits between customer 2's rows and must be left alone.
        const int other = addMovement(3, QStringLiteral("2024-03-11"), QStringLiteral("5"), QStringLiteral("0"));
        const int m2 = addMovement(2, QStringLiteral("2024-03-01"), QString(), QStringLiteral("40.25"));
        const int m3 = addMovement(2, QStringLiteral("2024-02-15"), QStringLiteral("0"), QStringLiteral("60.25"));
        const int m4 = addMovement(2, QStringLiteral("2024-02-20"), QStringLiteral("0"), QStringLiteral("10"));

        helpers_->yuruyenbakiye(QStringLiteral("2"));

        // In id order: m1 +100.50 gives 100.5000 Borçlu; m2 has a null borc counted as 0, and
        // 100.50 minus 40.25 gives 60.2500; minus 60.25 gives 0.0000 Sıfır; minus 10 gives
        // -10.0000 Alacaklı. The balance reads back as text with four decimals.
        const struct { int id; const char* bakiye; const char* ba; } expected[] = {
            {m1, "100.5000", "Borçlu"}, {m2, "60.2500", "Borçlu"}, {m3, "0.0000", "Sıfır"}, {m4, "-10.0000", "Alacaklı"}};
        for (const auto& e : expected) {
            QCOMPARE(scalar(QStringLiteral("select bakiye from carihareketler where id=:id"), row(QString::number(e.id))).toString(),
                     QString::fromLatin1(e.bakiye));
            QCOMPARE(scalar(QStringLiteral("select ba from carihareketler where id=:id"), row(QString::number(e.id))).toString(),
                     QString::fromUtf8(e.ba));
        }
        // The last movement in id order, not the latest date.
        QCOMPARE(scalar(QStringLiteral("select sonislemtarihi from cari where id=2")).toDate(), QDate(2024, 2, 20));
        // Another customer's rows stay as they were.
        QVERIFY(scalar(QStringLiteral("select bakiye from carihareketler where id=:id"), row(QString::number(other))).isNull());
        // Customer 3's date keeps its seeded value.
        QCOMPARE(scalar(QStringLiteral("select sonislemtarihi from cari where id=3")).toDate(), QDate(2021, 6, 30));
    }

    void yuruyenbakiyeLeavesACustomerWithoutMovements()
    {
        addMovement(3, QStringLiteral("2024-03-11"), QStringLiteral("5"), QString());
        helpers_->yuruyenbakiye(2);
        // With no movements of its own, customer 2 keeps its seeded date, and the only movement,
        // customer 3's, gets no balance.
        QCOMPARE(scalar(QStringLiteral("select sonislemtarihi from cari where id=2")).toDate(), QDate(2020, 1, 1));
        QVERIFY(scalar(QStringLiteral("select bakiye from carihareketler")).isNull());
    }

    void yuruyenbakiyeJoinsTheCallersTransaction()
    {
        const int m1 = addMovement(2, QStringLiteral("2024-03-10"), QStringLiteral("100"), QString());
        {
            // The helper's writes run inside this open transaction on MyConnection1, while scalar
            // reads through the test database's own connection.
            Transaction posting(Tdm::MyConnection1);
            helpers_->yuruyenbakiye(2);
            // Not committed on its own: another connection does not see it yet.
            QVERIFY(scalar(QStringLiteral("select bakiye from carihareketler where id=:id"), row(QString::number(m1))).isNull());
        }   // the posting fails: rolled back

        // Once the scope ends without a commit, neither the balance, the side nor the customer's
        // date remains.
        QVERIFY(scalar(QStringLiteral("select bakiye from carihareketler where id=:id"), row(QString::number(m1))).isNull());
        QVERIFY(scalar(QStringLiteral("select ba from carihareketler where id=:id"), row(QString::number(m1))).isNull());
        QCOMPARE(scalar(QStringLiteral("select sonislemtarihi from cari where id=2")).toDate(), QDate(2020, 1, 1));
    }

    void yuruyenbakiyeRefreshesTheMainWindowMovements()
    {
        const int m1 = addMovement(2, QStringLiteral("2024-03-10"), QStringLiteral("100"), QString());
        Dataset& movements = data_->anacarihareket;
        // The main window's movement dataset is open and stands on m1, still with no side, before
        // the call.
        movements.open();
        QVERIFY(movements.locate(QStringLiteral("id"), m1));
        QVERIFY(movements.field(QStringLiteral("ba")).isNull());

        helpers_->yuruyenbakiye(2);

        // Afterwards it still stands on m1 and shows the new side, so it was reread without losing
        // its row.
        QCOMPARE(movements.field(QStringLiteral("id")).asInteger(), qlonglong(m1));
        QCOMPARE(movements.field(QStringLiteral("ba")).asString(), QStringLiteral("Borçlu"));
    }

    void stokfiyatgetir_data()
    {
        QTest::addColumn<int>("stock");
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("price");
        // Stock 5 has a purchase price (tur 1) Alış at 3 and sales prices Perakende at 12.5 and
        // Toptan at 9.75. With no title, the first sales price is 12.5; an unknown title or a
        // stock with no prices gives 0.
        QTest::newRow("no title: first sales price") << 5 << "" << 12.5;
        QTest::newRow("title of a sales price") << 5 << "Toptan" << 9.75;
        QTest::newRow("title of a purchase price") << 5 << "Alış" << 3.0;
        // The title match ignores case, including Turkish letters: ALIŞ finds Alış.
        QTest::newRow("title in other case") << 5 << "ALIŞ" << 3.0;
        QTest::newRow("unknown title") << 5 << "Yok" << 0.0;
        QTest::newRow("stock without prices") << 6 << "" << 0.0;
    }
    void stokfiyatgetir()
    {
        QFETCH(int, stock);
        QFETCH(QString, title);
        QFETCH(double, price);
        // Stock 7's price of 99 must never be picked for stock 5 or 6.
        db().exec(QStringLiteral("insert into stokfiyatlar (stokid, fiyatbaslik, tur, fiyat) values"
                                 " (5, 'Alış', 1, 3), (5, 'Perakende', 2, 12.5), (5, 'Toptan', 2, 9.75), (7, 'Perakende', 2, 99)"));
        QCOMPARE(helpers_->stokfiyatgetir(stock, title), price);
    }

    void formyonlendir_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("cariid");
        // Mode 1 opens the sales screen and mode 2 the invoice list. Customer "0" still opens the
        // screen but leaves cariid unset. Mode 3 opens nothing.
        QTest::newRow("sales screen for a customer") << "1" << "12" << "Tsatisform" << "12";
        QTest::newRow("invoice list for a customer") << "2" << "12" << "Tfaturaform" << "12";
        QTest::newRow("no customer") << "1" << "0" << "Tsatisform" << "unset";
        QTest::newRow("other mode") << "3" << "12" << "" << "";
    }
    void formyonlendir()
    {
        QFETCH(QString, mode);
        QFETCH(QString, customer);
        QFETCH(QString, form);
        QFETCH(QString, cariid);
        for (const char* name : {"Tsatisform", "Tfaturaform"}) {
            // Each factory sets its object name to the registered name, so the handler can tell
            // which form it got.
            FormRegistry::instance().add(QString::fromLatin1(name), [name](QWidget* parent) {
                auto* f = new RoutedForm(parent);
                f->setObjectName(QString::fromLatin1(name));
                return f;
            });
        }
        QList<Routed> routed;
        // The handler stands in for showing the dialog: it records the form and reports Accepted
        // without blocking.
        Dialogs::setModalHandler([&routed](QDialog& d) {
            // The static_cast holds because only RoutedForm factories are registered here.
            auto& f = static_cast<RoutedForm&>(d);
            routed << Routed{f.objectName(), f.cariid, f.faturatur};
            return int(QDialog::Accepted);
        });

        helpers_->formyonlendir(mode, customer);

        if (form.isEmpty()) {
            QVERIFY(routed.isEmpty());
            return;
        }
        QCOMPARE(routed.size(), 1);
        QCOMPARE(routed.first().form, form);
        QCOMPARE(routed.first().cariid, cariid);
        // Every routed form is expected with faturatur 1.
        QCOMPARE(routed.first().faturatur, 1);
    }
};

QTEST_MAIN(RecordHelpersTest)
#include "tst_recordhelpers.moc"
