#pragma once

#include <QString>

// The LIKE pattern of the customer lists' "contains" filters: the typed text between two "%". A "%" or
// "_" the user types stays a wildcard, as the filters always allowed; a backslash, the server's escape
// character, is doubled so that it finds itself.
inline QString containsPattern(QString text)
{
    return QLatin1Char('%') + text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")) + QLatin1Char('%');
}
