#pragma once

#include <QString>
#include <functional>

class DbError;
struct Session;

// Runs `posting` in a transaction of its own on the session's connection and commits it, as a form's
// posting step does. When the server picks the transaction as a deadlock's victim or a lock wait runs
// out, everything of it is rolled back and the whole posting runs once more on the same session; a
// second such failure raises DbError with lockConflictMessage(). Any other failure, and a refusal, goes
// up as it came, rolled back. Inside a transaction already open the posting joins it and runs once:
// only the outermost one can start again.
void postRetryingLockConflicts(const Session& s, const std::function<void(const Session&)>& posting);

// Deadlock (1213) or lock wait timeout (1205).
bool isLockConflict(const DbError& e);
bool isLockConflictCode(int serverCode);

// "Aynı kayıtlar başka bir iş istasyonunda değiştirilirken işlem tamamlanamadı; işlemin tamamı geri
// alındı. Lütfen yeniden deneyiniz."
QString lockConflictMessage();
