#include "app/postingsession.h"

#include "app/tdm.h"
#include "sales/moneyforms.h"

Session currentSession()
{
    return Session::at(dm->connection().connectionName(), MoneyForms::userId());
}
