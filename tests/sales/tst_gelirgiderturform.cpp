#include "app/tdm.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "sales/gelirgiderturform.h"
#include "tests/support/formdriver.h"
#include "tests/support/testdatamodule.h"

#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

using namespace FormDriver;

// The income and expense type editor on the test server: types added, renamed and deleted through the
// navigator, newest first.
class GelirGiderTurFormTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<TestDataModule> data_;

    TestDb& db() { return data_->db(); }
    QStringList types()
    {
        QStringList list;
        const int n = db().scalar(QStringLiteral("select count(*) from ggturleri")).toInt();
        for (int i = 0; i < n; ++i)
            list << db().scalar(QStringLiteral("select ggtur from ggturleri order by id limit 1 offset %1").arg(i)).toString();
        return list;
    }
    void press(QWidget& form, const char* button)
    {
        control<QToolButton>(form, QStringLiteral("DBNavigator1") + QString::fromLatin1(button))->click();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        ProgramFolder::setForTests(dir_.path());
        Dialogs::setTestMode(true);
        data_ = std::make_unique<TestDataModule>(QStringLiteral("ggtur"));
        QVERIFY2(data_->ok(), qPrintable(data_->error()));
    }

    void cleanupTestCase() { data_.reset(); }

    void init()
    {
        Dialogs::reset();
        db().exec(QStringLiteral("truncate table ggturleri"));
        db().exec(QStringLiteral("insert into ggturleri (ggtur) values ('Kira'), ('Maaş')"));
    }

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

        press(form, "Insert");
        typeInto(control<QLineEdit>(form, "ggturEdit"), QStringLiteral("Ali'nin Gideri"));
        press(form, "Post");
        QCOMPARE(types(), (QStringList{"Kira", "Maaş", "Ali'nin Gideri"}));

        press(form, "Refresh");
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("Ali'nin Gideri"));
        press(form, "Next");
        QCOMPARE(control<QLineEdit>(form, "ggturEdit")->text(), QStringLiteral("Maaş"));
        press(form, "Edit");
        replaceText(control<QLineEdit>(form, "ggturEdit"), QStringLiteral("Personel Maaşı"));
        press(form, "Post");
        QCOMPARE(types(), (QStringList{"Kira", "Personel Maaşı", "Ali'nin Gideri"}));

        press(form, "Edit");
        replaceText(control<QLineEdit>(form, "ggturEdit"), QStringLiteral("vazgeçilen"));
        press(form, "Cancel");
        QCOMPARE(control<QLineEdit>(form, "ggturEdit")->text(), QStringLiteral("Personel Maaşı"));

        press(form, "Delete");
        QCOMPARE(types(), (QStringList{"Kira", "Ali'nin Gideri"}));
    }

    // Closing drops a type that was typed but not posted, so the shared dataset is free again.
    void escClosesWithoutPosting()
    {
        Tgelirgiderturform form;
        form.show();
        press(form, "Insert");
        typeInto(control<QLineEdit>(form, "ggturEdit"), QStringLiteral("yarım"));
        QTest::keyClick(control<QLineEdit>(form, "ggturEdit"), Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QVERIFY(!dm->ggturquery.isEditing());
        QCOMPARE(types(), (QStringList{"Kira", "Maaş"}));
    }
};

QTEST_MAIN(GelirGiderTurFormTest)
#include "tst_gelirgiderturform.moc"
