#include "app/postingsession.h"

#include "app/tdm.h"
#include "app/currentuser.h"
#include "postings/postingretry.h"

Session currentSession()
{
    return Session::at(dm->connection().connectionName(), currentUserId());
}

void postInTransaction(const std::function<void(const Session&)>& posting)
{
    postRetryingLockConflicts(currentSession(), posting);
}
