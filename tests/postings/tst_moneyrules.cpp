/*
 * Checks the money rules that need no database: rounding with yuvarla, the totals of the sales
 * screen and of the quick sale, the quick-sale payment split, line amounts read from raw column
 * values, VAT rate parsing and its refusal messages, and amounts in words. Most rows give values
 * in Turkish notation and parse them with Amount::parseTurkish, so expected and computed Amounts
 * compare exactly. The line-amount rows are the exception: they compare doubles within 1e-6.
 * AmountInWords keeps a currency pair between calls, so currencyPairIsKept resets it before
 * relying on it.
 */
#include "platform/dberror.h"
#include "postings/amountinwords.h"
#include "postings/lineamounts.h"
#include "postings/moneyrules.h"

#include <QTest>

namespace {
// Short helper for the data rows. "." groups thousands and "," marks decimals, so "1.500,5" is
// 1500.5.
Amount a(const char* turkish)
{
    return Amount::parseTurkish(QString::fromUtf8(turkish));
}
}

// The pure money rules as functions of values: no database, no window.
class MoneyRulesTest : public QObject {
    Q_OBJECT
private slots:
    void yuvarla_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // Under these rows, yuvarla sends an exact half down (1.125 to 1.12) and rounds above a
        // half up (1.126 to 1.13). A negative value is cut toward zero even above the half (-1.239
        // to -1.23).
        QTest::newRow("an exact half goes down") << 2 << "1,125" << "1,12";
        QTest::newRow("above the half goes up") << 2 << "1,126" << "1,13";
        // Rounding 1.996 to two places carries into the whole part and gives 2; the "large" row
        // carries the same way to 100,000,000,000.
        QTest::newRow("carried into the whole part") << 2 << "1,996" << "2";
        QTest::newRow("negative is cut") << 2 << "-1,239" << "-1,23";
        QTest::newRow("2.45 is an exact half") << 1 << "2,45" << "2,4";
        QTest::newRow("-208.1 has nothing to cut") << 1 << "-208,1" << "-208,1";
        QTest::newRow("whole stays") << 2 << "7" << "7";
        QTest::newRow("no decimals") << 0 << "4,7" << "5";
        // With 0 decimals, 4.7 goes to 5 but 4.5, an exact half, goes to 4.
        QTest::newRow("no decimals, half") << 0 << "4,5" << "4";
        QTest::newRow("four decimals keep all") << 4 << "0,0001" << "0,0001";
        // With 4 or more decimals the value comes back unchanged, as 0.0001 at 4 places and 3.1415
        // at 6 show.
        QTest::newRow("beyond four keep all") << 6 << "3,1415" << "3,1415";
        // 0.9949 lies below the half at two places, so it stays 0.99 and does not carry to 1.
        QTest::newRow("just below the carry") << 2 << "0,9949" << "0,99";
        QTest::newRow("large") << 2 << "99.999.999.999,9951" << "100.000.000.000";
    }
    void yuvarla()
    {
        QFETCH(int, decimals);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(MoneyRules::yuvarla(decimals, Amount::parseTurkish(value)), Amount::parseTurkish(expected));
    }

    // The displays of the sales screen: F, E, D summed exactly, each display rounded once.
    void documentTotals_data()
    {
        QTest::addColumn<QVector<MoneyRules::TotalsLine>>("lines");
        QTest::addColumn<QString>("tevkifat");
        QTest::addColumn<QStringList>("shown");   // Ara Toplam, İ. Tutar, KDV, İskonto Sonrası, Genel Toplam, Tevkif, Beyan
        using L = MoneyRules::TotalsLine;
        // With no lines and no withholding, all seven displays are zero.
        QTest::newRow("no lines") << QVector<L>{} << "0" << QStringList{"0", "0", "0", "0", "0", "0", "0"};
        // Worked sums: Ara Toplam 100 + 50.5 = 150.5, İ. Tutar 10 + 0 = 10, KDV 18 + 9.09 = 27.09,
        // İskonto Sonrası 150.5 − 10 = 140.5, Genel Toplam 140.5 + 27.09 = 167.59.
        QTest::newRow("two lines") << QVector<L>{{a("100"), a("10"), a("18")}, {a("50,5"), a("0"), a("9,09")}} << "0"
                                   << QStringList{"150,5", "10", "27,09", "140,5", "167,59", "0", "0"};
        // Each line rounds nothing; the sum is rounded once: 0.0025 + 0.0025 = 0.005 goes down, as a half.
        QTest::newRow("sums before rounding") << QVector<L>{{a("0,0025"), a("0"), a("0")}, {a("0,0025"), a("0"), a("0")}}
                                              << "0" << QStringList{"0", "0", "0", "0", "0", "0", "0"};
        // Withholding is a percent of the VAT: 100 × 50 / 100 = 50 withheld, 50 declared. The
        // general total is İskonto Sonrası plus VAT minus the withheld part: 900 + 100 − 50 = 950.
        QTest::newRow("withholding 50 of VAT 100") << QVector<L>{{a("1000"), a("100"), a("100")}} << "50"
                                                   << QStringList{"1000", "100", "100", "900", "950", "50", "50"};
        // W = 27.09 × 70 / 100 = 18.963 exactly: 18.96 withheld, 8.127 → 8.13 declared, 148.627 → 148.63.
        QTest::newRow("withholding 70") << QVector<L>{{a("150,5"), a("10"), a("27,09")}} << "70"
                                        << QStringList{"150,5", "10", "27,09", "140,5", "148,63", "18,96", "8,13"};
        // 49.9999 % of 0.01 declares 0.00500001, above the half; taken to 4 places first it would be the
        // exact half 0.0050 and go down.
        QTest::newRow("withholding, no early rounding") << QVector<L>{{a("0"), a("0"), a("0,01")}} << "49,9999"
                                                        << QStringList{"0", "0", "0,01", "0", "0,01", "0", "0,01"};
    }
    void documentTotals()
    {
        QFETCH(QVector<MoneyRules::TotalsLine>, lines);
        QFETCH(QString, tevkifat);
        QFETCH(QStringList, shown);
        // The withholding percent goes in as an Amount, so a fraction such as 49,9999 reaches
        // documentTotals whole.
        const MoneyRules::DocumentTotals t = MoneyRules::documentTotals(lines, Amount::parseTurkish(tevkifat));
        // The order here matches the shown column comment, and the loop below depends on it.
        const QList<Amount> got{t.araToplam, t.iskontoTutari, t.kdv, t.iskontoSonrasi, t.genelToplam, t.tevkifEdilen, t.beyanEdilen};
        // The loop runs over shown.size(); every row gives all seven values.
        for (int i = 0; i < shown.size(); ++i)
            QCOMPARE(got[i], Amount::parseTurkish(shown[i]));
    }

    // Each total to two decimals from its exact sum, half away from zero, as the labels show "#,##0.00".
    void quickSaleTotals_data()
    {
        using L = MoneyRules::TotalsLine;
        QTest::addColumn<QVector<L>>("lines");
        QTest::addColumn<QStringList>("shown");   // Ara Toplam, KDV, TOPLAM
        // Exact sums first: Ara Toplam 152.5424 + 100 = 252.5424 gives 252.54, KDV 27.4576 +
        // 8.0049 = 35.4625 gives 35.46, and TOPLAM 288.0049 gives 288.
        QTest::newRow("below the half") << QVector<L>{{a("152,5424"), a("0"), a("27,4576")}, {a("100"), a("0"), a("8,0049")}}
                                        << QStringList{"252,54", "35,46", "288"};
        // TOPLAM comes from the exact 1480.2539 + 266.4457 = 1746.6996 and rounds to 1746.70.
        QTest::newRow("1.746,70 from 1746,6996") << QVector<L>{{a("1480,2539"), a("0"), a("266,4457")}}
                                                 << QStringList{"1480,25", "266,45", "1746,7"};
        QTest::newRow("91,00 from 90,999") << QVector<L>{{a("45,4995"), a("0"), a("0")}, {a("45,4995"), a("0"), a("0")}}
                                           << QStringList{"91", "0", "91"};
        // Unlike yuvarla, an exact half here goes away from zero: 10.005 gives 10.01 and 0.005
        // gives 0.01.
        QTest::newRow("an exact half goes up") << QVector<L>{{a("10,005"), a("0"), a("0,0050")}} << QStringList{"10,01", "0,01", "10,01"};
        // A negative half also goes away from zero, so -10.005 gives -10.01.
        QTest::newRow("a refund's half goes down") << QVector<L>{{a("-10,005"), a("0"), a("0")}} << QStringList{"-10,01", "0", "-10,01"};
    }
    void quickSaleTotals()
    {
        QFETCH(QVector<MoneyRules::TotalsLine>, lines);
        QFETCH(QStringList, shown);
        // quickSaleTotals takes no withholding, only the lines.
        const auto t = MoneyRules::quickSaleTotals(lines);
        QCOMPARE(t.araToplam, Amount::parseTurkish(shown[0]));
        QCOMPARE(t.kdv, Amount::parseTurkish(shown[1]));
        QCOMPARE(t.toplam, Amount::parseTurkish(shown[2]));
    }

    void quickSalePayment_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("kept");
        // Every row fits remaining = total − cash − card when positive, change = cash + card −
        // total when positive, and kept = cash − change. For example: 90 paid with 10 cash and 100
        // card leaves change 20 and kept 10 − 20 = −10.
        QTest::newRow("change of 10") << "90" << "100" << "0" << "0" << "10" << "90";
        QTest::newRow("cash and card cover it") << "90" << "50" << "40" << "0" << "0" << "50";
        QTest::newRow("card only") << "90" << "0" << "90" << "0" << "0" << "0";
        QTest::newRow("part open") << "90" << "30" << "0" << "60" << "0" << "30";
        // The kuruş row checks that 0.1 + 0.2 matches 0.3 exactly, with no leftover remaining or
        // change.
        QTest::newRow("kuruş exact") << "0,3" << "0,1" << "0,2" << "0" << "0" << "0,1";
        QTest::newRow("card above the total") << "90" << "10" << "100" << "0" << "20" << "-10";
    }
    void quickSalePayment()
    {
        QFETCH(QString, total);
        QFETCH(QString, cash);
        QFETCH(QString, card);
        // The expected columns are fetched only after the call; QFETCH order does not matter
        // within a data row.
        const auto p = MoneyRules::quickSalePayment(Amount::parseTurkish(total), Amount::parseTurkish(cash), Amount::parseTurkish(card));
        QFETCH(QString, remaining);
        QFETCH(QString, change);
        QFETCH(QString, kept);
        QCOMPARE(p.remaining, Amount::parseTurkish(remaining));
        QCOMPARE(p.change, Amount::parseTurkish(change));
        QCOMPARE(p.cashKept, Amount::parseTurkish(kept));
    }

    void lineAmounts_data()
    {
        QTest::addColumn<int>("rule");   // 0 quick sale, 1 sales screen
        QTest::addColumn<QVariantList>("values");   // miktar, temelmiktar, kdv, iskonto, fiyat, kdvdh
        // Doubles, compared below within 1e-6, because these rules work in double and not in
        // Amount.
        QTest::addColumn<QList<double>>("expected");   // sadet, iskontotutari, kdvtutari, aratoplam
        const QVariant null;
        const QVariant haric = QStringLiteral("HARİÇ");
        // sadet is 2 × 1 = 2. iskontotutari holds the typed 10. aratoplam 152.542373 is (200 − 20)
        // / 1.18, and the quick-sale VAT 27.457627 is 180 minus that.
        QTest::newRow("quick, included, 10% off") << 0 << QVariantList{2, 1, "18", 10, 100, null} << QList<double>{2, 10, 27.457627, 152.542373};
        // Same line, sales-screen rule: aratoplam matches the quick sale, but the VAT 47.457627 is
        // 200 − 152.542373.
        QTest::newRow("sales, included, 10% off") << 1 << QVariantList{2, 1, "18", 10, 100, null} << QList<double>{2, 10, 47.457627, 152.542373};
        QTest::newRow("quick, excluded") << 0 << QVariantList{2, 1, "18", 10, 100, haric} << QList<double>{2, 10, 32.4, 180};
        // With HARİÇ, VAT is 180 × 0.18 = 32.4 under both rules, while aratoplam is 180 for the
        // quick sale and 200 for the sales screen.
        QTest::newRow("sales, excluded") << 1 << QVariantList{2, 1, "18", 10, 100, haric} << QList<double>{2, 10, 32.4, 200};
        QTest::newRow("rate 8 is 08") << 0 << QVariantList{1, 1, "8", 0, 100, null} << QList<double>{1, 0, 7.407407, 92.592593};
        // A discount of 0.4 is kept in iskontotutari but does not lower the base: 100 / 1.18 =
        // 84.745763.
        QTest::newRow("discount below a half not applied") << 0 << QVariantList{1, 1, "18", 0.4, 100, null} << QList<double>{1, 0.4, 15.254237, 84.745763};
        // A null multiplier zeroes every output, sadet included.
        QTest::newRow("no multiplier") << 0 << QVariantList{2, null, "18", 0, 100, null} << QList<double>{0, 0, 0, 0};
        // A null quantity counts as 1: 1 × 100 = 100 excluded, VAT 18.
        QTest::newRow("no quantity is one") << 1 << QVariantList{null, 1, "18", 0, 100, haric} << QList<double>{1, 0, 18, 100};
        // The text "12.0000" reads as 12, so sadet = 3 × 12 = 36, and 36 × 10 = 360 gives 360 /
        // 1.18 = 305.084746.
        QTest::newRow("decimal multiplier text") << 0 << QVariantList{3, "12.0000", "18", 0, 10, null} << QList<double>{36, 0, 54.915254, 305.084746};
    }
    void lineAmounts()
    {
        QFETCH(int, rule);
        QFETCH(QVariantList, values);
        QFETCH(QList<double>, expected);
        const auto l = LineAmounts::read(values[0], values[1], values[2], values[3], values[4], values[5]);
        const auto r = LineAmounts::compute(l, rule == 0 ? LineAmounts::Rule::QuickSale : LineAmounts::Rule::SalesScreen);
        const QList<double> got{r.sadet, r.iskontotutari, r.kdvtutari, r.aratoplam};
        // The failure message names the index and prints the value to 8 places, so a drift beyond
        // 1e-6 can be seen.
        for (int i = 0; i < 4; ++i)
            QVERIFY2(qAbs(got[i] - expected[i]) < 1e-6, qPrintable(QStringLiteral("%1: %2").arg(i).arg(got[i], 0, 'f', 8)));
    }

    // The rate every path reads from a line or a card: none is no VAT, anything else a whole number.
    void vatRate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rate");   // -1: refused
        // Empty or blank text means no VAT and gives 0; "18.0000", a DECIMAL as text, is taken as
        // 18.
        QTest::newRow("empty is no VAT") << "" << 0;
        QTest::newRow("blank is no VAT") << "  " << 0;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("two digits below ten") << "08" << 8;
        QTest::newRow("whole") << "20" << 20;
        QTest::newRow("from a DECIMAL") << "18.0000" << 18;
        // A fraction, a negative, a percent sign and words are refused, all with the same message.
        QTest::newRow("fraction") << "7.5" << -1;
        QTest::newRow("negative") << "-8" << -1;
        QTest::newRow("percent sign") << "%18" << -1;
        QTest::newRow("words") << "on sekiz" << -1;
    }
    void vatRate()
    {
        QFETCH(QString, text);
        QFETCH(int, rate);
        // A non-negative expected rate is compared directly; the -1 rows go on to expect a
        // DbError.
        if (rate >= 0) {
            QCOMPARE(LineAmounts::vatRate(text), qint64(rate));
            return;
        }
        try {
            LineAmounts::vatRate(text);
            QFAIL("the rate was taken");
        } catch (const DbError& e) {
            // The text is compared in full, because it is what the cashier reads.
            QCOMPARE(e.text(), QStringLiteral("\"KDV\" alanına KDV oranını tam sayı olarak yazınız (örnek: 20); KDV'siz satırda boş bırakınız."));
        }
    }

    // What the cashier reads when a line cannot be computed: the box and what to type there.
    void lineAmountsRefuse_data()
    {
        QTest::addColumn<QVariantList>("values");   // miktar, temelmiktar, kdv, iskonto, fiyat, kdvdh
        QTest::addColumn<QString>("message");
        const QString rate = QStringLiteral("\"KDV\" alanına KDV oranını tam sayı olarak yazınız (örnek: 20); KDV'siz satırda boş bırakınız.");
        const QString multiplier = QStringLiteral("\"Temel Miktar\" alanına bir tam sayı yazınız (örnek: 1 veya 12).");
        // A rate that is not a whole number gets the KDV box message, whether it is letters,
        // negative or fractional.
        QTest::newRow("rate not a number") << QVariantList{1, 1, "abc", 0, 100, QVariant()} << rate;
        QTest::newRow("negative rate") << QVariantList{1, 1, "-5", 0, 100, QVariant()} << rate;
        QTest::newRow("fractional rate") << QVariantList{1, 1, "7.5", 0, 100, QVariant()} << rate;
        // A fractional or too large multiplier gets the Temel Miktar message; "1e300" parses as a
        // number but is still refused.
        QTest::newRow("fractional multiplier") << QVariantList{1, "1.5", "18", 0, 100, QVariant()} << multiplier;
        QTest::newRow("huge multiplier") << QVariantList{1, "1e300", "18", 0, 100, QVariant()} << multiplier;
        // Quantity, discount and price each get a message naming their own box.
        QTest::newRow("quantity not a number") << QVariantList{"abc", 1, "18", 0, 100, QVariant()}
                                               << "\"Miktar\" alanına geçerli bir sayı yazınız (örnek: 2 veya 2,5).";
        QTest::newRow("discount not a number") << QVariantList{1, 1, "18", "on", 100, QVariant()}
                                               << "\"İskonto\" alanına geçerli bir sayı yazınız (örnek: 2 veya 2,5).";
        QTest::newRow("price not a number") << QVariantList{1, 1, "18", 0, "yüz", QVariant()}
                                            << "\"Fiyat\" alanına geçerli bir tutar yazınız (örnek: 1.500,50).";
    }
    void lineAmountsRefuse()
    {
        QFETCH(QVariantList, values);
        QFETCH(QString, message);
        try {
            // Only read is called; refusal happens while the raw values are read, before any
            // compute.
            LineAmounts::read(values[0], values[1], values[2], values[3], values[4], values[5]);
            QFAIL("the line was read");
        } catch (const DbError& e) {
            QCOMPARE(e.text(), message);
        }
    }

    // A card without a rate carries no VAT on the line rules either.
    void lineAmountsWithoutARate()
    {
        // The QString() rate with DAHİL gives VAT 0 under both rules, and aratoplam stays 2 × 100
        // = 200, not divided by any rate.
        const auto line = LineAmounts::read(2, 1, QString(), 0, 100, QStringLiteral("DAHİL"));
        for (const auto rule : {LineAmounts::Rule::QuickSale, LineAmounts::Rule::SalesScreen}) {
            const LineAmounts::Result r = LineAmounts::compute(line, rule);
            QCOMPARE(r.kdvtutari, 0.0);
            QCOMPARE(r.aratoplam, 200.0);
        }
    }

    // The words of an exact amount; the double callers' cases are in the amount-in-words test of the app.
    void amountInWords_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("words");
        // Kind 1 writes TL and KR. The mode 1 row expects upper case, with a lone thousand written
        // without "bir".
        QTest::newRow("whole and cents") << 1 << 0 << "1,5" << "bir  TL  elli  KR ";
        QTest::newRow("lone bin upper") << 1 << 1 << "1000" << "BİN TL ";
        // Kuruş follow half-to-even: 0.005 gives 0 and empty text, 0.015 gives 2, and 0.0051,
        // above the half, gives 1.
        QTest::newRow("half a cent to even") << 1 << 0 << "0,005" << "";
        QTest::newRow("a half above even") << 1 << 0 << "0,015" << "iki  KR ";
        QTest::newRow("beyond the half") << 1 << 0 << "0,0051" << "bir  KR ";
        // 1.995 rounds to 200 kuruş, which carry into 2 TL with no kuruş part.
        QTest::newRow("100 kuruş carried") << 1 << 0 << "1,995" << "iki  TL ";
        // A negative amount gives empty text.
        QTest::newRow("negative") << 1 << 0 << "-5" << "";
        // Kind 3 writes EURO and Euro CENT; this row checks the largest amount parseTurkish is
        // given here in full words.
        QTest::newRow("largest amount") << 3 << 0 << "922.337.203.685.477,5807"
                                        << "dokuz yüz yirmi iki trilyon üç yüz otuz yedi milyar iki yüz üç milyon altı yüz "
                                           "seksen beş bin dört yüz yetmiş yedi  EURO  elli sekiz  Euro CENT ";
    }
    void amountInWords()
    {
        QFETCH(int, kind);
        QFETCH(int, mode);
        QFETCH(QString, amount);
        QFETCH(QString, words);
        QCOMPARE(AmountInWords::tutariyaziyacevir(kind, mode, Amount::parseTurkish(amount)), words);
    }

    // The currency pair is one for the program: a call with another kind keeps the last pair.
    void currencyPairIsKept()
    {
        // Order matters. After the reset, kind 0 writes no currency. The kind 2 call returns empty
        // text for an empty Amount, yet the kind 9 call after it still writes dollar words.
        AmountInWords::resetCurrency();
        QCOMPARE(AmountInWords::tutariyaziyacevir(0, 0, a("5")), QStringLiteral("beş "));
        QCOMPARE(AmountInWords::tutariyaziyacevir(2, 0, Amount()), QString());
        QCOMPARE(AmountInWords::tutariyaziyacevir(9, 0, a("5,25")), QStringLiteral("beş  DOLAR  yirmi beş  Dolar CENT "));
    }
};

// Runs the test without a GUI application.
QTEST_GUILESS_MAIN(MoneyRulesTest)
#include "tst_moneyrules.moc"
