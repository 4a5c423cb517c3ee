#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QFileDialog;

// The one way to show a message box, a question, a file or folder picker or a modal form, so that tests
// can answer in advance and see what was shown.
//
// Pre-answers are consumed in order whether or not test mode is on. In test mode nothing real is ever
// shown: a message returns at once, while a question, picker or modal form that finds no usable answer
// returns its default, is kept in unansweredQuestions() and is reported as a warning; if any are still
// unclaimed when the process exits, it exits with status 1, so a forgotten answer fails the test run.
// Likewise in test mode, anything shown while a transaction is open on any connection is kept and
// fails the run: a posting commits or rolls back first, then talks to the user.
namespace Dialogs {
enum class Kind { Message, Error, Question, OpenFile, SaveFile, Folder, Form, Input };

// One box, picker or form as it was shown (or would have been, in test mode). Pickers carry their start
// folder in `dir`; a form carries its object name in `text` and its window title in `caption`.
struct Shown {
    Kind kind = Kind::Message;
    QString text;
    QString caption;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString dir;
    QString filter;
};

// A box with "Tamam" only.
void message(const QString& text, const QString& caption = QString(),
             QMessageBox::Icon icon = QMessageBox::Information);
// The default error box.
void error(const QString& text, const QString& caption = QStringLiteral("Hata"));
QMessageBox::StandardButton question(const QString& text, const QString& caption = QString(),
                                     QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// Pickers return an empty string when cancelled.
QString openFile(const QString& caption, const QString& dir = QString(), const QString& filter = QString());
QString saveFile(const QString& caption, const QString& dir = QString(), const QString& filter = QString());
// The pickers are Qt's own dialog, not the desktop's, so their texts come from Qt's Turkish catalogue
// (whatever the desktop's language); their dates are shown as "05.03.2024 09:30". Each picker is
// prepared so; a test prepares one of its own to look at it.
void prepareFileDialog(QFileDialog& picker);
// `title` is the line the folder picker shows above its folders (recorded as the text).
QString folder(const QString& caption, const QString& dir = QString(), const QString& title = QString());

// A line of text asked for in an input box (`prompt` recorded as the text); nothing when cancelled.
std::optional<QString> input(const QString& prompt, const QString& caption, const QString& defaultText = QString());

// Shows a form modally and returns its result. After the program end was requested it returns
// QDialog::Rejected without showing anything.
int execModal(QDialog& form);
// The handler gets the form shown and ready; it may press its buttons (opening nested forms, which come
// back through the handler) and returns the result. An empty handler restores form.exec().
using ModalHandler = std::function<int(QDialog&)>;
void setModalHandler(ModalHandler handler);

// True while a box, question, picker or input box (not a form) waits for the user on the screen.
bool boxShowing();

// Test hooks.
void setTestMode(bool on);
bool testMode();
void answerNext(QMessageBox::StandardButton answer);
void answerNextFile(const QString& path);   // an empty path answers "cancelled"
void answerNextInput(const std::optional<QString>& text);   // nothing answers "cancelled"
QList<Shown> shown();
void clearShown();
// Forgets records, queued answers and the modal handler; unanswered questions stay until taken.
void reset();
QList<Shown> unansweredQuestions();
// Returns the unanswered questions and claims them, for a test that expects one.
QList<Shown> takeUnansweredQuestions();
// Returns what was shown while a transaction was open and claims it, for a test that expects one.
QList<Shown> takeShownInTransaction();
}
