/*
 * Posts and edits the cash (kasa) and bank (bankahareketleri) rows of a money entry, each followed
 * by an audit stamp from RecordRoutines::kayitimzala: "Kayit" after an insert, using the new id,
 * and "Duzenle" after an update. Bank rows split the amount by direction into borc or alacak,
 * while cash rows keep the direction in islem. Edits bind every field by name and leave the
 * account unchanged.
 */
#include "postings/moneyentries.h"

#include "platform/turkishformats.h"
#include "postings/ledgers.h"
#include "postings/recordroutines.h"
#include "postings/session.h"
#include "postings/statements.h"

namespace {
// The direction texts compared with e.direction; a new bank row whose direction matches neither
// gets zero in both borc and alacak.
const QString Gelir = QStringLiteral("GELİR");
const QString Gider = QStringLiteral("GİDER");
}

qint64 postCashEntry(const Session& s, const MoneyEntry& e)
{
    const qint64 id = Ledgers::insertCashRow(s, {e.accountId, e.description, e.amount, TurkishFormat::yearMonthDay(e.date), e.type,
                                                 e.documentNo, e.direction});
    // The stamp needs the id the insert just returned, so it must come after the insert.
    RecordRoutines::kayitimzala(s, QStringLiteral("kasa"), QStringLiteral("Kayit"), id);
    return id;
}

void postCashEdit(const Session& s, const QVariant& id, const MoneyEntry& e)
{
    Statements(s).exec({QStringLiteral("Update kasa set "),
                        QStringLiteral("Aciklama=:aciklama,evrakno=:evrakno,tutar=:tutar,ggtur=:ggtur,tarih=:tarih,islem=:islem"),
                        QStringLiteral(" Where id=:id")},
                       {{QStringLiteral("aciklama"), boundText(e.description)},
                        {QStringLiteral("evrakno"), boundText(e.documentNo)},
                        {QStringLiteral("tutar"), bound(e.amount)},
                        {QStringLiteral("ggtur"), boundText(e.type)},
                        {QStringLiteral("tarih"), TurkishFormat::yearMonthDay(e.date)},
                        {QStringLiteral("islem"), boundText(e.direction)},
                        {QStringLiteral("id"), id}});
    RecordRoutines::kayitimzala(s, QStringLiteral("kasa"), QStringLiteral("Duzenle"), id);
}

qint64 postBankEntry(const Session& s, const MoneyEntry& e)
{
    BankRow r;
    r.bankaid = e.accountId;
    r.aciklama = e.description;
    r.evrakno = e.documentNo;
    // Example: "GELİR" with 100.00 gives borc 100.00 and alacak 0; "GİDER" gives the reverse.
    // Toplam is 100.00 either way.
    r.borc = e.direction == Gelir ? e.amount : Amount();
    r.alacak = e.direction == Gider ? e.amount : Amount();
    r.toplam = e.amount;
    r.islemtarihi = TurkishFormat::yearMonthDay(e.date);
    r.ggtur = e.type;
    r.islemturu = e.direction;
    const qint64 id = Ledgers::insertBankRow(s, r);
    RecordRoutines::kayitimzala(s, QStringLiteral("bankahareketleri"), QStringLiteral("Kayit"), id);
    return id;
}

void postBankEdit(const Session& s, const QVariant& id, const MoneyEntry& e)
{
    // The column set depends on the direction: anything other than "GELİR" writes the amount into
    // alacak. The other side is not rewritten, so an edit that switches direction leaves the old
    // side's amount in place.
    Statements(s).exec({QStringLiteral("Update bankahareketleri set "),
                        QStringLiteral("Aciklama=:aciklama,evrakno=:evrakno,")
                            + (e.direction == Gelir ? QStringLiteral("borc=:tutar,") : QStringLiteral("alacak=:tutar,"))
                            + QStringLiteral("toplam=:tutar,ggtur=:ggtur,islemtarihi=:tarih,islemturu=:islemturu"),
                        QStringLiteral(" Where Id=:id")},
                       {{QStringLiteral("aciklama"), boundText(e.description)},
                        {QStringLiteral("evrakno"), boundText(e.documentNo)},
                        {QStringLiteral("tutar"), bound(e.amount)},
                        {QStringLiteral("ggtur"), boundText(e.type)},
                        {QStringLiteral("tarih"), TurkishFormat::yearMonthDay(e.date)},
                        {QStringLiteral("islemturu"), boundText(e.direction)},
                        {QStringLiteral("id"), id}});
    RecordRoutines::kayitimzala(s, QStringLiteral("bankahareketleri"), QStringLiteral("Duzenle"), id);
}
