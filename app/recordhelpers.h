#pragma once

#include "postings/recordroutines.h"

#include <QString>
#include <QVariant>

class Dataset;
class Tdm;

// The record routines every screen leans on, over the data module, so they work before any window
// exists; the main window offers them under the same names by delegating. Every value is bound;
// table names come from the callers' fixed names and are refused (DbError) unless they are plain
// identifiers. Ids and user ids are taken as the caller holds them, text or number.
class RecordHelpers {
public:
    explicit RecordHelpers(Tdm& data);

    // The id of the row just inserted on this connection ("SELECT @@IDENTITY"), read through `ds`
    // (normally islemquery), which is left closed and empty, also when the statement fails.
    qint64 sonkayitid(Dataset& ds);

    // Audit stamp "dd.MM.yyyy HH:mm:ss" of now: mode "Kayit" writes kaydeden/kayittarihi, "Duzenle"
    // degistiren/degistirmetarihi; any other mode does nothing.
    void kayitimzala(const QVariant& userId, const QString& table, const QString& mode, const QVariant& rowId);

    // Posts the row being entered or edited in `ds` and stamps it (kayitimzala, "Kayit" for a new row,
    // "Duzenle" otherwise) in one transaction. When either is refused nothing stays written: the list is
    // read again where it can be and the row is put back in edit with what was typed, and the error is
    // raised for the caller's error box. Returns the id of the row.
    QVariant kaydetveimzala(Dataset& ds, const QVariant& userId, const QString& table);

    // Links a movement to its cash or bank row: kind "Banka" sets bankaid, "Kasa" kasaid.
    void kasabankabagla(const QVariant& linkedId, const QString& table, const QString& kind, const QVariant& rowId);

    // Rewrites the customer's running balance: bakiye (Σborc − Σalacak in id order, Null as 0) and ba
    // ("Alacaklı" < 0, "Sıfır" = 0, "Borçlu" > 0) of every movement, and cari.sonislemtarihi as the
    // tarih of the last movement in id order, in the caller's transaction or, without one, in its own,
    // started once more after a deadlock or a lock wait timeout, so it never stays half-done; from the
    // mark of the movements known right, or from the first one (RecordRoutines). A customer without
    // movements is not touched. Then anacarihareket is refreshed when open, ignoring its errors.
    void yuruyenbakiye(const QVariant& customerId, RecordRoutines::BalanceFrom from = RecordRoutines::BalanceFrom::KnownRight);

    // The price of that title (of either kind), or with an empty title the first sales price (kind 2);
    // 0 when there is none.
    double stokfiyatgetir(const QVariant& stockId, const QString& title);

    // Mode "1" opens the sales screen "Tsatisform", mode "2" the invoice list "Tfaturaform", modally,
    // with its Q_PROPERTYs `cariid` (unless the customer id is "0") and `faturatur` = 1 set; other
    // modes do nothing, and so does a form that is not registered yet.
    void formyonlendir(const QString& mode, const QString& customerId);

private:
    Tdm& dm_;
};
