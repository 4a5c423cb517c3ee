/*
 * Runs the reminder pass on the data module's first connection: low stock, today's birthdays,
 * today's reminders, expiring product and service follow-ups, and technical-service jobs without a
 * customer link. Each is its own step, so one failing does not stop the others, and the first
 * failure is shown once. A timer-driven check is put off while a pass, a transaction, a message
 * box or a popup is active, and retried two seconds later. Most findings gather in one shared
 * alert window. Each reminder instead gets its own popup, kept by reminder id, whose link offers
 * to set that reminder passive.
 */
#include "app/reminderalerts.h"

#include "app/conversions.h"
#include "app/tdm.h"
#include "platform/alertsound.h"
#include "platform/alertwindow.h"
#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/popupnotifier.h"
#include "platform/programfolder.h"
#include "platform/transaction.h"
#include "platform/turkishformats.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>
#include <cmath>

namespace {
// The follow-up windows, in days from today: the alert pass warns at these distances from the end.
constexpr std::pair<int, int> TakipAraliklari[] = {{-2, 2}, {3, 5}, {7, 9}, {13, 17}, {28, 32}, {58, 62}};

// Runs one step; the first failure of a pass is kept for one report at its end.
void adim(QString& hata, const std::function<void()>& is)
{
    // Only DbError and std::exception are caught here; anything else leaves the pass.
    try {
        is();
    } catch (const DbError& e) {
        if (hata.isEmpty())
            hata = e.text();
    } catch (const std::exception& e) {
        if (hata.isEmpty())
            hata = QString::fromUtf8(e.what());
    }
}
}

ReminderAlerts::ReminderAlerts(QWidget* host) : QObject(host), host_(host)
{
    // These four datasets belong to this object, so they are destroyed with it, and each runs on
    // Tdm::MyConnection1.
    for (Dataset* ds : {&sorgu_, &servis_, &cari_, &islem_}) {
        ds->setParent(this);
        ds->setConnectionName(Tdm::MyConnection1);
    }
    // servis_ is edited and posted in servisler, so it is given the table its posts write to.
    servis_.setUpdatingTable(QStringLiteral("teknikservis"));
    // These are members, so the date and the sound can be swapped after construction; calistir
    // reads the clock only once per pass.
    clock_ = [] { return QDateTime::currentDateTime(); };
    sesCal = [] { AlertSound::play(ProgramFolder::file(QStringLiteral("ses.wav"))); };
    uyari_ = new AlertWindow(host);
    retry_.setSingleShot(true);
    retry_.setInterval(2000);
    // A pass started meanwhile through baslangictaCalistir clears ertelendi_, so this timeout then
    // does nothing; otherwise the check runs again and may defer once more.
    connect(&retry_, &QTimer::timeout, this, guarded([this] {
                if (ertelendi_)
                    hatirlatmakontrol();
            }));
}

ReminderAlerts::~ReminderAlerts() = default;

bool ReminderAlerts::mesgul() const
{
    // A pass started while a box or popup is open could stack a second modal or alert over it;
    // this also keeps a pass from starting inside itself.
    return calisiyor_ || Transaction::anyActive() || Dialogs::boxShowing() || QApplication::activePopupWidget();
}

void ReminderAlerts::hatirlatmakontrol()
{
    // Calling start() on the running single-shot timer restarts it, so the retry comes two seconds
    // after the last busy check.
    if (mesgul()) {
        ertelendi_ = true;
        retry_.start();
        return;
    }
    ertelendi_ = false;
    calistir();
}

// The start-up pass ignores open transactions, boxes and popups; it only refuses to overlap a pass
// already running.
void ReminderAlerts::baslangictaCalistir()
{
    if (calisiyor_)
        return;
    ertelendi_ = false;
    calistir();
}

void ReminderAlerts::calistir()
{
    // The guard below resets calisiyor_ on every way out, including an exception that escapes a
    // step or the message box.
    calisiyor_ = true;
    const struct Bitir {
        bool& bayrak;
        ~Bitir() { bayrak = false; }
    } bitir{calisiyor_};

    // Every step gets the same date, even if the pass runs across midnight.
    const QDate bugun = clock_().date();
    QString hata;
    adim(hata, [this] { dusukStok(); });
    adim(hata, [&] { dogumGunleri(bugun); });
    adim(hata, [&] { hatirlatmalar(bugun); });
    adim(hata, [&] { takipler(bugun); });
    adim(hata, [this] { servisler(); });

    // A clean pass forgets the last error, so the same failure after a recovery is shown again.
    if (hata.isEmpty()) {
        sonHata_.clear();
        return;
    }
    // Every tick would bring the same box back while the server stays away: once is enough.
    if (hata == sonHata_)
        return;
    // This is stored before the modal box opens; while the box shows, mesgul() holds, so timer
    // checks wait instead of stacking boxes.
    sonHata_ = hata;
    Dialogs::message(QStringLiteral("Hatırlatma ve uyarı kontrolü yapılamadı:\n") + hata, QStringLiteral("Hatırlatma Uyarı"),
                     QMessageBox::Warning);
}

void ReminderAlerts::dusukStok()
{
    // Both sides as numbers: the quantity keeps its decimals and a level typed on the card may carry a
    // decimal comma ("2,5").
    sorgu_.reopen({QStringLiteral(" select * from stokkartlar where id is not null"), QStringLiteral(" and stokuyari=1"),
                   QStringLiteral(" and adet<replace(minseviye, ',', '.') ")});
    // All matching stock rows go into the one alert window, followed by a single sound.
    for (sorgu_.first(); !sorgu_.eof(); sorgu_.next())
        uyari_->addMessage(sorgu_.field(QStringLiteral("Stok_adi")).asString() + QStringLiteral(" Adlı Stok ")
                           + TurkishFormat::plainDecimal(sorgu_.field(QStringLiteral("adet")).asAmount())
                           + QStringLiteral(" Adet Kalmış ve Min. Seviye Altına Düşmüştür."));
    if (!sorgu_.isEmpty()) {
        uyari_->showAlert();
        sesCal();
    }
}

// Month and day of the birth date, so a birth year never passes for a day.
void ReminderAlerts::dogumGunleri(const QDate& bugun)
{
    // For today 14 March, ay=3 and gun=14, which matches a birth date of 14 March in any year.
    sorgu_.reopen({QStringLiteral(" select * from cari where id is not null"),
                   QStringLiteral(" and MONTH(dogumtarihi)= :ay AND DAY(dogumtarihi)= :gun")},
                  {{QStringLiteral("ay"), bugun.month()}, {QStringLiteral("gun"), bugun.day()}});
    for (sorgu_.first(); !sorgu_.eof(); sorgu_.next())
        uyari_->addMessage(sorgu_.field(QStringLiteral("cari_adi")).asString() + QLatin1Char(' ')
                           + sorgu_.field(QStringLiteral("cari_soyadi")).asString()
                           + QStringLiteral(" isimli müşterimizin bugün doğum günü"));
    if (!sorgu_.isEmpty()) {
        uyari_->showAlert();
        sesCal();
    }
}

// The active reminders that start after the beginning of today and end before the beginning of tomorrow.
void ReminderAlerts::hatirlatmalar(const QDate& bugun)
{
    // Both comparisons are strict: for 5 May, baslangic must be after 5 May 00:00 and bitis before
    // 6 May 00:00, so a reminder starting exactly at midnight is left out. hatirlatma=1 is what
    // popupLinkClick writes to set a reminder passive.
    sorgu_.reopen({QStringLiteral(" select * from hatirlatmalar where id is not null"), QStringLiteral("and baslangic > :bugun"),
                   QStringLiteral("and bitis < :yarin"), QStringLiteral(" and hatirlatma=0")},
                  {{QStringLiteral("bugun"), bugun.startOfDay()},
                   {QStringLiteral("yarin"), bugun.addDays(1).startOfDay()}});
    // Each reminder plays the sound once more.
    for (sorgu_.first(); !sorgu_.eof(); sorgu_.next()) {
        popupGoster(sorgu_.field(QStringLiteral("id")).asInteger(), sorgu_.field(QStringLiteral("baslik")).asString(),
                    sorgu_.field(QStringLiteral("aciklama")).asString());
        sesCal();
    }
}

void ReminderAlerts::takipler(const QDate& bugun)
{
    // The first window opens a parenthesis and the rest join it with "or". The overdue test and ")
    // and ogiptal=0" close it, so the cancel test applies to every window. For 10 June, a1=13 June
    // and b1=15 June.
    QStringList sql{QStringLiteral(" select * from urunhizmettakip where id is not null")};
    QVariantMap tarihler;
    int n = 0;
    for (const auto& [ilk, son] : TakipAraliklari) {
        const QString a = QStringLiteral("a%1").arg(n), b = QStringLiteral("b%1").arg(n);
        sql << (n == 0 ? QStringLiteral(" and (bitistarih between :%1 and :%2") : QStringLiteral(" or bitistarih between :%1 and :%2"))
                   .arg(a, b);
        tarihler.insert(a, bugun.addDays(ilk));
        tarihler.insert(b, bugun.addDays(son));
        ++n;
    }
    sql << QStringLiteral(" or bitistarih < :bugun") << QStringLiteral(" ) and ogiptal=0 ") << QStringLiteral(" order by id desc ");
    tarihler.insert(QStringLiteral("bugun"), bugun);

    // The dataset is set up by hand: old parameters are cleared, then each of a0..b5 and bugun is
    // bound by name before open.
    sorgu_.close();
    sorgu_.clearParams();
    sorgu_.setSql(sql);
    for (auto it = tarihler.cbegin(); it != tarihler.cend(); ++it)
        sorgu_.param(it.key()) = it.value();
    sorgu_.open();
    for (sorgu_.first(); !sorgu_.eof(); sorgu_.next()) {
        const QDate bitis = sorgu_.field(QStringLiteral("bitistarih")).asDate();
        uyari_->addMessage(sorgu_.field(QStringLiteral("urunhizmetadi")).asString() + QLatin1Char('-')
                           + sorgu_.field(QStringLiteral("uruntur")).asString() + QStringLiteral(" ait hizmet/ürünün süresi ")
                           + QString::number(gunfarki(bitis, bugun)) + QStringLiteral(" Gün Sonra ")
                           + TurkishFormat::shortDate(bitis) + QStringLiteral(" tarihinde sona erecektir."));
    }
    sesCal();
    uyari_->showAlert();
}

// A job saved without its customer link gets it from its customer code; a code without a customer
// gives 0, so the job is not taken up again.
void ReminderAlerts::servisler()
{
    // Each matched job is edited and posted one row at a time through servis_.
    servis_.reopen({QStringLiteral(" select * from teknikservis where id is not null"), QStringLiteral("and ckodu is null")});
    int guncellenen = 0;
    for (servis_.first(); !servis_.eof(); servis_.next()) {
        const qint64 id = cariidbul(servis_.field(QStringLiteral("cari")).asString());
        servis_.edit();
        servis_.setValue(QStringLiteral("ckodu"), id);
        servis_.post();
        ++guncellenen;
    }
    if (guncellenen > 0) {
        uyari_->addMessage(QString::number(guncellenen) + QStringLiteral(" Adet Teknik Servis Kaydı Güncellendi"));
        uyari_->showAlert();
    }
}

qint64 ReminderAlerts::cariidbul(const QString& kod)
{
    // One lookup per job; cari_ is closed again, so nothing stays open between jobs.
    cari_.reopen(QStringLiteral(" Select * from cari  where cari_Kodu= :kod"), {{QStringLiteral("kod"), kod}});
    const qint64 id = cari_.isEmpty() ? 0 : cari_.field(QStringLiteral("Id")).asInteger();
    cari_.close();
    return id;
}

void ReminderAlerts::popupGoster(qint64 id, const QString& baslik, const QString& aciklama)
{
    // operator[] adds a null QPointer for a new id. The QPointer also turns null when its notifier
    // is deleted, so a fresh one is made in both cases.
    QPointer<PopupNotifier>& bildirim = bildirimler_[id];
    if (!bildirim) {
        bildirim = new PopupNotifier(host_);
        bildirim->setObjectName(QStringLiteral("hatirlatma%1").arg(id));
        connect(bildirim, &PopupNotifier::linkClicked, this, guarded([this](const QString& link) { popupLinkClick(link); }));
    }
    int ustuste = 0;   // the notes already showing, so this one goes above them
    // Only other visible notes count, so reshowing one that is already up does not push it higher.
    for (const QPointer<PopupNotifier>& diger : std::as_const(bildirimler_))
        if (diger && diger != bildirim && diger->isVisible())
            ++ustuste;
    bildirim->setTitle(baslik);
    bildirim->setText(aciklama);
    // popupLinkClick parses this "1-<id>" form back.
    bildirim->setLink(QStringLiteral("1-") + QString::number(id));
    bildirim->setFixedHeight(200);
    bildirim->setGradient(Qt::green, QApplication::palette().color(QPalette::Disabled, QPalette::Text));
    bildirim->popup(ustuste);
}

PopupNotifier* ReminderAlerts::bildirim(qint64 hatirlatmaId) const
{
    // Gives null for an id never shown, or one whose notifier has been deleted.
    return bildirimler_.value(hatirlatmaId);
}

void ReminderAlerts::popupLinkClick(const QString& link)
{
    // "1-42" gives prefix "1" and id 42; another prefix, no dash, or a non-numeric id is ignored.
    const qsizetype ayrac = link.indexOf(QLatin1Char('-'));
    if (ayrac < 0 || link.left(ayrac) != QLatin1String("1"))
        return;
    bool sayi = false;
    const qint64 id = link.mid(ayrac + 1).toLongLong(&sayi);
    if (!sayi)
        return;
    if (Dialogs::question(QStringLiteral("Hatırlatmayı pasife almak istediğinizden emin misiniz? "),
                          QStringLiteral("Hatırlatma Uyarı"), QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // On failure only a generic box is shown, and the popup stays visible.
    try {
        islem_.close();
        islem_.clearParams();
        islem_.setSql(QStringLiteral(" update hatirlatmalar set hatirlatma=1 where id= :id"));
        islem_.param(QStringLiteral("id")) = id;
        islem_.exec();
    } catch (const std::exception&) {
        Dialogs::message(QStringLiteral("Hatalı işler"));
        return;
    }
    // The popup is hidden only after the update has run.
    if (PopupNotifier* b = bildirim(id))
        b->hide();
}
