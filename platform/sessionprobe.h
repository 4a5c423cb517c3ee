#pragma once

#include "platform/mysqlconnection.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

// A second, short-lived connection with a workstation's login, to ask the server what became of one of that
// workstation's sessions whose answer is late or lost, and to end it. Asking the server is the only way to
// tell a slow answer from a lost link, or a lost answer from a rollback.
class SessionProbe {
public:
    // Connects at once; `timeoutSeconds` bounds the connect and each of its reads.
    SessionProbe(const MysqlLogin& login, int timeoutSeconds);
    ~SessionProbe();
    SessionProbe(const SessionProbe&) = delete;
    SessionProbe& operator=(const SessionProbe&) = delete;

    bool reachable() const;

    enum class State {
        Gone,      // the server no longer has the session
        Running,   // it is running a statement (or waiting for a lock)
        Idle,      // it waits for its client: what it was given has finished
    };
    // Nothing when the server could not be asked.
    std::optional<State> state(qulonglong thread);
    // The login the session belongs to ("" when gone); nothing when it could not be read. A server started
    // again gives its sessions' numbers anew, so a number alone may name another login's session.
    std::optional<QString> user(qulonglong thread);
    // Whether the session holds an open transaction; nothing when it could not be read.
    std::optional<bool> inTransaction(qulonglong thread);
    // Ends the session (the server rolls back its open transaction) and waits until it is gone, at most 5 s.
    // True when it is gone.
    bool end(qulonglong thread);
    // Ends only the statement the session is running; the session stays.
    bool stopStatement(qulonglong thread);

    // The probe's own connection, for a further read (closed with the probe). It has no default database:
    // the session's may be the very thing that went away, so a read names its tables with their database.
    QSqlDatabase database() const;

private:
    std::optional<QString> command(qulonglong thread);

    QString name_;
    bool open_ = false;
};
