/*
 * Tests the depot list and how the manual stock entry/exit form offers depots. Each test starts
 * from three active depots and one stock card whose id is kept in stok_. gircik() opens and shows
 * a new entry/exit form for that card, so each call reads the depot chooser afresh. Dialogs opened
 * from a form are answered by a handler the test sets, and cleanup clears it and checks that no
 * queued answer was left unused.
 */
#include "app/tdm.h"
#include "platform/datanavigator.h"
#include "platform/dialogs.h"
#include "stock/depoform.h"
#include "stock/stokgircikform.h"
#include "tests/support/stokortami.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

// Depots and the depot chooser of the manual stock entry and exit.
namespace {
// Returns the combo's item texts in display order.
QStringList ogeler(QComboBox* c)
{
    QStringList s;
    for (int i = 0; i < c->count(); ++i)
        s << c->itemText(i);
    return s;
}

// Clicks without checking that the button is visible or enabled.
void gezgin(QWidget& form, DataNavigator::Button dugme)
{
    QTest::mouseClick(bul<DataNavigator>(form, "DBNavigator1")->button(dugme), Qt::LeftButton);
}
}

class DepoformTest : public QObject {
    Q_OBJECT
    std::unique_ptr<StokOrtami> ortam_;
    StokOrtami& o() { return *ortam_; }
    int stok_ = 0;

    std::unique_ptr<Tstokgircikform> gircik()
    {
        auto f = std::make_unique<Tstokgircikform>();
        f->secilistok = stok_;
        f->islemtipi = 2;
        f->show();
        return f;
    }

private slots:
    void initTestCase()
    {
        ortam_ = std::make_unique<StokOrtami>();
        QString hata;
        QVERIFY2(o().hazir(&hata), qPrintable(hata));
    }
    void init()
    {
        o().temizle();
        o().exec(QStringLiteral("insert into depolar (depoadi, durum) values ('ANA DEPO','AKTİF'),('MERKEZ','AKTİF'),"
                                "('ŞUBE','AKTİF')"));
        // kart creates the stock card and returns the id the entry/exit form is given.
        stok_ = o().kart({{"stok_kodu", "STK1"}, {"stok_adi", "x"}});
    }
    void cleanup()
    {
        Dialogs::setModalHandler({});
        QVERIFY2(Dialogs::takeUnansweredQuestions().isEmpty(), "a question was left unanswered");
    }
    void cleanupTestCase() { ortam_.reset(); }

    // A depot set to "PASİF" leaves the chooser; the movements that name it keep the name.
    void aPassiveDepotIsNoLongerOffered()
    {
        // A movement naming ŞUBE is recorded while ŞUBE is still active.
        o().hareket(stok_, QStringLiteral("GİRİŞ"), QStringLiteral("4"), {{"depo", "ŞUBE"}});
        QCOMPARE(ogeler(bul<QComboBox>(*gircik(), "depoCombo")), (QStringList{"ANA DEPO", "MERKEZ", "ŞUBE"}));

        TDepoform form;
        form.show();
        auto* durum = bul<QComboBox>(form, "durumCombo");
        QCOMPARE(ogeler(durum), (QStringList{"AKTİF", "PASİF"}));
        // Moves depoquery to the ŞUBE row so the form edits it; its status shows AKTİF there.
        QVERIFY(dm->depoquery.locate(QStringLiteral("depoadi"), QStringLiteral("ŞUBE")));
        QCOMPARE(durum->currentText(), QStringLiteral("AKTİF"));
        durum->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // test emits it to let the form take the new status.
        emit durum->activated(1);
        gezgin(form, DataNavigator::Post);
        QCOMPARE(o().sutun(QStringLiteral("select durum from depolar where depoadi='ŞUBE'")), QStringList{"PASİF"});

        // A fresh form no longer offers ŞUBE, while the earlier movement still names it.
        QCOMPARE(ogeler(bul<QComboBox>(*gircik(), "depoCombo")), (QStringList{"ANA DEPO", "MERKEZ"}));
        QCOMPARE(o().sutun(QStringLiteral("select depo from stokhareketleri")), QStringList{"ŞUBE"});
    }

    // The workstation's purchase depot is chosen for entries and exits alike; else the first depot.
    void theDefaultDepot_data()
    {
        QTest::addColumn<QString>("alisdepo");   // "-" leaves the key out: "MERKEZ"
        QTest::addColumn<QString>("secilen");
        QTest::newRow("the key") << "ŞUBE" << "ŞUBE";
        QTest::newRow("no key: MERKEZ") << "-" << "MERKEZ";
        // A name that matches no depot falls back to the first item, ANA DEPO.
        QTest::newRow("a depot that is not offered") << "ESKİ DEPO" << "ANA DEPO";
    }
    void theDefaultDepot()
    {
        QFETCH(QString, alisdepo);
        QFETCH(QString, secilen);
        if (alisdepo != QLatin1String("-"))
            o().ini().writeString(QStringLiteral("Program"), QStringLiteral("alisdepo"), alisdepo);
        // satisdepo is ANA DEPO in every row, so a chosen depot other than ANA DEPO did not come
        // from that key.
        o().ini().writeString(QStringLiteral("Program"), QStringLiteral("satisdepo"), QStringLiteral("ANA DEPO"));
        QCOMPARE(bul<QComboBox>(*gircik(), "depoCombo")->currentText(), secilen);
    }

    void aDepotAddedFromTheEntryForm()
    {
        auto f = gircik();
        // Adds YENİ DEPO with status index 0, which the list shows as AKTİF, and accepts the
        // dialog.
        Dialogs::setModalHandler([&](QDialog& form) {
            gezgin(form, DataNavigator::Insert);
            yaz(bul<QLineEdit>(form, "depoadiEdit"), QStringLiteral("YENİ DEPO"));
            auto* durum = bul<QComboBox>(form, "durumCombo");
            durum->setCurrentIndex(0);
            emit durum->activated(0);
            gezgin(form, DataNavigator::Post);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(bul<QPushButton>(*f, "depoEkleButton"), Qt::LeftButton);
        // The new depot appears at the end of the already open form's chooser.
        QCOMPARE(ogeler(bul<QComboBox>(*f, "depoCombo")), (QStringList{"ANA DEPO", "MERKEZ", "ŞUBE", "YENİ DEPO"}));
        QCOMPARE(o().sutun(QStringLiteral("select durum from depolar where depoadi='YENİ DEPO'")), QStringList{"AKTİF"});
    }
};

QTEST_MAIN(DepoformTest)
#include "tst_depoform.moc"
