#include "app/formregistry.h"

#include <QTest>
#include <QWidget>

class FormRegistryTest : public QObject {
    Q_OBJECT
private slots:
    // Forms register themselves from a static library; the whole archive must reach the program.
    void formsBuiltSoFarAreRegistered()
    {
        QVERIFY(FormRegistry::instance().has(QStringLiteral("Tvtform")));
        std::unique_ptr<QWidget> form(FormRegistry::instance().create(QStringLiteral("Tvtform")));
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("Veritabanı Kurulumu"));
    }

    void anUnbuiltFormCreatesNothing()
    {
        QVERIFY(!FormRegistry::instance().has(QStringLiteral("Tnosuchform")));
        QCOMPARE(FormRegistry::instance().create(QStringLiteral("Tnosuchform")), nullptr);
    }
};

QTEST_MAIN(FormRegistryTest)
#include "tst_formregistry.moc"
