/*
 * Runs a posting in its own committed transaction and, when the server rolls it back for a lock
 * conflict, runs it once more; a second conflict is raised with a readable message.
 */
#include "postings/postingretry.h"

#include "platform/dberror.h"
#include "platform/mysqlconnection.h"
#include "platform/transaction.h"
#include "postings/session.h"

namespace {
void postOnce(const Session& s, const std::function<void(const Session&)>& posting)
{
    // A throw from posting skips the commit, so nothing of this try is committed.
    Transaction t(s.connectionName);
    posting(s);
    t.commit();
}
}

bool isLockConflictCode(int serverCode)
{
    return MysqlConnection::isLockConflictCode(serverCode);
}

bool isLockConflict(const DbError& e)
{
    return isLockConflictCode(e.code());
}

QString lockConflictMessage()
{
    return QStringLiteral("Aynı kayıtlar başka bir iş istasyonunda değiştirilirken işlem tamamlanamadı; işlemin tamamı geri "
                          "alındı. Lütfen yeniden deneyiniz.");
}

void postRetryingLockConflicts(const Session& s, const std::function<void(const Session&)>& posting)
{
    // Inside a transaction already open the posting joins it and runs once; a conflict goes up to
    // whoever opened it.
    if (Transaction::active(s.connectionName)) {
        postOnce(s, posting);
        return;
    }
    try {
        postOnce(s, posting);
        return;
    } catch (const DbError& e) {
        if (!isLockConflict(e))
            throw;
    }
    // The other workstation's posting has usually finished by now: the second try waits behind it.
    try {
        postOnce(s, posting);
    } catch (const DbError& e) {
        if (!isLockConflict(e))
            throw;
        // The retries end here: lockConflictMessage() replaces the server's text, and the server's
        // code is passed on with it.
        throw DbError(lockConflictMessage(), e.code());
    }
}
