#pragma once

#include "postings/session.h"

#include <functional>

// The session a form posts in: the data module's connection, the logged-in user, the clock now.
Session currentSession();

// A form's posting step on the current session: its own transaction, committed, and started once more
// after a deadlock or a lock wait timeout (postRetryingLockConflicts); raises as the posting does.
void postInTransaction(const std::function<void(const Session&)>& posting);
