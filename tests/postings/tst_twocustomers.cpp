#include "platform/transaction.h"
#include "postings/accountoperation.h"
#include "postings/movementdelete.h"
#include "postings/quicksalepayment.h"
#include "postings/saleconfirmation.h"
#include "postings/session.h"
#include "postings/statements.h"
#include "tests/support/postingfixture.h"
#include "tests/support/testdb.h"

#include <QTest>
#include <memory>

using namespace PostingFixture;

// Two workstations posting at the same moment for two customers that share nothing but their stock
// cards: neither posting may wait for the other's movements, and where they share cards they queue on
// them, so no post is chosen as a deadlock's victim. The customers' movements interleave by id, and the
// shared cards' codes sort opposite to their ids, so an order by code meets an order by id. The posts
// run without the retry the screens have: every lock conflict is counted as a failed post.
class TwoCustomersTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db_;
    qint64 customers_[2] = {0, 0};
    static constexpr int Rounds = 50;
    static constexpr int StartQuantity = 100000;

    // What one workstation posts in each round, made ready before the race.
    struct Prepared {
        QString kind;
        qint64 customer = 0;
        QList<qint64> ids;   // per round: the draft, the installment or the movement it posts
        QList<QVector<QuickSaleShownLine>> shown;   // the till's drafts as the till showed them
    };

    Session seeding() const { return Session::at(Conn, 1, Now); }

    // A draft of one line of 10 on every shared card, its lines entered by code, as a scanner reads them.
    qint64 draft(qint64 customer, const QString& kind)
    {
        db_->exec(QStringLiteral("insert into fatura (cari_id, fatura_turu, faturatarihi, sevktarihi, aciklama, parabirimi, tevkifat)"
                                 " values (:c, :k, '05.03.2024', '05.03.2024', '', 'TL', '0')"),
                  {{"c", customer}, {"k", kind}});
        const qint64 f = db_->scalar(QStringLiteral("select max(id) from fatura")).toLongLong();
        db_->exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, urun_adi, fiyat, miktar, birim, temelmiktar, sadet, kdv,"
                                 " kdvtutari, aratoplam) select :f, stok_kodu, stok_adi, 10, 1, 'Adet', 1, 1, '0', 0, 10"
                                 " from stokkartlar order by stok_kodu"),
                  {{"f", f}});
        return f;
    }

    SaleConfirmation confirmation(qint64 customer, qint64 documentId) const
    {
        SaleConfirmation c;
        c.documentId = documentId;
        c.customerId = customer;
        c.customerName = QStringLiteral("Ali Veli");
        c.paymentKind = QStringLiteral("Açık Hesaptan");
        c.date = c.dueDate = QDate(2024, 3, 5);
        c.parabirimi = QStringLiteral("TL");
        return c;
    }

    AccountOperation operation(int kind, qint64 customer) const
    {
        AccountOperation op;
        op.kind = kind;
        op.customerId = customer;
        op.customerName = QStringLiteral("Ali Veli");
        op.paymentKind = QStringLiteral("Nakit");
        op.cashBoxId = 1;
        op.amount = a(QStringLiteral("10"));
        op.date = op.dueDate = QDate(2024, 3, 5);
        return op;
    }

    // One round's worth for one workstation; called for both in turn, so what they write interleaves.
    void prepareRound(Prepared& p)
    {
        const Session s = seeding();
        if (p.kind == QLatin1String("till")) {
            p.ids << draft(p.customer, QStringLiteral("Hızlı Satış"));
            p.shown << quickSaleLinesOf(Statements(s), p.ids.last());
        } else if (p.kind == QLatin1String("confirmation")) {
            p.ids << draft(p.customer, QStringLiteral("Satış Faturası"));
        } else if (p.kind == QLatin1String("delete")) {
            Transaction t(Conn);
            p.ids << postSaleConfirmation(s, confirmation(p.customer, draft(p.customer, QStringLiteral("Satış Faturası")))).movementId;
            t.commit();
        } else {
            // Collections and payments need nothing; a round of each keeps the movements interleaved.
            Transaction t(Conn);
            postAccountOperation(s, operation(2, p.customer));
            t.commit();
        }
    }

    // An installment sale of one installment of 10 per round.
    void preparePlan(Prepared& p)
    {
        AccountOperation op = operation(4, p.customer);
        op.paymentKind = QStringLiteral("Açık Hesaptan");
        op.amount = a(QString::number(10 * Rounds));
        op.cashTextIsZero = true;
        op.installmentCount = Rounds;
        op.periodDays = 30;
        Transaction t(Conn);
        const qint64 movement = postAccountOperation(seeding(), op);
        t.commit();
        const QVariant plan = db_->scalar(QStringLiteral("select id from taksitler where carihareketid=:m"), {{"m", movement}});
        for (const Record& r : Statements(seeding()).select({QStringLiteral("select id from taksithareketler where taksitid=:t order by id")},
                                                           {{QStringLiteral("t"), plan}}))
            p.ids << r.integer(QStringLiteral("id"));
    }

    void post(const Session& s, const Prepared& p, int round)
    {
        if (p.kind == QLatin1String("collection") || p.kind == QLatin1String("payment")) {
            postAccountOperation(s, operation(p.kind == QLatin1String("collection") ? 2 : 3, p.customer));
        } else if (p.kind == QLatin1String("installment")) {
            AccountOperation op = operation(6, p.customer);
            op.installmentId = p.ids[round];
            postAccountOperation(s, op);
        } else if (p.kind == QLatin1String("till")) {
            QuickSaleSettlement q;
            q.draftId = p.ids[round];
            q.customerId = p.customer;
            q.customerName = QStringLiteral("Ali Veli");
            q.cashGiven = true;
            q.cash = a(QStringLiteral("40"));
            q.cashBoxId = 1;
            q.shownLines = p.shown[round];
            postQuickSalePayment(s, q);
        } else if (p.kind == QLatin1String("confirmation")) {
            postSaleConfirmation(s, confirmation(p.customer, p.ids[round]));
        } else {
            postMovementDelete(s, p.ids[round]);
        }
    }

private slots:
    void initTestCase()
    {
        db_ = std::make_unique<TestDb>(QStringLiteral("twocustomers"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        db_->connect(Conn);
        // Neighbours on either side in the customers' index, so a read past either end meets another's rows.
        db_->exec(QStringLiteral("insert into cari (cari_adi, cari_soyadi) values ('Önce', 'Gelen'), ('Ali', 'Veli'), ('Ayşe', 'Kaya'),"
                                 " ('Sonra', 'Gelen')"));
        const qint64 first = db_->scalar(QStringLiteral("select min(id) from cari")).toLongLong();
        customers_[0] = first + 1;
        customers_[1] = first + 2;
        db_->exec(QStringLiteral("insert into kasalar (kasaadi) values ('Merkez')"));
        // Ids rise as the codes fall.
        db_->exec(QStringLiteral("insert into stokkartlar (stok_kodu, stok_adi, adet) values ('K4', 'Çay', :q), ('K3', 'Şeker', :q),"
                                 " ('K2', 'Un', :q), ('K1', 'Tuz', :q)"),
                  {{"q", StartQuantity}});
        for (int i = 0; i < 5; ++i)
            for (const qint64 c : {first, customers_[0], customers_[1], first + 3}) {
                Transaction t(Conn);
                postAccountOperation(seeding(), operation(i % 2 ? 2 : 3, c));
                t.commit();
            }
    }
    void cleanupTestCase() { db_.reset(); }

    void postingsNeverDeadlock_data()
    {
        QTest::addColumn<QString>("first");    // what the first customer's workstation posts
        QTest::addColumn<QString>("second");   // and the second's
        const QStringList kinds{"collection", "payment", "installment", "till", "confirmation", "delete"};
        for (int i = 0; i < kinds.size(); ++i)
            for (int j = i; j < kinds.size(); ++j)
                QTest::newRow(qPrintable(kinds[i] + QStringLiteral(" and ") + kinds[j])) << kinds[i] << kinds[j];
    }
    void postingsNeverDeadlock()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        Prepared p[2];
        p[0].kind = first;
        p[1].kind = second;
        for (int n = 0; n < 2; ++n) {
            p[n].customer = customers_[n];
            if (p[n].kind == QLatin1String("installment"))
                preparePlan(p[n]);
        }
        for (int round = 0; round < Rounds; ++round)
            for (Prepared& w : p)
                if (w.kind != QLatin1String("installment"))
                    prepareRound(w);

        const RaceOutcome race = raceOnTwoConnections(db_->rootLogin(), QStringLiteral("ws"), Rounds,
                                                      [&](const QString& name, int n, int round) {
            post(Session::at(name, n, Now), p[n - 1], round);
            return RaceStep::Posted;
        });
        QVERIFY2(race.errors.isEmpty(), qPrintable(QStringLiteral("%1 of %2 posts failed, first: %3")
                                                       .arg(race.errors.size()).arg(2 * Rounds).arg(race.errors.value(0))));
        QCOMPARE(race.posted, 2 * Rounds);

        // Every card holds what its movements say: no change was lost or made twice.
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from stokkartlar k where adet <> :q + coalesce((select"
                                            " sum(case when h.islemturu='GİRİŞ' then h.stokadet else -h.stokadet end)"
                                            " from stokhareketleri h where h.stok_id=k.id), 0)"),
                             {{"q", StartQuantity}})
                     .toInt(),
                 0);
        // Nothing at or below a customer's mark is wrong, whichever workstation wrote it.
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from carihareketler h join caribakiye b on b.cari=h.cari"
                                            " where h.id<=b.dogrubakiyeid and not (h.bakiye <=> (select sum(coalesce(borc,0) -"
                                            " coalesce(alacak,0)) from carihareketler p where p.cari=h.cari and p.id<=h.id)"
                                            " and binary h.ba <=> binary case when h.bakiye<0 then 'Alacaklı' when h.bakiye=0"
                                            " then 'Sıfır' else 'Borçlu' end)"))
                     .toInt(),
                 0);
        // Every movement deleted and every installment collected.
        for (const Prepared& w : p) {
            QStringList ids;
            for (const qint64 id : w.ids)
                ids << QString::number(id);
            if (w.kind == QLatin1String("delete"))
                QCOMPARE(db_->scalar(QStringLiteral("select count(*) from carihareketler where id in (%1)").arg(ids.join(QLatin1Char(',')))).toInt(), 0);
            if (w.kind == QLatin1String("installment"))
                QCOMPARE(db_->scalar(QStringLiteral("select count(*) from taksithareketler where id in (%1) and odendi=0").arg(ids.join(QLatin1Char(','))))
                             .toInt(),
                         0);
        }
    }
};

QTEST_GUILESS_MAIN(TwoCustomersTest)
#include "tst_twocustomers.moc"
