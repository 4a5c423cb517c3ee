#include "platform/commitmark.h"

#include "platform/dberror.h"
#include "platform/sessionprobe.h"

#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QUuid>
#include <algorithm>
#include <chrono>

namespace {
struct Marks {
    QString key;
    qint64 count = 0;
    QString database;   // server and database the state below was learnt on
    enum class State { Unknown, On, Off } state = State::Unknown;
    bool rowMade = false;
};

QMutex marksLock;
QHash<QString, Marks>& marks()
{
    static QHash<QString, Marks> byConnection;
    return byConnection;
}
QHash<QString, CommitMark::Ticket>& pending()
{
    static QHash<QString, CommitMark::Ticket> byConnection;
    return byConnection;
}

QString where(const MysqlLogin& login)
{
    return login.server + QLatin1Char('/') + login.database;
}

// The connection's marks, started or, when it now logs in to another database, learnt again.
Marks& marksOf(const QString& connectionName, const MysqlLogin& login)
{
    Marks& m = marks()[connectionName];
    if (m.key.isEmpty())
        m.key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (m.database != where(login)) {
        m.database = where(login);
        m.state = Marks::State::Unknown;
        m.rowMade = false;
    }
    return m;
}

// Our own key is hexadecimal digits and dashes; formatted by the driver all the same.
QString literal(const QSqlDatabase& db, const QString& text)
{
    QSqlField f(QStringLiteral("v"), QMetaType(QMetaType::QString));
    f.setValue(text);
    return db.driver()->formatValue(f);
}

int probeSeconds()
{
    return std::clamp(MysqlConnection::timeouts().connectSeconds, 1, 3);
}
}

QString CommitMark::tableStatement()
{
    // One row per program run's connection: the count of its last committed transaction.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS islemisaret (oturum VARCHAR(36) NOT NULL PRIMARY KEY, "
                          "sira BIGINT NOT NULL DEFAULT 0, zaman DATETIME NULL) "
                          "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci");
}

void CommitMark::settlePendingOf(const QString& connectionName)
{
    std::optional<Ticket> waiting;
    {
        QMutexLocker lock(&marksLock);
        const auto it = pending().constFind(connectionName);
        if (it != pending().cend())
            waiting = *it;
    }
    // One left on a connection that now logs in to another database is told by the boundary alone
    // (settlePending), and never keeps this database's writes waiting.
    const std::optional<MysqlConnection::SessionIdentity> session = MysqlConnection::sessionIdentity(connectionName);
    if (waiting && (!session || where(session->login) != where(waiting->login)))
        waiting.reset();
    if (waiting) {
        const Outcome outcome = settle(*waiting);
        if (outcome == Outcome::Unreachable)
            throw DbError(stillPendingMessage());
        {
            QMutexLocker lock(&marksLock);
            pending().remove(connectionName);
        }
        throw DbError(settledMessage(outcome));
    }
}

void CommitMark::beforeBegin(const QString& connectionName)
{
    const std::optional<MysqlConnection::SessionIdentity> session = MysqlConnection::sessionIdentity(connectionName);
    if (!session)
        return;
    QString key;
    {
        QMutexLocker lock(&marksLock);
        Marks& m = marksOf(connectionName, session->login);
        if (m.state == Marks::State::Off || m.rowMade)
            return;
        key = m.key;
    }
    // Outside any transaction, so the row is there whatever becomes of the first one.
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert ignore into islemisaret (oturum, sira, zaman) values (?, 0, now())"));
    q.addBindValue(key);
    const bool made = q.exec();
    const QSqlError e = q.lastError();
    QMutexLocker lock(&marksLock);
    Marks& m = marksOf(connectionName, session->login);
    if (made) {
        m.state = Marks::State::On;
        m.rowMade = true;
    } else if (!MysqlConnection::isConnectionLost(e) && !MysqlConnection::isLockConflictCode(MysqlConnection::errorCode(e))) {
        // No table (a database the start could not give it), no right to write it, no database chosen:
        // committed as before.
        m.state = Marks::State::Off;
    }
    // A lost session or a lock wait is tried again at the next transaction; this one goes unmarked.
}

std::optional<CommitMark::Ticket> CommitMark::next(const QString& connectionName)
{
    const std::optional<MysqlConnection::SessionIdentity> session = MysqlConnection::sessionIdentity(connectionName);
    if (!session || session->serverThread == 0)
        return std::nullopt;
    Ticket t;
    {
        QMutexLocker lock(&marksLock);
        Marks& m = marksOf(connectionName, session->login);
        if (m.state != Marks::State::On)
            return std::nullopt;
        t.key = m.key;
        t.count = ++m.count;
    }
    t.connectionName = connectionName;
    t.login = session->login;
    t.serverThread = session->serverThread;
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    t.statement = QStringLiteral("update islemisaret set sira=%1, zaman=now() where oturum=%2; commit")
                      .arg(t.count)
                      .arg(literal(db, t.key));
    return t;
}

void CommitMark::rowMissing(const QString& connectionName)
{
    QMutexLocker lock(&marksLock);
    const auto it = marks().find(connectionName);
    if (it != marks().end())
        it->rowMade = false;
}

CommitMark::Outcome CommitMark::settle(const Ticket& ticket)
{
    SessionProbe probe(ticket.login, probeSeconds());
    if (!probe.reachable())
        return Outcome::Unreachable;
    std::optional<SessionProbe::State> state = probe.state(ticket.serverThread);
    if (!state)
        return Outcome::Unreachable;
    QSqlDatabase db = probe.database();
    // A server started again since gives its sessions' numbers anew: one of another login is not ours.
    if (*state != SessionProbe::State::Gone) {
        const std::optional<QString> user = probe.user(ticket.serverThread);
        if (!user)
            return Outcome::Unreachable;
        if (*user != ticket.login.user)
            state = SessionProbe::State::Gone;
    }
    // A session still there may yet commit: only once it is gone does the mark say what stays.
    if (*state != SessionProbe::State::Gone && !probe.end(ticket.serverThread))
        return Outcome::Unreachable;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select sira from %1.islemisaret where oturum=?")
                  .arg(db.driver()->escapeIdentifier(ticket.login.database, QSqlDriver::TableName)));
    q.addBindValue(ticket.key);
    if (!q.exec())
        return MysqlConnection::isConnectionLost(q.lastError()) ? Outcome::Unreachable : Outcome::Unknowable;
    if (!q.next())
        return q.lastError().isValid() ? Outcome::Unreachable : Outcome::Unknowable;
    return q.value(0).toLongLong() == ticket.count ? Outcome::Saved : Outcome::NotSaved;
}

void CommitMark::keepPending(const Ticket& ticket)
{
    QMutexLocker lock(&marksLock);
    pending().insert(ticket.connectionName, ticket);
}

bool CommitMark::wanted(const QString& connectionName)
{
    const std::optional<MysqlConnection::SessionIdentity> session = MysqlConnection::sessionIdentity(connectionName);
    if (!session)
        return false;
    QMutexLocker lock(&marksLock);
    return marksOf(connectionName, session->login).state != Marks::State::Off;
}

bool CommitMark::anyPending()
{
    QMutexLocker lock(&marksLock);
    return !pending().isEmpty();
}

QStringList CommitMark::settlePending()
{
    // While the server stays away, an action is not kept waiting for a look-up at every press; a write
    // asks again at its begin all the same.
    static std::chrono::steady_clock::time_point lastFailed;
    QList<Ticket> waiting;
    {
        QMutexLocker lock(&marksLock);
        if (std::chrono::steady_clock::now() - lastFailed < std::chrono::seconds(3))
            return {};
        waiting = pending().values();
    }
    QStringList told;
    for (const Ticket& t : std::as_const(waiting)) {
        const Outcome outcome = settle(t);
        if (outcome == Outcome::Unreachable) {
            QMutexLocker lock(&marksLock);
            lastFailed = std::chrono::steady_clock::now();
            continue;
        }
        {
            QMutexLocker lock(&marksLock);
            pending().remove(t.connectionName);
        }
        told << settledMessage(outcome);
    }
    return told;
}

QString CommitMark::pendingMessage()
{
    return QStringLiteral("Veritabanı sunucusuyla bağlantı koptu; işlemin kaydedilip kaydedilmediği şu an sunucudan öğrenilemiyor. "
                          "Sunucu bunu söyleyebildiğinde ilk işleminizde sonucu bildirilecek; o zamana kadar "
                          "işlemi yeniden yapmayınız.");
}

QString CommitMark::stillPendingMessage()
{
    return QStringLiteral("Bağlantı koptuğu sırada yapılan son işlemin kaydedilip kaydedilmediği henüz "
                          "öğrenilemedi; sunucu bunu söyleyene kadar yeni kayıt yapılamaz. Lütfen biraz sonra yeniden "
                          "deneyiniz.");
}

QString CommitMark::unknowableMessage()
{
    return QStringLiteral("Veritabanı sunucusuyla bağlantı koptu; işlemin kaydedilip kaydedilmediği sunucudan "
                          "öğrenilemedi. Lütfen kayıtları kontrol ettikten sonra gerekirse işlemi yeniden yapınız.");
}

QString CommitMark::settledMessage(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Saved:
        return QStringLiteral("Bağlantı koptuğu sırada yapılan son işlem kaydedilmiş; o işlemi yeniden yapmayınız. "
                              "Şimdi seçtiğiniz işlem yapılmadı; gerekiyorsa yeniden seçiniz.");
    case Outcome::NotSaved:
        return QStringLiteral("Bağlantı koptuğu sırada yapılan son işlem kaydedilmemiş; ondan hiçbir şey yazılmadı, "
                              "gerekiyorsa o işlemi yeniden yapınız. Şimdi seçtiğiniz işlem yapılmadı; gerekiyorsa "
                              "yeniden seçiniz.");
    case Outcome::Unknowable:
        return QStringLiteral("Bağlantı koptuğu sırada yapılan son işlemin kaydedilip kaydedilmediği sunucudan "
                              "öğrenilemedi; lütfen kayıtları kontrol ediniz. Şimdi seçtiğiniz işlem yapılmadı; "
                              "gerekiyorsa yeniden seçiniz.");
    case Outcome::Unreachable:
        break;
    }
    return stillPendingMessage();
}
