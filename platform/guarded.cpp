#include "platform/guarded.h"

#include "platform/commitmark.h"
#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "platform/mysqlconnection.h"
#include "platform/transaction.h"

#include <exception>
#include <stdexcept>

namespace {
int depth = 0;
QString lockConflictText;

// Arithmetic past what an amount holds is raised with a programmer's English text; the user learns
// only that what was typed is too large to work with.
QString tooLarge()
{
    return QStringLiteral("Girilen tutar veya miktarla yapılan hesap çok büyük. Lütfen daha küçük bir değer yazınız.");
}

struct DepthStep {
    DepthStep() { ++depth; }
    ~DepthStep() { --depth; }
};
}

void setLockConflictText(const QString& text)
{
    lockConflictText = text;
}

int guardDepth()
{
    return depth;
}

namespace {
// A write whose outcome the server could not be asked about is told once the server answers, before
// the next action does anything: that action ends there, so the user decides on the truth.
bool toldPendingWrites()
{
    if (!CommitMark::anyPending() || Transaction::anyActive())
        return false;
    const QStringList told = CommitMark::settlePending();
    for (const QString& text : told)
        Dialogs::message(text, QStringLiteral("Uyarı"), QMessageBox::Warning);
    return !told.isEmpty();
}
}

bool runGuarded(const std::function<void()>& action)
{
    if (toldPendingWrites())
        return false;
    QString message;
    try {
        const DepthStep step;
        action();
        return true;
    } catch (const DbError& e) {
        message = MysqlConnection::isLockConflictCode(e.code()) && !lockConflictText.isEmpty() ? lockConflictText : e.text();
    } catch (const std::overflow_error&) {
        message = tooLarge();
    } catch (const std::out_of_range&) {
        message = tooLarge();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Beklenmeyen bir hata oluştu.");
    }
    Dialogs::error(message, QStringLiteral("Hata"));
    return false;
}
