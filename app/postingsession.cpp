#include "app/postingsession.h"

#include "app/tdm.h"
#include "app/currentuser.h"

Session currentSession()
{
    return Session::at(dm->connection().connectionName(), currentUserId());
}
