/*
 * Builds the statistics page's three lists into a given page widget and refills them from the
 * database. The constructor makes the widgets, lays them out in the page, and prepares a private
 * dataset on the first company connection. doldur then runs the three fill methods in turn; each
 * one closes the dataset, sets its SQL and parameters, opens it, rebuilds its widget row by row
 * and closes it again. Because the fills share one dataset, they must run one after another. Dates
 * come from clock_, which setClock can replace with a fixed day.
 */
#include "app/statisticspage.h"

#include "app/tdm.h"
#include "platform/columnsizer.h"
#include "platform/turkishformats.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <iterator>

namespace {
// The follow-up windows of the list, in days from today; the alert pass warns on most of them too.
constexpr std::pair<int, int> TakipAraliklari[] = {{-2, 2}, {3, 5}, {7, 9}, {13, 17}, {28, 32}, {58, 62}, {78, 92}};

// Wraps one widget in a titled group box, which takes over the widget through its layout.
QGroupBox* grup(const QString& baslik, QWidget* icerik)
{
    auto* kutu = new QGroupBox(baslik);
    auto* layout = new QVBoxLayout(kutu);
    layout->addWidget(icerik);
    return kutu;
}

// Makes a read-only table that selects whole rows, with one column per heading, no row numbers,
// and ColumnSizer attached.
QTableWidget* tablo(const char* ad, const QStringList& basliklar)
{
    auto* t = new QTableWidget(0, int(basliklar.size()));
    t->setObjectName(QString::fromLatin1(ad));
    t->setHorizontalHeaderLabels(basliklar);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    ColumnSizer::attach(t);
    return t;
}

// Appends a row at the bottom and fills its cells left to right; the table takes ownership of each
// item.
void satirEkle(QTableWidget* t, const QStringList& hucreler)
{
    const int satir = t->rowCount();
    t->insertRow(satir);
    for (int i = 0; i < hucreler.size(); ++i)
        t->setItem(satir, i, new QTableWidgetItem(hucreler.at(i)));
}
}

// Parented to the page, so it lives as long as the page does.
StatisticsPage::StatisticsPage(QWidget* sayfa) : QObject(sayfa)
{
    sorgu_.setParent(this);
    sorgu_.setConnectionName(Tdm::MyConnection1);
    // The real date by default, read afresh on each fill.
    clock_ = [] { return QDate::currentDate(); };

    dogumGunleri_ = new QListWidget;
    dogumGunleri_->setObjectName(QStringLiteral("dogumGunuListesi"));
    takipListesi_ = tablo("takipListesi", {QStringLiteral("NO"), QStringLiteral("Hizmet Adı"), QStringLiteral("Hizmet Türü"),
                                           QStringLiteral("Kalan Süre")});
    cariListesi_ = tablo("cariHesapListesi", {QStringLiteral("ID"), QStringLiteral("CARİ AD SOYAD"), QStringLiteral("TOPLAM")});

    auto* ust = new QHBoxLayout;
    ust->addWidget(grup(QStringLiteral("Doğum Günü Yaklaşan Cariler"), dogumGunleri_), 1);
    ust->addWidget(grup(QStringLiteral("Ürün Hizmet Süesi Takip Listesi"), takipListesi_), 2);
    // A box layout already on the page is reused; otherwise a vertical layout is made on the page.
    auto* layout = qobject_cast<QBoxLayout*>(sayfa->layout());
    if (!layout)
        layout = new QVBoxLayout(sayfa);
    // The page's spacer gives way to the lists.
    while (layout->count() > 0)
        delete layout->takeAt(0);
    // The top row splits its width 1:2 between the birthday list and the follow-up table, and it
    // shares the height equally with the balance group.
    layout->addLayout(ust, 1);
    layout->addWidget(grup(QStringLiteral("Cari Hesap Listesi"), cariListesi_), 1);
}

void StatisticsPage::doldur()
{
    // Runs the three fills in order, and each one uses sorgu_ alone, so they never overlap.
    for (int liste = 1; liste <= 3; ++liste)
        istatistikdoldur(liste);
}

void StatisticsPage::istatistikdoldur(int liste)
{
    switch (liste) {
    case 1:
        dogumGunuListesi(clock_());
        break;
    case 2:
        takipListesiDoldur(clock_());
        break;
    case 3:
        cariListesiDoldur();
        break;
    default:
        break;
    }
}

// Today and the next four days, by month and day of the birth date: a birth year never passes for a day.
void StatisticsPage::dogumGunuListesi(const QDate& bugun)
{
    QStringList sql{QStringLiteral(" select id,concat(cari_adi,\" \",cari_soyadi) as adsoyad,dogumtarihi, "
                                   "floor(DATEDIFF(:bugun,dogumtarihi)/365) as yas from cari where id is not null")};
    // Adds one month/day pair per day: the first opens the bracket with "and (", and the others
    // join with "or", giving "and ( (… :ay0 … :gun0) or (… :ay1 … :gun1)" through :ay4.
    for (int i = 0; i < 5; ++i)
        sql << QStringLiteral(" %1 (MONTH(dogumtarihi)= :ay%2 AND DAY(dogumtarihi)= :gun%2)")
                   .arg(i == 0 ? QStringLiteral("and (") : QStringLiteral("or"))
                   .arg(i);
    sql << QStringLiteral(")") << QStringLiteral(" order by id");
    sorgu_.close();
    sorgu_.clearParams();
    sorgu_.setSql(sql);
    // The age column counts whole 365-day years, so 3652 days gives floor(10.005) = 10.
    sorgu_.param(QStringLiteral("bugun")) = bugun;
    for (int i = 0; i < 5; ++i) {
        // addDays crosses month and year ends, so from 30 December the pairs are 30/12, 31/12,
        // 1/1, 2/1 and 3/1. A 29 February birthday matches only when that day falls in the window.
        const QDate gun = bugun.addDays(i);
        sorgu_.param(QStringLiteral("ay%1").arg(i)) = gun.month();
        sorgu_.param(QStringLiteral("gun%1").arg(i)) = gun.day();
    }
    sorgu_.open();
    dogumGunleri_->clear();
    const QIcon simge = dogumGunleri_->style()->standardIcon(QStyle::SP_FileDialogInfoView);
    // Each entry shows the name, a dash and the birth date in short format.
    for (sorgu_.first(); !sorgu_.eof(); sorgu_.next())
        dogumGunleri_->addItem(new QListWidgetItem(simge, sorgu_.field(QStringLiteral("adsoyad")).asString() + QLatin1Char('-')
                                                              + TurkishFormat::shortDate(sorgu_.field(QStringLiteral("dogumtarihi")).asDate())));
    sorgu_.close();
}

// "Kalan Süre" is today minus the end date, as the list has always shown it: negative while the end lies ahead.
void StatisticsPage::takipListesiDoldur(const QDate& bugun)
{
    QStringList sql{QStringLiteral(" select id, urunhizmetadi,uruntur, floor(DATEDIFF(:bugun,bitistarih)) as yas "
                                   "from urunhizmettakip where id is not null")};
    // Seven windows, each bound through its own pair of dates :aN and :bN.
    const int aralikSayisi = int(std::size(TakipAraliklari));
    for (int n = 0; n < aralikSayisi; ++n)
        sql << QStringLiteral(" %1 bitistarih between :a%2 and :b%2")
                   .arg(n == 0 ? QStringLiteral("and (") : QStringLiteral("or"))
                   .arg(n);
    // Closes the bracket; rows with ogiptal set are left out whatever their dates.
    sql << QStringLiteral(" ) and ogiptal=0 ") << QStringLiteral(" order by id desc ");
    sorgu_.close();
    sorgu_.clearParams();
    sorgu_.setSql(sql);
    sorgu_.param(QStringLiteral("bugun")) = bugun;
    int n = 0;
    // Each window is inclusive at both ends, so {3, 5} binds today+3 and today+5. Days between
    // windows, such as 6 or 10 days ahead, fall in none of them.
    for (const auto& [ilk, son] : TakipAraliklari) {
        sorgu_.param(QStringLiteral("a%1").arg(n)) = bugun.addDays(ilk);
        sorgu_.param(QStringLiteral("b%1").arg(n)) = bugun.addDays(son);
        ++n;
    }
    sorgu_.open();
    takipListesi_->setRowCount(0);
    for (sorgu_.first(); !sorgu_.eof(); sorgu_.next())
        satirEkle(takipListesi_, {sorgu_.field(QStringLiteral("id")).asString(), sorgu_.field(QStringLiteral("urunhizmetadi")).asString(),
                                  sorgu_.field(QStringLiteral("uruntur")).asString(), sorgu_.field(QStringLiteral("yas")).asString()});
    sorgu_.close();
}

void StatisticsPage::cariListesiDoldur()
{
    // The inner join leaves out customers with no movements. TOPLAM is borc minus alacak summed
    // over each customer's movements, so 100 debit and 30 credit show 70.
    sorgu_.reopen({QStringLiteral(" Select c.id,concat(cari_adi,\" \",cari_soyadi) as adsoyad, sum(borc-alacak) as toplam "),
                   QStringLiteral(" from cari c inner join carihareketler ch on ch.cari=c.id"), QStringLiteral(" where c.id is not null"),
                   QStringLiteral(" and silindi=0"), QStringLiteral("  group by c.id"), QStringLiteral(" order by c.id desc")});
    cariListesi_->setRowCount(0);
    for (sorgu_.first(); !sorgu_.eof(); sorgu_.next())
        satirEkle(cariListesi_, {sorgu_.field(QStringLiteral("id")).asString(), sorgu_.field(QStringLiteral("adsoyad")).asString(),
                                 TurkishFormat::money(sorgu_.field(QStringLiteral("toplam")).asAmount())});
    sorgu_.close();
}
