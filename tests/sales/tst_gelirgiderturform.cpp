/*
 * Exercises the income and expense type form against a company database fixture. Every test starts
 * from the same two rows, Kira and then Maaş, in the ggturleri table. Each test clicks the form's
 * navigator buttons, types into its edit box and checks the stored rows with direct queries.
 * Dialogs run in test mode: they record every message shown and take answers queued in advance.
 * cleanup fails a test that leaves a queued answer unused or a shown message uncleared.
 */
#include "app/tdm.h"
#include "platform/datanavigator.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "sales/gelirgiderturform.h"
#include "tests/support/companyfixture.h"
#include "tests/support/formdriver.h"

#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <memory>

using namespace FormDriver;


// The income and expense type editor on the test server: types added, renamed and deleted (after a
// question) through the navigator, newest first.
class GelirGiderTurFormTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> fx_;

    TestDb& db() { return fx_->db(); }
    // Reads the table one row per query, ordered by id, so the list is in insertion order, oldest
    // first, not in the grid's newest-first order. For example, after one insert it reads Kira,
    // Maaş, Ali'nin Gideri.
    QStringList types()
    {
        QStringList list;
        const int n = db().scalar(QStringLiteral("select count(*) from ggturleri")).toInt();
        for (int i = 0; i < n; ++i)
            list << db().scalar(QStringLiteral("select ggtur from ggturleri order by id limit 1 offset %1").arg(i)).toString();
        return list;
    }
    // Clicks a button of the navigator named DBNavigator1, as a user would.
    void press(QWidget& form, DataNavigator::Button button)
    {
        control<DataNavigator>(form, "DBNavigator1")->button(button)->click();
    }

private slots:
    void initTestCase()
    {
        Dialogs::setTestMode(true);
        fx_ = std::make_unique<CompanyFixture>(QStringLiteral("ggtur"));
        QVERIFY2(fx_->ok(), qPrintable(fx_->error()));
    }

    void cleanupTestCase() { fx_.reset(); }

    // Empties the table and adds Kira before Maaş, so Maaş is the newer row and comes first in the
    // grid.
    void init()
    {
        Dialogs::reset();
        db().exec(QStringLiteral("truncate table ggturleri"));
        db().exec(QStringLiteral("insert into ggturleri (ggtur) values ('Kira'), ('Maaş')"));
    }

    // Because this fails on any recorded message, addsRenamesAndDeletes must clear the shown list
    // before it ends.
    void cleanup()
    {
        QVERIFY(Dialogs::unansweredQuestions().isEmpty());
        QVERIFY(Dialogs::shown().isEmpty());
    }

    void addsRenamesAndDeletes()
    {
        Tgelirgiderturform form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Gelir Gider Türleri"));
        auto* grid = control<QTableView>(form, "ggturGrid");
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("BLG. No"));
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("Maaş"));   // newest first
        QCOMPARE(control<QLineEdit>(form, "ggturEdit")->text(), QStringLiteral("Maaş"));

        press(form, DataNavigator::Insert);
        // The apostrophe has to reach the table as typed, because types() compares the exact text.
        typeText(control<QLineEdit>(form, "ggturEdit"), QStringLiteral("Ali'nin Gideri"));
        press(form, DataNavigator::Post);
        QCOMPARE(types(), (QStringList{"Kira", "Maaş", "Ali'nin Gideri"}));

        // The refreshed grid shows the new type first. Next then moves to the second newest, Maaş,
        // which is the row edited below.
        press(form, DataNavigator::Refresh);
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("Ali'nin Gideri"));
        press(form, DataNavigator::Next);
        QCOMPARE(control<QLineEdit>(form, "ggturEdit")->text(), QStringLiteral("Maaş"));
        press(form, DataNavigator::Edit);
        retype(control<QLineEdit>(form, "ggturEdit"), QStringLiteral("Personel Maaşı"));
        press(form, DataNavigator::Post);
        QCOMPARE(types(), (QStringList{"Kira", "Personel Maaşı", "Ali'nin Gideri"}));

        press(form, DataNavigator::Edit);
        retype(control<QLineEdit>(form, "ggturEdit"), QStringLiteral("vazgeçilen"));
        press(form, DataNavigator::Cancel);
        QCOMPARE(control<QLineEdit>(form, "ggturEdit")->text(), QStringLiteral("Personel Maaşı"));

        // The first Delete is answered No and keeps all three types. The second is answered Yes
        // and removes the current record, Personel Maaşı. Both questions are recorded, which is
        // why two identical texts are expected.
        Dialogs::answerNext(QMessageBox::No);
        press(form, DataNavigator::Delete);
        QCOMPARE(types(), (QStringList{"Kira", "Personel Maaşı", "Ali'nin Gideri"}));
        Dialogs::answerNext(QMessageBox::Yes);
        press(form, DataNavigator::Delete);
        QCOMPARE(types(), (QStringList{"Kira", "Ali'nin Gideri"}));
        QCOMPARE(shownTexts(), (QStringList{"Kayıt silinsin mi?", "Kayıt silinsin mi?"}));
        Dialogs::clearShown();
    }

    // Closing drops a type that was typed but not posted, so the shared dataset is free again.
    void escClosesWithoutPosting()
    {
        Tgelirgiderturform form;
        form.show();
        press(form, DataNavigator::Insert);
        typeText(control<QLineEdit>(form, "ggturEdit"), QStringLiteral("yarım"));
        // Escape closes the form. The insert must then have been cancelled, not left pending on
        // the shared dataset, and the table must still hold only the two seeded rows.
        QTest::keyClick(control<QLineEdit>(form, "ggturEdit"), Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QVERIFY(!dm->ggturquery.isEditing());
        QCOMPARE(types(), (QStringList{"Kira", "Maaş"}));
    }
};

QTEST_MAIN(GelirGiderTurFormTest)
#include "tst_gelirgiderturform.moc"
