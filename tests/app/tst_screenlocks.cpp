/*
 * Drives five data-entry screens while database triggers make the screen's write meet a lock
 * conflict, once and then twice, and checks what each screen leaves stored, what it shows and what
 * stays typed. Each data row names a screen, the trigger event and an optional row condition. The
 * test function runs every row twice and calls init itself, so each pass starts from empty tables
 * and closed datasets. act knows how to operate each screen and which SELECT sums up its table as
 * one text. cleanup runs the conflict-removal SQL and fails while any dialog question is left
 * unanswered.
 */
#include "app/anaekranform.h"
#include "app/gsmtemizleform.h"
#include "app/tdm.h"
#include "customers/carikartform.h"
#include "platform/dialogs.h"
#include "postings/postingretry.h"
#include "sales/bankalarform.h"
#include "sales/kasaform.h"
#include "tests/support/companyfixture.h"
#include "tests/support/postingfixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

namespace {
// User id given to the main form. The expected stored rows carry the same 7 in kaydeden or
// degistiren, e.g. "Şükrü|Işık|7".
const int Kullanici = 7;
// Success message expected only from the customer card rows, after a save that went through on its
// retry.
const QString Basarili = QStringLiteral("İşleminiz Başarı İle Tamamlanmıştır.");

// QVERIFY2 fails the test with the button's object name and returns before the click, so a case
// never clicks a disabled button without notice.
void press(QWidget& form, const char* button)
{
    auto* b = control<QPushButton>(form, button);
    QVERIFY2(b->isEnabled(), button);
    QTest::mouseClick(b, Qt::LeftButton);
}
}

// Screens that write while another workstation holds the same rows: the server picks the screen's
// transaction as a deadlock's victim. Once, and the action is run again and saved as if nothing happened;
// twice, and the user reads the Turkish rolled-back message, nothing is written, and what was typed stays
// to be saved again.
class ScreenLocksTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> fx_;
    // The main form is kept for the whole run. Its kullaniciid is set to Kullanici in
    // initTestCase.
    std::unique_ptr<Tanaekranform> ana_;

    TestDb& db() { return fx_->db(); }
    // Reads the first value of the query as text. Most queries below wrap their result in
    // coalesce(..., '-'), so an empty table reads "-" rather than an empty string.
    QString text(const QString& sql) { return db().scalar(sql).toString(); }

    // Runs the screen's action; returns what it left stored, as one text.
    QString act(const QString& screen, QString& typedAfter)
    {
        // New customer: press the new-card button, then type name, surname and GSM, then save. The
        // GSM box's cursor is put at 0 first so the ten digits fill it from its start.
        if (screen == QLatin1String("customer card, new")) {
            Tcarikartform card;
            card.show();
            press(card, "AdvGlowButton1");
            typeText(control<QLineEdit>(card, "suiEdit2"), QStringLiteral("Şükrü"));
            typeText(control<QLineEdit>(card, "suiEdit3"), QStringLiteral("Işık"));
            auto* gsm = control<QLineEdit>(card, "suiMaskEdit2");
            gsm->setCursorPosition(0);
            typeText(gsm, QStringLiteral("5321234567"));
            press(card, "AdvGlowButton4");
            // The name box is read after the save, so a rolled-back save can be seen to keep what
            // was typed.
            typedAfter = control<QLineEdit>(card, "suiEdit2")->text();
            // One "name|surname|kaydeden" text per row, joined by commas. After one conflict this
            // is "Şükrü|Işık|7"; after two it is "-".
            return text(QStringLiteral("select coalesce(group_concat(concat_ws('|', cari_adi, cari_soyadi, kaydeden)), '-') from cari"));
        }
        if (screen == QLatin1String("customer card, edit")) {
            // The customer is inserted directly, and the card is opened on its id by setting
            // cariid before show.
            const int id = fx_->insert(QStringLiteral("cari"), {{"cari_kodu", "PLM000001"}, {"cari_adi", "Ali"}, {"cari_soyadi", "Veli"},
                                                                {"firma_adi", "Ali Veli"}, {"gsm", "5321234567"}});
            Tcarikartform card;
            card.cariid = id;
            card.show();
            press(card, "AdvGlowButton2");
            retype(control<QLineEdit>(card, "suiEdit12"), QStringLiteral("Bursa"));
            press(card, "AdvGlowButton4");
            typedAfter = control<QLineEdit>(card, "suiEdit12")->text();
            // The table holds one row, so no group_concat is needed. It reads "Bursa|7" after a
            // save that went through and "-|-" when the update was rolled back.
            return text(QStringLiteral("select concat_ws('|', coalesce(il, '-'), coalesce(degistiren, '-')) from cari"));
        }
        // Every bank-card variant starts with "bank card". The "edited" ones seed a 'Halk' row
        // saved by user 3, so the save is an update that sets degistiren.
        if (screen.startsWith(QLatin1String("bank card"))) {
            const bool edited = screen.contains(QLatin1String("edited"));
            if (edited)
                db().exec(QStringLiteral("insert into bankalar (bankaadi, kaydeden) values ('Halk', 3)"));
            Tbankalarform form;
            form.show();
            if (edited) {   // editing opens once a card was written or given up
                press(form, "yeniKayitButton");
                press(form, "iptalButton");
            }
            // An edit presses kartDuzenleButton on the seeded row; the other variants start a new
            // card.
            press(form, edited ? "kartDuzenleButton" : "yeniKayitButton");
            retype(control<QLineEdit>(form, "bankaAdiEdit"), QStringLiteral("Ziraat Şube"));
            press(form, "kartKaydetButton");
            typedAfter = control<QLineEdit>(form, "bankaAdiEdit")->text();
            // A save button still enabled after the save shows the card can be saved again. The
            // appended marker lets one expected text, "Ziraat Şube (kaydedilebilir)", check both
            // the box and the button.
            if (control<QPushButton>(form, "kartKaydetButton")->isEnabled())
                typedAfter += QStringLiteral(" (kaydedilebilir)");
            // Per row: name, kaydeden, and degistiren or '-'. For the edited case this reads
            // "Ziraat Şube|3|7" after one conflict and "Halk|3|-" after two.
            return text(QStringLiteral("select coalesce(group_concat(concat_ws('|', bankaadi, kaydeden, coalesce(degistiren, '-'))), '-')"
                                       " from bankalar"));
        }
        if (screen == QLatin1String("cash entry")) {
            // An active cash box must exist before the form opens, for the entry to have somewhere
            // to go.
            db().exec(QStringLiteral("insert into kasalar (kasaadi, durum) values ('Merkez', 'AKTİF')"));
            Tkasaform form;
            form.show();
            QTest::keyClick(control<QTableView>(form, "kasaHareketGrid"), Qt::Key_F3);   // income
            typeText(control<QLineEdit>(form, "tutarEdit"), QStringLiteral("15"));
            press(form, "kaydetButton");
            typedAfter = control<QLineEdit>(form, "tutarEdit")->text();
            // tutar reads back with four decimals, so typing 15 gives "15.0000|GELİR".
            return text(QStringLiteral("select coalesce(group_concat(concat_ws('|', tutar, islem)), '-') from kasa"));
        }
        if (screen == QLatin1String("phone clean-up")) {
            // Two customers with formatted numbers; the second has an empty gsm.
            db().exec(QStringLiteral("insert into cari (cari_kodu, telefon, gsm) values ('PLM000001', '0 (446) 223 45 67', '0 (532) 111 22 33'),"
                                     " ('PLM000002', '(212) 444 55 66', '')"));
            Tgsmtemizleform form;
            form.show();
            // typedAfter is left empty here, which matches the "" expected in this screen's data
            // row.
            press(form, "temizleButton");
            // Ordered by id. A clean-up that went through gives
            // "4462234567|5321112233,2124445566|", i.e. digits only with the leading 0 gone. A
            // rolled-back one leaves the original texts.
            return text(QStringLiteral("select group_concat(concat_ws('|', telefon, gsm) order by id) from cari"));
        }
        // qFatal aborts the run, so a misspelt screen name in a data row stops everything instead
        // of comparing an empty result.
        qFatal("no screen %s", qPrintable(screen));
    }

private slots:
    void initTestCase()
    {
        Dialogs::setTestMode(true);
        fx_ = std::make_unique<CompanyFixture>(QStringLiteral("ekrankilit"));
        QVERIFY2(fx_->ok(), qPrintable(fx_->error()));
        // Customer codes take the PLM prefix from these settings. The edit case inserts PLM000001
        // by hand with the same prefix.
        fx_->writeIni(QStringLiteral("[Program]\ncarikod=PLM\ncarikodbas=0001\n"));
        ana_ = std::make_unique<Tanaekranform>();
        ana_->kullaniciid = Kullanici;
    }

    // Torn down in reverse order of creation: the main form goes before the fixture it was built
    // on.
    void cleanupTestCase()
    {
        ana_.reset();
        fx_.reset();
    }

    // Also called directly by the test function before each of its two passes. QTest calls init
    // only once per data row.
    void init()
    {
        Dialogs::reset();
        // kartmodu is static on the card class, so it is cleared to keep one case's card mode out
        // of the next.
        Tcarikartform::kartmodu.clear();
        fx_->clear({QStringLiteral("cari"), QStringLiteral("bankalar"), QStringLiteral("kasa"), QStringLiteral("kasalar")});
        for (Dataset* list : {&dm->cariquery, &dm->bankalarquery, &dm->kasalarquery})   // no row of an earlier case
            list->close();
    }

    void cleanup()
    {
        for (const QString& sql : PostingFixture::lockConflictRemoval())
            db().exec(sql);
        // Every question a screen asked must have had an answer queued for it.
        QVERIFY(Dialogs::unansweredQuestions().isEmpty());
    }

    void aLockConflictIsTriedOnceMore_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("event");       // where the other workstation's lock is met
        QTest::addColumn<QString>("condition");   // on rows meeting it only
        QTest::addColumn<QStringList>("shown");   // after a save that went through
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("unsaved");     // what stays stored after two conflicts
        QTest::addColumn<QString>("typed");       // what the screen still shows after two conflicts
        // Customer-card rows expect the success message after one conflict; the other screens show
        // nothing then.
        QTest::newRow("customer card, new") << "customer card, new" << "before insert on cari" << "" << QStringList{Basarili}
                                            << "Şükrü|Işık|7" << "-" << "Şükrü";
        QTest::newRow("customer card, edit") << "customer card, edit" << "before update on cari" << "" << QStringList{Basarili}
                                             << "Bursa|7" << "-|-" << "Bursa";
        // The card is posted from its dataset and stamped: the conflict at the post, or at the stamp after
        // the post, when the dataset already holds the row the rollback took back.
        QTest::newRow("bank card, at the post") << "bank card, at the post" << "before insert on bankalar" << "" << QStringList{}
                                                << "Ziraat Şube|7|-" << "-" << "Ziraat Şube (kaydedilebilir)";
        QTest::newRow("bank card, at the stamp") << "bank card, at the stamp" << "before update on bankalar" << "" << QStringList{}
                                                 << "Ziraat Şube|7|-" << "-" << "Ziraat Şube (kaydedilebilir)";
        // The trigger's condition limits the conflict to updates that write degistiren, i.e. the
        // stamp, and not the post of the card itself.
        QTest::newRow("bank card edited, at the stamp") << "bank card edited, at the stamp" << "before update on bankalar"
                                                        << "new.degistiren is not null" << QStringList{} << "Ziraat Şube|3|7"
                                                        << "Halk|3|-" << "Ziraat Şube (kaydedilebilir)";
        QTest::newRow("cash entry") << "cash entry" << "before insert on kasa" << "" << QStringList{} << "15.0000|GELİR" << "-"
                                    << "15";
        // Expected typed text is empty because act never fills typedAfter for this screen.
        QTest::newRow("phone clean-up") << "phone clean-up" << "before update on cari" << "" << QStringList{}
                                        << "4462234567|5321112233,2124445566|" << "0 (446) 223 45 67|0 (532) 111 22 33,(212) 444 55 66|"
                                        << "";
    }
    void aLockConflictIsTriedOnceMore()
    {
        QFETCH(QString, screen);
        QFETCH(QString, event);
        QFETCH(QString, condition);
        QFETCH(QStringList, shown);
        QFETCH(QString, saved);
        QFETCH(QString, unsaved);
        QFETCH(QString, typed);
        // Pass 1 raises one conflict and the retry must save. Pass 2 raises two, and the save must
        // be rolled back with the conflict message.
        for (const int conflicts : {1, 2}) {
            // Called here because the second pass needs empty tables and closed datasets again,
            // and QTest runs init only once for the row.
            init();
            for (const QString& sql : PostingFixture::lockConflictTrigger(event, conflicts, condition))
                db().exec(sql);
            QString typedAfter;
            const QString stored = act(screen, typedAfter);
            // One kilitcatismalari row per conflict raised proves each trigger fired as many times
            // as asked.
            QCOMPARE(db().scalar(QStringLiteral("select count(*) from kilitcatismalari")).toInt(), conflicts);
            if (conflicts == 1) {
                QCOMPARE(shownTexts(), shown);
                QCOMPARE(stored, saved);
            } else {
                // After two conflicts the conflict message must be the only text shown, replacing
                // any success message.
                QCOMPARE(shownTexts(), QStringList{lockConflictMessage()});
                QCOMPARE(stored, unsaved);
                QCOMPARE(typedAfter, typed);
            }
        }
    }
};

// Builds the application object and runs every private slot, each data-driven one once per row.
QTEST_MAIN(ScreenLocksTest)
#include "tst_screenlocks.moc"
