#pragma once

#include "platform/inifile.h"
#include "tests/support/testdatamodule.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QWidget>
#include <memory>

// The bench of the stock screens' tests: a program folder of the test program's own, one company
// database for the whole program with its stock rows emptied before each case, a data module connected
// to it, and the dialogs in test mode.
class StokOrtami {
public:
    StokOrtami();
    ~StokOrtami();
    bool hazir(QString* hata) const;

    // Before each case: the stock and definition tables emptied (ids start again at 1), the data
    // module's datasets closed, a "pelmora.ini" without keys, no dialog answers or records.
    void temizle();

    TestDb& db() { return veri_->db(); }
    IniFile ini() const;
    QVariant scalar(const QString& sql, const QVariantMap& params = {}) { return db().scalar(sql, params); }
    void exec(const QString& sql, const QVariantMap& params = {}) { db().exec(sql, params); }
    QStringList sutun(const QString& sql, const QVariantMap& params = {});   // the first column of every row

    // A stock card with the given columns (others take their defaults); returns its id.
    int kart(const QVariantMap& alanlar);
    // A movement written behind the card's back, as other screens and imports write them.
    void hareket(int stokid, const QString& islemturu, const QString& stokadet, const QVariantMap& diger = {});

private:
    QTemporaryDir klasor_;
    std::unique_ptr<TestDataModule> veri_;
    QString hata_;
};

// Types into a control as a user does, one key event per character (Turkish letters included),
// replacing what was there.
void yaz(QWidget* alan, const QString& metin);
// Leaves a control for another one, as Tab would, so its exit handler runs.
void ayril(QWidget* alan, QWidget* sonraki);
// The texts of every box shown so far.
QStringList mesajlar();

template <typename T>
T* bul(QWidget& form, const char* ad)
{
    T* w = form.findChild<T*>(QString::fromLatin1(ad));
    if (!w)
        qFatal("%s: no control %s", qPrintable(form.objectName()), ad);
    return w;
}
