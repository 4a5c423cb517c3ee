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
// tarih of the last movement in id order. Only the rows whose values change are written. A customer
// without movements is not touched. It runs in the caller's transaction (its Transaction guard joins
// it) or in one of its own, and locks the customer's row before its totals row, as the postings do. Of
// the movements it locks only the customer's own, whatever ids the other customers' hold between them.
//
// From `KnownRight` (what every posting needs) the pass starts after caribakiye.dogrubakiyeid, the
// movements the last pass left right and no write has touched since (the triggers lower it on every
// insert, delete or change of cari, borc or alacak), so after one appended movement it reads and writes
// that one row. `FirstMovement` compares every movement, as the user's "Bakiye Güncelle" asks. Either way
// it goes up to the customer's last movement as read under the lock and leaves the mark there: one
// committed by another workstation after that read stays after the mark, for the next pass.
enum class BalanceFrom { KnownRight, FirstMovement };
void yuruyenbakiye(const Statements& st, const QVariant& customerId, BalanceFrom from = BalanceFrom::KnownRight);

// The index yuruyenbakiye sums a customer's movements through: each holds the columns the sum reads, in
// id order, so the sum never visits the rows themselves, which lie scattered among every other
// customer's. It leaves out bakiye and ba, so that writing a balance costs no index entry.
inline constexpr const char* BalanceIndexTable = "carihareketler";
inline constexpr const char* BalanceIndexName = "idx_carihareketler_yuruyen";
inline constexpr const char* BalanceIndexColumns = "cari, id, borc, alacak";
// The index of an earlier version, which held bakiye and ba too: every balance written cost an entry.
inline constexpr const char* StaleBalanceIndexName = "idx_carihareketler_bakiye";

// The price of that title (of either kind), or with an empty title the first sales price (kind 2);
// 0 when there is none.
double stokfiyatgetir(const Statements& st, const QVariant& stockId, const QString& title);
}
