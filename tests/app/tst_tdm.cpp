/*
 * Checks Tdm's datasets against a test database from TestDataModule, which is built once in
 * initTestCase and shared by every test, so rows inserted by one test remain for later ones. The
 * checks cover opening each dataset that has SQL, the existence of each updating table,
 * case-insensitive lookup by name, the values forced on post and text-only field delivery.
 * sirketlerquery is skipped by the bulk checks. It runs on the separate Tdm::sirketconn
 * connection, which only companyListThroughItsDataset opens, over a CompanyList file.
 */
#include "app/companylist.h"
#include "app/tdm.h"
#include "platform/programfolder.h"
#include "tests/support/testdatamodule.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

class TdmTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataModule> fixture_;
    // Non-owning pointers into fixture_, valid until cleanupTestCase resets it.
    TestDb* db_ = nullptr;
    Tdm* tdm_ = nullptr;

    // Runs the insert and returns its auto-increment id. last_insert_id is per connection, so it
    // relies on exec and scalar sharing the TestDb connection.
    qlonglong insertRow(const QString& sql)
    {
        db_->exec(sql);
        return db_->scalar(QStringLiteral("select last_insert_id()")).toLongLong();
    }

private slots:
    void initTestCase()
    {
        fixture_ = std::make_unique<TestDataModule>(QStringLiteral("tdm"));
        QVERIFY2(fixture_->ok(), qPrintable(fixture_->error()));
        db_ = &fixture_->db();
        tdm_ = &fixture_->tdm();
    }

    void everyDesignedDatasetOpens()
    {
        // Datasets with no SQL text are skipped. Each one is closed after opening, so none stays
        // open for later tests.
        for (Dataset* ds : tdm_->datasets()) {
            if (ds == &tdm_->sirketlerquery || ds->sqlText().isEmpty())
                continue;
            try {
                ds->open();
            } catch (const std::exception& e) {
                // An exception becomes a failure that names the dataset, and QFAIL ends the test
                // at the first such dataset.
                QFAIL(qPrintable(ds->name() + QStringLiteral(": ") + QString::fromUtf8(e.what())));
            }
            ds->close();
        }
    }

    void everyUpdatingTableExists()
    {
        for (Dataset* ds : tdm_->datasets()) {
            if (ds == &tdm_->sirketlerquery || ds->updatingTable().isEmpty())
                continue;
            // The table name is bound as :t, and the count must be exactly 1 within the current
            // database.
            const auto found = db_->scalar(QStringLiteral(
                "select count(*) from information_schema.tables where table_schema=database() and table_name=:t"),
                {{QStringLiteral("t"), ds->updatingTable()}});
            QVERIFY2(found.toInt() == 1, qPrintable(ds->name() + QStringLiteral(" -> ") + ds->updatingTable()));
        }
    }

    void datasetsAreFoundByNameWhateverTheCase()
    {
        // Lookup ignores case: birimquery finds Birimquery, and an unknown name yields nullptr.
        QCOMPARE(tdm_->dataset(QStringLiteral("birimquery")), &tdm_->Birimquery);
        QCOMPARE(tdm_->dataset(QStringLiteral("SQLKAYDET")), &tdm_->SQLKAYDET);
        QCOMPARE(tdm_->dataset(QStringLiteral("nosuchquery")), nullptr);
    }

    // Side-table rows take their owner from the row cariquery or stokquery stands on, whoever posts.
    void sideRowsTakeTheCurrentOwner_data()
    {
        QTest::addColumn<QString>("datasetName");
        QTest::addColumn<QString>("ownerField");
        QTest::addColumn<bool>("ownedByStock");
        QTest::newRow("follow-ups") << "uhtakipquery" << "cari" << false;
        QTest::newRow("customer files") << "Dosyalarquery" << "cari" << false;
        QTest::newRow("health records") << "hastaquery" << "cari" << false;
        QTest::newRow("application tracking") << "Uygulamatakipquery" << "cari" << false;
        QTest::newRow("stock units") << "stokbirimlerquery" << "stokid" << true;
        QTest::newRow("stock prices") << "stokfiyatlarquery" << "stokid" << true;
    }

    void sideRowsTakeTheCurrentOwner()
    {
        QFETCH(QString, datasetName);
        QFETCH(QString, ownerField);
        QFETCH(bool, ownedByStock);
        // Two owners are inserted and the owner dataset stands on the first. The side row is
        // deliberately given the second, so a stored first id proves the post rule. The ids come
        // from last_insert_id, so repeated rows on the shared database do not clash.
        const qlonglong first = insertRow(ownedByStock ? QStringLiteral("insert into stokkartlar (stok_adi) values ('Vida')")
                                                       : QStringLiteral("insert into cari (cari_adi) values ('Ali')"));
        const qlonglong second = insertRow(ownedByStock ? QStringLiteral("insert into stokkartlar (stok_adi) values ('Somun')")
                                                        : QStringLiteral("insert into cari (cari_adi) values ('Veli')"));
        Dataset& owner = ownedByStock ? tdm_->stokquery : tdm_->cariquery;
        owner.open();
        QVERIFY(owner.locate(QStringLiteral("id"), first));

        Dataset* side = tdm_->dataset(datasetName);
        QVERIFY(side);
        side->open();
        side->insert();
        side->setValue(ownerField, second);   // the rule overrides whatever the form wrote
        side->post();
        // The row is read back by the id the dataset holds after post, so post must leave the new
        // id in the dataset.
        const auto written = db_->scalar(QStringLiteral("select %1 from %2 where id=:id").arg(ownerField, side->updatingTable()),
                                         {{QStringLiteral("id"), side->value(QStringLiteral("id"))}});
        QCOMPARE(written.toLongLong(), first);
    }

    void fixedValuesOnPost_data()
    {
        QTest::addColumn<QString>("datasetName");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("stored");
        // The typed value is the opposite of the stored one in each row, so a passing check shows
        // the post overwrote it.
        QTest::newRow("a saved reminder is active") << "hatirlatmaquery" << "hatirlatma" << 1 << 0;
        QTest::newRow("a device operation is confirmed") << "cihazislemlerquery" << "onay" << 0 << 1;
    }

    void fixedValuesOnPost()
    {
        QFETCH(QString, datasetName);
        QFETCH(QString, field);
        QFETCH(int, typed);
        QFETCH(int, stored);
        Dataset* ds = tdm_->dataset(datasetName);
        ds->open();
        ds->insert();
        ds->setValue(field, typed);
        ds->post();
        const auto written = db_->scalar(QStringLiteral("select %1 from %2 where id=:id").arg(field, ds->updatingTable()),
                                         {{QStringLiteral("id"), ds->value(QStringLiteral("id"))}});
        QCOMPARE(written.toInt(), stored);
    }

    void cariqueryDeliversEveryFieldAsText()
    {
        // A numeric iskonto is inserted, yet even the id must arrive as a QString.
        insertRow(QStringLiteral("insert into cari (cari_adi, iskonto) values ('Ayşe', 12.5)"));
        tdm_->cariquery.open();
        QCOMPARE(tdm_->cariquery.value(QStringLiteral("id")).metaType().id(), QMetaType::QString);
    }

    void companyListThroughItsDataset()
    {
        QTemporaryDir dir;
        // The company list file is created in a temporary program folder and opened on its own
        // connection, so it starts empty.
        ProgramFolder::setForTests(dir.path());
        QString error;
        QVERIFY2(CompanyList::create(CompanyList::path(), &error), qPrintable(error));
        QVERIFY2(CompanyList::open(Tdm::sirketconn, &error), qPrintable(error));

        Dataset& list = tdm_->sirketlerquery;
        list.open();
        QVERIFY(list.isEmpty());
        for (const char* code : {"Cicek", "Sirket"}) {
            list.insert();
            list.setValue(QStringLiteral("firma"), QStringLiteral("Firma ") + QLatin1String(code));
            list.setValue(QStringLiteral("sirketkodu"), QLatin1String(code));
            list.setValue(QStringLiteral("donem"), QStringLiteral("2018"));
            list.post();
        }
        // refresh rereads the list before counting. Close and reopen then confirm that the vtadi
        // edit was stored and that firma was kept.
        list.refresh();
        QCOMPARE(list.recordCount(), 2);
        QVERIFY(list.locate(QStringLiteral("sirketkodu"), QStringLiteral("Sirket")));
        list.edit();
        list.setValue(QStringLiteral("vtadi"), QStringLiteral("Sirket_2018"));
        list.post();
        list.close();
        list.open();
        QVERIFY(list.locate(QStringLiteral("vtadi"), QStringLiteral("Sirket_2018")));
        QCOMPARE(list.value(QStringLiteral("firma")).toString(), QStringLiteral("Firma Sirket"));
        list.close();
        // false means an already closed connection is not reopened. The folder is reset afterwards
        // so later tests do not point at the deleted temporary directory.
        QSqlDatabase::database(Tdm::sirketconn, false).close();
        ProgramFolder::setForTests(QString());
    }

    void cleanupTestCase()
    {
        // The shared fixture is destroyed explicitly at the end of the run.
        fixture_.reset();
    }
};

QTEST_MAIN(TdmTest)
#include "tst_tdm.moc"
