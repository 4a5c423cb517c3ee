#pragma once

#include <QString>
#include <QVariant>

class Statements;
struct Session;

// The record routines every posting leans on. Table names come from the callers' fixed names and are
// refused (DbError) unless they are plain identifiers; ids are taken as the caller holds them.
namespace RecordRoutines {
// The id of the row just inserted on this connection ("SELECT @@IDENTITY").
qint64 sonkayitid(const Statements& st);

// Audit stamp of the session's clock reading and user: mode "Kayit" writes kaydeden/kayittarihi,
// "Duzenle" degistiren/degistirmetarihi; any other mode does nothing.
void kayitimzala(const Session& s, const QString& table, const QString& mode, const QVariant& rowId);

// Links a movement to its cash or bank row: kind "Banka" sets bankaid, "Kasa" kasaid.
void kasabankabagla(const Statements& st, const QVariant& linkedId, const QString& table, const QString& kind,
                    const QVariant& rowId);

// Brings the customer's running balance up to date: bakiye (Σborc − Σalacak in id order, Null as 0) and
// ba ("Alacaklı" < 0, "Sıfır" = 0, "Borçlu" > 0) of every movement, and cari.sonislemtarihi as the
// tarih of the last movement in id order. Only the rows whose values change are written, so after one
// appended movement that one row is. A customer without movements is not touched.
void yuruyenbakiye(const Statements& st, const QVariant& customerId);

// The index yuruyenbakiye reads a customer's movements through: each holds every column the pass sums
// and compares, in id order, so the pass never visits the rows themselves, which lie scattered among
// every other customer's (four times the cost on a large shop). The rows it writes cost one index
// entry more each.
inline constexpr const char* BalanceIndexTable = "carihareketler";
inline constexpr const char* BalanceIndexName = "idx_carihareketler_bakiye";
inline constexpr const char* BalanceIndexColumns = "cari, id, borc, alacak, bakiye, ba";

// The price of that title (of either kind), or with an empty title the first sales price (kind 2);
// 0 when there is none.
double stokfiyatgetir(const Statements& st, const QVariant& stockId, const QString& title);
}
