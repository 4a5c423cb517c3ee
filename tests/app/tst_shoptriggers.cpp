/*
 * Each data row gets its own database from the template. The row's statements create a shop
 * trigger named dukkan_tetik, and then OwnSchema::ensure runs on that connection. Three results
 * must agree: whether the trigger still exists, whether ensure listed it in removedTriggers, and
 * whether its text reached the upgrade log. Each run also checks that three triggers other than
 * dukkan_tetik are on carihareketler and that a second ensure makes nothing. The program folder
 * points at a temporary directory for the whole run.
 */
#include "app/ownschema.h"
#include "app/schemaupgrade.h"
#include "platform/programfolder.h"
#include "tests/support/testdb.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// A shop's own trigger on the movements or another table the postings write, as the start's check meets
// it: it stays when it cannot change what the customers' totals count, and goes, with its text logged,
// when it can or when that cannot be told. Each case is a database of its own, made from the template.
class ShopTriggersTest : public QObject {
    Q_OBJECT
private slots:
    // folder_ lives as long as the test object, so it is in place before any test runs and
    // outlasts them all.
    void initTestCase()
    {
        ProgramFolder::setForTests(folder_.path());
    }
    void cleanupTestCase()
    {
        // The override is reset with an empty path before folder_ is destroyed with the object.
        ProgramFolder::setForTests(QString());
    }

    // From the rows: a trigger stays only when it writes nothing the totals depend on, sets no
    // amount or customer in a before trigger, and calls no routine. Anything whose effect cannot
    // be followed is removed, such as procedures, functions, views that call functions, cascades,
    // other databases and comments the server runs.
    void keptOnlyWhenTheTotalsCannotChange_data()
    {
        QTest::addColumn<QStringList>("made");   // run in order before the check; "%db" is the database's name
        QTest::addColumn<bool>("kept");          // of the trigger dukkan_tetik
        // The unique key on hareket lets a row exercise an upsert into the shop's own table.
        const QString audit = QStringLiteral("create table denetim (id int auto_increment primary key, hareket int, "
                                             "tutar decimal(15,4), kim varchar(80), unique key (hareket))");
        // %1 takes the timing, so every variant creates the same trigger name on carihareketler.
        const QString on = QStringLiteral("create trigger dukkan_tetik %1 on carihareketler for each row ");
        const QString afterInsert = on.arg(QStringLiteral("after insert"));
        const QString beforeInsert = on.arg(QStringLiteral("before insert"));

        QTest::newRow("an audit row in a table of the shop's own")
            << QStringList{audit, afterInsert + "insert into denetim (hareket, tutar, kim) values (NEW.id, NEW.borc, current_user())"}
            << true;
        QTest::newRow("its own table again on a duplicate key")
            << QStringList{audit, afterInsert + "insert into denetim (hareket, tutar) values (NEW.id, NEW.borc) "
                                                "on duplicate key update tutar = NEW.borc"}
            << true;
        // Reading caribakiye is allowed; only writing it counts against the trigger.
        QTest::newRow("its own table from what it reads of the totals")
            << QStringList{audit, afterInsert + "insert into denetim (hareket, tutar) select NEW.id, borctoplami from caribakiye "
                                                "where cari = NEW.cari"}
            << true;
        // "update caribakiye" appears only in a block comment, a string literal and a line
        // comment. The check therefore has to skip comments and strings instead of searching the
        // raw text.
        QTest::newRow("the totals named only in a text and in comments")
            << QStringList{audit, afterInsert + "begin /* update caribakiye set borctoplami = 0 */ "
                                                "insert into denetim (kim) values ('caribakiye; update caribakiye'); "
                                                "-- update caribakiye\n end"}
            << true;
        // A before trigger may set NEW columns other than the amounts and the customer: upper() on
        // aciklama stays, while setting borc or cari further down does not.
        QTest::newRow("before: a column the totals leave")
            << QStringList{beforeInsert + "set NEW.aciklama = upper(NEW.aciklama)"} << true;
        // signal rejects the row without changing it, so comparing the amounts is kept.
        QTest::newRow("before: an amount compared and refused")
            << QStringList{beforeInsert + "begin if NEW.borc = 0 and NEW.alacak = 0 then signal sqlstate '45000' "
                                          "set message_text = 'Tutarsız hareket'; end if; end"}
            << true;

        QTest::newRow("writes the totals")
            << QStringList{afterInsert + "update caribakiye set borctoplami = borctoplami + NEW.borc where cari = NEW.cari"} << false;
        // %db is replaced by the database name in the test. This is the same totals table written
        // through a qualified, backquoted name, which the check must resolve.
        QTest::newRow("writes the totals named with the database, quoted")
            << QStringList{afterInsert + "delete from `%db`.`caribakiye` where cari = NEW.cari"} << false;
        // Writing carihareketler from a trigger on carihareketler counts as writing the movements.
        QTest::newRow("writes the movements")
            << QStringList{on.arg(QStringLiteral("after delete")) + "insert into carihareketler (cari, borc) values (OLD.cari, OLD.borc)"}
            << false;
        QTest::newRow("before: sets the amount")
            << QStringList{beforeInsert + "set NEW.borc = round(NEW.borc, 0)"} << false;
        // NEW.cari is set with := after a user variable in the same SET, so every assignment in
        // the list has to be read.
        QTest::newRow("before: sets the customer beside a variable")
            << QStringList{on.arg(QStringLiteral("before update")) + "set @degisti = 1, NEW.cari := OLD.cari"} << false;
        // Oracle mode, where NEW is written :NEW, is on only while the trigger is created; the
        // last statement puts a normal mode back for the rest of the test.
        QTest::newRow("before: sets the amount as the Oracle mode writes it")
            << QStringList{"set sql_mode='ORACLE'", beforeInsert + "begin :NEW.borc := 0; end",
                           "set sql_mode='STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION'"}
            << false;
        // The procedure writes only the audit table, yet the trigger goes, because called routines
        // are not followed.
        QTest::newRow("calls a procedure, whatever it writes")
            << QStringList{audit, "create procedure denetle(h int) insert into denetim (hareket) values (h)",
                           afterInsert + "call denetle(NEW.id)"}
            << false;
        // The function is created as idegis and called in Turkish dotted capitals; the call must
        // still be seen and remove the trigger.
        QTest::newRow("calls a function of the database typed in Turkish capitals")
            << QStringList{"create function idegis() returns int return 1", afterInsert + "set @x = İDEGİS()"} << false;
        // A call qualified with another database's name removes the trigger too.
        QTest::newRow("calls a function of another database")
            << QStringList{afterInsert + "set @x = baska_vt.hesapla(NEW.borc)"} << false;
        // The trigger writes only the audit table, but the view it reads calls a function, so
        // reads through views are followed to their functions.
        QTest::newRow("reads a view that calls a function")
            << QStringList{audit, "create function oran() returns int return 2", "create view oranlar as select oran() o",
                           afterInsert + "insert into denetim (tutar) select o from oranlar"}
            << false;
        // Writing ara is harmless in itself, but ara's own trigger writes the totals, so writes
        // are followed through other tables' triggers.
        QTest::newRow("writes a table whose trigger writes the totals")
            << QStringList{"create table ara (cari int)",
                           "create trigger ara_tetik after insert on ara for each row "
                           "update caribakiye set hareketsayisi = hareketsayisi where cari = NEW.cari",
                           afterInsert + "insert into ara values (NEW.cari)"}
            << false;
        // An update through a view reaches caribakiye, so a view counts as its base table.
        QTest::newRow("writes through a view of the totals")
            << QStringList{"create view bakiyeler as select cari, borctoplami from caribakiye",
                           afterInsert + "update bakiyeler set borctoplami = 0 where cari = NEW.cari"}
            << false;
        // Deleting from hareketgrubu cascades through the new foreign key into carihareketler. The
        // id -1 matches no row; what the statement could reach is what counts.
        QTest::newRow("deletes a parent whose key cascades into the movements")
            << QStringList{"create table hareketgrubu (id int primary key) engine=InnoDB",
                           "alter table carihareketler add column grup int, add foreign key (grup) references hareketgrubu (id) "
                           "on delete cascade",
                           afterInsert + "delete from hareketgrubu where id = -1"}
            << false;
        // Any write into another database removes the trigger, even into a table named like the
        // audit one.
        QTest::newRow("writes a table of another database")
            << QStringList{afterInsert + "insert into baska_vt.denetim (kim) values (current_user())"} << false;
        QTest::newRow("writes the totals inside a comment the server runs")
            << QStringList{afterInsert + "begin /*!100000 update caribakiye set farktoplami = 0 where cari = NEW.cari; */ end"}
            << false;
        // After two dashes the server wants an ASCII space or control character for a comment: after a
        // no-break space it reads a name (here a variable of the body), and the write after it runs.
        QTest::newRow("writes the totals after two dashes and a no-break space")
            << QStringList{afterInsert + QStringLiteral("begin declare `\u00A0` int default 0; set @x = 1 --\u00A0; "
                                                        "update caribakiye set borctoplami = borctoplami + 1000 where cari = NEW.cari; end")}
            << false;
        // A tab after the dashes does start a comment, so the update on that line never runs and
        // the trigger stays.
        QTest::newRow("the totals after two dashes and a tab, a comment")
            << QStringList{audit, afterInsert + "begin insert into denetim (hareket) values (NEW.id); --\tupdate caribakiye set borctoplami = 0\n end"}
            << true;

        // On the other tables the postings write, a trigger fires inside a posting just the same.
        const QString onKasa = QStringLiteral("create trigger dukkan_tetik after insert on kasa for each row ");
        // A trigger on kasa that writes the totals is removed just as one on the movements would
        // be.
        QTest::newRow("cash rows: writes the totals")
            << QStringList{onKasa + "update caribakiye set borctoplami = borctoplami + NEW.tutar where cari = 1"} << false;
        QTest::newRow("cash rows: writes the movements")
            << QStringList{onKasa + "insert into carihareketler (cari, borc) values (1, NEW.tutar)"} << false;
        QTest::newRow("cash rows: calls a procedure")
            << QStringList{audit, "create procedure denetle(h int) insert into denetim (hareket) values (h)", onKasa + "call denetle(NEW.id)"}
            << false;
        // An audit-only trigger on kasa is kept, as on carihareketler.
        QTest::newRow("cash rows: an audit row") << QStringList{audit, onKasa + "insert into denetim (hareket, tutar) values (NEW.id, NEW.tutar)"}
                                                 << true;
        QTest::newRow("stock movements: writes the totals")
            << QStringList{"create trigger dukkan_tetik after insert on stokhareketleri for each row "
                           "update caribakiye set hareketsayisi = hareketsayisi + 1 where cari = 1"}
            << false;
        // On caribakiye itself, a before trigger that sets a total is removed.
        QTest::newRow("the totals: before an update, sets a total")
            << QStringList{"create trigger dukkan_tetik before update on caribakiye for each row set NEW.borctoplami = round(NEW.borctoplami)"}
            << false;
        // An after trigger on caribakiye can no longer change the row, and this one writes only
        // the audit table, so it stays.
        QTest::newRow("the totals: after an update, an audit row")
            << QStringList{audit, "create trigger dukkan_tetik after update on caribakiye for each row "
                                  "insert into denetim (hareket, tutar) values (NEW.cari, NEW.borctoplami) on duplicate key update tutar = NEW.borctoplami"}
            << true;
        // ara's trigger writes the totals, but no posting writes ara, so it is kept. Compare the
        // earlier row where a movement trigger inserts into ara and is removed.
        QTest::newRow("a table of the shop's own, which no posting writes")
            << QStringList{"create table ara (cari int)",
                           "create trigger dukkan_tetik after insert on ara for each row "
                           "update caribakiye set hareketsayisi = hareketsayisi where cari = NEW.cari"}
            << true;
    }
    void keptOnlyWhenTheTotalsCannotChange()
    {
        QFETCH(QStringList, made);
        QFETCH(bool, kept);
        // A fresh database per row keeps one row's tables, routines and triggers away from the
        // next.
        TestDb db(QStringLiteral("trg"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QSqlDatabase c = db.connect(db.name());
        // sql is taken by value so replace() edits a copy; a failing statement reports the
        // server's error with the statement text.
        for (QString sql : made) {
            QSqlQuery q(c);
            QVERIFY2(q.exec(sql.replace(QStringLiteral("%db"), db.name())), qPrintable(q.lastError().text() + " in " + sql));
        }
        // The log is deleted first so the check below sees only what this ensure wrote.
        QFile::remove(SchemaUpgrade::logPath());

        const OwnSchema::Outcome out = OwnSchema::ensure(c);

        // Existence is read back from information_schema and compared separately from what ensure
        // reported.
        const bool there = db.scalar(QStringLiteral("select count(*) from information_schema.triggers where trigger_schema=database() "
                                                    "and trigger_name='dukkan_tetik'")).toInt() == 1;
        QCOMPARE(there, kept);
        // removedTriggers holds exactly this trigger when it goes, and nothing when it stays.
        QCOMPARE(out.removedTriggers, kept ? QStringList() : QStringList{QStringLiteral("dukkan_tetik")});
        QFile log(SchemaUpgrade::logPath());
        const QString logged = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        // The text is looked for as TRIGGER followed by the name, with or without backquotes and
        // in any case. It must be present only when the trigger was removed.
        QCOMPARE(logged.contains(QStringLiteral("TRIGGER `dukkan_tetik`"), Qt::CaseInsensitive)
                     || logged.contains(QStringLiteral("TRIGGER dukkan_tetik"), Qt::CaseInsensitive),
                 !kept);
        // Ours are there beside a kept one, and a later check leaves things as they are.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from information_schema.triggers where trigger_schema=database() "
                                          "and event_object_table='carihareketler' and trigger_name<>'dukkan_tetik'")).toInt(),
                 3);
        // A second ensure on the same connection makes nothing, so the first one left the schema
        // complete.
        QCOMPARE(OwnSchema::ensure(c).made, QStringList());
    }

private:
    // Declared after the slots, but built with the object, so it exists before initTestCase runs.
    QTemporaryDir folder_;
};

QTEST_MAIN(ShopTriggersTest)
#include "tst_shoptriggers.moc"
