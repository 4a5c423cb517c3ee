#pragma once

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// Whether a text typed in the SQL editor can only read, so that nothing needs checking after it. It
// reads only when every statement in it is a plain SELECT, SHOW, DESCRIBE or EXPLAIN and none of them
// can reach a stored function, which may write whatever it likes (directly or through a view that calls
// it). Anything else may write: any other statement, SELECT ... INTO or FOR UPDATE or LOCK IN SHARE MODE,
// WITH, ANALYZE, a comment the server runs (/*! ... */), a backslash in a quoted text (whose end then
// depends on the session's SQL mode). Erring costs only a check.
namespace ReadOnlySql {
// What the text alone tells.
struct Shape {
    bool readingKinds = false;   // every statement (none in an empty text) of a reading kind
    QSet<QString> names;         // the words and quoted names of the statements, as typed
};
Shape shape(const QString& text);

// Whether one of the names may be a stored function or a view that reaches one, directly or through
// other views, in any schema the login sees, matched as the server resolves names (so a name in
// Turkish capitals still finds its function). Routines in sys and mysql count like any other, as their
// definer can be given by a login. Nothing when the catalogue cannot be read.
std::optional<bool> reachesStoredFunction(const QSqlDatabase& db, const QSet<QString>& names);

// The text reads only: its shape says so and none of its names reaches a stored function.
bool onlyReads(const QSqlDatabase& db, const QString& text);
}
