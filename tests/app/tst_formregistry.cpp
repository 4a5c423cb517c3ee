#include "app/formregistry.h"
#include "platform/dialogs.h"

#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <stdexcept>

namespace {
// A registered form with two fields an opener may preset.
class FieldsForm : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString cariid MEMBER cariid)
    Q_PROPERTY(int faturatur MEMBER faturatur)
public:
    using QDialog::QDialog;
    QString cariid = QStringLiteral("unset");
    int faturatur = 0;
};

const QString Registered = QStringLiteral("Tdenemeform");
}

class FormRegistryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Dialogs::setTestMode(true);
        FormRegistry::instance().add(Registered, [](QWidget* parent) { return new FieldsForm(parent); });
    }
    void init() { Dialogs::reset(); }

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
        bool shown = false;
        Dialogs::setModalHandler([&](QDialog&) { shown = true; return int(QDialog::Accepted); });
        FormRegistry::instance().open(QStringLiteral("Tnosuchform"), nullptr, {{QStringLiteral("cariid"), 1}});
        QVERIFY(!shown);
    }

    // The fields are set before the form is prepared and shown, under its parent; it is freed after.
    void opensWithItsFieldsModallyAndFreesIt()
    {
        QWidget parent;
        QPointer<QWidget> seen;
        QStringList steps;
        Dialogs::setModalHandler([&](QDialog& form) {
            auto& f = static_cast<FieldsForm&>(form);
            seen = &form;
            steps << QStringLiteral("shown %1 %2 %3").arg(f.cariid).arg(f.faturatur).arg(form.parentWidget() == &parent);
            return int(QDialog::Accepted);
        });
        FormRegistry::instance().open(Registered, &parent,
                                      {{QStringLiteral("cariid"), QStringLiteral("12")}, {QStringLiteral("faturatur"), 2}},
                                      [&](QWidget& form) {
                                          steps << QStringLiteral("prepared %1").arg(static_cast<FieldsForm&>(form).faturatur);
                                      });
        QCOMPARE(steps, QStringList({QStringLiteral("prepared 2"), QStringLiteral("shown 12 2 1")}));
        QVERIFY2(!seen, "the form is freed once it is closed");
    }

    // A field the form has no property for is an opener's mistake: refused before anything is shown,
    // not kept as a dynamic property the form never reads.
    void refusesAFieldTheFormDoesNotHave()
    {
        bool shown = false;
        Dialogs::setModalHandler([&](QDialog&) { shown = true; return int(QDialog::Accepted); });
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 FormRegistry::instance().open(Registered, nullptr,
                                                               {{QStringLiteral("faturatur"), 1},
                                                                {QStringLiteral("fturatur"), 1}}));
        QVERIFY(!shown);
    }
};

QTEST_MAIN(FormRegistryTest)
#include "tst_formregistry.moc"
