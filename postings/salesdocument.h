#pragma once

#include "platform/amount.h"
#include "postings/refusal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

struct Session;

// The document before its confirmation: the open draft, its lines added, merged and removed, the
// withholding and the VAT breakdown. Every screen that builds a document goes through these, inside the
// caller's transaction; the screens only read their boxes and show what comes back.
namespace SalesDocument {

// ---- the open draft ----

// The header a screen inserts when its customer has no open draft of the kind; the columns left out
// (`kapat` above all) take their defaults, so the new row is the open draft.
struct DraftRequest {
    qint64 customerId = 0;
    QString kind;                      // Fatura_Turu: "Satış Faturası", ..., "Hızlı Satış"
    qint64 documentId = 0;             // above 0: only this document counts as the draft
    bool create = true;                // false: only look for it
    std::optional<QString> aciklama;   // written only when set
    std::optional<QString> parabirimi;
    QString zero = QStringLiteral("0.00");   // aratoplam, kdv and geneltoplam of the new header
    QString odemesekli;
    QString date;                      // faturatarihi and sevktarihi, "dd.MM.yyyy"; empty: the session's day
    // The till's workstation name: the draft is that till's own (`istasyon`), so two tills selling to
    // one customer never share a draft. Empty: the customer's one draft of the kind, whoever made it.
    QString till;
};

// The customer's open draft of the kind, inserted when there is none and `create` is set; 0 when there
// is none (or the inserted header is no open draft, as with a `kapat` column without its default). The
// customer's row is locked first, so two workstations opening the same customer's draft at once wait for
// each other and find one draft. A till finds its own draft; when it has none it takes over the
// customer's oldest open draft of the kind that no till owns (one the previous release made) and whose
// header and lines were all last written more than KeylessDraftIdleMinutes ago by the server's clock (or
// before the database had the stamps), checked again under the draft's lock, so a sale left unfinished
// there is not lost while a till of the previous release still selling on it keeps it; otherwise it
// makes one. Another till's draft it never takes: that one stays open, with its
// lines, for that till to find again.
qint64 openDraft(const Session& s, const DraftRequest& r);

// Half an hour: far longer than a pause between two scans of one sale (a customer fetching one more
// thing, a call), short enough that a draft left behind is taken up again within the shift.
constexpr int KeylessDraftIdleMinutes = 30;

// The till's draft made into a document of another kind ("Satış Faturası", "Alış Faturası", "İrsaliye"),
// under the customer's lock as openDraft takes it, so two workstations cannot leave the customer two open
// drafts of that kind. Only an open till draft converts: one paid, converted already or gone meanwhile is
// refused (`NotATillDraft`, with notATillDraftMessage()), as is a kind the customer has open already.
enum class Conversion { Converted, KindAlreadyOpen, NotATillDraft };
Conversion convertDraft(const Session& s, qint64 draftId, qint64 customerId, const QString& kind);

// "Bu hızlı satış belgesi artık açık değil: ..." for a conversion of a draft that is no longer the till's.
QString notATillDraftMessage();

// ---- the line rules ----

// The VAT of a stock line added by the sales screen or the till over its gross value E: "DAHİL" gives
// VAT E − E/x and subtotal E − VAT; any other status (also "HARİÇ" and empty) VAT E×x − E and subtotal E.
// The subtotal is taken before the VAT is rounded to two places; x is 1 + the padded rate / 100.
struct StockLineVat {
    double kdvtutari = 0;
    double aratoplam = 0;
};
StockLineVat stockLineVat(double grossValue, const QString& rate, const QString& kdvdurum);

// The product line editor's line: price as typed, VAT included or not, a discount percent, quantity in
// the chosen unit and its multiplier. P is the unit price without VAT, V the VAT per unit of the
// discounted price, D the discount per unit, Q the base quantity; a negative quantity or rate is refused.
struct EditorAmounts {
    double p = 0, v = 0, d = 0, q = 0;
    double araToplam() const { return p * q; }    // before the discount
    double kdvTutari() const { return v * q; }
    double iskontoTutari() const { return d * q; }
};
EditorAmounts editorLineAmounts(const Amount& price, const QString& paddedRateText, bool vatIncluded,
                                const Amount& discountPercent, const Amount& quantity, qint64 multiplier);

// "Miktar eksi olamaz. Lütfen sıfır veya daha büyük bir miktar giriniz."
QString negativeQuantityMessage();

// ---- adding lines ----

// What an added stock line came to, for the screen to show without reading the draft again.
struct AddedLine {
    bool cardFound = false;   // false: nothing was written (the typed row of the sales grid aside)
    bool merged = false;      // the stock was on the draft already and its line was rewritten
    qint64 lineId = 0;
    bool draftClosed = false; // the till's draft was paid or converted first: nothing was written
    // The till's draft with lines of more than one rate: its VAT breakdown after the line, which the
    // posting wrote into the header (or found there already). Nothing with a single rate.
    std::optional<QString> vatBreakdown;
};

// "Bu ürüne ait stok kodu bulunamamıştır. Hızlı Satış Ekranında Stok için Stok Kodu Şarttır."
QString stockCardMissingMessage();

// The till: the card by its id, `quantity` (the quantity box, a whole number) in the card's main unit,
// merged into the draft's line of the same stock code. Price, rate, unit and amounts are rewritten on a
// merged line; the discount stays. Name, price, unit and rate are those of the live card of the card's
// code, as the payment moves that card's stock; a card whose code no live card carries is added as it
// is. The draft's row is locked first and its lines are read under that lock, so this is the first read
// of the caller's transaction. With lines of more than one rate, the draft's VAT breakdown (`matrahlar`)
// is rewritten in the same transaction, as writeVatBreakdown() would from the lines.
AddedLine addQuickSaleLine(const Session& s, qint64 documentId, qint64 stockId, qint64 quantity);
// The same for the card that carries `barcode` in one of its five barcodes (a live card first, else the
// deleted one of the lowest id), read with the line's card and the draft's lines in one statement: a scan
// waits for every round trip. No card: nothing is written (`cardFound` false).
AddedLine addQuickSaleLineByBarcode(const Session& s, qint64 documentId, const QString& barcode, qint64 quantity);

// The sales grid's typed stock code: the card by its code, `quantity` (a number, a number text as the
// server writes it, "2.5000", or a Turkish decimal, "2,5"; Null or empty gives 1) added to the line of the same code, whose multiplier then keeps the base quantity; the typed row
// (`typedRowId`, not yet of any document) is removed whatever the code turns out to be. The document's
// row is locked first, so two workstations adding one code merge into one line.
AddedLine addSalesScreenLine(const Session& s, qint64 documentId, const QString& stockCode, const QVariant& quantity,
                             const QVariant& typedRowId);

// The product line editor's line as the form read and checked it.
struct EditorLine {
    qint64 documentId = 0;
    QString urunKodu, urunAdi, stokKodu, birim, uruntur, depo;
    QString kdv;              // padded, as shown
    Amount price;             // "Satış Fiyatı" as typed
    bool vatIncluded = false; // "DAHİL"
    Amount iskonto;           // percent
    Amount miktar;
    qint64 carpan = 1;        // "Temel Miktar"
    QDate hizmetbitis;
    bool uhdet = false;
};
qint64 addEditorLine(const Session& s, const EditorLine& l);   // the new line's id

// A customer movement's amount as a line: net A and VAT K, one of "ADET", no stock.
struct MovementLine {
    qint64 documentId = 0;
    QString urunAdi;
    QString rateText;
    Amount net, vat;
};
qint64 addMovementLine(const Session& s, const MovementLine& l);

// ---- removing lines, withholding, VAT breakdown ----

void removeLine(const Session& s, qint64 documentId, const QVariant& lineId);
void removeAllLines(const Session& s, qint64 documentId);
// The till's removals: only while its draft is still an open quick-sale draft, under the draft's lock as
// a scan takes it; false, with nothing removed, when it was paid or converted meanwhile, so a sale booked
// or an invoice made from it keeps its lines.
bool removeQuickSaleLine(const Session& s, qint64 draftId, const QVariant& lineId);
bool removeAllQuickSaleLines(const Session& s, qint64 draftId);
// The till's draft under its row lock, held to the end of the caller's transaction, while it is still an
// open quick-sale draft; false when it was paid or converted meanwhile. Every write of the till into its
// draft's lines (a scan, a removal, a line edited in its grid) checks by this one rule first.
bool lockOpenQuickSaleDraft(const Session& s, qint64 draftId);

// The withholding code ("601") written into the header as `tevkifatoran` (code + " - " + description)
// and `tevkifat` (its percent); returns its `oran` for the label, nothing when no such code.
std::optional<QString> setWithholding(const Session& s, qint64 documentId, const QString& code);

// One text line per rate of the document's lines with the sum of their VAT, in the order of
// orderedRates; the sales screen and the invoice list write "%18 KDV = 36 TL", the till "18 KDV = 36".
enum class BreakdownStyle { Invoice, Till };
struct RateSum {
    QString rate;
    Amount kdv;
};
// The lines read in the order of their rates as numbers ("8" before "18", "20" after it), one line for
// "8" and "08"; an empty rate is no VAT and reads "0". A rate that is no number comes last as written.
QVector<RateSum> orderedRates(const QVector<RateSum>& rates);
QString vatBreakdownText(const QVector<RateSum>& rates, BreakdownStyle style);

// Rewrites `matrahlar` only when the lines carry more than one rate and the text fits the column (a
// longer one keeps the old text rather than a cut one); true when written. The first form reads the
// sums itself; the second takes the sums the screen already holds.
bool writeVatBreakdown(const Session& s, qint64 documentId, BreakdownStyle style);
bool writeVatBreakdown(const Session& s, qint64 documentId, const QVector<RateSum>& rates, BreakdownStyle style);
}
