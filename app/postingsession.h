#pragma once

#include "postings/session.h"

#include <functional>

// The session a form posts in: the data module's connection, the logged-in user, the clock now.
Session currentSession();

// A form's posting step on the current session: its own transaction, committed, and started once more
// after a deadlock or a lock wait timeout (postRetryingLockConflicts); raises as the posting does.
void postInTransaction(const std::function<void(const Session&)>& posting);

// The same for a step that also changes what the screen holds (a dataset's rows or edit buffer, a count
// shown afterwards): the first try's changes in memory outlive its rollback, so `beforeRetry` puts them
// back at the start of the second try, inside its transaction, before the posting runs again. It must
// not show anything.
void postInTransaction(const std::function<void(const Session&)>& posting, const std::function<void()>& beforeRetry);
