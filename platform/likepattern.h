#pragma once

#include <QString>

// LIKE patterns for bound parameters, the one place that knows the server's escape character (the
// backslash).
namespace LikePattern {

// The text matched as it stands: a backslash, "%" and "_" are escaped (code prefixes: "PLM_1" + "%").
inline QString literal(QString text)
{
    return text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
}

// A search box's "contains" pattern: the typed text between two "%". A "%" or "_" the user types stays a
// wildcard, as the searches always allowed; a backslash is doubled so that it finds itself ("a\b").
inline QString contains(QString text)
{
    return QLatin1Char('%') + text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")) + QLatin1Char('%');
}

}
