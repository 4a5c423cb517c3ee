/*
 * Qt Test cases that drive the group editor and the root editor through their navigator buttons
 * against a fixture company database. The `editors()` data rows run each shared case once per
 * form. `init` resets recorded dialogs and truncates the customer and name tables, so every case
 * starts with no rows. `press` clicks a button only after checking it is enabled, `enabledButtons`
 * reads the navigator state, and `stored` reads the saved names back by id.
 */
#include "app/formregistry.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "tests/support/companyfixture.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {
// The group editor and the root editor work alike; each case runs on both.
void editors()
{
    // The columns are: the form class name to create, the table it edits, that table's name
    // column, and the expected grid header titles for columns 0 and 1.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("groups") << "Tcarigrupform" << "carigruplar" << "grupadi" << QStringList{"GRUP NO", "GRUP ADI"};
    QTest::newRow("roots") << "Trootgruplarform" << "rootgruplar" << "rootadi" << QStringList{"Root No", "ROOT ADI"};
}

// A disabled button records a failure carrying the button name, and `press` returns without
// clicking.
void press(QWidget& form, const char* button)
{
    auto* b = control<QPushButton>(form, button);
    QVERIFY2(b->isEnabled(), button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The result follows this fixed Prior…Refresh order, so comparisons with expected lists depend on
// order. For example, with the first of two rows current, Prior is left out: Next, Insert, Delete,
// Edit, Refresh.
QStringList enabledButtons(QWidget& form)
{
    QStringList names;
    for (const char* b : {"Prior", "Next", "Insert", "Delete", "Edit", "Post", "Cancel", "Refresh"})
        if (control<QPushButton>(form, (QByteArray("DBNavigator1") + b).constData())->isEnabled())
            names << QString::fromLatin1(b);
    return names;
}
}

class RootgrupTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> company_;

    CompanyFixture& c() { return *company_; }

    // The result is null, and nothing is shown, when the registry creates nothing or the object is
    // not a QDialog; the caller owns the dialog.
    std::unique_ptr<QDialog> open(const QString& form)
    {
        std::unique_ptr<QDialog> editor(qobject_cast<QDialog*>(FormRegistry::instance().create(form)));
        if (editor)
            editor->show();
        return editor;
    }
    // Only ids 1 to 5 are read, one query each. An invalid scalar means there is no such row and
    // is skipped, so deleted rows drop out and the names come back in id order.
    QStringList stored(const QString& table, const QString& name)
    {
        QStringList names;
        for (int id : {1, 2, 3, 4, 5}) {
            const QVariant v = c().scalar(QStringLiteral("select %1 from %2 where id=:id").arg(name, table), {{"id", id}});
            if (v.isValid())
                names << v.toString();
        }
        return names;
    }

private slots:
    void initTestCase()
    {
        // Test mode is switched on before the fixture exists; if the company cannot be set up, the
        // whole run stops with the fixture's error.
        Dialogs::setTestMode(true);
        company_ = std::make_unique<CompanyFixture>(QStringLiteral("rootgrup"));
        QVERIFY2(c().ok(), qPrintable(c().error()));
    }
    void init()
    {
        // Clearing the recorded dialogs here lets a case's final `Dialogs::shown()` check see only
        // its own dialogs.
        Dialogs::reset();
        for (const char* t : {"cari", "carigruplar", "rootgruplar"})
            c().exec(QStringLiteral("truncate table ") + QString::fromLatin1(t));
    }
    void cleanupTestCase() { company_.reset(); }

    void insertEditDelete_data() { editors(); }
    void insertEditDelete()
    {
        QFETCH(QString, form);
        QFETCH(QString, table);
        QFETCH(QString, name);
        QFETCH(QStringList, titles);
        // Both rows exist before the form opens, so the grid opens with two rows and the first is
        // current.
        c().insert(table, {{name, "BİRİNCİ"}});
        c().insert(table, {{name, "İKİNCİ"}});
        auto editor = open(form);
        QVERIFY(editor);
        auto* grid = control<DataGrid>(*editor, "DBAdvGrid1");
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), titles.at(0));
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), titles.at(1));
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(control<QLineEdit>(*editor, "DBEdit2")->text(), QStringLiteral("BİRİNCİ"));
        QCOMPARE(enabledButtons(*editor), (QStringList{"Next", "Insert", "Delete", "Edit", "Refresh"}));

        // In insert state only Post and Cancel are enabled.
        press(*editor, "DBNavigator1Insert");
        QCOMPARE(enabledButtons(*editor), (QStringList{"Post", "Cancel"}));
        // The quotes and Turkish letters check that the text is stored exactly as typed.
        typeText(control<QLineEdit>(*editor, "DBEdit2"), QStringLiteral("Üçüncü 'tek' \"çift\""));
        press(*editor, "DBNavigator1Post");
        QCOMPARE(stored(table, name), (QStringList{"BİRİNCİ", "İKİNCİ", "Üçüncü 'tek' \"çift\""}));
        QCOMPARE(control<QLineEdit>(*editor, "DBEdit1")->text(), QStringLiteral("3"));

        // After Post the new third row is current, so Prior lands on İKİNCİ. After that edit,
        // Prior lands on BİRİNCİ, which Delete then removes.
        press(*editor, "DBNavigator1Prior");
        QCOMPARE(control<QLineEdit>(*editor, "DBEdit2")->text(), QStringLiteral("İKİNCİ"));
        press(*editor, "DBNavigator1Edit");
        retype(control<QLineEdit>(*editor, "DBEdit2"), QStringLiteral("ORTA"));
        press(*editor, "DBNavigator1Post");
        press(*editor, "DBNavigator1Prior");
        press(*editor, "DBNavigator1Delete");
        QCOMPARE(stored(table, name), (QStringList{"ORTA", "Üçüncü 'tek' \"çift\""}));

        // An edit not posted is dropped when the editor closes.
        press(*editor, "DBNavigator1Edit");
        retype(control<QLineEdit>(*editor, "DBEdit2"), QStringLiteral("YARIM"));
        QTest::keyClick(control<QLineEdit>(*editor, "DBEdit2"), Qt::Key_Escape);
        QVERIFY(!editor->isVisible());
        QCOMPARE(stored(table, name), (QStringList{"ORTA", "Üçüncü 'tek' \"çift\""}));
        // No dialog was recorded during the whole case, neither on Delete nor on closing with an
        // unposted edit.
        QVERIFY(Dialogs::shown().isEmpty());
    }

    void customersKeepTheirTextWhenANameChanges_data() { editors(); }
    void customersKeepTheirTextWhenANameChanges()
    {
        QFETCH(QString, form);
        QFETCH(QString, table);
        QFETCH(QString, name);
        // Customers hold the name as text in `grup` for groups and in `root` for roots.
        const QString column = table == QLatin1String("carigruplar") ? QStringLiteral("grup") : QStringLiteral("root");
        c().insert(table, {{name, "ESKİ"}});
        const int cari = c().insert(QStringLiteral("cari"), {{column, "ESKİ"}});
        auto editor = open(form);
        // Renaming and then deleting the only row must leave the customer's copied text "ESKİ"
        // unchanged.
        press(*editor, "DBNavigator1Edit");
        retype(control<QLineEdit>(*editor, "DBEdit2"), QStringLiteral("YENİ"));
        press(*editor, "DBNavigator1Post");
        press(*editor, "DBNavigator1Delete");
        QCOMPARE(stored(table, name), QStringList{});
        QCOMPARE(c().scalar(QStringLiteral("select %1 from cari where id=:id").arg(column), {{"id", cari}}).toString(),
                 QStringLiteral("ESKİ"));
        editor->close();
    }

    void closingTheGroupEditorClosesTheCustomerList_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("listStaysOpen");
        QTest::newRow("group editor") << "Tcarigrupform" << false;
        QTest::newRow("root editor") << "Trootgruplarform" << true;
    }
    void closingTheGroupEditorClosesTheCustomerList()
    {
        QFETCH(QString, form);
        QFETCH(bool, listStaysOpen);
        c().insert(QStringLiteral("cari"), {{"cari_adi", "Açık"}});
        // `dm` is the shared data module; the customer query is opened first so the case can see
        // whether closing the editor closes it.
        dm->cariquery.setSql(QStringLiteral("select * from cari"));
        dm->cariquery.open();
        auto editor = open(form);
        editor->close();
        // Closing the group editor closes the customer query and `carigrupquery`, while closing
        // the root editor leaves the customer query open.
        QCOMPARE(dm->cariquery.isOpen(), listStaysOpen);
        if (!listStaysOpen)
            QVERIFY(!dm->carigrupquery.isOpen());
    }
};

QTEST_MAIN(RootgrupTest)
#include "tst_rootgrup.moc"
