#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

// A guard over one connection's transaction: it rolls back unless committed. A guard made while
// another is open on the same connection joins it, and only the outermost one commits; an inner
// guard that ends without commit makes the whole transaction roll back, so its outer commit raises.
// Never held open across a dialog: the rows it wrote stay locked while the user reads.
class Transaction {
public:
    explicit Transaction(const QString& connectionName);
    explicit Transaction(const QSqlDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();   // raises DbError when the server refuses or an inner guard gave up
    static bool active(const QString& connectionName);
    static bool anyActive();   // on any connection of this thread: what Dialogs checks before it shows anything

private:
    void begin();

    QString conn_;
    quint64 serial_ = 0;   // which transaction of the connection this guard belongs to
    bool outermost_ = false;
    bool finished_ = false;
};
