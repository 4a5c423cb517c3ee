/*
 * Drives the SQL editor form end to end against a company database made for this test. Most slots
 * open a fresh Trapormatikform, type a text into its editor, press its buttons, and then check the
 * grid, the dialogs recorded by Dialogs and the rows left on the server. The CompanyFixture made
 * in initTestCase is shared by every slot. init empties the tables the slots write and closes the
 * sqlcalistir dataset, so each slot starts with no saved titles, customers or movements. Two
 * groups call ReadOnlySql and SqlText directly, to pin which texts count as reads and how a text
 * splits into statements. Slots that make views, functions or a login drop them again through
 * scope guards.
 */
#include "app/readonlysql.h"
#include "app/sqltext.h"
#include "app/tdm.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "postings/recordroutines.h"
#include "postings/statements.h"
#include "service/rapormatikform.h"
#include "tests/support/companyfixture.h"
#include "tests/support/testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <memory>

namespace {
// One part of the .xlsx archive, read with Debian's Python, so the check does not lean on the library
// that wrote the file.
QString part(const QString& xlsx, const QString& name)
{
    // Passes the archive path and the part name as the interpreter's own arguments, so neither is
    // spliced into the script text; the part's bytes go to standard output unchanged.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys,zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))"),
             xlsx, name});
    // On a timeout after 20 seconds or a non-zero exit, a marker holding the error output is
    // returned instead of the part, so the expected cell list cannot match and the failure shows
    // the cause.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QStringLiteral("<unreadable: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The cells of the first sheet as "A1=text" or "B2=#12.5" (a number), in file order.
QStringList cells(const QString& xlsx)
{
    // Holds the shared strings in the order their <t> elements appear; a cell's shared index is
    // looked up in this list, so the two line up while each string item holds a single <t>.
    QStringList strings;
    // Matches both <t> and <t xml:space="preserve">; being static, the pattern is compiled once
    // across calls.
    static const QRegularExpression t(QStringLiteral("<t[^>]*>([^<]*)</t>"));
    for (auto it = t.globalMatch(part(xlsx, QStringLiteral("xl/sharedStrings.xml"))); it.hasNext();)
        strings << it.next().captured(1).replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    QStringList out;
    // Captures the reference, the remaining attributes and an optional <v> value; a cell without
    // <v> gives an empty third capture.
    static const QRegularExpression cell(QStringLiteral("<c r=\"([A-Z]+\\d+)\"([^>]*)>(?:<v>([^<]*)</v>)?"));
    for (auto it = cell.globalMatch(part(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"))); it.hasNext();) {
        const auto m = it.next();
        // Only t="s" marks a shared string; every other cell, numbers included, is written as #
        // followed by its raw value.
        const bool shared = m.captured(2).contains(QStringLiteral("t=\"s\""));
        // For example, <c r="B2" t="s"><v>3</v> gives "B2=" plus the fourth shared string, and <c
        // r="C2"><v>1500.5</v> gives "C2=#1500.5". An index past the list gives an empty text
        // through value().
        out << m.captured(1) + QLatin1Char('=') +
                   (shared ? strings.value(m.captured(3).toInt()) : QLatin1Char('#') + m.captured(3));
    }
    return out;
}

// The grid as the user sees it: the header, then each row, cells joined with "|".
QStringList grid(QWidget& form)
{
    // Reads the model behind sonucGrid rather than the view's painting, so the display texts are
    // what gets compared.
    const QAbstractItemModel* m = control<QTableView>(form, "sonucGrid")->model();
    QStringList lines, header;
    // With no columns the header joins to an empty text and no row lines follow, so a form with no
    // result gives exactly {""}.
    for (int c = 0; c < m->columnCount(); ++c)
        header << m->headerData(c, Qt::Horizontal).toString();
    lines << header.join(QLatin1Char('|'));
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < m->columnCount(); ++c)
            row << m->index(r, c).data().toString();
        lines << row.join(QLatin1Char('|'));
    }
    return lines;
}

// Keeps the recorded dialogs of one kind in the order Dialogs recorded them, so first() is the
// earliest of that kind.
QList<Dialogs::Shown> shownOf(Dialogs::Kind kind)
{
    QList<Dialogs::Shown> out;
    for (const Dialogs::Shown& s : Dialogs::shown())
        if (s.kind == kind)
            out << s;
    return out;
}

// Steps a closed list to the entry at the index with the keyboard, so the list reports the user's choice.
void chooseAt(QComboBox* c, int index)
{
    // Index 0 has no entry above it, so the list starts one below and steps up; any other index
    // starts one above and steps down. The list therefore needs at least two entries.
    if (index == 0) {
        c->setCurrentIndex(1);
        QTest::keyClick(c, Qt::Key_Up);
    } else {
        c->setCurrentIndex(index - 1);
        QTest::keyClick(c, Qt::Key_Down);
    }
    // QCOMPARE returns only from this helper, so after a mismatch the calling slot keeps running,
    // although the test is already marked failed.
    QCOMPARE(c->currentIndex(), index);
}
}

// Shares one company database across the slots and adds helpers to open the form, run a text
// through it and store a title directly. The slots run in declaration order, with init and cleanup
// around each one.
class RapormatikTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> company_;
    // Dereferences the fixture without a check, so it may be called only between initTestCase and
    // cleanupTestCase.
    CompanyFixture& c() { return *company_; }

    // Each caller gets its own shown form, which is deleted when the returned pointer leaves the
    // slot's scope.
    std::unique_ptr<Trapormatikform> open()
    {
        auto form = std::make_unique<Trapormatikform>();
        form->show();
        return form;
    }
    // Fills the editor and presses the run button. The slots check the results right after the
    // click, so they rely on the run finishing inside it.
    void run(QWidget& form, const QString& sql)
    {
        auto* memo = control<QPlainTextEdit>(form, "AdvMemo1");
        memo->setPlainText(sql);
        control<QPushButton>(form, "calistirButton")->click();
    }
    // Stores a title and its text straight into sqller, bypassing the form, and returns the newest
    // id. max(id) is the new row only while nothing else inserts into sqller in between.
    int savedStatement(const QVariant& title, const QString& sql)
    {
        c().exec(QStringLiteral("insert into sqller (sqlbaslik, `sql`) values (:t, :s)"), {{"t", title}, {"s", sql}});
        return c().scalar(QStringLiteral("select max(id) from sqller")).toInt();
    }

private slots:
    void initTestCase()
    {
        // Test mode is set before the first form exists. From then on the slots read what was
        // shown from Dialogs::shown() and supply answers with answerNext and answerNextFile.
        Dialogs::setTestMode(true);
        company_ = std::make_unique<CompanyFixture>(QStringLiteral("rapormatik"));
        // A failure here stops the whole run, with the fixture's error text as the reason.
        QVERIFY2(c().ok(), qPrintable(c().error()));
    }
    void init()
    {
        // Forgets the dialogs the previous slot recorded, so checks such as shown().isEmpty() see
        // only this slot's dialogs.
        Dialogs::reset();
        c().clear({"sqller", "carihareketler", "caribakiye", "cari"});
        // theTextRunsAsTyped opens the sqlcalistir dataset itself, and
        // serverErrorsShowInTheErrorBox expects it closed after a failure, so every slot starts
        // with it closed.
        dm->sqlcalistir.close();
    }
    void cleanup()
    {
        // Clears the handler so a lambda capturing a finished slot's locals by reference is never
        // called again.
        Dialogs::setModalHandler({});
        QVERIFY2(Dialogs::takeUnansweredQuestions().isEmpty(), "a question was left unanswered");
    }
    void cleanupTestCase() { company_.reset(); }

    void opensWithTheSavedTitles()
    {
        {
            // This form lives in its own block so it is deleted before any rows are saved; the
            // form opened after the inserts reads the titles anew.
            auto form = open();
            QCOMPARE(form->windowTitle(), QStringLiteral("Tervandel SQL EDİTÖR"));
            // Nothing saved: the list keeps what it had, which is nothing.
            QCOMPARE(control<QComboBox>(*form, "suiComboBox1")->count(), 0);
        }
        // Two equal titles and an empty one: the list must keep both duplicates and the empty
        // entry, in id order.
        savedStatement(QStringLiteral("Borçlular"), QStringLiteral("select 1"));
        savedStatement(QString(""), QStringLiteral("select 2"));
        savedStatement(QStringLiteral("Borçlular"), QStringLiteral("select 3"));
        auto form = open();
        auto* list = control<QComboBox>(*form, "suiComboBox1");
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        // The form's own prompt entry comes first, so the saved title with order i sits at index
        // i.
        QCOMPARE(items, (QStringList{"SELECT SQL", "Borçlular", "", "Borçlular"}));
        // The form opens on the prompt entry with an empty editor; nothing is loaded until a title
        // is chosen.
        QCOMPARE(list->currentText(), QStringLiteral("SELECT SQL"));
        QVERIFY(control<QPlainTextEdit>(*form, "AdvMemo1")->toPlainText().isEmpty());
    }

    // Statements that pass the triggers by, typed in the editor, leave the customers' totals and their
    // triggers right for the lists that read them.
    void statementsPastTheTriggersLeaveTheTotalsRight_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("totals");   // cari|hareketsayisi|borctoplami of each customer with movements
        QTest::addColumn<QString>("told");     // what the user is told beside "Herhangi bir sonuç geri dönmedi"; %1 the log
        // Truncate leaves no customer with movements, so the totals text is empty.
        QTest::newRow("truncate") << "TRUNCATE carihareketler" << "" << "";
        // The insert runs after its trigger is gone, yet the expected totals count it: 2|1|4.0000,
        // beside cari 1's two movements of 10 and 5.
        QTest::newRow("trigger dropped, then a movement")
            << "drop trigger caribakiye_ekle; insert into carihareketler (cari, borc) values (2, 4)" << "1|2|15.0000 2|1|4.0000" << "";
        // Totals zeroed by hand must come back as 15.0000, the sum of 10 and 5.
        QTest::newRow("totals written by hand") << "update caribakiye set borctoplami=0" << "1|2|15.0000" << "";
        QTest::newRow("a read") << "select count(*) from carihareketler" << "1|2|15.0000" << "";
        // A trigger of the user's on the movements that adds to the totals is removed, and the
        // user is told its name and the log where its text went.
        QTest::newRow("a trigger of the user's counting again")
            << "create trigger Ikinci_Sayim after insert on carihareketler for each row "
               "update caribakiye set borctoplami=borctoplami+NEW.borc where cari=NEW.cari"
            << "1|2|15.0000"
            << "Programın kayıt yazdığı tablolarda programa ait olmayan ve cari bakiyelerini değiştirebilen tetikleyiciler kaldırıldı: "
               "Ikinci_Sayim. Böyle bir tetikleyici bakiyeleri ikinci kez sayabilir ya da tutarları değiştirebilir; bakiyelere "
               "dokunmayan tetikleyiciler yerinde bırakılır. Kaldırılan tetikleyicilerin metni %1 dosyasındadır.";
        // A trigger on another table is removed too when it writes the totals.
        QTest::newRow("a trigger of the user's on the cash rows writing the totals")
            << "create trigger Kasa_Sayim after insert on kasa for each row "
               "update caribakiye set borctoplami=borctoplami+NEW.tutar where cari=1"
            << "1|2|15.0000"
            << "Programın kayıt yazdığı tablolarda programa ait olmayan ve cari bakiyelerini değiştirebilen tetikleyiciler kaldırıldı: "
               "Kasa_Sayim. Böyle bir tetikleyici bakiyeleri ikinci kez sayabilir ya da tutarları değiştirebilir; bakiyelere "
               "dokunmayan tetikleyiciler yerinde bırakılır. Kaldırılan tetikleyicilerin metni %1 dosyasındadır.";
        // A trigger that writes only a table of its own stays in place, and no message is shown.
        QTest::newRow("a trigger of the user's writing a table of its own")
            << "create table denetim (hareket int); create trigger Denetim_Kaydi after insert on carihareketler for each row "
               "insert into denetim values (NEW.id)"
            << "1|2|15.0000" << "";
    }
    void statementsPastTheTriggersLeaveTheTotalsRight()
    {
        QFETCH(QString, sql);
        QFETCH(QString, totals);
        QFETCH(QString, told);
        // cari 1 gets two debits of 10 and 5 before the form opens, so the totals start at
        // 1|2|15.0000 whatever the row's text does.
        c().exec(QStringLiteral("insert into carihareketler (cari, borc) values (1, 10), (1, 5)"));
        auto form = open();
        run(*form, sql);
        // Lists each customer with movements as cari|count|debit total, ordered by customer and
        // separated by spaces; ifnull makes no customer an empty text. With 10 and 5 for cari 1
        // this gives "1|2|15.0000".
        const auto now = [&] {
            return c().scalar(QStringLiteral("select ifnull(group_concat(concat_ws('|', cari, hareketsayisi, borctoplami) order by cari "
                                             "separator ' '), '') from caribakiye where hareketsayisi>0")).toString();
        };
        QCOMPARE(now(), totals);
        // Whether the no-result notice appears depends on the statement, so it is left out and
        // only the other messages are compared.
        QStringList shown;
        for (const Dialogs::Shown& m : Dialogs::shown())
            if (m.text != QStringLiteral("Herhangi bir sonuç geri dönmedi"))
                shown << m.text;
        // %1 becomes the log file's path in the program folder; an empty expectation means no
        // message at all.
        QCOMPARE(shown, told.isEmpty() ? QStringList() : QStringList{told.arg(ProgramFolder::file(QStringLiteral("semaguncelleme.log")))});
        // This insert must add one movement of 1 for cari 3. That holds only if the program's
        // triggers are back in place and a user's trigger that counts again is gone.
        c().exec(QStringLiteral("insert into carihareketler (cari, borc) values (3, 1)"));   // the triggers are there
        QVERIFY(now().endsWith(QStringLiteral("3|1|1.0000")));
        // Deleting every movement must bring every count back to zero, so the delete side of the
        // triggers is checked too.
        c().exec(QStringLiteral("delete from carihareketler"));
        QCOMPARE(now(), QString());
    }

    // A balance written by hand in the editor is put right by the next posting's running balance,
    // though an earlier pass had marked that customer's movements right.
    void aBalanceWrittenByHandIsPutRightByTheNextPosting()
    {
        // One customer with debits of 10 and 5, whose running balance is worked out once through
        // RecordRoutines before the hand edit.
        c().exec(QStringLiteral("insert into cari (id, cari_kodu, silindi) values (1, 'C1', 0)"));
        c().exec(QStringLiteral("insert into carihareketler (cari, borc) values (1, 10), (1, 5)"));
        auto form = open();
        const Statements st(dm->connection());
        // The first pass leaves cari 1's movements marked as right; the editor's update then
        // zeroes their balances behind that mark.
        RecordRoutines::yuruyenbakiye(st, 1);
        run(*form, QStringLiteral("update carihareketler set bakiye=0, ba='Sıfır' where cari=1"));
        c().exec(QStringLiteral("insert into carihareketler (cari, alacak) values (1, 3)"));
        // After a credit of 3 the second pass must rewrite every row from the start: 10, then
        // 10+5=15, then 15−3=12, all debit, instead of carrying on from the zeroed rows.
        RecordRoutines::yuruyenbakiye(st, 1);
        QCOMPARE(c().scalar(QStringLiteral("select group_concat(concat(bakiye, ' ', ba) order by id) from carihareketler")).toString(),
                 QStringLiteral("10.0000 Borçlu,15.0000 Borçlu,12.0000 Borçlu"));
    }

    // What the text alone tells: a text reads only when every statement in it is of a reading kind,
    // cut as the server cuts it (quotes and comments), with nothing the server might run besides.
    void whichTextsOnlyRead_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("reads");
        QTest::newRow("a count") << "select count(*) from carihareketler where cari = 1" << true;
        QTest::newRow("upper case, another table") << "SELECT * FROM cari" << true;
        QTest::newRow("parenthesised union") << "(select 1) union (select 2)" << true;
        QTest::newRow("show") << "show tables" << true;
        QTest::newRow("describe") << "describe carihareketler" << true;
        QTest::newRow("desc") << "desc cari" << true;
        QTest::newRow("explain") << "explain select * from cari" << true;
        QTest::newRow("two reads") << "select 1; select 2;" << true;
        // Semicolons and keywords inside a quoted text are text, not statement ends, so these
        // still count as reads.
        QTest::newRow("a semicolon in a text") << "select ';update carihareketler set borc=0' as x" << true;
        // A doubled quote stays inside the text, so the delete after it is still quoted.
        QTest::newRow("a doubled quote") << "select 'O''Brien; delete from cari' as x" << true;
        // Everything after -- or # up to the end of the line is a comment.
        QTest::newRow("line comments") << "select 1 -- ; delete from cari\n# ; delete from cari\n" << true;
        QTest::newRow("a block comment") << "select /* ; delete from cari */ 1" << true;
        // A text of comments only runs nothing, so it counts as a read.
        QTest::newRow("nothing but a comment") << "  -- yalnız açıklama" << true;
        // After the dashes the server wants an ASCII space or control character; anything else starts a name.
        QTest::newRow("dashes, then a tab") << "select 1 --\t; delete from cari" << true;
        QTest::newRow("dashes, then a control character") << "select 1 --\x01; delete from cari" << true;
        QTest::newRow("dashes at the very end") << "select 1 --" << true;
        // A no-break space is not ASCII, so the dashes start no comment and the insert after the
        // semicolon would run.
        QTest::newRow("dashes, then a no-break space")
            << QStringLiteral("select 1 --\u00A0; insert into caribakiye (cari) values (1)") << false;
        QTest::newRow("dashes, then an em space") << QStringLiteral("select 1 --\u2003; delete from cari") << false;
        QTest::newRow("dashes, then a letter") << "select 1 --x; delete from cari" << false;
        // One writing statement among reads makes the whole text not a read.
        QTest::newRow("a read, then a write") << "select 1; update stokkartlar set adet=0" << false;
        QTest::newRow("truncate") << "truncate table CariHareketler" << false;
        QTest::newRow("the totals") << "delete from caribakiye" << false;
        QTest::newRow("a write elsewhere") << "update stokkartlar set adet=0" << false;
        // Calls, prepared statements, variable sets and DO can run other code or change the
        // session, so none of them is a reading kind.
        QTest::newRow("a procedure") << "CALL temizle()" << false;
        QTest::newRow("a prepared statement") << "execute s" << false;
        QTest::newRow("a variable set") << "set @a = 1" << false;
        QTest::newRow("do") << "do sleep(0)" << false;
        // These selects still write or lock: INTO sets variables, while FOR UPDATE and LOCK IN
        // SHARE MODE take row locks.
        QTest::newRow("select into") << "select borc into @b from carihareketler limit 1" << false;
        QTest::newRow("for update") << "select * from carihareketler for update" << false;
        QTest::newRow("lock in share mode") << "select * from cari lock in share mode" << false;
        // A leading WITH is not a reading kind, and neither is ANALYZE, which runs the statement
        // it wraps.
        QTest::newRow("with") << "with t as (select 1) select * from t" << false;
        QTest::newRow("analyze") << "analyze select * from cari" << false;
        QTest::newRow("a comment the server runs") << "select 1 /*! ; delete from cari */" << false;
        QTest::newRow("a comment this server runs") << "select 1 /*M!100000 , 2 */" << false;
        QTest::newRow("a backslash in a text") << "select 'a\\'; delete from cari; -- '" << false;
        // An unclosed quote leaves the end of the text unknown, so the text is not a read.
        QTest::newRow("an unclosed text") << "select 'a; delete from cari" << false;
    }
    void whichTextsOnlyRead()
    {
        QFETCH(QString, sql);
        QFETCH(bool, reads);
        // readingKinds judges the text alone; what the statements reach on the server is checked
        // by the next two groups.
        QCOMPARE(ReadOnlySql::shape(sql).readingKinds, reads);
    }

    // On the server: a text that only reads keeps the balances' marks, so the next running balance
    // starts where it left off; anything that may write, also through a view, a stored function or a
    // trigger of the user's, is followed by the check, and the next posting's running balance puts right
    // a balance it wrote by hand.
    void theCheckFollowsWhatMayWrite_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("checked");
        // A plain view over the movements, through which an update can write the balances.
        const QString view = QStringLiteral("create view v_hareket as select * from carihareketler");
        // A stored function that zeroes cari 1's balances, so calling it from a select writes.
        const QString function = QStringLiteral(
            "create function f_sifirla() returns int modifies sql data begin "
            "update carihareketler set bakiye=0, ba='Sıfır' where cari=1; return 1; end");
        // A table of the user's whose insert trigger zeroes the balances of the customer named in
        // the new row.
        const QStringList trigger{QStringLiteral("create table kendi_notlar (cari int)"),
                                  QStringLiteral("create trigger kendi_tetik after insert on kendi_notlar for each row "
                                                 "update carihareketler set bakiye=0, ba='Sıfır' where cari=NEW.cari")};
        // Reads, not touching the balances
        QTest::newRow("a count of the movements") << QStringList() << "select count(*) from carihareketler where cari = 1" << false;
        // A view or table read beside a writing function that the text never names keeps the mark.
        QTest::newRow("a view read") << QStringList{view} << "select * from v_hareket where cari = 1" << false;
        QTest::newRow("a read beside a stored function") << QStringList{function} << "select sum(borc) from carihareketler" << false;
        QTest::newRow("two reads") << QStringList() << "select 1; show tables" << false;
        // Reads that write the balances
        QTest::newRow("a stored function") << QStringList{function} << "select f_sifirla()" << true;
        // Backticks and another letter case still name the same function, so it is followed.
        QTest::newRow("a stored function by its full name") << QStringList{function} << "select `F_Sifirla`()" << true;
        // The function is reached only through two views, so views over views must be followed.
        QTest::newRow("a view calling the function") << QStringList{function, QStringLiteral("create view v_sifir as select f_sifirla() x"),
                                                                    QStringLiteral("create view v_ust as select * from v_sifir")}
                                                     << "select * from v_ust" << true;
        // The same through the system schemas, which a login may write into, and a name in Turkish
        // capitals, which the server folds to the function's name. {db} is the company's database, {n}
        // this run's own suffix, since the system schemas are shared by the whole server.
        const auto writing = [](const QString& schema) {
            // {n} and {db} stay in the text and are filled by the slot. For a process id of 4242
            // in sys, this creates sys.yaz_4242, which updates the company database's movements.
            return QStringLiteral("create function %1.yaz_{n}() returns int modifies sql data begin "
                                  "update {db}.carihareketler set bakiye=0, ba='Sıfır' where cari=1; return 1; end").arg(schema);
        };
        const auto viewOver = [](const QString& schema) {
            // A view in the same schema that calls that function.
            return QStringLiteral("create view %1.v_yaz_{n} as select %1.yaz_{n}() x").arg(schema);
        };
        // Made with a lower-case name and then called as İDEGİS() and IDEGIS(), which the server
        // resolves to it.
        const QString turkishNamed = QStringLiteral(
            "create function idegis() returns int modifies sql data begin "
            "update carihareketler set bakiye=0, ba='Sıfır' where cari=1; return 1; end");
        QTest::newRow("a function in sys") << QStringList{writing("sys")} << "select sys.yaz_{n}()" << true;
        QTest::newRow("a function in mysql") << QStringList{writing("mysql")} << "select `mysql`.`YAZ_{n}`()" << true;
        QTest::newRow("a view in sys over one") << QStringList{writing("sys"), viewOver("sys")} << "select * from sys.v_yaz_{n}" << true;
        QTest::newRow("a view in mysql over one") << QStringList{writing("mysql"), viewOver("mysql")} << "select * from mysql.v_yaz_{n}"
                                                  << true;
        // Three hops before the writing function: a mysql function, a mysql view over it, a sys
        // view over that, then a view in the company database.
        QTest::newRow("a view chain through them")
            << QStringList{writing("mysql"), viewOver("mysql"), QStringLiteral("create view sys.v_ara_{n} as select * from mysql.v_yaz_{n}"),
                           QStringLiteral("create view v_zincir as select * from sys.v_ara_{n}")}
            << "select * from v_zincir" << true;
        // The dotted capital İ must fold to the function's plain lower-case i.
        QTest::newRow("a function in Turkish capitals") << QStringList{turkishNamed} << "select İDEGİS()" << true;
        QTest::newRow("a function in plain capitals") << QStringList{turkishNamed} << "select IDEGIS()" << true;
        // Made there under the server's own definer, which a login allowed to name a definer can give,
        // running with the caller's rights: nothing tells them from the server's own, checked after alike.
        const auto asServer = [](QString statement) {
            // Worked on writing("sys"), the text becomes "create definer=… function sys.yaz_{n}()
            // returns int sql security invoker modifies …". A view's "create view" becomes "create
            // definer=… sql security invoker view". Each replacement relies on these exact
            // spellings with single spaces.
            return statement.replace(QStringLiteral("create "), QStringLiteral("create definer=`mariadb.sys`@`localhost` "))
                .replace(QStringLiteral(" view "), QStringLiteral(" sql security invoker view "))
                .replace(QStringLiteral("returns int "), QStringLiteral("returns int sql security invoker "));
        };
        QTest::newRow("a function in sys of the server's definer") << QStringList{asServer(writing("sys"))} << "select sys.yaz_{n}()"
                                                                    << true;
        QTest::newRow("a function in mysql of the server's definer") << QStringList{asServer(writing("mysql"))}
                                                                      << "select mysql.yaz_{n}()" << true;
        QTest::newRow("a view in sys of the server's definer")
            << QStringList{asServer(writing("sys")), asServer(viewOver("sys"))} << "select * from sys.v_yaz_{n}" << true;
        QTest::newRow("a view in mysql of the server's definer")
            << QStringList{asServer(writing("mysql")), asServer(viewOver("mysql"))} << "select * from mysql.v_yaz_{n}" << true;
        // Even objects the server installs itself are followed when named, with nothing set up
        // first.
        QTest::newRow("the server's own function in sys") << QStringList() << "select sys.format_bytes(1024)" << true;
        QTest::newRow("the server's own view over its functions") << QStringList() << "select * from sys.memory_global_total" << true;
        // ... while a read naming none of them keeps its marks beside them
        QTest::newRow("a read beside a function in sys of the server's definer")
            << QStringList{asServer(writing("sys")), asServer(viewOver("sys"))} << "select count(*) from carihareketler" << false;
        // Writes that touch the balances
        QTest::newRow("an update through a view") << QStringList{view} << "update v_hareket set bakiye=0, ba='Sıfır' where cari=1" << true;
        // The insert into the user's own table writes the balances only through its trigger, and
        // it is followed all the same.
        QTest::newRow("a write firing the user's trigger") << trigger << "insert into kendi_notlar values (1)" << true;
        // One write after a read is enough for the whole text to be followed.
        QTest::newRow("a read, then an update through a view") << QStringList{view}
                                                                << "select 1; update v_hareket set bakiye=0, ba='Sıfır' where cari=1" << true;
        // A write elsewhere: checked all the same
        QTest::newRow("a write elsewhere") << QStringList() << "update stokkartlar set adet=0" << true;
    }
    void theCheckFollowsWhatMayWrite()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, sql);
        QFETCH(bool, checked);
        // Runs setup and teardown straight on the connection, outside the form. QVERIFY2 returns
        // only from this lambda, so a failed statement marks the slot failed while the slot goes
        // on.
        const auto direct = [](const QString& statement) {
            QSqlQuery q(dm->connection());
            QVERIFY2(q.exec(statement), qPrintable(q.lastError().text() + " in " + statement));
        };
        // The process id keeps this run's objects in sys and mysql apart from those of other runs
        // on the same server.
        const QString suffix = QString::number(QCoreApplication::applicationPid());
        const auto filled = [&](QString text) {
            // For example, "select sys.yaz_{n}()" becomes "select sys.yaz_4242()" when the process
            // id is 4242.
            return text.replace(QStringLiteral("{db}"), c().db().name()).replace(QStringLiteral("{n}"), suffix);
        };
        const auto dropAll = [&] {
            // Lists every object any row may make, each with if exists, so the same list serves
            // every row.
            for (const char* s : {"drop view if exists v_ust", "drop view if exists v_sifir", "drop view if exists v_hareket",
                                  "drop view if exists v_zincir", "drop view if exists sys.v_ara_{n}", "drop view if exists sys.v_yaz_{n}",
                                  "drop view if exists mysql.v_yaz_{n}", "drop function if exists f_sifirla",
                                  "drop function if exists idegis", "drop function if exists sys.yaz_{n}",
                                  "drop function if exists mysql.yaz_{n}", "drop table if exists kendi_notlar"})
                direct(filled(QString::fromLatin1(s)));
        };
        // Runs first to clear leftovers from a run that stopped early, and again through the guard
        // when the slot ends, pass or fail.
        dropAll();
        const auto dropped = qScopeGuard(dropAll);
        for (const QString& statement : setup)
            direct(filled(statement));
        c().exec(QStringLiteral("insert into cari (id, cari_kodu, silindi) values (1, 'C1', 0)"));
        c().exec(QStringLiteral("insert into carihareketler (cari, borc) values (1, 10), (1, 5)"));
        const Statements st(dm->connection());
        // This pass leaves a non-zero dogrubakiyeid for cari 1, which the slot reads as the mark.
        RecordRoutines::yuruyenbakiye(st, 1);
        const auto mark = [&] { return c().scalar(QStringLiteral("select dogrubakiyeid from caribakiye where cari=1")).toInt(); };
        const int before = mark();
        // A zero mark here would make the comparisons below unable to tell a check from none.
        QVERIFY(before > 0);

        auto form = open();
        run(*form, filled(sql));
        // A followed text clears the mark to zero; a text that is not followed leaves it as it
        // was, so the next pass can start after the marked row.
        QCOMPARE(mark() == 0, checked);
        QCOMPARE(mark() == before, !checked);
        // Whatever the row did to the balances, the next pass must give 10, 15 and 12, which is 15
        // minus the credit of 3.
        c().exec(QStringLiteral("insert into carihareketler (cari, alacak) values (1, 3)"));
        RecordRoutines::yuruyenbakiye(st, 1);
        QCOMPARE(c().scalar(QStringLiteral("select group_concat(concat(bakiye, ' ', ba) order by id) from carihareketler")).toString(),
                 QStringLiteral("10.0000 Borçlu,15.0000 Borçlu,12.0000 Borçlu"));
    }

    // A login allowed on the company's database alone sees no function elsewhere, yet a view made there
    // by another account runs one with its maker's rights: a view calling any stored function counts.
    void aLoginOfOneDatabaseFollowsAViewOverAFunctionItCannotSee_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("reads");
        // The view calls a function this login cannot see, so it must not count as a read.
        QTest::newRow("the view") << "select * from v_gizli" << false;
        // A view over a plain select stays a read for the same login.
        QTest::newRow("a view of plain reads") << "select * from v_duz" << true;
        QTest::newRow("a table") << "select count(*) from carihareketler" << true;
    }
    void aLoginOfOneDatabaseFollowsAViewOverAFunctionItCannotSee()
    {
        QFETCH(QString, sql);
        QFETCH(bool, reads);
        // The login and function names carry the process id, because logins and the sys schema are
        // shared by the whole server.
        const QString suffix = QString::number(QCoreApplication::applicationPid());
        const QString user = QStringLiteral("u%1_rapormatik").arg(suffix);
        const QString function = QStringLiteral("sys.gizli_") + suffix;
        // Runs a script through TestServer::runClient in the company database; a failure marks the
        // slot failed with the returned error text.
        const auto asRoot = [&](const QString& script) {
            QString error;
            QVERIFY2(TestServer::runClient(c().db().name(), script.toUtf8(), &error), qPrintable(error));
        };
        // Each drop uses if exists, so the same script clears what an earlier run left and what
        // this run made.
        const QString dropAll = QStringLiteral("drop view if exists v_gizli; drop view if exists v_duz; drop function if exists %1; "
                                               "drop user if exists '%2'@'%';").arg(function, user);
        asRoot(dropAll);
        // Declared before db and seen, so those are destroyed first and the named connection is no
        // longer in use when removeDatabase runs; after that the objects and the login are
        // dropped.
        const auto dropped = qScopeGuard([&] {
            QSqlDatabase::removeDatabase(QStringLiteral("sinirli"));
            asRoot(dropAll);
        });
        // The login gets every right on the company database alone. The function lives in sys and
        // updates the company's movements, and v_gizli, made by the script's account, calls it.
        // The delimiter lines keep the function body's semicolons inside one statement.
        asRoot(QStringLiteral("create user '%1'@'%' identified by 'Gizli.1'; grant all on `%2`.* to '%1'@'%';\n"
                              "delimiter //\n"
                              "create function %3() returns int modifies sql data begin "
                              "update %2.carihareketler set bakiye=0 where cari=1; return 1; end//\n"
                              "delimiter ;\n"
                              "create view v_gizli as select %3() x; create view v_duz as select id from cari;")
                   .arg(user, c().db().name(), function));
        QString error;
        // A second connection under the restricted login, named so that the guard can remove it.
        QVERIFY2(MysqlConnection::open(QStringLiteral("sinirli"),
                                       {TestServer::serverText(), c().db().name(), user, QStringLiteral("Gizli.1")}, &error),
                 qPrintable(error));
        // With false the connection opened just above is fetched as it is, not opened again.
        const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("sinirli"), false);
        QSqlQuery seen(db);
        // The login sees no routine at all, so a check that looked only at visible functions would
        // miss the one v_gizli calls.
        QVERIFY(seen.exec(QStringLiteral("select count(*) from information_schema.routines")) && seen.next());
        QCOMPARE(seen.value(0).toInt(), 0);
        // onlyReads, given this login's connection, must still treat the view as possibly writing.
        QCOMPARE(ReadOnlySql::onlyReads(db, sql), reads);
    }

    // A title loads the first statement saved under it; an entry of no statement leaves the editor be.
    void choosingATitleLoadsItsStatement()
    {
        // In id order, the list gets index 1 Borçlular (the two-line select), index 2 the empty
        // title (select 2) and index 3 Borçlular (select 3).
        savedStatement(QStringLiteral("Borçlular"), QStringLiteral("select * from cari\nwhere silindi=0"));
        savedStatement(QString(""), QStringLiteral("select 2"));
        savedStatement(QStringLiteral("Borçlular"), QStringLiteral("select 3"));
        auto form = open();
        auto* list = control<QComboBox>(*form, "suiComboBox1");
        auto* memo = control<QPlainTextEdit>(*form, "AdvMemo1");
        // The second Borçlular entry loads the first statement saved under that title, not select
        // 3.
        chooseAt(list, 3);
        QCOMPARE(memo->toPlainText(), QStringLiteral("select * from cari\nwhere silindi=0"));
        // An empty title still loads its own statement.
        chooseAt(list, 2);
        QCOMPARE(memo->toPlainText(), QStringLiteral("select 2"));
        // The prompt entry has no statement, so the editor keeps select 2.
        chooseAt(list, 0);
        QCOMPARE(memo->toPlainText(), QStringLiteral("select 2"));
        QVERIFY(Dialogs::shown().isEmpty());
    }

    // Every column shows, also two of one name from a join, each with its own values.
    void rowsShowWithAllTheirColumns()
    {
        // One customer with two debits; the ids come back from the fixture so the expected lines
        // can name them.
        const int ali = c().insert(QStringLiteral("cari"), {{"cari_adi", "Ali"}, {"firma_adi", "Ali Ticaret"}});
        const int h1 = c().insert(QStringLiteral("carihareketler"), {{"cari", ali}, {"borc", "1500.5"}});
        const int h2 = c().insert(QStringLiteral("carihareketler"), {{"cari", ali}, {"borc", "2"}});
        auto form = open();
        // Two columns named id, from c and from h, each with its own values; the date is fixed so
        // the expected text stays the same.
        run(*form, QStringLiteral("select c.id, c.cari_adi, h.id, h.borc, date('2024-03-05') as gun\n"
                                  "from cari c inner join carihareketler h on h.cari=c.id order by h.id"));
        QVERIFY(Dialogs::shown().isEmpty());
        // Decimals show with four places, so 1500.5 becomes 1500.5000; dates show as
        // day.month.year, so 2024-03-05 becomes 05.03.2024.
        QCOMPARE(grid(*form), (QStringList{"id|cari_adi|id|borc|gun",
                                           QStringLiteral("%1|Ali|%2|1500.5000|05.03.2024").arg(ali).arg(h1),
                                           QStringLiteral("%1|Ali|%2|2.0000|05.03.2024").arg(ali).arg(h2)}));
    }

    // A Null is an empty cell whatever its column's type; a zero and an empty text stay what they are.
    void nullsShowAsEmptyCells()
    {
        auto form = open();
        // The first row sets each column's type; the second puts Null into the five typed columns
        // and keeps 0, 0.0 and '' in the last three.
        run(*form, QStringLiteral("select cast(7 as signed) as sayi, cast(1.5 as decimal(15,4)) as tutar, cast('2024-03-05' as date) as gun,\n"
                                  "cast('2024-03-05 10:20:30' as datetime) as an, 'a' as yazi, 0 as sifir, 0.0 as ondalik, '' as bos\n"
                                  "union all select null, null, null, null, null, 0, 0.0, ''"));
        QVERIFY(Dialogs::shown().isEmpty());
        // Null gives an empty cell in every typed column, while 0, 0.0 and the empty text keep
        // their own texts; the datetime keeps its time.
        QCOMPARE(grid(*form), (QStringList{"sayi|tutar|gun|an|yazi|sifir|ondalik|bos", "7|1.5000|05.03.2024|05.03.2024 10:20:30|a|0|0.0|",
                                           "|||||0|0.0|"}));
    }

    void statementsWithoutRows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("gridAfter");
        QTest::addColumn<QString>("firmaAfter");
        // An update has no result: the grid is left as {""} and the no-result notice appears.
        QTest::newRow("update changes the rows") << "update cari set firma_adi='Yeni Firma'" << QStringList{""}
                                                 << "Yeni Firma";
        // A select with no rows still shows its header as a one-line grid, and the notice appears.
        QTest::newRow("select without rows keeps its columns") << "select firma_adi from cari where id < 0"
                                                               << QStringList{"firma_adi"} << "Eski";
        // Both statements run: the select's row shows the update's change, and because there are
        // rows no notice appears.
        QTest::newRow("update then select runs both") << "update cari set firma_adi='İki'; select firma_adi from cari"
                                                      << QStringList{"firma_adi", "İki"} << "İki";
    }

    // A statement that returns no rows runs and then says so.
    void statementsWithoutRows()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, gridAfter);
        QFETCH(QString, firmaAfter);
        // One customer whose company name the rows either change or keep.
        c().insert(QStringLiteral("cari"), {{"cari_adi", "Ali"}, {"firma_adi", "Eski"}});
        auto form = open();
        run(*form, sql);
        QCOMPARE(c().scalar(QStringLiteral("select firma_adi from cari")).toString(), firmaAfter);
        QCOMPARE(grid(*form), gridAfter);
        // A grid longer than its header line means rows came back and nothing is said; otherwise
        // only the no-result notice is shown.
        QCOMPARE(shownTexts(), gridAfter.size() > 1 ? QStringList{} : QStringList{"Herhangi bir sonuç geri dönmedi"});
    }

    // The text is the server's as typed: a ":name" in a comment is no parameter, and nothing that ran
    // on the dataset before (its text, its values) comes along.
    void theTextRunsAsTyped()
    {
        Dataset& s = dm->sqlcalistir;
        // An earlier text in two parts, with a parameter and its value, is opened on the same
        // dataset before the form exists.
        s.setSql({QStringLiteral("select :eski as eski"), QStringLiteral(" union select 2")});
        s.param(QStringLiteral("eski")) = 1;
        s.open();
        auto form = open();
        // The :name markers sit inside a block comment and a line comment, and must not be taken
        // as parameters.
        run(*form, QStringLiteral("select 42 as cevap /* :yok */ -- and :yine"));
        // On failure, the recorded texts are printed to show what was said.
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(shownTexts().join(',')));
        QCOMPARE(grid(*form), (QStringList{"cevap", "42"}));
        // The dataset's text is replaced whole: the old second part and the parameter are gone.
        QCOMPARE(s.sqlText(), QStringLiteral("select 42 as cevap /* :yok */ -- and :yine"));
    }

    void serverErrorsShowInTheErrorBox_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown table") << "select * from yoktablo" << "yoktablo' doesn't exist";
        // The first statement succeeds, yet a failing later statement still gives the error and
        // leaves no grid.
        QTest::newRow("a later statement fails") << "select 1; select * from yoktablo" << "yoktablo' doesn't exist";
        QTest::newRow("syntax") << "selec 1" << "You have an error in your SQL syntax";
    }

    // The server's own message, and an empty grid until the next run.
    void serverErrorsShowInTheErrorBox()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        auto form = open();
        // A first run fills the grid, so the slot can see the failure clear it.
        run(*form, QStringLiteral("select 1 as bir"));
        QCOMPARE(grid(*form), (QStringList{"bir", "1"}));
        run(*form, sql);
        const auto errors = shownOf(Dialogs::Kind::Error);
        // Exactly one error box, holding the server's text.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().text.contains(message), qPrintable(errors.first().text));
        // After the failed run there is neither header nor rows.
        QCOMPARE(grid(*form), QStringList{""});
        // The dataset is closed after the failure instead of keeping the earlier result.
        QVERIFY(!dm->sqlcalistir.isOpen());
    }

    void statementsOfAText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("statements");
        // White space around each statement is dropped, and the last statement needs no semicolon.
        QTest::newRow("two, the last without a semicolon")
            << "update a set x=1;\n  update b set x=2" << QStringList{"update a set x=1", "update b set x=2"};
        // Semicolons inside single quotes, backticks, double quotes and a line comment do not
        // split. A block comment before a statement stays with it, and the backslash-escaped quote
        // keeps 'f\';g' whole.
        QTest::newRow("semicolons in texts, names and comments")
            << "select ';', `a;b`, \"c;\" -- d;\n from t; /* e; */ select 'f\\';g'"
            << QStringList{"select ';', `a;b`, \"c;\" -- d;\n from t", "/* e; */ select 'f\\';g'"};
        // Empty pieces and a piece holding only a comment are not statements, so only select 1 is
        // left.
        QTest::newRow("empty pieces and comments only") << " ; -- yalnız açıklama\n;select 1;;  " << QStringList{"select 1"};
    }
    // The statements the error box names are those the server runs.
    void statementsOfAText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, statements);
        QCOMPARE(SqlText::statements(text), statements);
    }

    void aFailureAfterStatementsThatRanSaysWhichRan_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("holdB");      // another workstation holds b's row
        QTest::addColumn<QString>("aAfter");
        QTest::addColumn<QStringList>("told");
        // Each update appends + to one saved text, a or b, so x becoming x+ shows which updates
        // took effect.
        const QString a = QStringLiteral("update sqller set `sql`=concat(`sql`, '+') where sqlbaslik='a'");
        const QString b = QStringLiteral("update sqller set `sql`=concat(`sql`, '+') where sqlbaslik='b'");
        // b's row is held, so after a has run, b waits out the lock timeout. a stays x+, and the
        // box names a as run and b as failed, with the server's answer.
        QTest::newRow("the second waits on a held row")
            << a + "; " + b << true << "x+"
            << QStringList{"Metnin 2. komutu çalıştırılamadı. Ondan önce çalışan komutlar:", "1. " + a,
                           "Bu komutlar çalıştı ve yaptıkları değişiklikler kaydedildi; hata yüzünden geri alınmadı.", "",
                           "Çalıştırılamayan komut:", "2. " + b,
                           "Aynı kayıtlar başka bir iş istasyonunda değiştirilmekte olduğu için çalıştırılamadı. Sunucunun "
                           "yanıtı: Lock wait timeout exceeded; try restarting transaction",
                           "", "Metni yeniden çalıştırmadan önce çalışmış komutları metinden çıkarınız."};
        // The missing table fails at once, and b, third in the text, is listed as not run. %1 in
        // the server's text is filled with the database name by the slot.
        QTest::newRow("the second is refused, a third does not run")
            << a + ";\n" + "update yoktablo set x=1;\n" + b << false << "x+"
            << QStringList{"Metnin 2. komutu çalıştırılamadı. Ondan önce çalışan komutlar:", "1. " + a,
                           "Bu komutlar çalıştı ve yaptıkları değişiklikler kaydedildi; hata yüzünden geri alınmadı.", "",
                           "Çalıştırılamayan komut:", "2. update yoktablo set x=1",
                           "Table '%1.yoktablo' doesn't exist", "", "Sonraki komutlar çalıştırılmadı:", "3. " + b,
                           "", "Metni yeniden çalıştırmadan önce çalışmış komutları metinden çıkarınız."};
        // The text opens its own transaction: a runs inside it and b times out, so the transaction
        // is rolled back and a stays x. The closing commit is listed as not run.
        QTest::newRow("inside a transaction the text opened")
            << "start transaction; " + a + "; " + b + "; commit" << true << "x"
            << QStringList{"Metnin 3. komutu çalıştırılamadı. Ondan önce çalışan komutlar:", "1. start transaction", "2. " + a,
                           "Metnin açtığı işlem tamamlanmadığı için geri alındı: bu işlemin içinde çalışan komutların "
                           "değişiklikleri kaydedilmedi, işlemin dışında çalışanlarınki kaydedildi.",
                           "", "Çalıştırılamayan komut:", "3. " + b,
                           "Aynı kayıtlar başka bir iş istasyonunda değiştirilmekte olduğu için çalıştırılamadı. Sunucunun "
                           "yanıtı: Lock wait timeout exceeded; try restarting transaction",
                           "", "Sonraki komutlar çalıştırılmadı:", "4. commit",
                           "", "Metni yeniden çalıştırmadan önce çalışmış komutları metinden çıkarınız."};
    }
    // The editor runs a text statement by statement: when one fails, the box names those that ran before
    // it and stay as they left the rows, the one that failed with the server's words, and those that did
    // not run; it never says that everything was rolled back. No transaction of the text stays open.
    void aFailureAfterStatementsThatRanSaysWhichRan()
    {
        QFETCH(QString, sql);
        QFETCH(bool, holdB);
        QFETCH(QString, aAfter);
        QFETCH(QStringList, told);
        // Rows a and b, with texts x and y, are the targets of the updates.
        savedStatement(QStringLiteral("a"), QStringLiteral("x"));
        savedStatement(QStringLiteral("b"), QStringLiteral("y"));
        // A second connection stands for the other workstation that holds b's row.
        QSqlDatabase other = c().db().connect(QStringLiteral("tutan"));
        QSqlQuery hold(other);
        // Whatever happens, the held lock is released and the session's lock wait is set back to
        // the default, so later slots neither hit the held row nor wait only one second.
        const auto released = qScopeGuard([&] {
            hold.exec(QStringLiteral("rollback"));
            QSqlQuery(dm->connection()).exec(QStringLiteral("set session innodb_lock_wait_timeout=default"));
        });
        if (holdB) {
            // start transaction followed by select … for update keeps b's row locked until this
            // connection rolls back.
            QVERIFY(hold.exec(QStringLiteral("start transaction")));
            QVERIFY(hold.exec(QStringLiteral("select * from sqller where sqlbaslik='b' for update")));
        }
        // The slot expects the form's statements to wait at most this one second on the held row
        // instead of the server's default wait.
        QVERIFY(QSqlQuery(dm->connection()).exec(QStringLiteral("set session innodb_lock_wait_timeout=1")));
        auto form = open();

        run(*form, sql);

        const auto errors = shownOf(Dialogs::Kind::Error);
        QCOMPARE(errors.size(), 1);
        // Compared line by line; %1 appears only in the refused-table row, where it becomes the
        // company database's name.
        QCOMPARE(errors.first().text.split(QLatin1Char('\n')), told.replaceInStrings(QStringLiteral("%1"), c().db().name()));
        // The box must never claim that every change was rolled back.
        QVERIFY(!errors.first().text.contains(QStringLiteral("tamamı geri alındı")));
        // Released before reading, so the checks below see the rows free of the other session's
        // lock.
        hold.exec(QStringLiteral("rollback"));
        QSqlQuery open(dm->connection());
        // No transaction the text opened, as in the third row, may stay open on the connection.
        QVERIFY(open.exec(QStringLiteral("select @@in_transaction")) && open.next());
        QCOMPARE(open.value(0).toInt(), 0);
        QCOMPARE(c().scalar(QStringLiteral("select `sql` from sqller where sqlbaslik='a'")).toString(), aAfter);
        // b's update took effect in no row.
        QCOMPARE(c().scalar(QStringLiteral("select `sql` from sqller where sqlbaslik='b'")).toString(), QStringLiteral("y"));
    }

    void save_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("promptAccepted");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("saved");   // "title=sql"
        // Confirmed and titled: one row is saved and the success message is shown.
        QTest::newRow("yes") << true << true << "Aylık Satış" << "Sql başarı ile kaydedildi."
                             << QStringList{"Aylık Satış=select * from cari"};
        // Declined at the question: no title prompt, no message and nothing saved.
        QTest::newRow("no") << false << true << "Aylık Satış" << "" << QStringList{};
        // A cancelled prompt still saves, under an empty title.
        QTest::newRow("prompt cancelled: empty title") << true << false << "Aylık Satış" << "Sql başarı ile kaydedildi."
                                                        << QStringList{"=select * from cari"};
        // 255 letters that each take two bytes in UTF-8 are still accepted, since the limit counts
        // characters.
        QTest::newRow("title of 255 letters") << true << true << QString(255, QChar(u'Ş')) << "Sql başarı ile kaydedildi."
                                              << QStringList{QString(255, QChar(u'Ş')) + "=select * from cari"};
        // 256 characters are refused with the length message, and nothing is saved.
        QTest::newRow("title too long") << true << true << QString(256, QChar(u'a'))
                                        << "Sql başlığı en çok 255 karakter olabilir." << QStringList{};
    }

    void save()
    {
        QFETCH(bool, yes);
        QFETCH(bool, promptAccepted);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QStringList, saved);
        auto form = open();
        control<QPlainTextEdit>(*form, "AdvMemo1")->setPlainText(QStringLiteral("select * from cari"));
        QStringList prompts;
        // Stands in for the title dialog: records its object name and caption, types the row's
        // title into baslikEdit, then accepts or rejects.
        Dialogs::setModalHandler([&](QDialog& d) {
            prompts << d.objectName() + QLatin1Char('/') + d.windowTitle();
            d.findChild<QLineEdit*>(QStringLiteral("baslikEdit"))->setText(title);
            return int(promptAccepted ? QDialog::Accepted : QDialog::Rejected);
        });
        // The answer to the confirmation question, which the click asks once.
        Dialogs::answerNext(yes ? QMessageBox::Yes : QMessageBox::No);
        control<QPushButton>(*form, "sqlKaydetButton")->click();
        const auto questions = shownOf(Dialogs::Kind::Question);
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions.first().text, QStringLiteral("SQL Kaydetmek İstediğinize Emin misiniz?"));
        QCOMPARE(questions.first().caption, QStringLiteral("Sql Kayıt"));
        // The title prompt appears only after a yes.
        QCOMPARE(prompts, yes ? QStringList{"baslikSorusu/Lütfen Başlık Giriniz"} : QStringList{});
        QCOMPARE(shownOf(Dialogs::Kind::Message).size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(shownOf(Dialogs::Kind::Message).first().text, message);
        QStringList rows;
        // Read on a separate connection, so the saved rows must be visible to another session.
        QSqlQuery q(c().db().connect(QStringLiteral("okuma")));
        QVERIFY(q.exec(QStringLiteral("select sqlbaslik, `sql` from sqller order by id")));
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
        QCOMPARE(rows, saved);
        // Not listed until the form is opened again.
        QCOMPARE(control<QComboBox>(*form, "suiComboBox1")->count(), 0);
    }

    void aFailedSaveSaysSo()
    {
        // While this trigger exists, every insert into sqller fails with a server error.
        c().exec(QStringLiteral("create trigger sqller_kilitli before insert on sqller for each row"
                                " signal sqlstate '45000' set message_text='kilitli'"));
        auto form = open();
        Dialogs::setModalHandler([](QDialog& d) {
            d.findChild<QLineEdit*>(QStringLiteral("baslikEdit"))->setText(QStringLiteral("Başlık"));
            return int(QDialog::Accepted);
        });
        Dialogs::answerNext(QMessageBox::Yes);
        control<QPushButton>(*form, "sqlKaydetButton")->click();
        // Dropped right after the click so later slots can save again.
        c().exec(QStringLiteral("drop trigger sqller_kilitli"));
        QCOMPARE(shownOf(Dialogs::Kind::Message).size(), 1);
        QCOMPARE(shownOf(Dialogs::Kind::Message).first().text, QStringLiteral("Sql kaydedilirken bir hata ile karşılaşıldı"));
        // The failed save leaves no row behind.
        QCOMPARE(c().scalar(QStringLiteral("select count(*) from sqller")).toInt(), 0);
    }

    void clearEmptiesTheEditor()
    {
        auto form = open();
        auto* memo = control<QPlainTextEdit>(*form, "AdvMemo1");
        memo->setPlainText(QStringLiteral("select 1"));
        control<QPushButton>(*form, "temizleButton")->click();
        QVERIFY(memo->toPlainText().isEmpty());
    }

    // The field names in row 1, then the rows from A2 on; amounts as numbers, texts as texts.
    void exportWritesTheResult_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("expected");
        // 007 keeps its leading zero as a text, and h.id - h.id gives 0 as a number, so column D
        // holds #0 rather than a text.
        QTest::newRow("rows") << "select cari_kodu, firma_adi, h.borc, h.id - h.id as sifir from cari c"
                                 " inner join carihareketler h on h.cari=c.id order by h.id"
                              << QStringList{"A1=cari_kodu", "B1=firma_adi", "C1=borc", "D1=sifir",
                                             "A2=007",       "B2=Ali & Oğul", "C2=#1500.5", "D2=#0",
                                             "A3=007",       "B3=Ali & Oğul", "C3=#-2.25",  "D3=#0"};
        // A result without rows still writes its header row.
        QTest::newRow("no rows: the header only") << "select cari_kodu, firma_adi from cari where id < 0"
                                                   << QStringList{"A1=cari_kodu", "B1=firma_adi"};
    }

    void exportWritesTheResult()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, expected);
        // The code 007 checks that a text of digits stays a text; the ampersand checks escaping in
        // the shared strings.
        const int ali = c().insert(QStringLiteral("cari"), {{"cari_kodu", "007"}, {"firma_adi", "Ali & Oğul"}});
        c().insert(QStringLiteral("carihareketler"), {{"cari", ali}, {"borc", "1500.5"}});
        c().insert(QStringLiteral("carihareketler"), {{"cari", ali}, {"borc", "-2.25"}});
        auto form = open();
        run(*form, sql);
        // Drops what the run showed, such as a no-result notice, so only the export's dialogs are
        // counted.
        Dialogs::clearShown();
        const QString path = ProgramFolder::file(QStringLiteral("sonuc.xlsx"));
        // A file left from an earlier run must not pass for this run's output.
        QFile::remove(path);
        // The path the save-file dialog will hand back.
        Dialogs::answerNextFile(path);
        control<QPushButton>(*form, "excelAktarButton")->click();
        // The save-file dialog is the only dialog, so no message follows a successful export.
        QCOMPARE(Dialogs::shown().size(), 1);
        QVERIFY(Dialogs::shown().first().kind == Dialogs::Kind::SaveFile);
        QCOMPARE(cells(path), expected);
        // The grid must be enabled again once the export is done.
        QVERIFY(control<QTableView>(*form, "sonucGrid")->isEnabled());
    }

    void exportWithoutAResultSaysSo()
    {
        auto form = open();
        // An update leaves the form with no result to export.
        run(*form, QStringLiteral("update cari set silindi=0"));
        // Drops the run's no-result notice, leaving only what the export says.
        Dialogs::clearShown();
        control<QPushButton>(*form, "excelAktarButton")->click();
        QCOMPARE(shownTexts(), QStringList{"Aktarılacak bir sonuç yok. Önce satır döndüren bir sorgu çalıştırınız."});
    }

    // Enter steps on from the editor instead of breaking the line; Esc closes.
    void keys()
    {
        auto form = open();
        // Makes the form the active window so keyboard focus and key events reach the editor.
        QApplication::setActiveWindow(form.get());
        auto* memo = control<QPlainTextEdit>(*form, "AdvMemo1");
        memo->setFocus();
        typeText(memo, QStringLiteral("select 1"));
        // Return must neither add a line break nor keep the focus in the editor.
        QTest::keyClick(memo, Qt::Key_Return);
        QCOMPARE(memo->toPlainText(), QStringLiteral("select 1"));
        QVERIFY(!memo->hasFocus());
        // Escape goes to whatever widget has the focus now, and closing hides the form.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!form->isVisible());
    }
};

// Builds the application object and runs the private slots in declaration order; the moc include
// below supplies the meta-object for this Q_OBJECT class defined in a .cpp file.
QTEST_MAIN(RapormatikTest)
#include "tst_rapormatik.moc"
