#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <functional>

// Statements prepared on a MariaDB session are kept and run again, so a statement the program runs often
// (a scan at the till, a posting's lines) costs the server one parse and the session one round trip less.
namespace PreparedStatements {
// Prepares `sql` on `db` (or takes the one kept for it), binds through `bind` and executes it; `q` is the
// query either way, so its error tells what failed. Other drivers, and statements whose columns the
// server works out when run ("*"), are prepared each time: a column added under a kept statement would
// no longer match the buffers the driver set up for it.
// `columnsNamed` tells that the outermost select names every column it returns, whatever "*" stands inside.
bool exec(QSqlQuery& q, const QSqlDatabase& db, const QString& sql, const std::function<void(QSqlQuery&)>& bind,
          bool columnsNamed = false);

// A kept statement is done with by finish(), never nextResult(): the driver frees a prepared statement's
// column buffers there and would write into them when it runs again. It has one result anyway.
bool isKept(const QSqlQuery& q);

// A kept statement that ran but whose rows could not be read: a column it names was changed under it
// (another workstation's upgrade), and the driver's buffers no longer fit. It is dropped, so running the
// statement again prepares it anew; true when `q` was kept.
bool forget(const QSqlQuery& q);
}
