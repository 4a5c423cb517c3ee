#include "platform/commitmark.h"
#include "platform/dataset.h"
#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/mysqlconnection.h"
#include "platform/transaction.h"
#include "postings/accountoperation.h"
#include "postings/postingretry.h"
#include "postings/quicksalepayment.h"
#include "postings/salesdocument.h"
#include "postings/session.h"
#include "postings/statements.h"
#include "tests/support/testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <arpa/inet.h>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// A TCP relay to the test server, as a NAT, VPN or Wi-Fi link between a workstation and its server.
// forget() makes it drop the server's side of every session it relays and stop forwarding, leaving the
// workstation's side open and silent, as a relay that lost its table does. drop() closes both sides, as
// a server restart does. stall() stops forwarding on the sessions it relays (both ways, or only the
// server's answers), keeping every socket open, as a link that went dead does. New sessions are relayed,
// left silent (accepted, never answered: a server host that is unreachable or still starting) or reset
// (a server that refuses), as set; heal() relays everything again. atNextCommit() breaks the link at the
// next COMMIT a workstation sends, in one of the ways a shop's network or server does.
class Relay {
public:
    enum class Flow { Open, Stalled, AnswersHeld };
    enum class NewSessions { Relayed, Silent, Reset };
    enum class AtCommit {
        None,
        ResetUnsent,           // the link is reset as the COMMIT is sent: the server never gets it
        ResetAtAnswer,         // forwarded; the link is reset when the server's answer comes (a Wi-Fi or NAT reset)
        ServerClosedAtAnswer,  // forwarded; the server's side is closed at its answer, the workstation's left silent
        DroppedAfterForward,   // forwarded, then both sides closed at once (the server restarted right after it)
        AnswerHeld,            // forwarded; the answer is held, the server takes new sessions
        UnreachableAtAnswer,   // forwarded; then nothing gets through either way, new sessions meet silence
    };

    Relay()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(listener_, 16) != 0
            || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0 || ::pipe(wake_) != 0)
            qFatal("relay: %s", strerror(errno));
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~Relay()
    {
        command([this] { stop_ = true; });
        thread_.join();
        for (const Session& s : sessions_)
            closeBoth(s);
        for (int fd : forgotten_)
            ::close(fd);
        ::close(listener_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }
    int port() const { return port_; }
    void forget()
    {
        command([this] {
            for (const Session& s : sessions_) {
                ::close(s.server);
                forgotten_.push_back(s.client);
            }
            sessions_.clear();
        });
    }
    void drop()
    {
        command([this] {
            for (const Session& s : sessions_)
                closeBoth(s);
            sessions_.clear();
        });
    }
    void stall(Flow flow = Flow::Stalled, NewSessions next = NewSessions::Silent)
    {
        command([this, flow, next] {
            for (Session& s : sessions_)
                s.flow = flow;
            next_ = next;
        });
    }
    void refuse(NewSessions next) { command([this, next] { next_ = next; }); }
    void heal() { stall(Flow::Open, NewSessions::Relayed); }
    void atNextCommit(AtCommit how) { command([this, how] { atCommit_ = how; }); }
    bool commitSeen() { bool seen = false; command([this, &seen] { seen = atCommit_ == AtCommit::None; }); return seen; }

private:
    struct Session {
        int client;
        int server;
        Flow flow = Flow::Open;
        AtCommit atAnswer = AtCommit::None;   // what happens when the server's next bytes come
    };

    // Runs `change` in the relay's thread between two rounds of forwarding.
    void command(std::function<void()> change)
    {
        std::unique_lock lock(m_);
        pending_ = std::move(change);
        const char byte = 1;
        if (::write(wake_[1], &byte, 1) != 1)
            qFatal("relay: %s", strerror(errno));
        done_.wait(lock, [this] { return !pending_; });
    }

    static int connectToServer()
    {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const QByteArray host = TestServer::host().toUtf8(), port = QByteArray::number(TestServer::port());
        if (::getaddrinfo(host.constData(), port.constData(), &hints, &found) != 0)
            return -1;
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const bool ok = ::connect(fd, found->ai_addr, found->ai_addrlen) == 0;
        ::freeaddrinfo(found);
        if (!ok)
            ::close(fd);
        return ok ? fd : -1;
    }
    static void closeBoth(const Session& s)
    {
        if (s.client >= 0)
            ::close(s.client);
        if (s.server >= 0)
            ::close(s.server);
    }
    // A statement text that ends in COMMIT (alone, or after the statements sent with it).
    static bool endsInCommit(const char* buf, ssize_t n)
    {
        QByteArray text = QByteArray(buf, int(n)).trimmed().toLower();
        while (text.endsWith(';'))
            text.chop(1);
        return text.endsWith("commit");
    }
    static bool send(int to, const char* buf, ssize_t n)
    {
        for (ssize_t sent = 0; n > 0 && sent < n;) {
            const ssize_t w = ::send(to, buf + sent, n - sent, MSG_NOSIGNAL);
            if (w <= 0)
                return false;
            sent += w;
        }
        return n > 0;
    }
    // From the workstation to the server; false when the session is over.
    bool passUp(Session& s)
    {
        char buf[16384];
        const ssize_t n = ::read(s.client, buf, sizeof buf);
        if (n <= 0)
            return false;
        const AtCommit how = atCommit_ != AtCommit::None && endsInCommit(buf, n) ? std::exchange(atCommit_, AtCommit::None) : AtCommit::None;
        if (how == AtCommit::ResetUnsent) {
            reset(s.client);
            ::close(s.server);
            s.client = s.server = -1;
            return false;
        }
        if (!send(s.server, buf, n))
            return false;
        switch (how) {
        case AtCommit::DroppedAfterForward:
            return false;
        case AtCommit::AnswerHeld:
            s.flow = Flow::AnswersHeld;
            break;
        case AtCommit::UnreachableAtAnswer:
            for (Session& other : sessions_)
                other.flow = Flow::Stalled;
            s.flow = Flow::Stalled;
            next_ = NewSessions::Silent;
            break;
        default:
            s.atAnswer = how;
        }
        return true;
    }
    // From the server to the workstation; false when the session is over.
    bool passDown(Session& s)
    {
        if (s.atAnswer == AtCommit::ResetAtAnswer) {
            reset(s.client);
            ::close(s.server);
            s.client = s.server = -1;
            return false;
        }
        if (s.atAnswer == AtCommit::ServerClosedAtAnswer) {
            ::close(s.server);
            forgotten_.push_back(s.client);
            s.client = s.server = -1;
            return false;
        }
        char buf[16384];
        const ssize_t n = ::read(s.server, buf, sizeof buf);
        return n > 0 && send(s.client, buf, n);
    }
    // A reset, not a goodbye: what a workstation meets at a port nobody listens on.
    static void reset(int fd)
    {
        const linger now{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        ::close(fd);
    }

    void run()
    {
        for (;;) {
            std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
            for (const Session& s : sessions_) {
                // A side not listened to is left out (poll skips a negative descriptor): even its end
                // stays unseen, as behind a dead link.
                fds.push_back({s.flow == Flow::Stalled ? -1 : s.client, POLLIN, 0});
                fds.push_back({s.flow == Flow::Open ? s.server : -1, POLLIN, 0});
            }
            ::poll(fds.data(), fds.size(), -1);
            if (fds[0].revents) {
                char byte;
                (void)::read(wake_[0], &byte, 1);
                std::lock_guard lock(m_);
                if (pending_)
                    pending_();
                pending_ = nullptr;
                done_.notify_all();
                if (stop_)
                    return;
                continue;
            }
            std::vector<Session> kept;
            for (size_t i = 0; i < sessions_.size(); ++i) {
                Session& s = sessions_[i];
                const bool ok = (!(fds[2 + 2 * i].revents) || passUp(s)) && (!(fds[3 + 2 * i].revents) || passDown(s));
                if (ok)
                    kept.push_back(s);
                else
                    closeBoth(s);
            }
            sessions_ = std::move(kept);
            if (fds[1].revents) {
                const int client = ::accept(listener_, nullptr, nullptr);
                if (next_ == NewSessions::Silent) {
                    forgotten_.push_back(client);
                } else if (next_ == NewSessions::Reset) {
                    reset(client);
                } else {
                    const int server = connectToServer();
                    if (client >= 0 && server >= 0)
                        sessions_.push_back({client, server});
                    else
                        closeBoth({client, server});
                }
            }
        }
    }

    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::mutex m_;
    std::condition_variable done_;
    std::function<void()> pending_;
    bool stop_ = false;
    // The relay thread's own:
    std::vector<Session> sessions_;
    std::vector<int> forgotten_;   // workstation sides left open and silent
    NewSessions next_ = NewSessions::Relayed;
    AtCommit atCommit_ = AtCommit::None;
};

// How a session is lost.
enum class Loss { Killed, Forgotten };

// The three postings a shop's network was found to book twice: a collection, a till's payment, a till's scan.
enum class Posting { Collection, TillPayment, TillScan };
const std::pair<const char*, Posting> Postings[] = {
    {"a collection", Posting::Collection}, {"a till payment", Posting::TillPayment}, {"a till scan", Posting::TillScan}};

// How the link between the workstation and its server breaks around an action.
enum class Break {
    None,
    ReopenRefused,             // the server restarts; the reconnect is refused once, then it answers
    ReopenUnanswered,          // the server's host restarts; the reconnect meets silence once
    StallMidPostingUnreachable,   // the link goes dead between two statements of a posting
    StallMidPostingReachable,  // only the posting's session stalls; the server takes new ones
    StallBeforeCommit,         // the link goes dead as the commit is sent
    CommitAnswerLost,          // the commit reaches the server, its answer never comes back
    DroppedBeforeAList,        // the link went dead 2 s before a list is opened
    DroppedBeforeAPosting,     // the link went dead 2 s before a posting
};

// What a stop ends.
enum class Stopped { List, Posting, LockWait };

// Stands in for the wait window: records what it is told, runs `during` at the first call (as the
// window's events would run in the middle of the wait) and asks to stop at call `stopAt`.
struct Watcher : MysqlConnection::WaitObserver {
    Watcher() { MysqlConnection::setWaitObserver(this); }
    ~Watcher() override { MysqlConnection::setWaitObserver(nullptr); }
    bool waiting(std::chrono::milliseconds elapsed) override
    {
        told.push_back(elapsed);
        if (told.size() == 1 && during)
            during();
        return stopAt > 0 && int(told.size()) >= stopAt;
    }
    void finished() override { ++ended; }

    std::vector<std::chrono::milliseconds> told;
    std::function<void()> during;
    int stopAt = 0;
    int ended = 0;
};
}
Q_DECLARE_METATYPE(Loss)
Q_DECLARE_METATYPE(Break)
Q_DECLARE_METATYPE(Stopped)
Q_DECLARE_METATYPE(Posting)
Q_DECLARE_METATYPE(Relay::AtCommit)

// A session the server drops (an idle timeout overnight, a restart, a KILL) or a relay on the way forgets
// is opened again before the next action, with the program's session settings; a posting that loses it
// midway is rolled back and reported, never carried on in a new session.
class ReconnectTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db_;
    std::unique_ptr<Relay> relay_;
    const QString conn_ = QStringLiteral("program");
    // Short, so that a test waits a moment where a workstation would wait seconds.
    const MysqlConnection::Timeouts short_{std::chrono::milliseconds(300), std::chrono::milliseconds(500), 1, 1};
    // The program's bounds shortened alike: an idle check above the 2 s of a link dropped before an action.
    static constexpr MysqlConnection::Timeouts link_{std::chrono::milliseconds(3000), std::chrono::milliseconds(1000), 2, 2, 1, 1, 2};
    // A statement asked about on the server after 1 s, and again every 300 ms while the server runs it.
    static constexpr MysqlConnection::Timeouts waiting_{std::chrono::milliseconds(3000), std::chrono::milliseconds(1000), 1, 1, 1, 3600, 8,
                                                        std::chrono::milliseconds(300)};

    // The program's connection goes through a relay where the row loses its session there.
    void connectFor(Loss how)
    {
        if (how != Loss::Forgotten)
            return;
        relay_ = std::make_unique<Relay>();
        MysqlLogin login = db_->rootLogin();
        login.server = QStringLiteral("127.0.0.1:%1").arg(relay_->port());
        QString error;
        QVERIFY2(MysqlConnection::open(conn_, login, &error), qPrintable(error));
    }
    // Killed by the server (or its timeout), which tells the client; or forgotten by the relay, which
    // tells nobody: the server ends the session, the workstation's socket stays open and silent.
    void lose(Loss how)
    {
        if (how == Loss::Killed)
            kill(sessionId());
        else
            relay_->forget();
    }
    // Long enough for the next action to check the session first.
    void standIdle() { QThread::msleep(MysqlConnection::timeouts().idle.count() + 100); }

    qlonglong sessionId()
    {
        QSqlQuery q(QSqlDatabase::database(conn_, false));
        return q.exec(QStringLiteral("select connection_id()")) && q.next() ? q.value(0).toLongLong() : -1;
    }
    // From another connection, as a second client (or the server's own timeout) would.
    void kill(qlonglong id) { db_->exec(QStringLiteral("kill %1").arg(id)); }

    // A shop's database reached through a relay: a customer, a cash box, the till's open draft with a line
    // of 90 (2 boxes of S1), and a card S2 for the till to scan.
    std::unique_ptr<TestDb> shop_;
    qint64 customer_ = 0, draft_ = 0, scanned_ = 0, cashBox_ = 0;
    void openShop()
    {
        shop_ = std::make_unique<TestDb>(QStringLiteral("reconnshop"));
        QVERIFY2(shop_->ok(), qPrintable(shop_->error()));
        shop_->exec(QStringLiteral("insert into cari (cari_adi, cari_soyadi, hcari) values ('Ali', 'Veli', 1)"));
        customer_ = shop_->scalar(QStringLiteral("select max(id) from cari")).toLongLong();
        shop_->exec(QStringLiteral("insert into kasalar (kasaadi) values ('Merkez')"));
        cashBox_ = shop_->scalar(QStringLiteral("select max(id) from kasalar")).toLongLong();
        shop_->exec(QStringLiteral("insert into stokkartlar (stok_kodu, stok_adi, birim, kdvorani, kdvdurum, adet) values "
                                   "('S1', 'Çay', 'ADET', '18', 'DAHİL', 100), ('S2', 'Şeker', 'ADET', '18', 'DAHİL', 50)"));
        scanned_ = shop_->scalar(QStringLiteral("select id from stokkartlar where stok_kodu='S2'")).toLongLong();
        shop_->exec(QStringLiteral("insert into stokfiyatlar (stokid, fiyatbaslik, fiyat, tur) values (:s, 'Perakende', 10, 2)"),
                    {{"s", scanned_}});
        shop_->exec(QStringLiteral("insert into fatura (cari_id, faturatarihi, sevktarihi, aratoplam, kdv, geneltoplam, odemesekli, "
                                   "fatura_turu) values (:c, '05.03.2024', '05.03.2024', '0.00', '0.00', '0.00', 'Nakit', 'Hızlı Satış')"),
                    {{"c", customer_}});
        draft_ = shop_->scalar(QStringLiteral("select max(id) from fatura")).toLongLong();
        shop_->exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, miktar, sadet, temelmiktar, fiyat, birim, aratoplam, "
                                   "kdvtutari) values (:f, 'S1', 2, 24, 1, 45, 'Koli', 90, 0)"),
                    {{"f", draft_}});
        relay_ = std::make_unique<Relay>();
        MysqlLogin login = shop_->rootLogin();
        login.server = QStringLiteral("127.0.0.1:%1").arg(relay_->port());
        QString error;
        QVERIFY2(MysqlConnection::open(conn_, login, &error), qPrintable(error));
    }
    // Through the one runner, as the screens post.
    void post(Posting posting)
    {
        const Session s = Session::at(conn_, 7);
        switch (posting) {
        case Posting::Collection: {
            AccountOperation op;
            op.kind = 2;
            op.customerId = customer_;
            op.customerName = QStringLiteral("Ali Veli");
            op.paymentKind = QStringLiteral("Nakit");
            op.cashBoxId = cashBox_;
            op.amount = Amount::parseTurkish(QStringLiteral("50"));
            op.date = op.dueDate = QDate::currentDate();
            postRetryingLockConflicts(s, [&](const Session& in) { postAccountOperation(in, op); });
            break;
        }
        case Posting::TillPayment: {
            QuickSaleSettlement p;
            p.draftId = draft_;
            MysqlConnection::ensureOpen(conn_);   // as the till's grid is read before a payment
            p.shownLines = quickSaleLinesOf(Statements(s), draft_);
            p.customerId = customer_;
            p.customerName = QStringLiteral("Ali Veli");
            p.cashGiven = true;
            p.cash = Amount::parseTurkish(QStringLiteral("90"));
            p.cashBoxId = cashBox_;
            postRetryingLockConflicts(s, [&](const Session& in) { postQuickSalePayment(in, p); });
            break;
        }
        case Posting::TillScan:
            postRetryingLockConflicts(s, [&](const Session& in) { SalesDocument::addQuickSaleLine(in, draft_, scanned_, 1); });
            break;
        }
    }
    // How many times the posting is on the books: cash rows of the collection or the payment, the scanned
    // card's quantity on the draft.
    int booked(Posting posting)
    {
        if (posting == Posting::TillScan)
            return shop_->scalar(QStringLiteral("select cast(coalesce(sum(miktar), 0) as signed) from faturadetay where fatura_id=:f and stok_kodu='S2'"),
                                 {{"f", draft_}})
                .toInt();
        return shop_->scalar(QStringLiteral("select count(*) from kasa")).toInt();
    }
    QString raisedBy(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const DbError& e) {
            return e.text();
        }
        return {};
    }

    void design(Dataset& ds, const QString& sql)
    {
        ds.setConnectionName(conn_);
        ds.setUpdatingTable(QStringLiteral("t"));
        ds.setSql(sql);
    }

private slots:
    void init()
    {
        db_ = std::make_unique<TestDb>(QStringLiteral("reconn"), TestDb::Content::Empty);
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        db_->exec(QStringLiteral("create table t (id int auto_increment primary key, ad varchar(5)) "
                                 "default charset=utf8mb4 collate=utf8mb4_turkish_ci"));
        db_->exec(QStringLiteral("insert into t (ad) values ('bir')"));
        db_->exec(CommitMark::tableStatement());   // as the start's check makes it
        MysqlConnection::setTimeouts(short_);
        QString error;
        QVERIFY2(MysqlConnection::open(conn_, db_->rootLogin(), &error), qPrintable(error));
    }
    void cleanup()
    {
        MysqlConnection::close(conn_);
        MysqlConnection::setTimeouts({});
        relay_.reset();
        db_.reset();
        shop_.reset();
    }

    // The next statement after the kill runs in a new session with the same settings.
    void theNextActionWorks_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<Loss>("how");
        for (const auto& [loss, how] : {std::pair("killed", Loss::Killed), std::pair("forgotten on the way", Loss::Forgotten)}) {
            QTest::addRow("%s, a list opened", loss) << "open" << how;
            QTest::addRow("%s, a statement run", loss) << "exec" << how;
            QTest::addRow("%s, a row posted", loss) << "post" << how;
            QTest::addRow("%s, a transaction begun", loss) << "transaction" << how;
        }
    }
    void theNextActionWorks()
    {
        QFETCH(QString, action);
        QFETCH(Loss, how);
        connectFor(how);
        Dataset ds(QStringLiteral("tquery"));
        design(ds, QStringLiteral("select * from t order by id"));
        ds.open();
        const qlonglong before = sessionId();
        lose(how);
        if (how == Loss::Forgotten)
            standIdle();   // the socket says nothing: only a session idle for a while is worth the round trip

        if (action == QLatin1String("open")) {
            ds.open();
        } else if (action == QLatin1String("exec")) {
            Dataset q(QStringLiteral("islem"));
            design(q, QStringLiteral("insert into t (ad) values ('iki')"));
            QCOMPARE(q.exec(), 1);
        } else if (action == QLatin1String("post")) {
            ds.insert();
            ds.setValue(QStringLiteral("ad"), QStringLiteral("iki"));
            ds.post();
        } else {
            Transaction t(conn_);
            Dataset q(QStringLiteral("islem"));
            design(q, QStringLiteral("insert into t (ad) values ('iki')"));
            q.exec();
            t.commit();
        }
        QVERIFY(sessionId() != before);
        QSqlQuery q(QSqlDatabase::database(conn_, false));
        QVERIFY(q.exec(QStringLiteral("select @@sql_mode, @@collation_connection")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("utf8mb4_turkish_ci"));
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from t")).toInt(), action == QLatin1String("open") ? 1 : 2);
    }

    // The lists open on the connection are read again once the action is done; a row being typed stays.
    void openListsAreReadAgain_data()
    {
        QTest::addColumn<bool>("transaction");
        QTest::newRow("a list opened") << false;
        QTest::newRow("a transaction begun") << true;
    }
    void openListsAreReadAgain()
    {
        QFETCH(bool, transaction);
        Dataset list(QStringLiteral("liste"));
        design(list, QStringLiteral("select * from t order by id"));
        list.open();
        Dataset typing(QStringLiteral("giris"));
        design(typing, QStringLiteral("select * from t order by id"));
        typing.open();
        typing.edit();
        typing.setValue(QStringLiteral("ad"), QStringLiteral("yazı"));
        db_->exec(QStringLiteral("insert into t (ad) values ('iki')"));
        kill(sessionId());

        if (transaction) {
            Transaction t(conn_);
            t.commit();
        } else {
            Dataset other(QStringLiteral("islem"));
            design(other, QStringLiteral("select count(*) as n from t"));
            other.open();
        }
        QCOMPARE(list.recordCount(), 1);   // not in the middle of the action
        QCoreApplication::processEvents();
        QCOMPARE(list.recordCount(), 2);
        QCOMPARE(typing.state(), Dataset::State::Edit);
        QCOMPARE(typing.value(QStringLiteral("ad")).toString(), QStringLiteral("yazı"));
        typing.post();
        QCOMPARE(db_->scalar(QStringLiteral("select ad from t where id=1")).toString(), QStringLiteral("yazı"));
    }

    // Lost inside a transaction: what was written is rolled back by the server, the next statement of the
    // posting fails with a Turkish message instead of going on alone, and the next action works.
    // Forgotten on the way, the statement waits for an answer that never comes until the read timeout.
    void losses_data()
    {
        QTest::addColumn<Loss>("how");
        QTest::newRow("killed") << Loss::Killed;
        QTest::newRow("forgotten on the way") << Loss::Forgotten;
    }
    void aPostingThatLostItsSessionIsRolledBackAndReported_data() { losses_data(); }
    void aPostingThatLostItsSessionIsRolledBackAndReported()
    {
        QFETCH(Loss, how);
        connectFor(how);
        Dataset q(QStringLiteral("islem"));
        design(q, QStringLiteral("insert into t (ad) values ('iki')"));
        QString raised;
        try {
            Transaction t(conn_);
            q.exec();
            lose(how);
            q.exec();
            t.commit();
        } catch (const DbError& e) {
            raised = e.text();
        }
        QCOMPARE(raised, MysqlConnection::connectionLostMessage(true));
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from t")).toInt(), 1);

        // The user presses again.
        Transaction t(conn_);
        q.exec();
        q.exec();
        t.commit();
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from t")).toInt(), 3);
    }

    // With the marks' table, the server is asked; without it (a database the start could not give it),
    // what is left of the session tells.
    void aCommitThatLostItsSessionIsReported_data()
    {
        QTest::addColumn<Loss>("how");
        QTest::addColumn<bool>("marked");
        for (const bool marked : {true, false}) {
            QTest::addRow("killed%s", marked ? "" : ", no marks") << Loss::Killed << marked;
            QTest::addRow("forgotten on the way%s", marked ? "" : ", no marks") << Loss::Forgotten << marked;
        }
    }
    void aCommitThatLostItsSessionIsReported()
    {
        QFETCH(Loss, how);
        QFETCH(bool, marked);
        if (!marked)
            db_->exec(QStringLiteral("drop table islemisaret"));
        connectFor(how);
        Dataset q(QStringLiteral("islem"));
        design(q, QStringLiteral("insert into t (ad) values ('iki')"));
        QString raised;
        try {
            Transaction t(conn_);
            q.exec();
            lose(how);
            t.commit();
        } catch (const DbError& e) {
            raised = e.text();
        }
        QCOMPARE(raised, MysqlConnection::connectionLostMessage(true));
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from t")).toInt(), 1);
    }

    // Lost on the way in the middle of back-to-back work, where no round trip checks it first: the
    // statement gives up at the read timeout with the Turkish message, and the next action works. A
    // write runs in a transaction of its own, which the server has rolled back when it is told so.
    void aStatementLostOnTheWayTimesOut()
    {
        connectFor(Loss::Forgotten);
        MysqlConnection::setTimeouts({std::chrono::hours(1), short_.ping, short_.readSeconds, short_.writeSeconds});
        Dataset q(QStringLiteral("islem"));
        design(q, QStringLiteral("insert into t (ad) values ('iki')"));
        q.exec();
        relay_->forget();
        QString raised;
        try {
            q.exec();
        } catch (const DbError& e) {
            raised = e.text();
        }
        QCOMPARE(raised, MysqlConnection::connectionLostMessage(true));
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from t")).toInt(), 2);
        q.exec();
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from t")).toInt(), 3);
    }

    // Back-to-back statements (a scan after a scan) go without the round trip; one after a pause takes it.
    void onlyAnIdleSessionIsCheckedFirst_data()
    {
        QTest::addColumn<bool>("pause");
        QTest::addColumn<int>("roundTrips");
        QTest::newRow("back to back") << false << 0;
        QTest::newRow("after a pause") << true << 1;
    }
    void onlyAnIdleSessionIsCheckedFirst()
    {
        QFETCH(bool, pause);
        QFETCH(int, roundTrips);
        Dataset q(QStringLiteral("islem"));
        design(q, QStringLiteral("select count(*) from t"));
        q.open();
        const auto doCount = [this] {
            QSqlQuery status(QSqlDatabase::database(conn_, false));
            return status.exec(QStringLiteral("show session status like 'Com_do'")) && status.next()
                ? status.value(1).toInt()
                : -1;
        };
        const int before = doCount();
        if (pause)
            standIdle();
        for (int i = 0; i < 3; ++i)
            q.open();
        QCOMPARE(doCount() - before, roundTrips);
    }

    // However the link breaks around an action, the user hears of it in Turkish within the bound the
    // program sets (here shortened: 2 s without an answer, a server asked within 1 s, an abandoned
    // transaction ended by the server after 2 s), never before the server could have rolled back what it says was
    // rolled back; the server's side holds no transaction afterwards, another workstation can change
    // the rows, and the next action works.
    void aBrokenLinkIsToldInTurkishInTime_data()
    {
        QTest::addColumn<Break>("how");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("atLeastMs");   // the server's own bounds, where the message claims a rollback
        QTest::addColumn<bool>("written");
        const QString reopenFailed = QStringLiteral("Veritabanı sunucusuyla bağlantı koptu ve yeniden kurulamadı. Sunucuya "
                                                    "ulaşılabildiğinde işlemi yeniden yapınız.");
        const int serverBound = link_.idleTransactionSeconds * 1000;
        QTest::newRow("the reopen refused once") << Break::ReopenRefused << reopenFailed << 0 << false;
        QTest::newRow("the reopen unanswered once") << Break::ReopenUnanswered << reopenFailed << 0 << false;
        QTest::newRow("a stall in the middle of a posting, the server out of reach")
            << Break::StallMidPostingUnreachable << MysqlConnection::connectionLostMessage(true) << serverBound << false;
        QTest::newRow("a stall in the middle of a posting, the server reachable")
            << Break::StallMidPostingReachable << MysqlConnection::connectionLostMessage(true) << 0 << false;
        QTest::newRow("a stall as the commit is sent")
            << Break::StallBeforeCommit << CommitMark::pendingMessage() << serverBound << false;
        QTest::newRow("the commit's answer lost") << Break::CommitAnswerLost << QString() << 0 << true;
        QTest::newRow("a link dropped 2 s before a list")
            << Break::DroppedBeforeAList << MysqlConnection::connectionLostMessage(false) << 0 << false;
        QTest::newRow("a link dropped 2 s before a posting")
            << Break::DroppedBeforeAPosting << MysqlConnection::connectionLostMessage(true) << 0 << false;
    }
    void aBrokenLinkIsToldInTurkishInTime()
    {
        QFETCH(Break, how);
        QFETCH(QString, told);
        QFETCH(int, atLeastMs);
        QFETCH(bool, written);
        MysqlConnection::setTimeouts(link_);
        connectFor(Loss::Forgotten);
        const qlonglong before = sessionId();
        Dataset lock(QStringLiteral("kilit")), add(QStringLiteral("ekle")), list(QStringLiteral("liste"));
        design(lock, QStringLiteral("update t set ad='iki' where id=1"));
        design(add, QStringLiteral("insert into t (ad) values ('üç')"));
        design(list, QStringLiteral("select * from t order by id"));
        QElapsedTimer waited;
        QString shown;
        const auto posting = [&](const std::function<void()>& beforeSecond, const std::function<void()>& beforeCommit) {
            Transaction t(conn_);
            lock.exec();
            beforeSecond();
            add.exec();
            beforeCommit();
            t.commit();
        };
        const auto nothing = [] {};
        const auto breakNow = [&](Relay::Flow flow, Relay::NewSessions next) {
            return [&, flow, next] {
                relay_->stall(flow, next);
                waited.start();
            };
        };
        try {
            switch (how) {
            case Break::ReopenRefused:
            case Break::ReopenUnanswered:
                relay_->refuse(how == Break::ReopenRefused ? Relay::NewSessions::Reset : Relay::NewSessions::Silent);
                relay_->drop();
                waited.start();
                list.open();
                break;
            case Break::StallMidPostingUnreachable:
                posting(breakNow(Relay::Flow::Stalled, Relay::NewSessions::Silent), nothing);
                break;
            case Break::StallMidPostingReachable:
                posting(breakNow(Relay::Flow::Stalled, Relay::NewSessions::Relayed), nothing);
                break;
            case Break::StallBeforeCommit:
                posting(nothing, breakNow(Relay::Flow::Stalled, Relay::NewSessions::Silent));
                break;
            case Break::CommitAnswerLost:
                posting(nothing, breakNow(Relay::Flow::AnswersHeld, Relay::NewSessions::Relayed));
                break;
            case Break::DroppedBeforeAList:
            case Break::DroppedBeforeAPosting:
                relay_->stall(Relay::Flow::Stalled, Relay::NewSessions::Silent);
                QThread::msleep(2000);   // under the idle check: no round trip goes first
                waited.start();
                if (how == Break::DroppedBeforeAList)
                    list.open();
                else
                    posting(nothing, nothing);
                break;
            }
        } catch (const DbError& e) {
            shown = e.text();
        }
        const qint64 ms = waited.elapsed();
        QCOMPARE(shown, told);
        QVERIFY2(ms >= atLeastMs && ms < 20000, qPrintable(QStringLiteral("%1 ms").arg(ms)));

        // The server's side: no transaction left, the row free for another workstation at once.
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from information_schema.innodb_trx where trx_mysql_thread_id=%1").arg(before))
                     .toInt(),
                 0);
        QSqlDatabase other = db_->connect(QStringLiteral("baska"));
        QSqlQuery elsewhere(other);
        QVERIFY2(elsewhere.exec(QStringLiteral("update t set ad='dört' where id=1")), qPrintable(elsewhere.lastError().text()));
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from t where ad='üç'")).toInt(), written ? 1 : 0);

        relay_->heal();
        if (told == CommitMark::pendingMessage()) {   // the next write tells what became of it first, and stops
            QCOMPARE(raisedBy([&] { Transaction t(conn_); }),
                     CommitMark::settledMessage(written ? CommitMark::Outcome::Saved : CommitMark::Outcome::NotSaved));
            QVERIFY(!CommitMark::anyPending());
        }
        list.open();
        QCOMPARE(list.recordCount(), written ? 2 : 1);
        QVERIFY(sessionId() != before);
        MysqlConnection::close(QStringLiteral("baska"));
    }

    // However the COMMIT's answer is lost, the server is asked on a second connection what stays: saved
    // is saved (the posting returns as saved), nothing written is told as rolled back, and the posting
    // done again after that message is on the books once. A link dropped right after the COMMIT went out
    // races the server: it may end the session before it has run the COMMIT. Either way what the user
    // reads must be what stays (booked -1: saved and told nothing, or rolled back and told so).
    void aCommitWhoseAnswerIsLostIsLookedUp_data()
    {
        QTest::addColumn<Relay::AtCommit>("how");
        QTest::addColumn<Posting>("posting");
        QTest::addColumn<QString>("told");   // empty: nothing, as for any posting that was saved
        QTest::addColumn<int>("booked");
        const QString rolledBack = MysqlConnection::connectionLostMessage(true);
        for (const auto& [name, posting] : Postings) {
            QTest::addRow("%s, the link reset as the COMMIT is sent", name) << Relay::AtCommit::ResetUnsent << posting << rolledBack << 0;
            QTest::addRow("%s, the link reset at the COMMIT's answer", name) << Relay::AtCommit::ResetAtAnswer << posting << QString() << 1;
            QTest::addRow("%s, the server's side closed at the COMMIT's answer", name)
                << Relay::AtCommit::ServerClosedAtAnswer << posting << QString() << 1;
            QTest::addRow("%s, the server gone right after the COMMIT", name)
                << Relay::AtCommit::DroppedAfterForward << posting << QString() << -1;
            QTest::addRow("%s, the COMMIT's answer held past the bound", name)
                << Relay::AtCommit::AnswerHeld << posting << QString() << 1;
        }
    }
    void aCommitWhoseAnswerIsLostIsLookedUp()
    {
        QFETCH(Relay::AtCommit, how);
        QFETCH(Posting, posting);
        QFETCH(QString, told);
        QFETCH(int, booked);
        MysqlConnection::setTimeouts(link_);
        openShop();
        const qlonglong before = sessionId();
        relay_->atNextCommit(how);
        QElapsedTimer waited;
        waited.start();
        const QString shown = raisedBy([&] { post(posting); });
        QVERIFY(relay_->commitSeen());
        QVERIFY2(waited.elapsed() < 15000, qPrintable(QStringLiteral("%1 ms").arg(waited.elapsed())));
        if (booked < 0) {
            booked = this->booked(posting);
            QVERIFY2(booked == 0 || booked == 1, qPrintable(QString::number(booked)));
            told = booked == 1 ? QString() : MysqlConnection::connectionLostMessage(true);
        }
        QCOMPARE(shown, told);
        QCOMPARE(this->booked(posting), booked);
        QCOMPARE(shop_->scalar(QStringLiteral("select count(*) from information_schema.processlist where id=%1").arg(before)).toInt(), 0);

        if (!told.isEmpty()) {   // done again as the message asks
            post(posting);
            QCOMPARE(this->booked(posting), 1);
        }
        QVERIFY(sessionId() != before);
    }

    // The server out of reach when the COMMIT's answer is due: the outcome cannot be known and no write
    // goes through while so; once the server answers, the next action tells it before anything else and
    // does nothing more, at a guarded action's start or at a posting's begin.
    void aCommitTheServerCannotBeAskedAboutIsToldOnceItAnswers_data()
    {
        QTest::addColumn<Posting>("posting");
        QTest::addColumn<bool>("guardedAction");
        for (const auto& [name, posting] : Postings) {
            QTest::addRow("%s, told by the next action", name) << posting << true;
            QTest::addRow("%s, told by the next posting", name) << posting << false;
        }
    }
    void aCommitTheServerCannotBeAskedAboutIsToldOnceItAnswers()
    {
        QFETCH(Posting, posting);
        QFETCH(bool, guardedAction);
        MysqlConnection::setTimeouts(link_);
        openShop();
        relay_->atNextCommit(Relay::AtCommit::UnreachableAtAnswer);
        QCOMPARE(raisedBy([&] { post(posting); }), CommitMark::pendingMessage());
        QCOMPARE(booked(posting), 1);   // the server had it

        QCOMPARE(raisedBy([&] { Transaction t(conn_); }), CommitMark::stillPendingMessage());

        relay_->heal();
        const QString saved = CommitMark::settledMessage(CommitMark::Outcome::Saved);
        if (guardedAction) {
            Dialogs::setTestMode(true);
            Dialogs::clearShown();
            bool ran = false;
            QVERIFY(!runGuarded([&] {
                ran = true;
                post(posting);
            }));
            QVERIFY(!ran);
            QCOMPARE(Dialogs::shown().size(), 1);
            QCOMPARE(Dialogs::shown().first().text, saved);
            QVERIFY(runGuarded([&] { ran = true; }));   // told once; the next action runs
            QVERIFY(ran);
            Dialogs::reset();
            Dialogs::setTestMode(false);
        } else {
            QCOMPARE(raisedBy([&] { post(posting); }), saved);
        }
        QCOMPARE(booked(posting), 1);
        QVERIFY(!CommitMark::anyPending());
    }

    // A single write outside any transaction is known as a posting is: saved when the server ran it,
    // rolled back (and so true to tell) when it did not.
    void aSingleWriteWhoseAnswerIsLostIsLookedUp_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<Relay::AtCommit>("how");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("rows");
        for (const char* action : {"exec", "post"}) {
            QTest::addRow("%s, the link reset at the answer", action) << action << Relay::AtCommit::ResetAtAnswer << QString() << 2;
            QTest::addRow("%s, the link reset as it is sent", action)
                << action << Relay::AtCommit::ResetUnsent << MysqlConnection::connectionLostMessage(true) << 1;
        }
    }
    void aSingleWriteWhoseAnswerIsLostIsLookedUp()
    {
        QFETCH(QString, action);
        QFETCH(Relay::AtCommit, how);
        QFETCH(QString, told);
        QFETCH(int, rows);
        MysqlConnection::setTimeouts(link_);
        connectFor(Loss::Forgotten);
        Dataset list(QStringLiteral("liste"));
        design(list, QStringLiteral("select * from t order by id"));
        list.open();
        Dataset add(QStringLiteral("ekle"));
        design(add, QStringLiteral("insert into t (ad) values ('iki')"));
        relay_->atNextCommit(how);
        QCOMPARE(raisedBy([&] {
                     if (action == QLatin1String("exec")) {
                         QCOMPARE(add.exec(), 1);
                     } else {
                         list.insert();
                         list.setValue(QStringLiteral("ad"), QStringLiteral("iki"));
                         list.post();
                     }
                 }),
                 told);
        QVERIFY(relay_->commitSeen());
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from t")).toInt(), rows);
    }

    // A connection's mark removed behind it (another workstation's start takes marks not written for a
    // week) is made again before the next transaction, so a later lost answer is still known.
    void aMarkRemovedBehindTheConnectionIsMadeAgain()
    {
        MysqlConnection::setTimeouts(link_);
        connectFor(Loss::Forgotten);
        Dataset add(QStringLiteral("ekle"));
        design(add, QStringLiteral("insert into t (ad) values ('iki')"));
        const auto posting = [&] {
            Transaction t(conn_);
            add.exec();
            t.commit();
        };
        posting();
        db_->exec(QStringLiteral("delete from islemisaret"));
        posting();   // its mark finds no row
        relay_->atNextCommit(Relay::AtCommit::ResetAtAnswer);
        QCOMPARE(raisedBy(posting), QString());
        QVERIFY(relay_->commitSeen());
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from t")).toInt(), 4);
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from islemisaret")).toInt(), 1);
    }

    // A statement the server still runs at its bound (a large report, a lock wait) is asked about on the
    // server and waited for, the wait shown; it is lost only when the server cannot be reached or has
    // sent its answer that never came. Here the bound is 1 s and the server is asked again every 300 ms.
    void aStatementTheServerRunsIsWaitedFor_data()
    {
        QTest::addColumn<Break>("how");
        QTest::addColumn<int>("seconds");   // what the statement sleeps on the server
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("atLeastMs");
        QTest::addColumn<int>("atMostMs");
        // The bound, the rechecks, and the probe's 1 s connect at most, with room for a loaded machine.
        QTest::newRow("slow, answered") << Break::None << 3 << QString() << 3000 << 6000;
        QTest::newRow("the link dead while it runs, the server out of reach")
            << Break::StallMidPostingUnreachable << 30 << MysqlConnection::connectionLostMessage(false) << 1000 << 5000;
        QTest::newRow("its answer lost on the way")
            << Break::CommitAnswerLost << 3 << MysqlConnection::connectionLostMessage(false) << 3000 << 7000;
    }
    void aStatementTheServerRunsIsWaitedFor()
    {
        QFETCH(Break, how);
        QFETCH(int, seconds);
        QFETCH(QString, told);
        QFETCH(int, atLeastMs);
        QFETCH(int, atMostMs);
        MysqlConnection::setTimeouts(waiting_);
        connectFor(Loss::Forgotten);
        Watcher watcher;
        watcher.during = [&] {
            if (how == Break::StallMidPostingUnreachable)
                relay_->stall(Relay::Flow::Stalled, Relay::NewSessions::Silent);
            else if (how == Break::CommitAnswerLost)
                relay_->stall(Relay::Flow::AnswersHeld, Relay::NewSessions::Relayed);
        };
        Dataset q(QStringLiteral("uzun"));
        design(q, QStringLiteral("select sleep(%1) as s, 'tamam' as sonuc").arg(seconds));
        QString shown;
        QElapsedTimer waited;
        waited.start();
        try {
            q.open();
        } catch (const DbError& e) {
            shown = e.text();
        }
        const qint64 ms = waited.elapsed();
        QCOMPARE(shown, told);
        QVERIFY2(ms >= atLeastMs && ms < atMostMs, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        QVERIFY(!watcher.told.empty());   // shown once the bound had passed, with the time so far
        QVERIFY2(watcher.told.front() >= std::chrono::milliseconds(1000), qPrintable(QString::number(watcher.told.front().count())));
        QCOMPARE(watcher.ended, 1);
        if (told.isEmpty()) {
            QCOMPARE(q.recordCount(), 1);
            QCOMPARE(q.field(QStringLiteral("sonuc")).asString(), QStringLiteral("tamam"));
        }
        QVERIFY(!MysqlConnection::waiting(conn_));

        relay_->heal();   // and the next action works
        Dataset next(QStringLiteral("sonraki"));
        design(next, QStringLiteral("select * from t"));
        next.open();
        QCOMPARE(next.recordCount(), 1);
    }

    // "Durdur" ends the statement on the server, not the session: the user reads that it was stopped,
    // a posting around it is rolled back by its guard, and the next action works on the same session.
    void stoppingEndsTheStatementOnTheServer_data()
    {
        QTest::addColumn<Stopped>("what");
        QTest::newRow("a list") << Stopped::List;
        QTest::newRow("inside a posting") << Stopped::Posting;
        QTest::newRow("a posting waiting for a row held elsewhere") << Stopped::LockWait;
    }
    void stoppingEndsTheStatementOnTheServer()
    {
        QFETCH(Stopped, what);
        MysqlConnection::setTimeouts(waiting_);
        QString opened;
        MysqlConnection::close(conn_);
        QVERIFY2(MysqlConnection::open(conn_, db_->rootLogin(), &opened), qPrintable(opened));   // the lock wait as the program sets it
        QSqlDatabase other = db_->connect(QStringLiteral("baska"));
        QSqlQuery holder(other);
        if (what == Stopped::LockWait)
            QVERIFY(holder.exec(QStringLiteral("begin")) && holder.exec(QStringLiteral("insert into t (ad) values ('tutan')"))
                    && holder.exec(QStringLiteral("update t set ad='tut' where id=1")));
        Watcher watcher;
        watcher.stopAt = 2;
        const qlonglong session = sessionId();
        Dataset add(QStringLiteral("ekle")), slow(QStringLiteral("uzun"));
        design(add, QStringLiteral("insert into t (ad) values ('iki')"));
        design(slow, what == Stopped::LockWait ? QStringLiteral("update t set ad='biz' where id=1") : QStringLiteral("select sleep(30) as s"));
        QString shown;
        QElapsedTimer waited;
        waited.start();
        try {
            std::optional<Transaction> t;
            if (what != Stopped::List) {
                t.emplace(conn_);
                add.exec();
            }
            if (what == Stopped::LockWait)
                slow.exec();
            else
                slow.open();
            if (t)
                t->commit();
        } catch (const DbError& e) {
            shown = e.text();
        }
        QCOMPARE(shown, MysqlConnection::stoppedMessage());
        QVERIFY2(waited.elapsed() < 10000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(watcher.ended, 1);
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from information_schema.processlist where id=%1 and command<>'Sleep'").arg(session))
                     .toInt(),
                 0);
        QCOMPARE(sessionId(), session);
        if (what == Stopped::LockWait)
            QVERIFY(holder.exec(QStringLiteral("rollback")));
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from t")).toInt(), 1);   // nothing of the posting stayed
        add.exec();
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from t where ad='iki'")).toInt(), 1);
        MysqlConnection::close(QStringLiteral("baska"));
    }

    // While a statement waits, whatever the wait window's events run cannot start another on the same
    // connection (its answer would be taken for the waiting one's); other connections work.
    void nothingElseRunsOnAWaitingConnection()
    {
        MysqlConnection::setTimeouts(waiting_);
        QSqlDatabase other = db_->connect(QStringLiteral("baska"));
        Watcher watcher;
        QString refused;
        int elsewhere = -1;
        watcher.during = [&] {
            Dataset meanwhile(QStringLiteral("arada"));
            design(meanwhile, QStringLiteral("select * from t"));
            try {
                meanwhile.open();
            } catch (const DbError& e) {
                refused = e.text();
            }
            QSqlQuery q(other);
            elsewhere = q.exec(QStringLiteral("select count(*) from t")) && q.next() ? q.value(0).toInt() : -1;
        };
        Dataset slow(QStringLiteral("uzun"));
        design(slow, QStringLiteral("select sleep(2) as s, 'kendi' as sonuc"));
        slow.open();
        QVERIFY2(refused.startsWith(QStringLiteral("Sunucu bu bağlantıdaki önceki işlemi sürdürüyor")), qPrintable(refused));
        QCOMPARE(elsewhere, 1);
        QCOMPARE(slow.field(QStringLiteral("sonuc")).asString(), QStringLiteral("kendi"));
        MysqlConnection::close(QStringLiteral("baska"));
    }

    // A posting behind another workstation's work on the same row waits for it, the wait shown, and
    // succeeds: behind active work (it commits after 3 s) and behind a stalled session (its transaction
    // left idle, which the server ends after its idle bound, here 2 s).
    void aPostingWaitsBehindAnotherWorkstation_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("behind active work") << true;
        QTest::newRow("behind a stalled session") << false;
    }
    void aPostingWaitsBehindAnotherWorkstation()
    {
        QFETCH(bool, active);
        MysqlConnection::setTimeouts(waiting_);
        QString opened;
        MysqlConnection::close(conn_);
        QVERIFY2(MysqlConnection::open(conn_, db_->rootLogin(), &opened), qPrintable(opened));   // the lock wait as the program sets it
        std::mutex m;
        std::condition_variable changed;
        bool holding = false, released = false;
        QString holderError;
        std::thread holder([&] {
            const QString name = QStringLiteral("tutan");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
                const MysqlLogin l = db_->rootLogin();
                const MysqlConnection::HostPort hp = MysqlConnection::parseServer(l.server);
                db.setHostName(hp.host);
                db.setPort(hp.port);
                db.setDatabaseName(l.database);
                db.setUserName(l.user);
                db.setPassword(l.password);
                QSqlQuery q(db);
                if (!db.open() || !q.exec(QStringLiteral("set session idle_transaction_timeout=2")) || !q.exec(QStringLiteral("begin"))
                    || !q.exec(QStringLiteral("update t set ad='tut' where id=1")) || !q.exec(QStringLiteral("insert into t (ad) values ('tutan')")))
                    holderError = db.lastError().text() + q.lastError().text();
                {
                    std::lock_guard lock(m);
                    holding = true;
                }
                changed.notify_all();
                if (active) {   // work of its own, then the commit
                    if (!q.exec(QStringLiteral("select sleep(3)")) || !q.exec(QStringLiteral("commit")))
                        holderError = q.lastError().text();
                } else {        // silent until the test is over
                    std::unique_lock lock(m);
                    changed.wait(lock, [&] { return released; });
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        {
            std::unique_lock lock(m);
            changed.wait(lock, [&] { return holding; });
        }
        Watcher watcher;
        Dataset write(QStringLiteral("yaz"));
        design(write, QStringLiteral("update t set ad='biz' where id=1"));
        QString shown;
        QElapsedTimer waited;
        waited.start();
        try {
            Transaction t(conn_);
            write.exec();
            t.commit();
        } catch (const DbError& e) {
            shown = e.text();
        }
        const qint64 ms = waited.elapsed();
        {
            std::lock_guard lock(m);
            released = true;
        }
        changed.notify_all();
        holder.join();
        QVERIFY2(holderError.isEmpty(), qPrintable(holderError));
        QCOMPARE(shown, QString());
        QVERIFY2(ms >= 1500 && ms < 8000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        QVERIFY(!watcher.told.empty());
        QCOMPARE(db_->scalar(QStringLiteral("select ad from t where id=1")).toString(), QStringLiteral("biz"));
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from t where ad='tutan'")).toInt(), active ? 1 : 0);
    }

    void aServerThatStaysAwayIsReported()
    {
        QSqlDatabase db = QSqlDatabase::database(conn_, false);
        const qlonglong id = sessionId();
        db_->exec(QStringLiteral("drop database `%1`").arg(db_->name()));   // the session cannot come back to it
        kill(id);
        Dataset q(QStringLiteral("islem"));
        design(q, QStringLiteral("select 1"));
        try {
            q.open();
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("Veritabanı sunucusuyla bağlantı koptu ve yeniden kurulamadı")),
                     qPrintable(e.text()));
            QVERIFY2(!e.text().contains(QStringLiteral("Unknown database")), qPrintable(e.text()));   // Turkish only
        }
        // Once the server can take the session again, the next action opens it: the failed reopen did
        // not leave the connection closed for good.
        db_->exec(QStringLiteral("create database `%1`").arg(db_->name()));
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QVERIFY(sessionId() != id);
    }
};

QTEST_MAIN(ReconnectTest)
#include "tst_reconnect.moc"
