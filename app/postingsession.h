#pragma once

#include "postings/session.h"

// The session a form posts in: the data module's connection, the logged-in user, the clock now.
Session currentSession();
