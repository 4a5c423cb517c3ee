/*
 * Drives the bulk SMS and e-mail form through its widgets against a company database fixture, a
 * fake HTTP gateway and a fake SMTP server, and checks the grid, the texts sent and the rows
 * written to bilgilendirmeler. One fixture and one main window live for the whole run. init
 * empties the customer, movement and log tables, so each test seeds its own customers through
 * musteri and hareket and gets fresh ids. The grid helpers read column 0 as the tick and column 1
 * as the customer code. Dialogs run in test mode, so shown texts are collected for shownTexts, and
 * cleanup fails any test that leaves a question unanswered.
 */
#include "app/anaekranform.h"
#include "app/tdm.h"
#include "platform/dialogs.h"
#include "service/smsmailform.h"
#include "tests/support/companyfixture.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/fakesmtpserver.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTest>
#include <QUrlQuery>
#include <memory>

namespace {
// Sender and password that mailSettings stores and that the fake SMTP server is built with; a
// server given another password refuses the login, which refusingServerIsReportedOnce relies on.
const QString kSender = QStringLiteral("servis@ornekbilisim.com.tr");
const QString kPassword = QStringLiteral("Şifre-9");
// User id put on the main window; every log row is expected to carry it in gonderen.
const int kUser = 6;
}

// Bulk SMS and e-mail: the query and its bound filters, ticking, the placeholders per customer, the
// number choice with its "5" rule, the mails against a local SMTP server and the log rows of each.
class SmsMailFormTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> company_;
    std::unique_ptr<Tanaekranform> main_;   // who works: the log's sender

    // Shorthand used by every helper; valid only between initTestCase and cleanupTestCase.
    CompanyFixture& c() { return *company_; }

    int musteri(const QVariantMap& alanlar)
    {
        // The defaults give a live customer named "Ali Öz"; any key in alanlar replaces its
        // default.
        QVariantMap a{{"cari_adi", "Ali"}, {"cari_soyadi", "Öz"}, {"silindi", 0}};
        for (auto it = alanlar.cbegin(); it != alanlar.cend(); ++it)
            a.insert(it.key(), it.value());
        // Without a given firma_adi the company name becomes "name surname", so {cari_adi: "Veli"}
        // stores "Veli Öz".
        if (!a.contains(QStringLiteral("firma_adi")))
            a.insert(QStringLiteral("firma_adi"), a.value("cari_adi").toString() + QLatin1Char(' ') + a.value("cari_soyadi").toString());
        return c().insert(QStringLiteral("cari"), a);
    }
    void hareket(int cari, const QVariant& borc, const QVariant& alacak, const QVariant& toplam)
    {
        // Amounts are inserted as given, so an invalid QVariant writes NULL; the date is fixed
        // because no test in this file depends on it.
        c().insert(QStringLiteral("carihareketler"), {{"cari", cari}, {"borc", borc}, {"alacak", alacak}, {"toplam", toplam},
                                                      {"tarih", "2024-01-10"}});
    }

    std::unique_ptr<Tsmsmailform> open()
    {
        // Shown at once, because the tests check visibility, focus and key handling as a user
        // would meet them.
        auto form = std::make_unique<Tsmsmailform>();
        form->show();
        return form;
    }
    static QTableWidget* grid(QWidget& form) { return control<QTableWidget>(form, "cariGrid"); }
    // Clicks the query button as a user would, so the form's own click handler runs the search.
    static void sorgula(QWidget& form) { QTest::mouseClick(control<QPushButton>(form, "sorgulaButton"), Qt::LeftButton); }
    // The customer codes the grid lists, in its order.
    static QStringList kodlar(QWidget& form)
    {
        QStringList out;
        // Rows are read in display order, which the tests expect to be newest first.
        for (int r = 0; r < grid(form)->rowCount(); ++r)
            out << grid(form)->item(r, 1)->text();
        return out;
    }
    static QList<bool> isaretler(QWidget& form)
    {
        QList<bool> out;
        // Only Qt::Checked counts as ticked; a partly checked box reads as false.
        for (int r = 0; r < grid(form)->rowCount(); ++r)
            out << (grid(form)->item(r, 0)->checkState() == Qt::Checked);
        return out;
    }
    // Ticks the rows of these customer codes as a user clicks their boxes.
    static void isaretle(QWidget& form, const QStringList& kodlar)
    {
        QTableWidget* g = grid(form);
        // Codes not in the grid are ignored and rows not named keep their state; this helper never
        // unticks.
        for (int r = 0; r < g->rowCount(); ++r)
            if (kodlar.contains(g->item(r, 1)->text()))
                g->item(r, 0)->setCheckState(Qt::Checked);
    }
    static void yaz(QWidget& form, const QString& mesaj)
    {
        // Replaces the whole memo text without key events, so earlier text and the cursor position
        // are lost.
        control<QPlainTextEdit>(form, "smsmesaj")->setPlainText(mesaj);
    }
    QString logRows()
    {
        // One string holding every log row in id order, rows joined by ';' and fields by '|'. With
        // no rows group_concat gives NULL, which toString turns into an empty string. concat_ws
        // skips NULL fields, so a NULL column shortens a row instead of leaving an empty slot.
        return c().scalar(QStringLiteral("select group_concat(concat_ws('|', cari, tservisid, mesaj, durum, gonderen, mesajsekli)"
                                         " order by id separator ';') from bilgilendirmeler"))
            .toString();
    }
    void mailSettings(int port)
    {
        // Points the program's mail settings at the local fake server; the port is bound as text.
        c().exec(QStringLiteral("update ayarlar set firmaismi='Örnek Bilişim', mailserver='127.0.0.1', smtpport=:p,"
                                " mailadresi=:a, sifre=:w"),
                 {{"p", QString::number(port)}, {"a", kSender}, {"w", kPassword}});
        // Closed after the update so that the settings query is not reused with the rows it held
        // before.
        dm->ayarlarquery.close();
    }

private slots:
    void initTestCase()
    {
        // Set before anything can open a dialog, so message boxes are recorded and answered from
        // the queue instead of blocking the run.
        Dialogs::setTestMode(true);
        company_ = std::make_unique<CompanyFixture>(QStringLiteral("smsmail"));
        // Stops the run at once if the test database could not be prepared.
        QVERIFY2(c().ok(), qPrintable(c().error()));
        main_ = std::make_unique<Tanaekranform>();
        // Set once; every log row written later is expected to name this user as sender.
        main_->kullaniciid = kUser;
    }
    void init()
    {
        Dialogs::reset();
        // The settings table is not cleared here, so each mail test calls mailSettings itself.
        c().clear({"cari", "carihareketler", "bilgilendirmeler"});
    }
    void cleanup()
    {
        // Fails the test when Dialogs reports a question that was left without an answer.
        QVERIFY2(Dialogs::takeUnansweredQuestions().isEmpty(), "a question was left unanswered");
    }
    void cleanupTestCase()
    {
        // Destroyed in reverse order of creation: the main window goes before the database fixture
        // it was made against.
        main_.reset();
        company_.reset();
    }

    // The placeholders wait for a query; both numbers start unticked; the tags go to the memo's end.
    void opensAndTheTagsAppend()
    {
        // The shared query is opened beforehand so the test can show that opening the form closes
        // it.
        dm->mailsmsquery.setSql(QStringLiteral("select * from cari"));
        dm->mailsmsquery.open();
        auto form = open();
        QCOMPARE(form->windowTitle(), QStringLiteral("Sms & Mail Ekranı"));
        QVERIFY(!dm->mailsmsquery.isOpen());
        QVERIFY(!control<QCheckBox>(*form, "telefonCheck")->isChecked());
        QVERIFY(!control<QCheckBox>(*form, "gsmCheck")->isChecked());
        // The four tag buttons stay disabled until a query has run.
        const char* tags[] = {"adSoyadButton", "alacakButton", "borcButton", "toplamBorcButton"};
        for (const char* b : tags)
            QVERIFY2(!control<QPushButton>(*form, b)->isEnabled(), b);
        // A query on an empty table lists nothing but still enables the tags.
        sorgula(*form);
        QCOMPARE(grid(*form)->rowCount(), 0);
        for (const char* b : tags)
            QVERIFY2(control<QPushButton>(*form, b)->isEnabled(), b);
        // The form must be the active window for the memo to take focus, which is checked below.
        QApplication::setActiveWindow(form.get());
        // Each tag click appends its tag at the end, in click order, after the trailing space
        // typed here.
        yaz(*form, QStringLiteral("Sayın "));
        for (const char* b : tags)
            QTest::mouseClick(control<QPushButton>(*form, b), Qt::LeftButton);
        auto* memo = control<QPlainTextEdit>(*form, "smsmesaj");
        QCOMPARE(memo->toPlainText(), QStringLiteral("Sayın [adsoyad][alacak][borc][toplamborc]"));
        // Focus and cursor go back to the end of the memo, so typing continues after the last tag.
        QVERIFY(memo->hasFocus());
        QCOMPARE(memo->textCursor().position(), memo->toPlainText().size());
    }

    // Enter steps to the next control, Esc closes the form.
    void keys()
    {
        auto form = open();
        QApplication::setActiveWindow(form.get());
        auto* adi = control<QLineEdit>(*form, "adiEdit");
        // Focus starts in the name filter; Return is expected to move it to the surname filter
        // instead of running the query.
        adi->setFocus();
        QTest::keyClick(adi, Qt::Key_Return);
        QVERIFY(control<QLineEdit>(*form, "soyadiEdit")->hasFocus());
        // Escape in the memo hides the form rather than editing the text.
        QTest::keyClick(control<QPlainTextEdit>(*form, "smsmesaj"), Qt::Key_Escape);
        QVERIFY(!form->isVisible());
    }

    // Typed filters are bound LIKE values: quotes and SQL find what they spell; deleted customers never show.
    void filters_data()
    {
        // Each row names the filter box to type into (empty for none), the text typed, and the
        // codes expected in grid order.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        // With no filter every live customer is listed, newest first; K5 is marked deleted and
        // never appears.
        QTest::newRow("none, newest first") << "" << "" << QStringList{"K4", "K3", "K2", "K1"};
        // "Al" matches K1 and K2 but not K5, which has the same first name as K1 but is deleted.
        QTest::newRow("name") << "adiEdit" << "Al" << QStringList{"K2", "K1"};
        // Lower-case "şen" finds "ŞENOL", so the match ignores case across Turkish letters.
        QTest::newRow("name in lower case") << "adiEdit" << "şen" << QStringList{"K4"};
        QTest::newRow("surname with a quote") << "soyadiEdit" << "O'Br" << QStringList{"K3"};
        // K3 is the only company name that starts "100% Pa", so it is the only row expected.
        QTest::newRow("company with a percent") << "firmaAdiEdit" << "100% Pa" << QStringList{"K3"};
        // A typed statement finds nothing and the grid lists no rows.
        QTest::newRow("statement typed") << "firmaAdiEdit" << "x' or '1'='1" << QStringList{};
    }
    void filters()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        musteri({{"cari_kodu", "K1"}, {"cari_adi", "Ali"}});
        musteri({{"cari_kodu", "K2"}, {"cari_adi", "Alper"}, {"cari_soyadi", "Kaya"}});
        musteri({{"cari_kodu", "K3"}, {"cari_adi", "Veli"}, {"cari_soyadi", "O'Brien"}, {"firma_adi", "100% Pamuk"}});
        musteri({{"cari_kodu", "K4"}, {"cari_adi", "ŞENOL"}, {"cari_soyadi", "Kara"}});
        // K5 shares K1's first name but is marked deleted, so no filter may list it.
        musteri({{"cari_kodu", "K5"}, {"cari_adi", "Ali"}, {"silindi", 1}});
        auto form = open();
        // Only the chosen box is typed into; its name is converted to Latin-1 for the object-name
        // lookup.
        if (!box.isEmpty())
            typeText(control<QLineEdit>(*form, box.toLatin1().constData()), text);
        sorgula(*form);
        QCOMPARE(kodlar(*form), codes);
        // Every listed row starts unticked.
        QCOMPARE(isaretler(*form), QList<bool>(codes.size(), false));
        // Column checks only run when rows exist; the grid has seven columns with "Cari Adı" in
        // column 2.
        if (!codes.isEmpty()) {
            QCOMPARE(grid(*form)->columnCount(), 7);
            QCOMPARE(grid(*form)->horizontalHeaderItem(2)->text(), QStringLiteral("Cari Adı"));
        }
    }

    void tickAllAndNone()
    {
        musteri({{"cari_kodu", "K1"}});
        musteri({{"cari_kodu", "K2"}});
        auto form = open();
        sorgula(*form);
        // K1 is row 1 because K2 is newer; ticking one row first shows that "select all" ticks the
        // rest instead of flipping each box.
        isaretle(*form, {"K1"});
        // The tick actions belong to the grid, not the form, and are triggered directly.
        control<QAction>(*grid(*form), "tumuSecAction")->trigger();
        QCOMPARE(isaretler(*form), (QList<bool>{true, true}));
        // Clearing unticks every row, including the one ticked by hand.
        control<QAction>(*grid(*form), "tumunuKaldirAction")->trigger();
        QCOMPARE(isaretler(*form), (QList<bool>{false, false}));
    }

    // Scrolled to the far right, the tick and the customer code stay at the left edge, and the tick
    // still takes a click there.
    void firstTwoColumnsStayWhenScrolling()
    {
        // The 60-character company name makes the grid's content wide enough to scroll.
        musteri({{"cari_kodu", "K1"}, {"firma_adi", QString(60, QLatin1Char('F'))}});
        musteri({{"cari_kodu", "K2"}});
        auto form = open();
        QTableWidget* g = grid(*form);
        // A 260 by 200 grid whose columns from 2 on are each 150 pixels wide always has a
        // horizontal scroll range.
        g->resize(260, 200);
        sorgula(*form);
        for (int c = 2; c < g->columnCount(); ++c)
            g->setColumnWidth(c, 150);
        // Lets the view lay out again so that the scroll bar's maximum reflects the new widths.
        QApplication::processEvents();
        QScrollBar* yatay = g->horizontalScrollBar();
        QVERIFY(yatay->maximum() > 0);
        yatay->setValue(yatay->maximum());
        QVERIFY(g->columnViewportPosition(1) < 0);   // the table's own code column went out of sight

        // The fixed overlay that keeps the first two columns in view, found by its object name.
        auto* sabit = control<QTableView>(*form, "cariGridSabit");
        QVERIFY(sabit->isVisible());
        // It sits inside the grid's frame at the left edge and is exactly as wide as columns 0 and
        // 1 together.
        QCOMPARE(sabit->geometry().left(), g->frameWidth());
        QCOMPARE(sabit->width(), g->columnWidth(0) + g->columnWidth(1));
        QCOMPARE(sabit->columnViewportPosition(0), 0);
        QCOMPARE(sabit->columnViewportPosition(1), g->columnWidth(0));
        // Every other column is hidden in the overlay, so only the tick and the code show there.
        for (int c = 2; c < g->columnCount(); ++c)
            QVERIFY(sabit->isColumnHidden(c));
        // Row 1 is K1 because the newer K2 is listed first; the overlay shows the grid's rows in
        // the same order.
        QCOMPARE(sabit->model()->index(1, 1).data().toString(), QStringLiteral("K1"));

        // The check box rectangle is computed with the overlay's own style, as an item delegate
        // would, so the click lands on the indicator and not just anywhere in the cell.
        const QRect kutu = sabit->visualRect(sabit->model()->index(0, 0));
        QStyleOptionViewItem secenek;
        secenek.initFrom(sabit);
        secenek.rect = kutu;
        secenek.features = QStyleOptionViewItem::HasCheckIndicator;
        const QRect isaret = sabit->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &secenek, sabit);
        QTest::mouseClick(sabit->viewport(), Qt::LeftButton, {}, isaret.center());
        // A click on row 0 of the overlay ticks K2 in the grid itself and leaves K1 unticked.
        QCOMPARE(isaretler(*form), (QList<bool>{true, false}));
    }

    // The amounts are the customer's own totals and balance over all their movements, as the card's
    // balance group shows them; a movement's own `toplam` plays no part, nor do other customers' rows.
    void placeholders_data()
    {
        QTest::addColumn<QString>("sablon");
        QTest::addColumn<QVariantList>("hareketler");   // borc, alacak, toplam of each movement, in order
        QTest::addColumn<QString>("metin");
        // Uses every placeholder, and [adsoyad] twice, to show that each occurrence is replaced.
        const QString hepsi = QStringLiteral("Sayın [adsoyad], alacak [alacak] borç [borc] toplam [toplamborc]. [adsoyad]");
        // borc 1500 + 4000,50 + NULL = 5500,50 and alacak NULL + 0 + 500 = 500, so [toplamborc] is
        // 5500,50 - 500 = 5000,50; the toplam column (0, NULL, -500) is ignored.
        QTest::newRow("several movements: 5.000,50 owed")
            << QStringLiteral("Sayın [adsoyad], toplam borcunuz: [toplamborc] TL (borç [borc], alacak [alacak])")
            << QVariantList{QVariantList{"1500", QVariant(), "0"}, QVariantList{"4000.50", "0", QVariant()},
                            QVariantList{QVariant(), "500", "-500"}}
            << QStringLiteral("Sayın Şükrü Öztürk, toplam borcunuz: 5.000,50 TL (borç 5.500,50, alacak 500,00)");
        QTest::newRow("one movement")
            << hepsi << QVariantList{QVariantList{"1500", "0", "1500"}}
            << QStringLiteral("Sayın Şükrü Öztürk, alacak 0,00 borç 1.500,00 toplam 1.500,00. Şükrü Öztürk");
        // borc 12,5 + 0 = 12,50 and alacak 0,25 + 200 = 200,25, so the balance is 12,50 - 200,25 =
        // -187,75, printed with its sign.
        QTest::newRow("owed to the customer") << QStringLiteral("[borc]/[alacak]/[toplamborc]")
                                              << QVariantList{QVariantList{"12.5", "0.25", "0"}, QVariantList{"0", "200", "0"}}
                                              << QStringLiteral("12,50/200,25/-187,75");
        // A NULL alacak reads as 0,00 and the balance is the borc alone.
        QTest::newRow("Null amounts count as nothing") << QStringLiteral("<[alacak]><[toplamborc]>")
                                                       << QVariantList{QVariantList{"10", QVariant(), QVariant()}}
                                                       << QStringLiteral("<0,00><10,00>");
        // A carriage return becomes a space while the line feed stays.
        QTest::newRow("carriage return") << QStringLiteral("a\r\nb") << QVariantList{QVariantList{"1", "0", "1"}}
                                         << QStringLiteral("a \nb");
        // Without any movements all three amounts read 0,00 instead of leaving the tags in place.
        QTest::newRow("no movements: nothing owed, no bare placeholder")
            << hepsi << QVariantList{} << QStringLiteral("Sayın Şükrü Öztürk, alacak 0,00 borç 0,00 toplam 0,00. Şükrü Öztürk");
    }
    void placeholders()
    {
        QFETCH(QString, sablon);
        QFETCH(QVariantList, hareketler);
        QFETCH(QString, metin);
        const int cari = musteri({{"cari_adi", "Şükrü"}, {"cari_soyadi", "Öztürk"}});
        // Another customer with 7 in every amount column must not change the sums.
        const int baska = musteri({{"cari_adi", "Başka"}});
        hareket(baska, "7", "7", "7");
        for (const QVariant& h : hareketler) {
            const QVariantList v = h.toList();
            hareket(cari, v[0], v[1], v[2]);
        }
        // mesajMetni is static and needs no form; it takes the template, the customer id for the
        // sums, and the name and surname for [adsoyad].
        QCOMPARE(Tsmsmailform::mesajMetni(sablon, cari, QStringLiteral("Şükrü"), QStringLiteral("Öztürk")), metin);
    }

    // Only ticked rows go out, each to the numbers chosen that begin with "5", each logged under its own
    // customer with no job; the ticks are cleared.
    void bulkSms_data()
    {
        QTest::addColumn<bool>("telefon");
        QTest::addColumn<bool>("gsm");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("neither") << false << false << QStringList{};
        // K1 and K3 have telefon numbers starting with 5; K2's telefon starts with 0 and is
        // skipped.
        QTest::newRow("telefon") << true << false << QStringList{"5321000001:Ali", "5321000003:Can"};
        // On gsm, K1 and K2 qualify; K3's empty gsm sends nothing.
        QTest::newRow("gsm") << false << true << QStringList{"5331000001:Ali", "5331000002:Ece"};
        // With both boxes ticked, one message goes to each qualifying number, so K1 gets two.
        QTest::newRow("both") << true << true
                              << QStringList{"5321000001:Ali", "5321000003:Can", "5331000001:Ali", "5331000002:Ece"};
    }
    void bulkSms()
    {
        QFETCH(bool, telefon);
        QFETCH(bool, gsm);
        QFETCH(QStringList, sent);
        FakeHttpServer gateway;
        // The gateway answers every send with 200 "OK".
        gateway.setReply("/toplusms.asp", {200, "OK", "text/html"});
        // The workstation ini chooses provider 2 and points its sms2 entry at the fake gateway.
        c().writeIni(QStringLiteral("[Program]\nsmsfirmasi=2\n[Servisler]\nsms2=%1\n").arg(gateway.baseUrl()));
        QMap<QString, int> id;
        id["Ali"] = musteri({{"cari_kodu", "K1"}, {"cari_adi", "Ali"}, {"telefon", "5321000001"}, {"gsm", "5331000001"}});
        id["Ece"] = musteri({{"cari_kodu", "K2"}, {"cari_adi", "Ece"}, {"telefon", "02121000002"}, {"gsm", "5331000002"}});
        id["Can"] = musteri({{"cari_kodu", "K3"}, {"cari_adi", "Can"}, {"telefon", "5321000003"}, {"gsm", ""}});
        // K4 has valid numbers but is never ticked, so nothing may be sent to it.
        id["Nur"] = musteri({{"cari_kodu", "K4"}, {"cari_adi", "Nur"}, {"telefon", "5321000004"}, {"gsm", "5331000004"}});
        // Only K1 has a movement, so only its [borc] is not zero.
        hareket(id["Ali"], "250", "0", "250");
        auto form = open();
        control<QCheckBox>(*form, "telefonCheck")->setChecked(telefon);
        control<QCheckBox>(*form, "gsmCheck")->setChecked(gsm);
        sorgula(*form);
        isaretle(*form, {"K1", "K2", "K3"});
        yaz(*form, QStringLiteral("Sayın [adsoyad] borcunuz [borc] TL"));
        // Clears the messages from the query so only those from the send are checked.
        Dialogs::clearShown();
        QTest::mouseClick(control<QPushButton>(*form, "topluSmsButton"), Qt::LeftButton);

        QVERIFY(shownTexts().isEmpty());   // silent, per customer and at the end
        QCOMPARE(isaretler(*form), (QList<bool>{false, false, false, false}));
        // The gateway text is folded to ASCII ("Sayın ... Öz" is sent as "Sayin ... Oz"), while
        // the log keeps the Turkish text.
        const QMap<QString, QString> beklenen{{"Ali", "Sayin Ali Oz borcunuz 250,00 TL"}, {"Ece", "Sayin Ece Oz borcunuz 0,00 TL"},
                                              {"Can", "Sayin Can Oz borcunuz 0,00 TL"}};
        QStringList gonderilen, beklenenler;
        for (const FakeHttpServer::Request& r : gateway.requests()) {
            // Each request body is form-encoded; telefonlar and mesaj are decoded and joined as
            // "number:text".
            const QUrlQuery alanlar(QString::fromLatin1(r.body));
            gonderilen << alanlar.queryItemValue(QStringLiteral("telefonlar"), QUrl::FullyDecoded) + QLatin1Char(':')
                    + alanlar.queryItemValue(QStringLiteral("mesaj"), QUrl::FullyDecoded).trimmed();
        }
        QStringList logBeklenen;
        // Each expected send gives one gateway text and one log row, so K1 is logged twice when
        // both boxes are ticked.
        for (const QString& s : sent) {
            const QString ad = s.section(QLatin1Char(':'), 1);
            beklenenler << s.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':') + beklenen[ad];
            const QString kayitli = QStringLiteral("Sayın %1 Öz borcunuz %2 TL").arg(ad, ad == QLatin1String("Ali") ? "250,00" : "0,00");
            // Log fields: customer id, job 0, the Turkish text, state "Sms Gönderimi", sender
            // kUser and type SMS.
            logBeklenen << QStringLiteral("%1|0|%2|Sms Gönderimi|%3|SMS").arg(id[ad]).arg(kayitli).arg(kUser);
        }
        // The sending order is not asserted, so both lists are sorted first.
        gonderilen.sort();
        beklenenler.sort();
        QCOMPARE(gonderilen, beklenenler);
        // Splitting an empty string would give one empty entry, hence the guard for the "neither"
        // row.
        QStringList loglar = logRows().isEmpty() ? QStringList{} : logRows().split(QLatin1Char(';'));
        loglar.sort();
        logBeklenen.sort();
        QCOMPARE(loglar, logBeklenen);
    }

    // Each ticked customer with an address gets the mail in their own words, logged under them; a row
    // without an address is skipped, a malformed address fails alone; one summary at the end.
    void bulkMail()
    {
        FakeSmtpServer server({kSender, kPassword, false});
        QVERIFY2(server.ok(), qPrintable(server.error()));
        mailSettings(server.port());
        // The spaces around K1's address are trimmed before sending, as the recipient check below
        // shows.
        const int ali = musteri({{"cari_kodu", "K1"}, {"cari_adi", "Ali"}, {"email", " ali@ornek.com.tr "}});
        // K2 has no address and is counted as skipped; K3's address has no "@" and fails on its
        // own.
        musteri({{"cari_kodu", "K2"}, {"cari_adi", "Ece"}, {"email", ""}});
        musteri({{"cari_kodu", "K3"}, {"cari_adi", "Can"}, {"email", "can.ornek.com"}});
        const int nur = musteri({{"cari_kodu", "K4"}, {"cari_adi", "Nur"}, {"cari_soyadi", "Şahin"}, {"email", "nur@ornek.com.tr"}});
        // K5 is never ticked and gets nothing.
        musteri({{"cari_kodu", "K5"}, {"cari_adi", "Oya"}, {"email", "oya@ornek.com.tr"}});
        hareket(ali, "1500", "0", "1500");
        // K4's alacak of 75,50 gives a balance of -75,50.
        hareket(nur, "0", "75.5", "-75.5");
        auto form = open();
        sorgula(*form);
        // Newest first: K5 down to K1.
        QCOMPARE(kodlar(*form), (QStringList{"K5", "K4", "K3", "K2", "K1"}));
        isaretle(*form, {"K1", "K2", "K3", "K4"});
        typeText(control<QLineEdit>(*form, "konuEdit"), QStringLiteral("Bakiye & Ödeme"));
        yaz(*form, QStringLiteral("Sayın [adsoyad],\nbakiyeniz [toplamborc] TL."));
        Dialogs::clearShown();
        QTest::mouseClick(control<QPushButton>(*form, "topluMailButton"), Qt::LeftButton);

        // One summary after the loop: 2 sent, 1 skipped, 1 failed with the first error text, and a
        // note that the failed rows stay ticked.
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Gönderilen e-posta: 2\nE-posta adresi olmadığı için atlanan cari: 1\n"
                                                          "Gönderilemeyen: 1 (ilk hata: Alıcı e-posta adresi geçersiz: "
                                                          "\"can.ornek.com\")\nGönderilemeyen cariler seçili bırakıldı.")});
        QList<FakeSmtpServer::Mail> mails = server.mails();
        QCOMPARE(mails.size(), 2);
        // Sorted by recipient because the mail order is not asserted here; the log check below
        // fixes the order.
        std::sort(mails.begin(), mails.end(), [](const auto& a, const auto& b) { return a.rcptTos < b.rcptTos; });
        QCOMPARE(mails[0].rcptTos, QStringList{QStringLiteral("ali@ornek.com.tr")});
        QCOMPARE(mails[0].subject, QStringLiteral("Bakiye & Ödeme"));
        QCOMPARE(mails[0].bodyType, QStringLiteral("text/plain"));
        // Line endings are normalised to "\n" before each mail text is compared.
        QCOMPARE(mails[0].body.trimmed().replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                 QStringLiteral("Sayın Ali Öz,\nbakiyeniz 1.500,00 TL."));
        QCOMPARE(mails[1].rcptTos, QStringList{QStringLiteral("nur@ornek.com.tr")});
        QCOMPARE(mails[1].body.trimmed().replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                 QStringLiteral("Sayın Nur Şahin,\nbakiyeniz -75,50 TL."));
        // The log names each customer mailed, with no job; the one with a bad address keeps its tick.
        QCOMPARE(logRows(), QStringLiteral("%1|0|Sayın Nur Şahin,\nbakiyeniz -75,50 TL.|Gönderildi|%3|EMAIL;"
                                           "%2|0|Sayın Ali Öz,\nbakiyeniz 1.500,00 TL.|Gönderildi|%3|EMAIL")
                                .arg(nur)
                                .arg(ali)
                                .arg(kUser));
        // Only K3, the failed address, keeps its tick; the skipped K2 is unticked along with the
        // sent rows.
        QCOMPARE(isaretler(*form), (QList<bool>{false, false, true, false, false}));
    }

    // A server that refuses the login is said once; nothing is logged and every ticked row keeps its tick.
    void refusingServerIsReportedOnce()
    {
        // The server expects another password, so every login fails.
        FakeSmtpServer server({kSender, QStringLiteral("başka şifre"), false});
        QVERIFY2(server.ok(), qPrintable(server.error()));
        mailSettings(server.port());
        musteri({{"cari_kodu", "K1"}, {"email", "ali@ornek.com.tr"}});
        musteri({{"cari_kodu", "K2"}, {"email", "ece@ornek.com.tr"}});
        musteri({{"cari_kodu", "K3"}, {"email", "can@ornek.com.tr"}});
        auto form = open();
        sorgula(*form);
        // All three rows are ticked through the grid action.
        control<QAction>(*grid(*form), "tumuSecAction")->trigger();
        Dialogs::clearShown();
        QTest::mouseClick(control<QPushButton>(*form, "topluMailButton"), Qt::LeftButton);
        const QStringList said = shownTexts();
        QCOMPARE(said.size(), 1);
        // One summary counts all three as failed; the error text itself is not fixed here.
        QVERIFY2(said[0].startsWith(QStringLiteral("Gönderilen e-posta: 0\nGönderilemeyen: 3 (ilk hata: ")), qPrintable(said[0]));
        QVERIFY(server.mails().isEmpty());
        QCOMPARE(logRows(), QString());
        // With nothing sent, every row keeps its tick.
        QCOMPARE(isaretler(*form), (QList<bool>{true, true, true}));
    }

    // The main window offers the same sender to other screens.
    void mainWindowSendsAndLogsOneMail()
    {
        FakeSmtpServer server({kSender, kPassword, false});
        QVERIFY2(server.ok(), qPrintable(server.error()));
        mailSettings(server.port());
        // An empty returned string means the mail was sent; 42 is logged as the customer id with
        // job 0.
        QCOMPARE(main_->mailgonder(QStringLiteral("Konu"), QStringLiteral("ayse@ornek.com.tr"), QStringLiteral("Merhaba"), 42),
                 QString());
        QCOMPARE(server.mails().size(), 1);
        QCOMPARE(logRows(), QStringLiteral("42|0|Merhaba|Gönderildi|%1|EMAIL").arg(kUser));
        // An address without a domain returns error text and sends no mail, so the server still
        // holds only one.
        QVERIFY(!main_->mailgonder(QStringLiteral("Konu"), QStringLiteral("ayse"), QStringLiteral("x"), 42).isEmpty());
        QCOMPARE(server.mails().size(), 1);
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs the private slots in order, with
// init and cleanup around each one.
QTEST_MAIN(SmsMailFormTest)
#include "tst_smsmailform.moc"
