/*
 * Reads the user id from the main window, or 0 when none exists.
 */
#include "app/currentuser.h"

#include "app/anaekranform.h"

int currentUserId()
{
    return anaekranform ? anaekranform->kullaniciid : 0;
}
