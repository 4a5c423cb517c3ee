/*
 * Builds each posting's session from the data module's connection and the logged-in user, then
 * runs the posting through postRetryingLockConflicts; the second overload calls its restore step
 * before every try but the first.
 */
#include "app/postingsession.h"

#include "app/tdm.h"
#include "app/currentuser.h"
#include "postings/postingretry.h"

#include <utility>

Session currentSession()
{
    return Session::at(dm->connection().connectionName(), currentUserId());
}

void postInTransaction(const std::function<void(const Session&)>& posting)
{
    postRetryingLockConflicts(currentSession(), posting);
}

void postInTransaction(const std::function<void(const Session&)>& posting, const std::function<void()>& beforeRetry)
{
    bool tried = false;
    postRetryingLockConflicts(currentSession(), [&](const Session& s) {
        if (std::exchange(tried, true))
            beforeRetry();
        posting(s);
    });
}
