/*
 * Tests the group form, both opened on its own and opened from the stock card's add buttons,
 * against a gruplar table that init refills with two main groups, one intermediate group under
 * GIDA and two sub-groups under that. grupEkle installs a Dialogs modal handler that plays the
 * user inside the modal group form: it records whether the form opened in insert state and what
 * parent number it shows, then types a name and posts. The tests then check the stored parent and
 * how the card's combos were refreshed.
 */
#include "app/tdm.h"
#include "platform/datanavigator.h"
#include "platform/dialogs.h"
#include "stock/grupform.h"
#include "stock/stokekranform.h"
#include "tests/support/stokortami.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

// The group tree: main groups, intermediate groups and sub-groups, added from the stock card.
namespace {
QStringList ogeler(QComboBox* c)
{
    QStringList s;
    for (int i = 0; i < c->count(); ++i)
        s << c->itemText(i);
    return s;
}

// Types the text and selects it when present, then emits activated even when the index is -1. This
// lets a name missing from the list still reach the card's handler.
void sec(QComboBox* c, const QString& metin)
{
    c->setEditText(metin);
    const int i = c->findText(metin);
    if (i >= 0)
        c->setCurrentIndex(i);
    emit c->activated(i);
}
}

class GrupformTest : public QObject {
    Q_OBJECT
    std::unique_ptr<StokOrtami> ortam_;
    StokOrtami& o() { return *ortam_; }
    // The id GIDA gets as the first row init inserts; the expected parent numbers below rely on
    // it.
    int gida_ = 0;

    // What the modal handler saw inside the group form before posting.
    struct Gosterim {
        QString ustGrupNo;
        bool yeniSatir = false;
    };
    // Presses a card button that opens the group form and adds a group named `ad` there.
    Gosterim grupEkle(Tstokekranform& kart, const char* dugme, const QString& ad)
    {
        Gosterim g;
        // The handler runs while the group form is modal, so the state and the parent box are read
        // there, before posting. Returning Accepted closes the form as if confirmed.
        Dialogs::setModalHandler([&](QDialog& form) {
            g.yeniSatir = dm->grupquery.state() == Dataset::State::Insert;
            g.ustGrupNo = bul<QLineEdit>(form, "ustgrupEdit")->text();
            yaz(bul<QLineEdit>(form, "grupadiEdit"), ad);
            QTest::mouseClick(bul<DataNavigator>(form, "DBNavigator1")->button(DataNavigator::Post), Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(bul<QPushButton>(kart, dugme), Qt::LeftButton);
        // Cleared at once so that later modal forms run without this handler. cleanup clears it
        // too, in case a check fails before this line.
        Dialogs::setModalHandler({});
        return g;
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
        // Ids follow insert order: GIDA 1, TEMİZLİK 2, İÇECEK 3 under GIDA, and SICAK 4 and SOĞUK
        // 5 under İÇECEK.
        o().exec(QStringLiteral("insert into gruplar (grupadi, ustgrup) values ('GIDA',0),('TEMİZLİK',0),('İÇECEK',1),"
                                "('SICAK',3),('SOĞUK',3)"));
        gida_ = 1;
    }
    void cleanup()
    {
        Dialogs::setModalHandler({});
        QVERIFY2(Dialogs::takeUnansweredQuestions().isEmpty(), "a question was left unanswered");
    }
    void cleanupTestCase() { ortam_.reset(); }

    void fromTheMenuItOnlyLists()
    {
        Tgrupform form;
        form.show();
        // Opened from the menu, the form only browses the five groups and writes nothing.
        QCOMPARE(dm->grupquery.state(), Dataset::State::Browse);
        QCOMPARE(dm->grupquery.recordCount(), 5);
        QCOMPARE(o().scalar(QStringLiteral("select count(*) from gruplar")).toInt(), 5);
    }

    void aNewMainGroupFromTheCard()
    {
        Tstokekranform kart;
        kart.show();
        const Gosterim g = grupEkle(kart, "grupEkleButton", QStringLiteral("KIRTASİYE"));
        QVERIFY(g.yeniSatir);
        // A main group opens with parent 0 and is stored with it.
        QCOMPARE(g.ustGrupNo, QStringLiteral("0"));
        QCOMPARE(o().sutun(QStringLiteral("select ustgrup from gruplar where grupadi='KIRTASİYE'")), QStringList{"0"});
        // The card's main group combo has no SEÇİNİZ entry, while its query combo keeps one. Both
        // show the new group at once.
        QCOMPARE(ogeler(bul<QComboBox>(kart, "grubuCombo")), (QStringList{"GIDA", "TEMİZLİK", "KIRTASİYE"}));
        QCOMPARE(ogeler(bul<QComboBox>(kart, "sorguGrupCombo")), (QStringList{"SEÇİNİZ", "GIDA", "TEMİZLİK", "KIRTASİYE"}));
    }

    // An emptied parent number is no '' for the strict server: the group is written with no parent.
    void emptiedParentWritesNull()
    {
        Tgrupform form;
        form.show();
        QVERIFY(dm->grupquery.locate(QStringLiteral("grupadi"), QStringLiteral("SICAK")));
        auto* ust = bul<QLineEdit>(form, "ustgrupEdit");
        ust->selectAll();
        // Deleting the text counts as an edit, which puts the dataset into Edit.
        QTest::keyClick(ust, Qt::Key_Delete);
        QCOMPARE(dm->grupquery.state(), Dataset::State::Edit);
        QTest::mouseClick(bul<DataNavigator>(form, "DBNavigator1")->button(DataNavigator::Post), Qt::LeftButton);
        QCOMPARE(mesajlar(), QStringList{});
        QCOMPARE(o().sutun(QStringLiteral("select coalesce(ustgrup, 'NULL') from gruplar where grupadi='SICAK'")), QStringList{"NULL"});
        QCOMPARE(bul<QLineEdit>(form, "grupadiEdit")->maxLength(), 100);
    }

    void childGroupsNeedTheirParent_data()
    {
        QTest::addColumn<QString>("dugme");
        QTest::addColumn<QString>("mesaj");
        QTest::newRow("intermediate") << "araGrupEkleButton" << "Lütfen Ana Grup Seçiniz";
        QTest::newRow("sub-group") << "altGrupEkleButton" << "Lütfen Ara Grup Seçiniz";
    }
    void childGroupsNeedTheirParent()
    {
        QFETCH(QString, dugme);
        QFETCH(QString, mesaj);
        Tstokekranform kart;
        kart.show();
        // A new record leaves the main and intermediate combos unchosen, so each child button
        // refuses with its message and adds no group.
        bul<QPushButton>(kart, "yeniKayitButton")->click();
        QTest::mouseClick(bul<QPushButton>(kart, qPrintable(dugme)), Qt::LeftButton);
        QCOMPARE(mesajlar(), QStringList{mesaj});
        QCOMPARE(o().scalar(QStringLiteral("select count(*) from gruplar")).toInt(), 5);
    }

    // An intermediate group carries its main group's id and is offered under it at once; a sub-group
    // likewise under its intermediate group.
    void childGroupsFromTheCard()
    {
        Tstokekranform kart;
        kart.show();
        bul<QPushButton>(kart, "yeniKayitButton")->click();
        auto* ana = bul<QComboBox>(kart, "grubuCombo");
        auto* ara = bul<QComboBox>(kart, "araGrubuCombo");
        auto* alt = bul<QComboBox>(kart, "altGrubuCombo");
        sec(ana, QStringLiteral("GIDA"));
        // Only GIDA's children are offered: İÇECEK is the one intermediate group under id 1.
        QCOMPARE(ogeler(ara), QStringList{"İÇECEK"});

        Gosterim g = grupEkle(kart, "araGrupEkleButton", QStringLiteral("KURU GIDA"));
        QVERIFY(g.yeniSatir);
        QCOMPARE(g.ustGrupNo, QString::number(gida_));
        QCOMPARE(o().sutun(QStringLiteral("select ustgrup from gruplar where grupadi='KURU GIDA'")), QStringList{"1"});
        // The new intermediate group appears in the open combo at once, after the existing one.
        QCOMPARE(ogeler(ara), (QStringList{"İÇECEK", "KURU GIDA"}));

        sec(ara, QStringLiteral("İÇECEK"));
        QCOMPARE(ogeler(alt), (QStringList{"SICAK", "SOĞUK"}));
        g = grupEkle(kart, "altGrupEkleButton", QStringLiteral("MEYVE SUYU"));
        // The sub-group's parent is İÇECEK's id, 3.
        QCOMPARE(g.ustGrupNo, QStringLiteral("3"));
        QCOMPARE(o().sutun(QStringLiteral("select ustgrup from gruplar where grupadi='MEYVE SUYU'")), QStringList{"3"});
        QCOMPARE(ogeler(alt), (QStringList{"SICAK", "SOĞUK", "MEYVE SUYU"}));
    }

    // Lookups by name take the first row; a name that matches nothing counts as a main group's parent.
    void groupsAreFoundByName()
    {
        // The second GIDA gets id 6 and its child gets id 7.
        o().exec(QStringLiteral("insert into gruplar (grupadi, ustgrup) values ('GIDA',0),('İKİNCİNİN ALTI',6)"));
        Tstokekranform kart;
        kart.show();
        bul<QPushButton>(kart, "yeniKayitButton")->click();
        auto* ara = bul<QComboBox>(kart, "araGrubuCombo");
        sec(bul<QComboBox>(kart, "grubuCombo"), QStringLiteral("GIDA"));
        // The first GIDA, id 1, decides the children, so the second GIDA's child is not offered.
        QCOMPARE(ogeler(ara), QStringList{"İÇECEK"});
        sec(bul<QComboBox>(kart, "grubuCombo"), QStringLiteral("YOK BÖYLE"));
        // An unknown name resolves to parent 0, so the main groups, both GIDAs included, fill the
        // intermediate combo.
        QCOMPARE(ogeler(ara), (QStringList{"GIDA", "TEMİZLİK", "GIDA"}));
    }
};

QTEST_MAIN(GrupformTest)
#include "tst_grupform.moc"
