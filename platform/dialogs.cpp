/*
 * Routes every box, question, picker, input box and modal form through one shared State. Each call
 * first notes an open transaction (in test mode only) and records what it shows. It then takes the
 * next queued answer if there is one. Otherwise it either records the call as unanswered (test
 * mode) or shows the real Qt dialog. The answer queues are used first-in first-out whether or not
 * test mode is on. At process exit, State's destructor turns any unclaimed record into exit status
 * 1. BoxUp counts real dialogs on the screen for boxShowing().
 */
#include "platform/dialogs.h"

#include "platform/programend.h"
#include "platform/screenfit.h"
#include "platform/transaction.h"
#include "platform/turkishformats.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QPushButton>
#include <QQueue>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {
using Button = QMessageBox::StandardButton;
using Dialogs::Kind;
using Dialogs::Shown;

// Names each kind for describe(). A value outside the enumeration falls past the switch and gives
// an empty string.
QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Message: return QStringLiteral("message");
    case Kind::Error: return QStringLiteral("error");
    case Kind::Question: return QStringLiteral("question");
    case Kind::OpenFile: return QStringLiteral("open-file picker");
    case Kind::SaveFile: return QStringLiteral("save-file picker");
    case Kind::Folder: return QStringLiteral("folder picker");
    case Kind::Form: return QStringLiteral("modal form");
    case Kind::Input: return QStringLiteral("input box");
    }
    return QString();
}

QString describe(const Shown& s)
{
    // For example, a question "Kaydet?" with caption "Soru" becomes: question "Kaydet?" (caption
    // "Soru"). Used in warnings and in the failure report at exit.
    return QStringLiteral("%1 \"%2\" (caption \"%3\")").arg(kindName(s.kind), s.text, s.caption);
}

// Each kind of answer has its own queue, so a queued file path is never taken by a question.
// `shown` lasts until clearShown() or reset(), while `unanswered` and `inTransaction` survive
// reset() and go only when taken.
struct State {
    bool testMode = false;
    QQueue<Button> answers;
    QQueue<QString> files;
    QQueue<std::optional<QString>> inputs;
    QList<Shown> shown;
    QList<Shown> unanswered;
    QList<Shown> inTransaction;
    Dialogs::ModalHandler modalHandler;
    int boxesUp = 0;   // real boxes and pickers on the screen now, nested ones counted

    // A test run that left a question unanswered, or showed anything inside a transaction, must not
    // pass, even if no test looked.
    ~State()
    {
        // With both lists empty the destructor does nothing, so an ordinary run exits with its own
        // status.
        if (unanswered.isEmpty() && inTransaction.isEmpty())
            return;
        report(unanswered, "dialog(s) shown in test mode without an answer");
        report(inTransaction, "dialog(s) shown while a transaction was open");
        std::fflush(stderr);
        // Flushed first because _Exit need not flush streams. _Exit ends at once with status 1,
        // overriding the status the program was returning and skipping any remaining destructors.
        std::_Exit(1);
    }

    static void report(const QList<Shown>& list, const char* what)
    {
        if (list.isEmpty())
            return;
        // Prints one count line, then one described line per record.
        std::fprintf(stderr, "FAIL: %d %s:\n", int(list.size()), what);
        for (const Shown& s : list)
            std::fprintf(stderr, "  %s\n", qPrintable(describe(s)));
    }
};

State& state()
{
    // A function-local static is built on first use and destroyed at static destruction, which is
    // when the exit check in ~State runs.
    static State s;
    return s;
}

// The record stays until takeUnansweredQuestions() claims it; until then it fails the run at exit.
void recordUnanswered(const Shown& s, const char* why)
{
    state().unanswered.append(s);
    qWarning("Dialogs: %s %s", why, qPrintable(describe(s)));
}

// The rows a transaction wrote stay locked while the user reads a box, and a rollback after it would
// take back what the box announced: everything is shown after commit or rollback.
void checkNoTransaction(const Shown& s)
{
    // Outside test mode nothing is recorded, because the list only feeds the failure at exit.
    if (!state().testMode || !Transaction::anyActive())
        return;
    state().inTransaction.append(s);
    qWarning("Dialogs: shown while a transaction is open: %s", qPrintable(describe(s)));
}

// Counts a real box or picker while it waits for the user.
struct BoxUp {
    // The destructor lowers the count however the scope is left, so a box that opens another
    // leaves the count right. Copying is deleted so that one box is never decremented twice.
    BoxUp() { ++state().boxesUp; }
    ~BoxUp() { --state().boxesUp; }
    BoxUp(const BoxUp&) = delete;
    BoxUp& operator=(const BoxUp&) = delete;
};

// Qt's file model writes its dates in the machine's locale ("12 Dec 2026" under C); the pickers show
// them as the rest of the program does.
constexpr int FileDateColumn = 3;

class TurkishFileDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only the display text of the date column is replaced. Other roles, other columns and
        // invalid dates fall through to the source. The text is the date as
        // TurkishFormat::shortDate writes it, a blank, and the time as HH:mm (for example 09:30).
        if (role == Qt::DisplayRole && index.column() == FileDateColumn) {
            // If the source is not a QFileSystemModel, the cast fails and the data passes through
            // unchanged.
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                const QDateTime changed = files->lastModified(mapToSource(index));
                if (changed.isValid())
                    return TurkishFormat::shortDate(changed.date()) + QLatin1Char(' ')
                        + changed.time().toString(QStringLiteral("HH:mm"));
            }
        }
        return QIdentityProxyModel::data(index, role);
    }
};

QWidget* parentWindow()
{
    // An open modal form is preferred, so the box stacks above it. With no active window the
    // result is null and the dialog becomes a top-level window.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// The default button when given, else the first of the buttons in Qt's order (as QMessageBox picks).
Button fallbackButton(QMessageBox::StandardButtons buttons, Button defaultButton)
{
    if (defaultButton != QMessageBox::NoButton && buttons.testFlag(defaultButton))
        return defaultButton;
    // Walks the flags from the lowest bit upward. With Yes|No and no default, this gives Yes,
    // whose flag is lower than No's. A default that is not among the buttons is ignored.
    for (uint bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
        if (buttons.toInt() & bit)
            return Button(bit);
    }
    return QMessageBox::NoButton;
}

void setTurkishButtonTexts(QMessageBox& box)
{
    // Only these four buttons get Turkish texts. box.button() is null for a button the box lacks,
    // so it is skipped.
    const std::pair<Button, QString> texts[] = {
        {QMessageBox::Ok, QStringLiteral("Tamam")},
        {QMessageBox::Yes, QStringLiteral("Evet")},
        {QMessageBox::No, QStringLiteral("Hayır")},
        {QMessageBox::Cancel, QStringLiteral("İptal")},
    };
    for (const auto& [button, text] : texts) {
        if (QAbstractButton* b = box.button(button))
            b->setText(text);
    }
}

Button showBox(const Shown& s, Button defaultButton)
{
    // With NoButton as default, QMessageBox picks its own default. exec() returns the pressed
    // standard button.
    QMessageBox box(s.icon, s.caption, s.text, s.buttons, parentWindow());
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    setTurkishButtonTexts(box);
    // Counted only around exec(), the span in which the box waits for the user.
    const BoxUp up;
    return Button(box.exec());
}

void showMessage(const Shown& s)
{
    // A message is recorded but never needs an answer, so in test mode it returns at once and
    // never enters `unanswered`.
    checkNoTransaction(s);
    state().shown.append(s);
    if (!state().testMode)
        showBox(s, QMessageBox::Ok);
}

QString pickFile(const Shown& s, const std::function<QString()>& realPicker)
{
    checkNoTransaction(s);
    state().shown.append(s);
    // A queued path answers first, even outside test mode. An empty queued path reads as
    // "cancelled".
    if (!state().files.isEmpty())
        return state().files.dequeue();
    if (state().testMode) {
        recordUnanswered(s, "no file answer queued for");
        return QString();
    }
    // The real picker runs only outside test mode with nothing queued.
    const BoxUp up;
    return realPicker();
}
}

void Dialogs::message(const QString& text, const QString& caption, QMessageBox::Icon icon)
{
    // Field order in Shown is kind, text, caption, buttons, icon, dir, filter.
    showMessage({Kind::Message, text, caption, QMessageBox::Ok, icon, {}, {}});
}

void Dialogs::error(const QString& text, const QString& caption)
{
    showMessage({Kind::Error, text, caption, QMessageBox::Ok, QMessageBox::Critical, {}, {}});
}

QMessageBox::StandardButton Dialogs::question(const QString& text, const QString& caption,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    const Shown s{Kind::Question, text, caption, buttons, QMessageBox::Question, {}, {}};
    checkNoTransaction(s);
    state().shown.append(s);
    if (!state().answers.isEmpty()) {
        // The queued answer is consumed even when it does not fit. For example, a queued Ok for
        // Yes|No is recorded as unanswered, and the call returns the fallback Yes.
        const Button answer = state().answers.dequeue();
        if (answer != QMessageBox::NoButton && buttons.testFlag(answer))
            return answer;
        recordUnanswered(s, "the queued answer is not a button of");
        return fallbackButton(buttons, defaultButton);
    }
    if (state().testMode) {
        recordUnanswered(s, "no answer queued for");
        return fallbackButton(buttons, defaultButton);
    }
    return showBox(s, defaultButton);
}

QString Dialogs::openFile(const QString& caption, const QString& dir, const QString& filter)
{
    // The lambda captures the arguments by reference, which is sound because pickFile calls it
    // before this function returns.
    return pickFile({Kind::OpenFile, {}, caption, {}, QMessageBox::NoIcon, dir, filter}, [&] {
        QFileDialog picker(parentWindow(), caption, dir, filter);
        prepareFileDialog(picker);
        picker.setFileMode(QFileDialog::ExistingFile);
        // value(0) gives an empty string if nothing was selected, matching the "cancelled" result.
        return picker.exec() == QDialog::Accepted ? picker.selectedFiles().value(0) : QString();
    });
}

QString Dialogs::saveFile(const QString& caption, const QString& dir, const QString& filter)
{
    return pickFile({Kind::SaveFile, {}, caption, {}, QMessageBox::NoIcon, dir, filter}, [&] {
        QFileDialog picker(parentWindow(), caption, dir, filter);
        prepareFileDialog(picker);
        // AcceptSave together with AnyFile lets the user name a file that does not exist yet.
        picker.setAcceptMode(QFileDialog::AcceptSave);
        picker.setFileMode(QFileDialog::AnyFile);
        return picker.exec() == QDialog::Accepted ? picker.selectedFiles().value(0) : QString();
    });
}

void Dialogs::prepareFileDialog(QFileDialog& picker)
{
    // Qt applies a proxy model, and builds its own tree view, only in its non-native dialog, so
    // this option must come first. The proxy is parented to the picker and deleted with it.
    picker.setOption(QFileDialog::DontUseNativeDialog);
    picker.setProxyModel(new TurkishFileDates(&picker));
    // Wide enough for "Değiştirilme Tarihi" and a whole date, which Qt's default width cuts.
    if (auto* list = picker.findChild<QTreeView*>(QStringLiteral("treeView")))
        list->header()->setSectionResizeMode(FileDateColumn, QHeaderView::ResizeToContents);
}

QString Dialogs::folder(const QString& caption, const QString& dir, const QString& title)
{
    // The title is recorded as the text. An empty title leaves Qt's own label above the folders.
    return pickFile({Kind::Folder, title, caption, {}, QMessageBox::NoIcon, dir, {}}, [&] {
        QFileDialog picker(parentWindow(), caption, dir);
        prepareFileDialog(picker);
        picker.setFileMode(QFileDialog::Directory);
        picker.setOption(QFileDialog::ShowDirsOnly);
        if (!title.isEmpty())
            picker.setLabelText(QFileDialog::LookIn, title);
        return picker.exec() == QDialog::Accepted ? picker.selectedFiles().value(0) : QString();
    });
}

std::optional<QString> Dialogs::input(const QString& prompt, const QString& caption, const QString& defaultText)
{
    const Shown s{Kind::Input, prompt, caption, {}, QMessageBox::NoIcon, {}, {}};
    checkNoTransaction(s);
    state().shown.append(s);
    if (!state().inputs.isEmpty())
        return state().inputs.dequeue();
    if (state().testMode) {
        recordUnanswered(s, "no text answer queued for");
        return std::nullopt;
    }
    QInputDialog box(parentWindow());
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextValue(defaultText);
    box.setOkButtonText(QStringLiteral("Tamam"));
    box.setCancelButtonText(QStringLiteral("İptal"));
    const BoxUp up;
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

int Dialogs::execModal(QDialog& form)
{
    // Checked before anything else, so after the program end was requested nothing is recorded or
    // checked.
    if (ProgramEnd::ended())
        return QDialog::Rejected;
    const Shown s{Kind::Form, form.objectName(), form.windowTitle(), {}, QMessageBox::NoIcon, {}, {}};
    checkNoTransaction(s);
    // A copy, so a handler may replace itself while nested forms are still running through it.
    const ModalHandler handler = state().modalHandler;
    // Fitted to the screen on both paths, before the form is shown.
    ScreenFit::fit(form);
    if (!handler) {
        if (!state().testMode)
            return form.exec();
        recordUnanswered(s, "no modal handler installed for");
        return QDialog::Rejected;
    }
    // On the handler path the form is shown but runs no event loop of its own; the handler drives
    // it. It is hidden afterwards so it does not stay on the screen. Forms are not counted in
    // boxesUp.
    form.setModal(true);
    form.show();
    const int result = handler(form);
    form.hide();
    return result;
}

bool Dialogs::boxShowing()
{
    return state().boxesUp > 0;
}

void Dialogs::setModalHandler(ModalHandler handler)
{
    // An empty handler brings back form.exec() outside test mode. In test mode, an empty handler
    // makes every form an unanswered record.
    state().modalHandler = std::move(handler);
}

void Dialogs::setTestMode(bool on)
{
    state().testMode = on;
}

bool Dialogs::testMode()
{
    return state().testMode;
}

void Dialogs::answerNext(QMessageBox::StandardButton answer)
{
    state().answers.enqueue(answer);
}

void Dialogs::answerNextFile(const QString& path)
{
    state().files.enqueue(path);
}

void Dialogs::answerNextInput(const std::optional<QString>& text)
{
    state().inputs.enqueue(text);
}

QList<Dialogs::Shown> Dialogs::shown()
{
    return state().shown;
}

void Dialogs::clearShown()
{
    state().shown.clear();
}

void Dialogs::reset()
{
    // Leaves testMode, boxesUp, `unanswered` and `inTransaction` as they are.
    state().shown.clear();
    state().answers.clear();
    state().files.clear();
    state().inputs.clear();
    state().modalHandler = nullptr;
}

QList<Dialogs::Shown> Dialogs::unansweredQuestions()
{
    return state().unanswered;
}

QList<Dialogs::Shown> Dialogs::takeUnansweredQuestions()
{
    // std::exchange hands back the list and leaves it empty, so ~State no longer sees those
    // records.
    return std::exchange(state().unanswered, {});
}

QList<Dialogs::Shown> Dialogs::takeShownInTransaction()
{
    return std::exchange(state().inTransaction, {});
}
