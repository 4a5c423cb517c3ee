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
    QSet<QString> names;         // the words and quoted names of the statements, in lower case
};
Shape shape(const QString& text);

// The stored functions a statement of this connection can call, and the views that reach one, in
// lower case; empty when the server holds no stored function outside its own schemas (the usual case,
// one look at the catalogue). A view whose definition cannot be read counts as reaching one. Nothing
// when the catalogue cannot be read.
std::optional<QSet<QString>> writingNames(const QSqlDatabase& db);

// The text reads only: its shape says so and it names nothing of `writingNames`.
bool onlyReads(const QSqlDatabase& db, const QString& text);
}
