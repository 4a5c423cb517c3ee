/*
 * Sets up and drives the test bench of the stock screens. The constructor points the program
 * folder at a temporary directory, puts dialogs in test mode and builds a data module on a
 * database of its own, keeping any failure text for hazir(). Each case calls temizle() first,
 * seeds rows with kart() and hareket(), and checks them with sutun(). The free functions send key
 * and focus events to controls and read back the dialog texts recorded so far.
 */
#include "tests/support/stokortami.h"

#include "app/tdm.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>

StokOrtami::StokOrtami()
{
    // Without the temporary folder nothing else is set up, and hazir() reports the error.
    if (!klasor_.isValid()) {
        hata_ = QStringLiteral("no temporary program folder");
        return;
    }
    ProgramFolder::setForTests(klasor_.path());
    Dialogs::setTestMode(true);
    veri_ = std::make_unique<TestDataModule>(QStringLiteral("stok"));
    // An empty error means the database and the module's connection are both ready.
    hata_ = veri_->error();
}

StokOrtami::~StokOrtami() = default;

bool StokOrtami::hazir(QString* hata) const
{
    if (hata)
        *hata = hata_;
    return hata_.isEmpty();
}

IniFile StokOrtami::ini() const
{
    return IniFile(ProgramFolder::file(QStringLiteral("pelmora.ini")));
}

void StokOrtami::temizle()
{
    Dialogs::reset();
    Dialogs::takeUnansweredQuestions();
    // A dataset being edited is cancelled before it is closed, so the next case starts with no
    // pending edit.
    for (Dataset* ds : dm->datasets()) {
        if (ds->isEditing())
            ds->cancel();
        ds->close();
        ds->clearParams();
        ds->restoreDesignSql();
    }
    for (const char* tablo : {"stokkartlar", "stokhareketleri", "stokbirimler", "stokfiyatlar", "gruplar", "birimler",
                              "kategoriler", "markalar", "depolar", "stokfiyatturleri", "stoketiketler"})
        db().exec(QStringLiteral("truncate table %1").arg(QLatin1String(tablo)));
    QFile::remove(ProgramFolder::file(QStringLiteral("pelmora.ini")));
}

QStringList StokOrtami::sutun(const QString& sql, const QVariantMap& params)
{
    // Reads run on a connection of their own, not on the data module's; a statement the server
    // refuses ends the test program.
    QSqlQuery q(db().connect(QStringLiteral("stokortami_okuma")));
    q.prepare(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    QStringList sonuc;
    while (q.next())
        sonuc << q.value(0).toString();
    return sonuc;
}

int StokOrtami::kart(const QVariantMap& alanlar)
{
    QStringList sutunlar, yerler;
    // QVariantMap iterates in key order, so columns and placeholders line up; every key must be a
    // column name.
    for (auto it = alanlar.begin(); it != alanlar.end(); ++it) {
        sutunlar << it.key();
        yerler << QLatin1Char(':') + it.key();
    }
    db().exec(QStringLiteral("insert into stokkartlar (%1) values (%2)").arg(sutunlar.join(QLatin1Char(',')), yerler.join(QLatin1Char(','))),
              alanlar);
    // Right after the insert, the highest id belongs to the new card.
    return db().scalar(QStringLiteral("select max(id) from stokkartlar")).toInt();
}

void StokOrtami::hareket(int stokid, const QString& islemturu, const QString& stokadet, const QVariantMap& diger)
{
    QVariantMap alanlar = diger;
    // The three fixed fields overwrite keys of the same name in diger; with only those, the
    // statement reads insert into stokhareketleri (islemturu,stok_id,stokadet) values
    // (:islemturu,:stok_id,:stokadet).
    alanlar.insert(QStringLiteral("stok_id"), stokid);
    alanlar.insert(QStringLiteral("islemturu"), islemturu);
    alanlar.insert(QStringLiteral("stokadet"), stokadet);
    QStringList sutunlar, yerler;
    for (auto it = alanlar.begin(); it != alanlar.end(); ++it) {
        sutunlar << it.key();
        yerler << QLatin1Char(':') + it.key();
    }
    db().exec(QStringLiteral("insert into stokhareketleri (%1) values (%2)").arg(sutunlar.join(QLatin1Char(',')), yerler.join(QLatin1Char(','))),
              alanlar);
}

void yaz(QWidget* alan, const QString& metin)
{
    // Only a line edit is emptied first; other controls receive the keys on top of what they
    // already hold.
    if (auto* e = qobject_cast<QLineEdit*>(alan))
        e->clear();
    for (const QChar c : metin) {
        // ASCII letters and digits send their upper-case key code ('a' gives 65); any other
        // character, such as 'ş' or a space, sends Key_unknown and travels in the event text
        // alone.
        const int key = c.unicode() < 128 && c.isLetterOrNumber() ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
        QKeyEvent basildi(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(alan, &basildi);
        QKeyEvent birakildi(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(alan, &birakildi);
    }
}

void ayril(QWidget* alan, QWidget* sonraki)
{
    // Focus events go straight to the two widgets with the Tab reason; without sonraki only the
    // exit is sent.
    QFocusEvent cikis(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(alan, &cikis);
    if (sonraki) {
        QFocusEvent giris(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(sonraki, &giris);
    }
}

QStringList mesajlar()
{
    QStringList t;
    // In the order Dialogs recorded them.
    for (const Dialogs::Shown& s : Dialogs::shown())
        t << s.text;
    return t;
}
