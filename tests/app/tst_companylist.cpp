/*
 * Checks the company list database inside a temporary program folder. Opening a list that does not
 * exist fails with an error text and creates no file. Creating a list refuses to overwrite an
 * existing file and yields a sirket table that numbers its rows itself. init points the program
 * folder at dir_ before each test.
 */
#include "app/companylist.h"
#include "platform/programfolder.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

class CompanyListTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void init() { ProgramFolder::setForTests(dir_.path()); }

    // This test must run before aNewListHoldsTheCompanyColumns. dir_ lives for the whole test
    // object, so once that test creates the list, the file is still there for any later test.
    void aMissingListIsRefusedAndNotCreated()
    {
        QString error;
        QVERIFY(!QFileInfo::exists(CompanyList::path()));
        QVERIFY(!CompanyList::open(QStringLiteral("missing"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(CompanyList::path()));
    }

    void aNewListHoldsTheCompanyColumns()
    {
        QString error;
        QVERIFY2(CompanyList::create(CompanyList::path(), &error), qPrintable(error));
        // The second create is on the path that the first call has just filled.
        QVERIFY(!CompanyList::create(CompanyList::path(), &error));   // never replaces a list
        QVERIFY2(CompanyList::open(QStringLiteral("list"), &error), qPrintable(error));
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("list")));
        QVERIFY(q.exec(QStringLiteral(
            "insert into sirket (firma,yetkili,sirketkodu,tarih,donem,vtadi,kul_adi,sifre)"
            " values ('Çiçek Ltd.','Ayşe','Cicek','05.03.2018','2018','Cicek_2018','pelmorauser','x')")));
        QVERIFY(q.exec(QStringLiteral("select id, firma, vtadi, kul_adi from sirket where id is not null ")));
        QVERIFY(q.next());
        // The first inserted row comes back with id 1, so the id column is filled in on insert.
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QStringLiteral("Çiçek Ltd."));
        QCOMPARE(q.value(2).toString(), QStringLiteral("Cicek_2018"));
    }
};

QTEST_MAIN(CompanyListTest)
#include "tst_companylist.moc"
