#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class Amount;
class Dataset;

// The stock search filter that the stock screens share: a barcode fragment against all five barcode
// columns as one condition, then code, name, group and unit fragments, then the sales-price range.
// Every value is bound (LIKE patterns too); an empty text adds nothing. Group and unit are optional
// because each screen decides when its combo counts (the card adds them for any text but "SEÇİNİZ").
struct StockFilter {
    // A price bound as typed: nothing when empty; a text that is not a number raises std::invalid_argument
    // naming the "Fiyat Aralığı" box.
    static std::optional<Amount> readPrice(const QString& text);

    QString barkod;
    QString kod;
    QString ad;
    std::optional<QString> grup;
    std::optional<QString> birim;
    QString fiyatAlt;   // Turkish decimal text; rows priced above it
    QString fiyatUst;   // rows priced below it
    // The stock card's alias where the statement joins another table with columns of the same names
    // (`birim` of the price rows): every column is written after it ("s" gives "s.Birim").
    QString tablo;

    // The given lines followed by one line per condition, with the values they bind. A price that is not
    // a number raises std::invalid_argument with a Turkish message.
    struct Statement {
        QStringList lines;
        QVariantMap values;
    };
    Statement statement(const QStringList& satirlar) const;

    // Replaces the dataset's SQL with the given lines followed by one line per condition, and binds the
    // values; the dataset is closed, ready to open. A price that is not a number raises
    // std::invalid_argument with a Turkish message before the dataset is touched.
    void apply(Dataset& ds, const QStringList& satirlar) const;
};
