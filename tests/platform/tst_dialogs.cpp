/*
 * Unit tests for the Dialogs layer running in test mode. Answers are queued ahead of time with
 * answerNext, answerNextFile and answerNextInput, and every message box, picker or input box is
 * recorded in shown(). A call that finds no usable answer returns a fallback, logs a warning and
 * lands in the unanswered list. init() turns test mode on and clears Dialogs and ProgramEnd state
 * before each case, so queues and records never leak between tests. Further cases drive nested
 * modal forms through a modal handler, catch anything shown while a database transaction is open,
 * and check that a program end makes execModal refuse forms and closes real nested modal loops.
 */
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/programend.h"
#include "platform/transaction.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using Button = QMessageBox::StandardButton;
// Registered so QTest::addColumn and QFETCH can carry button sets and dialog kinds as data
// columns.
Q_DECLARE_METATYPE(QMessageBox::StandardButtons)
Q_DECLARE_METATYPE(Dialogs::Kind)

namespace {
// A form whose "Aç" button opens a second form modally, the way our openers do, and keeps its result.
class OuterForm : public QDialog {
public:
    OuterForm()
    {
        setObjectName(QStringLiteral("OuterForm"));
        auto* layout = new QVBoxLayout(this);
        openButton = new QPushButton(QStringLiteral("Aç"), this);
        layout->addWidget(openButton);
        // Wrapped in guarded, so an exception thrown while the inner form runs becomes an error
        // box instead of escaping the click slot.
        connect(openButton, &QPushButton::clicked, this, guarded([this] { openInner(); }));
    }
    QPushButton* openButton;
    // Stays -1 until openInner has run, so a test can tell a form that was never opened from one
    // that was rejected (0) or accepted (1).
    int innerResult = -1;

private:
    void openInner()
    {
        // Parented to the outer form, so findChild on the outer form can reach it while its modal
        // call runs. It lives on the stack and is destroyed when openInner returns.
        QDialog inner(this);
        inner.setObjectName(QStringLiteral("InnerForm"));
        auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &inner);
        connect(box, &QDialogButtonBox::accepted, &inner, &QDialog::accept);
        connect(box, &QDialogButtonBox::rejected, &inner, &QDialog::reject);
        // Goes through Dialogs::execModal, so a test's modal handler, or the real modal loop when
        // test mode is off, sees this nested form too.
        innerResult = Dialogs::execModal(inner);
    }
};
}

class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    // Test mode is switched back on here because realEndClosesNestedModalLoops turns it off.
    void init()
    {
        Dialogs::setTestMode(true);
        Dialogs::reset();
        ProgramEnd::reset();
    }

    void preAnsweredQuestionIsRecordedWithItsCaption()
    {
        Dialogs::answerNext(QMessageBox::Yes);
        const Button answer = Dialogs::question(QStringLiteral("Seçili kaydı silmek istiyor musunuz?"),
                                                QStringLiteral("Onay"));
        QCOMPARE(answer, QMessageBox::Yes);
        const auto shown = Dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, Dialogs::Kind::Question);
        QCOMPARE(shown[0].text, QStringLiteral("Seçili kaydı silmek istiyor musunuz?"));
        QCOMPARE(shown[0].caption, QStringLiteral("Onay"));
        // Only text and caption were passed, so Yes|No is the button set question uses when none
        // is given.
        QCOMPARE(shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY(Dialogs::unansweredQuestions().isEmpty());
    }

    void queuedAnswersAreConsumedInOrder()
    {
        const auto three = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        Dialogs::answerNext(QMessageBox::No);
        Dialogs::answerNext(QMessageBox::Cancel);
        Dialogs::answerNext(QMessageBox::Yes);
        // The message box in between takes no queued answer, so the queue of No, Cancel, Yes maps
        // onto questions 1, 2 and 3 in order, while shown() counts all four boxes.
        QCOMPARE(Dialogs::question(QStringLiteral("1"), QString(), three), QMessageBox::No);
        Dialogs::message(QStringLiteral("a message takes no answer"));
        QCOMPARE(Dialogs::question(QStringLiteral("2"), QString(), three), QMessageBox::Cancel);
        QCOMPARE(Dialogs::question(QStringLiteral("3"), QString(), three), QMessageBox::Yes);
        QCOMPARE(Dialogs::shown().size(), 4);
        QVERIFY(Dialogs::unansweredQuestions().isEmpty());
    }

    void messagesAndErrorsAreRecordedWithoutAnswers()
    {
        Dialogs::message(QStringLiteral("Kayıt Başarıyla Silindi."), QStringLiteral("Bilgi"));
        Dialogs::error(QStringLiteral("Bağlantı kurulamadı"));
        const auto shown = Dialogs::shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].kind, Dialogs::Kind::Message);
        QCOMPARE(shown[0].text, QStringLiteral("Kayıt Başarıyla Silindi."));
        QCOMPARE(shown[0].caption, QStringLiteral("Bilgi"));
        QCOMPARE(shown[1].kind, Dialogs::Kind::Error);
        QCOMPARE(shown[1].caption, QStringLiteral("Hata"));
        QCOMPARE(shown[1].icon, QMessageBox::Critical);
        QVERIFY(Dialogs::unansweredQuestions().isEmpty());
    }

    void questionWithoutUsableAnswerIsCaught_data()
    {
        QTest::addColumn<bool>("queueAnswer");
        QTest::addColumn<Button>("queued");
        QTest::addColumn<QMessageBox::StandardButtons>("buttons");
        QTest::addColumn<Button>("defaultButton");
        QTest::addColumn<Button>("returned");
        const auto yesNo = QMessageBox::Yes | QMessageBox::No;
        // Three ways to lack an answer. With none queued and a default of No, No comes back. With
        // none queued and no default, the first offered button, Yes, comes back. When the queued
        // Cancel is not among Yes|No, the default No comes back.
        QTest::newRow("none queued, default No") << false << QMessageBox::NoButton << yesNo << QMessageBox::No
                                                 << QMessageBox::No;
        QTest::newRow("none queued, no default") << false << QMessageBox::NoButton << yesNo
                                                 << QMessageBox::NoButton << QMessageBox::Yes;
        QTest::newRow("queued answer not a button") << true << QMessageBox::Cancel << yesNo << QMessageBox::No
                                                    << QMessageBox::No;
    }
    void questionWithoutUsableAnswerIsCaught()
    {
        QFETCH(bool, queueAnswer);
        QFETCH(Button, queued);
        QFETCH(QMessageBox::StandardButtons, buttons);
        QFETCH(Button, defaultButton);
        if (queueAnswer)
            Dialogs::answerNext(queued);
        // The warning must name the question text; ignoreMessage fails the test if it is not
        // logged and keeps it out of the output.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Dialogs: .*Emin misiniz")));
        QTEST(Dialogs::question(QStringLiteral("Emin misiniz?"), QStringLiteral("Onay"), buttons, defaultButton),
              "returned");
        // takeUnansweredQuestions hands over the list and empties it, as the check below confirms;
        // unansweredQuestions only reads it.
        const auto unanswered = Dialogs::takeUnansweredQuestions();
        QCOMPARE(unanswered.size(), 1);
        QCOMPARE(unanswered[0].text, QStringLiteral("Emin misiniz?"));
        QCOMPARE(unanswered[0].caption, QStringLiteral("Onay"));
        QVERIFY(Dialogs::unansweredQuestions().isEmpty());
    }

    void pickersTakeQueuedFilesInOrder()
    {
        Dialogs::answerNextFile(QStringLiteral("/tmp/stok listesi.xlsx"));
        // An empty path is queued as a cancelled pick and is still consumed in turn, so saveFile
        // gets it and folder gets the third entry.
        Dialogs::answerNextFile(QString());
        Dialogs::answerNextFile(QStringLiteral("/tmp/yedek"));
        const QString filter = QStringLiteral("Excel (*.xls *.xlsx)");
        QCOMPARE(Dialogs::openFile(QStringLiteral("Dosya Seç"), QStringLiteral("/tmp"), filter),
                 QStringLiteral("/tmp/stok listesi.xlsx"));
        QCOMPARE(Dialogs::saveFile(QStringLiteral("Kaydet"), QString(), filter), QString());
        QCOMPARE(Dialogs::folder(QStringLiteral("Klasör Seç"), QString(), QStringLiteral("Yedekleme")),
                 QStringLiteral("/tmp/yedek"));

        const auto shown = Dialogs::shown();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0].kind, Dialogs::Kind::OpenFile);
        QCOMPARE(shown[0].caption, QStringLiteral("Dosya Seç"));
        QCOMPARE(shown[0].dir, QStringLiteral("/tmp"));
        QCOMPARE(shown[0].filter, filter);
        QCOMPARE(shown[1].kind, Dialogs::Kind::SaveFile);
        QCOMPARE(shown[2].kind, Dialogs::Kind::Folder);
        // For folder, the third argument is recorded as the text, not as the filter.
        QCOMPARE(shown[2].text, QStringLiteral("Yedekleme"));
        QVERIFY(Dialogs::unansweredQuestions().isEmpty());
    }

    void unansweredPickerIsCaught()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Dialogs: .*Dosya Seç")));
        QCOMPARE(Dialogs::openFile(QStringLiteral("Dosya Seç")), QString());
        QCOMPARE(Dialogs::takeUnansweredQuestions().size(), 1);
    }

    // File answers and button answers sit in separate queues: the question skips the file queued
    // first, and openFile ignores the button queued second.
    void fileAnswersAndButtonAnswersDoNotMix()
    {
        Dialogs::answerNextFile(QStringLiteral("/tmp/a.txt"));
        Dialogs::answerNext(QMessageBox::No);
        QCOMPARE(Dialogs::question(QStringLiteral("Devam?")), QMessageBox::No);
        QCOMPARE(Dialogs::openFile(QStringLiteral("Aç")), QStringLiteral("/tmp/a.txt"));
    }

    void nestedModalFormsAreDrivenThroughTheHandler()
    {
        QStringList seen;
        bool outerShownToHandler = false;
        // The handler stands in for the user. For the outer form it clicks the open button, which
        // runs openInner and so a nested execModal that comes back into this same handler with
        // InnerForm. For that one it clicks Ok and returns the result that accept set.
        Dialogs::setModalHandler([&](QDialog& form) -> int {
            seen << form.objectName();
            if (auto* outer = dynamic_cast<OuterForm*>(&form)) {
                // Recorded to check that execModal shows the form before handing it to the
                // handler.
                outerShownToHandler = outer->isVisible();
                QTest::mouseClick(outer->openButton, Qt::LeftButton);
                return QDialog::Accepted;
            }
            auto* box = form.findChild<QDialogButtonBox*>();
            QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
            return form.result();
        });

        OuterForm outer;
        QCOMPARE(Dialogs::execModal(outer), int(QDialog::Accepted));
        QCOMPARE(seen, QStringList({QStringLiteral("OuterForm"), QStringLiteral("InnerForm")}));
        QVERIFY(outerShownToHandler);
        QCOMPARE(outer.innerResult, int(QDialog::Accepted));
        // execModal hides the form again once the handler returns, and modal forms are never
        // recorded in shown().
        QVERIFY(!outer.isVisible());
        QVERIFY(Dialogs::shown().isEmpty());
    }

    // Answers are taken in order, a missing one is "cancelled"; an input box without an answer is caught.
    void inputBoxTakesItsAnswers()
    {
        Dialogs::answerNextInput(QStringLiteral("2,5"));
        Dialogs::answerNextInput(std::nullopt);
        // The third argument "1" is only the preset value; the queued "2,5" comes back unchanged
        // as text.
        QCOMPARE(Dialogs::input(QStringLiteral("Lütfen Adet Giriniz"), QStringLiteral("Stok Adeti"), QStringLiteral("1")),
                 std::optional<QString>(QStringLiteral("2,5")));
        QCOMPARE(Dialogs::input(QStringLiteral("Lütfen Adet Giriniz"), QStringLiteral("Stok Adeti")), std::nullopt);
        QCOMPARE(Dialogs::shown().size(), 2);
        QCOMPARE(Dialogs::shown()[0].kind, Dialogs::Kind::Input);
        QCOMPARE(Dialogs::shown()[0].text, QStringLiteral("Lütfen Adet Giriniz"));
        QCOMPARE(Dialogs::shown()[0].caption, QStringLiteral("Stok Adeti"));

        // Both queued answers are used up, so this third call warns, returns nullopt and is listed
        // as unanswered with kind Input.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Dialogs: no text answer queued")));
        QCOMPARE(Dialogs::input(QStringLiteral("Lütfen Adet Giriniz"), QStringLiteral("Stok Adeti")), std::nullopt);
        const auto unanswered = Dialogs::takeUnansweredQuestions();
        QCOMPARE(unanswered.size(), 1);
        QCOMPARE(unanswered[0].kind, Dialogs::Kind::Input);
    }

    void modalFormWithoutHandlerIsCaught()
    {
        QDialog form;
        form.setObjectName(QStringLiteral("Tstokkartform"));
        form.setWindowTitle(QStringLiteral("Stok Kartı"));
        // With no modal handler set in test mode, execModal returns Rejected. The form is recorded
        // as unanswered, with its window title as the caption and its object name in the warning.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Dialogs: .*Tstokkartform")));
        QCOMPARE(Dialogs::execModal(form), int(QDialog::Rejected));
        const auto unanswered = Dialogs::takeUnansweredQuestions();
        QCOMPARE(unanswered.size(), 1);
        QCOMPARE(unanswered[0].kind, Dialogs::Kind::Form);
        QCOMPARE(unanswered[0].caption, QStringLiteral("Stok Kartı"));
    }

    // Each kind of box, picker and form, shown inside a transaction, after an inner guard's commit (the
    // outer one still holds it), and after the outer commit.
    void nothingIsShownInsideATransaction_data()
    {
        QTest::addColumn<Dialogs::Kind>("kind");
        QTest::newRow("message") << Dialogs::Kind::Message;
        QTest::newRow("error") << Dialogs::Kind::Error;
        QTest::newRow("question") << Dialogs::Kind::Question;
        QTest::newRow("open file") << Dialogs::Kind::OpenFile;
        QTest::newRow("save file") << Dialogs::Kind::SaveFile;
        QTest::newRow("folder") << Dialogs::Kind::Folder;
        QTest::newRow("modal form") << Dialogs::Kind::Form;
        QTest::newRow("input box") << Dialogs::Kind::Input;
    }
    void nothingIsShownInsideATransaction()
    {
        QFETCH(Dialogs::Kind, kind);
        const QString conn = QStringLiteral("dialogs_tx");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(QStringLiteral(":memory:"));
            QVERIFY(db.open());
        }
        // A handler is set so the Form case completes rather than being reported as unanswered;
        // every other case queues its own answer inside show for the same reason.
        Dialogs::setModalHandler([](QDialog&) { return int(QDialog::Accepted); });
        QDialog form;
        form.setObjectName(QStringLiteral("Tkasaform"));
        // show runs twice, inside the transaction and after it. Each run queues a fresh answer, so
        // no case runs out of answers on the second call.
        const auto show = [&] {
            switch (kind) {
            case Dialogs::Kind::Message: Dialogs::message(QStringLiteral("Kayıt Başarıyla Eklendi.")); break;
            case Dialogs::Kind::Error: Dialogs::error(QStringLiteral("Hata oluştu")); break;
            case Dialogs::Kind::Question:
                Dialogs::answerNext(QMessageBox::Yes);
                Dialogs::question(QStringLiteral("Emin misiniz?"));
                break;
            case Dialogs::Kind::OpenFile: Dialogs::answerNextFile({}); Dialogs::openFile(QStringLiteral("Aç")); break;
            case Dialogs::Kind::SaveFile: Dialogs::answerNextFile({}); Dialogs::saveFile(QStringLiteral("Kaydet")); break;
            case Dialogs::Kind::Folder: Dialogs::answerNextFile({}); Dialogs::folder(QStringLiteral("Klasör")); break;
            case Dialogs::Kind::Form: Dialogs::execModal(form); break;
            case Dialogs::Kind::Input:
                Dialogs::answerNextInput(QStringLiteral("1"));
                Dialogs::input(QStringLiteral("Adet"), QStringLiteral("Stok Adeti"));
                break;
            }
        };
        {
            Transaction outer(conn);
            {
                Transaction inner(conn);
                inner.commit();
            }
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Dialogs: shown while a transaction")));
            show();
            // The take empties the caught list, so the check after the commit sees only what was
            // shown outside the transaction.
            const auto caught = Dialogs::takeShownInTransaction();
            QCOMPARE(caught.size(), 1);
            QCOMPARE(caught[0].kind, kind);
            outer.commit();
        }
        show();   // after the commit: nothing to report
        QVERIFY(Dialogs::takeShownInTransaction().isEmpty());
        // Each non-form kind is recorded once inside and once after the transaction, giving 2. A
        // modal form never enters shown(), giving 0.
        QCOMPARE(Dialogs::shown().size(), kind == Dialogs::Kind::Form ? 0 : 2);
        QVERIFY(Dialogs::unansweredQuestions().isEmpty());
        QSqlDatabase::removeDatabase(conn);
    }

    void programEndHandlerRecordsTheEnd()
    {
        int ends = 0;
        ProgramEnd::setHandler([&] { ++ends; });
        QVERIFY(!ProgramEnd::ended());
        // request calls the handler once, synchronously, and sets the ended flag.
        ProgramEnd::request();
        QCOMPARE(ends, 1);
        QVERIFY(ProgramEnd::ended());

        bool handlerCalled = false;
        Dialogs::setModalHandler([&](QDialog&) { handlerCalled = true; return int(QDialog::Accepted); });
        QDialog form;
        // Once the program has ended, execModal returns Rejected without consulting the modal
        // handler.
        QCOMPARE(Dialogs::execModal(form), int(QDialog::Rejected));
        QVERIFY2(!handlerCalled, "no form is shown after the end");

        ProgramEnd::reset();
        QVERIFY(!ProgramEnd::ended());
    }

    void realEndClosesNestedModalLoops()
    {
        // Real modal loops inside the real main loop, ended from the innermost one, while a main
        // window stays open (else hiding the last window would quit by itself).
        Dialogs::setTestMode(false);
        QWidget mainWindow;
        mainWindow.show();
        OuterForm outer;
        bool innerWasRunning = false;
        int outerResult = -1;
        bool timedOut = false;
        QObject scope;   // drops the timers below when the test leaves
        // Starting from a zero-delay timer means execModal is entered from inside
        // QCoreApplication::exec. The two nested timers fire only once the outer form's modal loop
        // is spinning.
        QTimer::singleShot(0, &scope, [&] {
            // In this order: the click opens the inner form, whose loop then sees the end requested.
            QTimer::singleShot(0, &scope, [&] { outer.openButton->click(); });
            QTimer::singleShot(0, &scope, [&] {
                const auto* inner = outer.findChild<QDialog*>(QStringLiteral("InnerForm"));
                innerWasRunning = inner && inner->isVisible();
                ProgramEnd::request();
            });
            outerResult = Dialogs::execModal(outer);
        });
        // A ten-second watchdog exits with 1 so a loop that never ends fails the test instead of
        // hanging it; exec must return 0.
        QTimer::singleShot(10000, &scope, [&] { timedOut = true; QCoreApplication::exit(1); });

        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!timedOut);
        QVERIFY(ProgramEnd::ended());
        QVERIFY(innerWasRunning);
        // The end closes the inner loop and then the outer one without either form being accepted,
        // so both report Rejected.
        QCOMPARE(outer.innerResult, int(QDialog::Rejected));
        QCOMPARE(outerResult, int(QDialog::Rejected));
        QVERIFY(!outer.isVisible());
    }
};

QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
