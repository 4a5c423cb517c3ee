#pragma once

#include "platform/amount.h"
#include "postings/statements.h"

#include <QList>
#include <QString>
#include <QVector>
#include <QVariant>
#include <optional>
#include <utility>

struct Session;

// The shared pieces that postings are made of. Each is one documented statement (or a statement and the
// record routine that always follows it) on the session's connection, inside the caller's transaction.
// Dates are year-month-day texts as the date columns take them; amounts and quantities are exact.

// One carihareketler row.
struct CustomerMovement {
    QString islem;
    QVariant cari;
    QString aciklama;
    QString tarih;
    QString vadetarihi;
    QString sonislemtarihi;   // year-month-day, a blank and the time of day; empty: Null
    QString odemesekli;
    QString evrakno;
    Amount borc, alacak, toplam;
};

// One kasa row.
struct CashRow {
    QVariant kasa;
    QString aciklama;
    Amount tutar;
    QString tarih;
    QString ggtur;
    QString evrakno;
    QString islem;   // "GELİR" or "GİDER"
};

// One bankahareketleri row. `toplam` and `islemsaati` are written only by the writers that have them.
struct BankRow {
    QVariant bankaid;
    QString aciklama;
    QString evrakno;
    Amount borc, alacak;
    std::optional<Amount> toplam;
    QString islemtarihi;
    std::optional<QString> islemsaati;
    QString ggtur;
    QString islemturu;   // "GELİR" or "GİDER"
};

enum class StockSide { In, Out };   // "GİRİŞ" adds to adet, "ÇIKIŞ" takes from it

// One stokhareketleri row. Quantities are exact decimals (the columns keep three places).
struct StockMovement {
    QVariant stokId;
    QString aciklama;
    std::optional<QString> evrakno;   // the document's id; manual, transfer, count and import rows have none
    StockSide side = StockSide::In;
    Amount miktar;
    QString miktarbirim;
    Amount temelmiktar;
    Amount stokadet;
    Amount urunfiyati;
    Amount islemtutari;
    QString tarih;
    std::optional<QString> depo;        // the count writes none
    QString islem;                      // "MANUEL", "FATURA", "HIZLI SATIŞ", "TRANSFER", "SAYIM", "AKTARIM"
    std::optional<QString> islemturu;   // the import writes the workbook's text in place of the side's
    std::optional<QVariant> kaydeden;   // the count and the import stamp their rows themselves
    std::optional<QString> kayittarihi;
};

// A stock line of a document: its movement and what adet changes by.
struct StockLine {
    StockMovement movement;
    Amount baseQuantity;   // what adet changes by
};

// The order of the two statements of a stock line, as each calling action documents it.
enum class StockOrder { MovementThenQuantity, QuantityThenMovement };

// One urunhizmettakip row: a product or service followed up after the sale.
struct FollowUp {
    QVariant cari;
    QString urunhizmetadi;
    QString uruntur;
    QString islemtarih;
    QString bitistarih;
    QString birim;
    Amount miktar;
};

// The closing update of a document header: it becomes confirmed (kapat 0) with its totals and the amount
// in words of `yaziTutari`. The four optional fields are written only by the sale confirmation.
struct DocumentHeader {
    QVariant id;
    QVariant cariId;
    QString faturatarihi;   // "dd.MM.yyyy"
    QString sevktarihi;
    QString aciklama;
    QString parabirimi;
    Amount aratoplam, kdv, geneltoplam;
    std::optional<Amount> tevkifedilen, beyanedilen, iskontotoplam;
    QString odemesekli;
    std::optional<QString> faturano;
    QString faturaTuru;
    Amount yaziTutari;
};

namespace Ledgers {

// The customer movement: the insert (its id read back) and the creation stamp of the session's user.
qint64 insertCustomerMovement(const Session& s, const CustomerMovement& m);
void stampCustomerMovement(const Session& s, qint64 movementId);
qint64 postCustomerMovement(const Session& s, const CustomerMovement& m);   // insert, then stamp

// The customer's row under lock, the first lock of every posting that writes the customer's movements:
// before the document, the job or the installment it reads under lock, before the totals row the
// movements' triggers write and before the running balance's locking reads. Two such postings of one
// customer then queue here; taken in any other order, each held what the other was waiting for. A
// customer locked already in this transaction costs a round trip and no wait; a Null one, nothing.
void lockCustomer(const Session& s, const QVariant& customerId);

// Whether the customer has a movement; reads one row at most.
bool hasCustomerMovement(const Session& s, const QVariant& customerId);

// The cash or bank row and its link from the movement (`kasaid`, `bankaid`).
qint64 insertCashRow(const Session& s, const CashRow& row);
qint64 insertBankRow(const Session& s, const BankRow& row);
void linkCashRow(const Session& s, qint64 movementId, const QVariant& cashRowId);
void linkBankRow(const Session& s, qint64 movementId, const QVariant& bankRowId);
qint64 postCashRow(const Session& s, qint64 movementId, const CashRow& row);   // insert, then link
qint64 postBankRow(const Session& s, qint64 movementId, const BankRow& row);

// The stock line: one relative change of adet (never read and written back, so two workstations never
// lose each other's change) and one movement row, in the caller's order. No caller needs the movement's
// id, so it is not read back: that would be one more round trip per line of a document.
void changeStockQuantity(const Session& s, const QVariant& stokId, StockSide side, const Amount& quantity);
void insertStockMovement(const Session& s, const StockMovement& m);   // movement only: adet stays
// The columns and bound values that insert writes, for a caller that sends many rows in one statement.
QList<std::pair<QString, QVariant>> stockMovementColumns(const StockMovement& m);
void postStockLine(const Session& s, const StockMovement& m, const Amount& baseQuantity, StockOrder order);
// A document's stock lines in as few statements as the server takes: the quantity changes summed per card
// in one "UPDATE … CASE id" per side, and the movements in one multi-row INSERT, in the caller's order.
// Rows and values end as postStockLine line by line would leave them; adet is changed exactly, by the
// decimals of the base quantities. Every movement must write the same columns.
void postStockLines(const Session& s, const QVector<StockLine>& lines, StockOrder order);
// Its reverse, for a document's movement being deleted: adet changes back by `quantity` on `side`, and
// the document's movements of that stock are deleted.
void reverseStockLine(const Session& s, const QVariant& stokId, StockSide side, const Amount& quantity,
                      const QString& evrakno);
// The same for all of a document's stock lines at once, whatever order its lines come in: every card's
// adet first, summed per card in one statement that takes the cards in id order as every posting does,
// then the document's movements of those cards. Two postings that share cards then queue on the first
// card they share, and neither holds a lock on the movements the other one writes next.
struct ReversedLine {
    qint64 stokId = 0;
    Amount quantity;
};
void reverseStockLines(const Session& s, const QVector<ReversedLine>& lines, StockSide side, const QString& evrakno);

qint64 insertFollowUp(const Session& s, const FollowUp& f);

// The lines of a document in id order (as the screens list them), each with `stokkart_id`: the stock
// card its code names (StockCards: the live one before deleted ones), Null when none does or the code is empty.
// One statement, so a document of many lines costs one round trip.
Records documentLines(const Statements& st, qint64 documentId);

void closeDocument(const Session& s, const DocumentHeader& h);

QString sideText(StockSide side);   // "GİRİŞ" or "ÇIKIŞ"
}
