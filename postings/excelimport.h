#pragma once

#include "postings/session.h"

#include <QHash>
#include <functional>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The workbook import: rows already read from a sheet, written as cards or movements of seven kinds.
// The caller holds one Transaction for the whole file; a cell that is not the number or date its column
// wants raises PostingRefused naming the row, so nothing of that file stays.
namespace ExcelImport {

enum class Kind { Customers = 1, CustomerMovements = 2, StockCards = 3, StockMovements = 4, BankMovements = 5,
                  CashMovements = 6, StockPrices = 7 };
Kind kindOf(int aktarimturu);   // 2..7 their kind, anything else the customer cards

enum class Type { Text, Number, Integer, Date, Phone };   // Phone: a text stored in the customer card's form

// A target field of a page: its caption on the page, the column it fills ("" for the key of the
// movement pages, which is no written column) and what the cell must hold.
struct Field {
    QString caption;
    QString column;
    Type type;
};
QVector<Field> fields(Kind kind);   // the key first
// Fields whose mapping must be set before a run ("Borç"/"Alacak", "Miktar"/"Fiyat").
QStringList requiredCaptions(Kind kind);

// One sheet row: its number on the sheet and the raw cell of every mapped field by caption (QString,
// double, QDate/QDateTime, or null for an empty cell). An unmapped field is absent.
struct Row {
    int number = 0;
    QHash<QString, QVariant> cells;
};

struct Options {
    bool updateExisting = true;   // "Cariyi Güncelle" / "Stok Güncelle"
    bool insertMissing = true;    // "Yeni Cari Kartı Ekle" / "Yeni Stok Kartı Ekle"
    QString priceTitle;           // "Fiyat Başlık"
    bool purchasePrice = false;   // "Tür": "ALIŞ FİYATI"
    std::function<void(int rowsDone)> progress;   // after each row, so the screen can move its bar
};

struct Counts {
    int inserted = 0;   // n
    int updated = 0;    // m
    int skipped = 0;    // k: no match, or a quantity not above 0
    int emptyKey = 0;   // rows whose key cell is empty: skipped, never an empty card
    QStringList repeatedCodes;   // card pages: codes given by more than one row, as first written
};

// Writes the rows in order through bound statements. The key field must be mapped (the caller shows
// keyMessage otherwise). Cards are matched on their code, movements on their customer, stock, bank or
// cash-box id.
Counts run(const Session& s, Kind kind, const QVector<Row>& rows, const Options& options = {});

QString keyMessage(Kind kind);
QString resultMessage(Kind kind, const Counts& counts);

// A cell as text: whole numbers without decimals ("1001"), others in Turkish form, dates "dd.MM.yyyy".
QString cellText(const QVariant& cell);

}
