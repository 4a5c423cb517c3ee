/*
 * Checks that two balance lists, the card's and the main panel's, give the same customer rows and
 * sums as a reference statement run straight against the database. Before each test, init()
 * rebuilds a fixed set of customers and movements. Each list helper types the filters into its
 * form's controls, runs the form's search, and reduces the shared dm query it filled to sorted
 * id|alacak|borc|toplam strings, the same shape documented() produces. Each data row is compared
 * at the start and again after every insert, update and delete in a fixed sequence, and each step
 * builds on the one before. Two more tests cover the panel's overall totals and show that a
 * rolled-back insert leaves caribakiye unchanged.
 */
#include "app/anaekranform.h"
#include "app/balancepanel.h"
#include "app/tdm.h"
#include "customers/carikartform.h"
#include "platform/amount.h"
#include "platform/dialogs.h"
#include "platform/turkishformats.h"
#include "tests/support/companyfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <memory>

// The balance lists read each customer's sums from caribakiye, which triggers on carihareketler keep.
// Both lists must give exactly the rows and sums of the statement that sums every movement on each
// press, for every filter, after movements are added, edited (also to another customer) and deleted,
// and where amounts are Null (a sum over no given amount is Null, borc-alacak with one side Null adds
// nothing to the balance).
class CariBakiyeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> company_;
    // Built once in initTestCase() and reused by every row; each list helper sets the filters it
    // uses again before searching, so one row's filters do not carry into the next.
    std::unique_ptr<Tcarikartform> card_;
    std::unique_ptr<Tanaekranform> panel_;
    // Ids of the cards init() writes, refilled before every test.
    int ali_ = 0, ayse_ = 0, can_ = 0, deniz_ = 0, silinen_ = 0;

    CompanyFixture& c() { return *company_; }

    // Inserts a cari row and returns its id; silindi 1 makes a card that the statement's
    // c.silindi=0 leaves out.
    int musteri(const QString& kod, const QString& adi, const QString& grup, const QString& root, int silindi = 0)
    {
        return c().insert(QStringLiteral("cari"), {{"cari_kodu", kod}, {"cari_adi", adi}, {"cari_soyadi", "Soyadı"}, {"firma_adi", adi},
                                                   {"grup", grup}, {"root", root}, {"silindi", silindi}});
    }
    // Inserts a movement with tarih and vadetarihi both set to vade; a null QVariant stores Null
    // for that side, which several cases below rely on.
    int hareket(int cari, const QVariant& borc, const QVariant& alacak, const QString& vade = QStringLiteral("2024-01-10"))
    {
        return c().insert(QStringLiteral("carihareketler"), {{"cari", cari}, {"borc", borc}, {"alacak", alacak}, {"tarih", vade},
                                                             {"vadetarihi", vade}});
    }

    // Null stays the word Null so a Null sum can be compared, and any number gets four decimals so
    // a database decimal and a double agree, e.g. 400.25 becomes 400.2500.
    static QString number(const QVariant& v)
    {
        return v.isNull() ? QStringLiteral("Null") : QString::number(v.toString().toDouble(), 'f', 4);
    }

    // The rows of the statement that sums the movements, as the lists documented it.
    QStringList documented(const QString& durum, const QString& kod, const QString& adi, const QString& grup, const QString& root)
    {
        // The inner join keeps only cards that have a movement, so Fatma and the movements of no
        // customer never appear, and sum() skips Null, so Gül's only movement leaves her borc and
        // toplam Null.
        QStringList s{QStringLiteral(" Select c.*,  sum(alacak) as alacak,sum(borc) as borc,sum(borc-alacak) as toplam "
                                     " from cari c inner join carihareketler ch on c.id=ch.cari where c.id is not null")};
        QVariantMap values;
        // An empty filter adds no condition; each other one becomes a bound parameter wrapped in
        // %, so a quote in a name such as Ay'şe stays part of the pattern and not of the SQL.
        const auto like = [&](const QString& value, const char* name, const QString& line) {
            if (value.isEmpty())
                return;
            s << line;
            values.insert(QString::fromLatin1(name), QStringLiteral("%") + value + QStringLiteral("%"));
        };
        like(kod, "kod", QStringLiteral(" and Cari_Kodu like :kod"));
        like(adi, "adi", QStringLiteral(" and Cari_Adi like :adi"));
        like(grup, "grup", QStringLiteral(" and Grup like :grup"));
        like(root, "root", QStringLiteral(" and root like :root"));
        // TÜMÜ adds no having and lists every balance, Null ones too; the having on toplam drops a
        // Null balance such as Gül's and a zero one such as Deniz's from both filtered lists.
        s << QStringLiteral(" and c.silindi=0 group by c.id desc");
        if (durum == QStringLiteral("BORÇLULAR"))
            s << QStringLiteral(" having toplam >0");
        else if (durum == QStringLiteral("ALACAKLILAR"))
            s << QStringLiteral(" having toplam <0");
        QSqlQuery q(c().db().connect(c().db().name()));
        q.prepare(s.join(QLatin1Char(' ')));
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        // A failing statement aborts the whole run with the driver's error text.
        if (!q.exec())
            qFatal("%s", qPrintable(q.lastError().text()));
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1|%2|%3|%4").arg(q.value("id").toString(), number(q.value("alacak")), number(q.value("borc")),
                                                      number(q.value("toplam")));
        // Sorted because rows are compared as sets; the order the statement or a form returns them
        // in is not checked.
        rows.sort();
        return rows;
    }

    // Reads the same four columns from a form's dataset by field index and formats them as
    // documented() does, so any different sum shows up as an unequal row.
    static QStringList listed(const Dataset& d)
    {
        QStringList rows;
        const int id = d.fieldIndex(QStringLiteral("id")), alacak = d.fieldIndex(QStringLiteral("alacak")),
                  borc = d.fieldIndex(QStringLiteral("borc")), toplam = d.fieldIndex(QStringLiteral("toplam"));
        for (int r = 0; r < d.recordCount(); ++r)
            rows << QStringLiteral("%1|%2|%3|%4").arg(d.valueAt(r, id).toString(), number(d.valueAt(r, alacak)),
                                                      number(d.valueAt(r, borc)), number(d.valueAt(r, toplam)));
        rows.sort();
        return rows;
    }

    // durum is picked with findText, so it must match an item of suiComboBox7; the search runs
    // through XiButton1Click(), and its result is read back from dm->cariquery.
    QStringList cardList(const QString& durum, const QString& kod, const QString& adi, const QString& grup, const QString& root)
    {
        QWidget& w = *card_;
        auto* combo = control<QComboBox>(w, "suiComboBox7");
        combo->setCurrentIndex(combo->findText(durum));
        control<QLineEdit>(w, "suiEdit14")->setText(kod);
        control<QLineEdit>(w, "suiEdit15")->setText(adi);
        control<QComboBox>(w, "suiComboBox3")->setEditText(grup);
        auto* rootCombo = control<QComboBox>(w, "suiComboBox6");
        // A root that is not yet an item is added first, so setCurrentText() can select it even if
        // the combo is not editable.
        if (rootCombo->findText(root) < 0)
            rootCombo->addItem(root);
        rootCombo->setCurrentText(root);
        // Left unchecked so that no option the statement lacks narrows the card's list.
        control<QCheckBox>(w, "CheckBox1")->setChecked(false);
        card_->XiButton1Click();
        return listed(dm->cariquery);
    }

    // The panel has no code box; toplamEdit is emptied and both date checks cleared, so only
    // filters the statement also applies narrow dm->anacariquery.
    QStringList panelList(const QString& durum, const QString& adi, const QString& grup, const QString& root)
    {
        QWidget& w = *panel_;
        control<QComboBox>(w, "durumCombo")->setCurrentText(durum);
        control<QLineEdit>(w, "adiEdit")->setText(adi);
        control<QLineEdit>(w, "toplamEdit")->clear();
        control<QComboBox>(w, "grupCombo")->setEditText(grup);
        auto* rootCombo = control<QComboBox>(w, "rootCombo");
        if (rootCombo->findText(root) < 0)
            rootCombo->addItem(root);
        rootCombo->setCurrentText(root);
        control<QCheckBox>(w, "islemTarihiCheck")->setChecked(false);
        control<QCheckBox>(w, "vadeTarihiCheck")->setChecked(false);
        panel_->AdvGlassButton1Click();
        return listed(dm->anacariquery);
    }

private slots:
    // Dialogs go into test mode before any form is built; the fixture must be ok() before the card
    // is shown and the panel built.
    void initTestCase()
    {
        Dialogs::setTestMode(true);
        company_ = std::make_unique<CompanyFixture>(QStringLiteral("caribakiye"));
        QVERIFY2(c().ok(), qPrintable(c().error()));
        card_ = std::make_unique<Tcarikartform>();
        card_->show();
        panel_ = std::make_unique<Tanaekranform>();
    }

    void init()
    {
        // Every test starts from the same data: dialog state is reset and both tables emptied
        // before the rows below are written.
        Dialogs::reset();
        c().clear({"carihareketler", "cari"});
        ali_ = musteri("C1", "Ali", "MÜŞTERİ", "Kuzey");
        ayse_ = musteri("C2", "Ay'şe", "PERSONEL", "Güney");
        can_ = musteri("C3", "Can", "MÜŞTERİ", "Güney");
        deniz_ = musteri("D4", "Deniz", "MÜŞTERİ", "");
        silinen_ = musteri("C5", "Ece", "MÜŞTERİ", "Kuzey", 1);
        musteri("C6", "Fatma", "MÜŞTERİ", "Kuzey");   // no movement: in no list
        // With the next line Ali sums to alacak 100, borc 550.25 and toplam 400.25, because the
        // second movement's borc-alacak is Null and sum() skips it.
        hareket(ali_, "500.25", "100");
        hareket(ali_, "50", QVariant());               // a balance without its credit side
        // With the next line Ayşe sums to alacak 30, borc 50 and toplam 50, a debtor.
        hareket(ayse_, QVariant(), "30");              // adds to the credits, not to the balance
        hareket(ayse_, "50", "0");
        hareket(musteri("C7", "Gül", "PERSONEL", "Güney"), QVariant(), "30");   // only that: the balance is Null
        // Can's toplam is 100 - 300.5 = -200.5, the only creditor at the start; Deniz's two sides
        // cancel to 0.
        hareket(can_, "100", "300.5");
        hareket(deniz_, "100", "100");
        // This sum would make the deleted card a debtor, so only c.silindi=0 keeps it out.
        hareket(silinen_, "10", "0");
        hareket(0, "7", "7");                          // a movement of no customer
        // Written as raw SQL to get a Null cari with no dates; the row counts only in the panel's
        // overall totals.
        c().exec(QStringLiteral("insert into carihareketler (cari, borc, alacak) values (null, 9, 1)"));
    }

    void cleanup() { QVERIFY2(Dialogs::unansweredQuestions().isEmpty(), "a question was left unanswered"); }

    // Both forms are destroyed before the fixture.
    void cleanupTestCase()
    {
        panel_.reset();
        card_.reset();
        company_.reset();
    }

    // Each row gives durum and up to four filters; 'ş matches only Ay'şe, and the Güney root holds
    // Ayşe, Can and Gül, of whom only Can is a creditor.
    void listsGiveTheSummedRows_data()
    {
        QTest::addColumn<QString>("durum");
        QTest::addColumn<QString>("kod");
        QTest::addColumn<QString>("adi");
        QTest::addColumn<QString>("grup");
        QTest::addColumn<QString>("root");
        QTest::newRow("debtors") << "BORÇLULAR" << "" << "" << "" << "";
        QTest::newRow("creditors") << "ALACAKLILAR" << "" << "" << "" << "";
        QTest::newRow("every balance, on the panel") << "TÜMÜ" << "" << "" << "" << "";
        QTest::newRow("debtors by name with a quote") << "BORÇLULAR" << "" << "'ş" << "" << "";
        QTest::newRow("creditors by name") << "ALACAKLILAR" << "" << "Can" << "" << "";
        QTest::newRow("debtors by code") << "BORÇLULAR" << "C" << "" << "" << "";
        QTest::newRow("debtors by group") << "BORÇLULAR" << "" << "" << "MÜŞTERİ" << "";
        QTest::newRow("creditors by root") << "ALACAKLILAR" << "" << "" << "" << "Güney";
        QTest::newRow("debtors by root") << "BORÇLULAR" << "" << "" << "" << "Kuzey";
    }
    void listsGiveTheSummedRows()
    {
        QFETCH(QString, durum);
        QFETCH(QString, kod);
        QFETCH(QString, adi);
        QFETCH(QString, grup);
        QFETCH(QString, root);
        // The panel has no code box; the card list's "TÜMÜ" lists the cards without sums.
        const bool panelToo = kod.isEmpty();
        const bool cardToo = durum != QStringLiteral("TÜMÜ");
        // Runs the statement afresh on the current data, then each list the row applies to; on a
        // mismatch the message names the step and shows the list next to the expected rows.
        const auto compare = [&](const char* after) {
            const QStringList expected = documented(durum, kod, adi, grup, root);
            if (cardToo)
                QVERIFY2(cardList(durum, kod, adi, grup, root) == expected,
                         qPrintable(QStringLiteral("card list %1: %2 / %3").arg(QString::fromLatin1(after),
                                                                               cardList(durum, kod, adi, grup, root).join(QLatin1Char(' ')),
                                                                               expected.join(QLatin1Char(' ')))));
            if (panelToo)
                QVERIFY2(panelList(durum, adi, grup, root) == expected,
                         qPrintable(QStringLiteral("panel %1: %2 / %3").arg(QString::fromLatin1(after),
                                                                           panelList(durum, adi, grup, root).join(QLatin1Char(' ')),
                                                                           expected.join(QLatin1Char(' ')))));
        };
        compare("at the start");
        QVERIFY(!documented(durum, kod, adi, grup, root).isEmpty());   // the case shows something

        const int yeni = hareket(can_, "1000", "0");   // Can turns debtor
        // Can now sums to toplam 1000 - 200.5 = 799.5.
        compare("after a movement is added");
        // With borc 1 and alacak Null the movement adds 1 to Can's borc but only Null to toplam,
        // so Can is back at -200.5 and a creditor again.
        c().exec(QStringLiteral("update carihareketler set borc=:b, alacak=null where id=:id"), {{"b", "1"}, {"id", yeni}});
        compare("after its amounts are edited");
        // Moving it re-sums both cards: Can loses the 1, and Ayşe's borc becomes 51 while her
        // toplam stays 50.
        c().exec(QStringLiteral("update carihareketler set cari=:c where id=:id"), {{"c", ayse_}, {"id", yeni}});
        compare("after it moves to another customer");
        // Every borc of Ali is now Null, so his borc and toplam sums are Null and he leaves both
        // filtered lists.
        c().exec(QStringLiteral("update carihareketler set borc=null where cari=:c"), {{"c", ali_}});
        compare("after a customer's debits turn Null");
        c().exec(QStringLiteral("delete from carihareketler where id=:id"), {{"id", yeni}});
        compare("after it is deleted");
        // With no movement left, the inner join drops Deniz, so he must leave the TÜMÜ list too.
        c().exec(QStringLiteral("delete from carihareketler where cari=:c"), {{"c", deniz_}});
        compare("after a customer's last movement is deleted");
    }

    // The panel's overall totals are every movement's, those of no customer too.
    void overallTotalsAreEveryMovements()
    {
        c().exec(QStringLiteral("update carihareketler set borc=null where cari=:c"), {{"c", ali_}});
        // cariharekethesapla() is called on the balance panel directly so its labels are computed
        // before they are read.
        panel_->bakiyePaneli()->cariharekethesapla();
        // The reference sums every movement with no join: after Ali's debits turn Null, borc is
        // 50+100+100+10+7+9 = 276 and toplam is 50-200.5+0+10+0+8 = -132.5.
        QSqlQuery q(c().db().connect(c().db().name()));
        QVERIFY(q.exec(QStringLiteral("Select Sum(alacak) as alacak,  Sum(borc) as borc, Sum(borc-alacak) as toplam"
                                      " from carihareketler where Id is not null")));
        QVERIFY(q.next());
        QCOMPARE(control<QLabel>(*panel_, "toplamBorcLabel")->text(), TurkishFormat::money(Amount::fromVariant(q.value("borc"))));
        QCOMPARE(control<QLabel>(*panel_, "toplamAlacakLabel")->text(), TurkishFormat::money(Amount::fromVariant(q.value("alacak"))));
        // The balance label carries no sign, so the minus is removed from the expected text;
        // -132.5 is compared as the money text of 132.5.
        QCOMPARE(control<QLabel>(*panel_, "toplamBakiyeLabel")->text(),
                 TurkishFormat::money(Amount::fromVariant(q.value("toplam"))).remove(QLatin1Char('-')));
        QCOMPARE(control<QLabel>(*panel_, "toplamBorcLabel")->text(), TurkishFormat::money(Amount::parseTurkish("276")));   // 9 of them with no customer
    }

    // The totals follow the movements in the writer's transaction: a rollback takes them back too.
    void aRolledBackMovementLeavesTheTotals()
    {
        // Takes the whole of caribakiye as one text, with its rows in cari order, before the
        // change.
        const QString before = c().scalar(QStringLiteral("select group_concat(concat_ws('|', cari, hareketsayisi, borctoplami,"
                                                         " alacaktoplami, farktoplami) order by cari) from caribakiye")).toString();
        // The insert runs in an explicit transaction on its own connection, so the rollback must
        // also undo whatever the triggers wrote with it.
        QSqlDatabase db = c().db().connect(c().db().name());
        QVERIFY(db.transaction());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("insert into carihareketler (cari, borc, alacak) values (%1, 5, 0)").arg(ali_)));
        QVERIFY(db.rollback());
        QCOMPARE(c().scalar(QStringLiteral("select group_concat(concat_ws('|', cari, hareketsayisi, borctoplami,"
                                           " alacaktoplami, farktoplami) order by cari) from caribakiye")).toString(),
                 before);
    }
};

QTEST_MAIN(CariBakiyeTest)
#include "tst_caribakiye.moc"
