/*
 * Pins down how the amount-to-words functions spell Turkish amounts. The whole part and the cents
 * are written in words, each followed by a currency chosen by kind, with cents rounded half to
 * even and casing set by mode. The three-digit and Turkish-case helpers beneath them are tested
 * too. The currency pair is state shared between calls, so init clears it before every row, and
 * the pair test sets it with a zero-amount call first.
 */
#include "app/doubleamountinwords.h"

#include <QTest>

// Lets Direction be a data column and a QFETCH type for the case-conversion rows.
Q_DECLARE_METATYPE(DoubleAmountInWords::Direction)

using namespace DoubleAmountInWords;

class TutariYaziTest : public QObject {
    Q_OBJECT
private slots:
    // The currency pair outlives each call, so without this a row would inherit the kind used by
    // the row before it.
    void init() { resetCurrency(); }

    void tutariyaziyacevir_data()
    {
        // The rows show kind 1 as TL/KR, 2 as DOLAR/Dolar CENT and 3 as EURO/Euro CENT. Mode 1 and
        // any unlisted mode such as 7 give upper case, 2 lowers the currency names as well, and 0
        // leaves them as given.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        // Zero, negative amounts and anything that rounds to no cents give an empty string, never
        // a zero in words.
        QTest::newRow("zero") << 1 << 0 << 0.0 << "";
        QTest::newRow("negative") << 1 << 0 << -5.5 << "";
        QTest::newRow("negative cents") << 1 << 1 << -0.4 << "";
        QTest::newRow("below half a cent") << 1 << 0 << 0.004 << "";
        // Cents round half to even: 0.5 cent goes to 0, 1.5 to 2, 12.5 to 12 and 13.5 to 14.
        QTest::newRow("half a cent goes to even 0") << 1 << 0 << 0.005 << "";
        QTest::newRow("one and a half cents go to even 2") << 1 << 0 << 0.015 << "iki  KR ";
        QTest::newRow("12.5 cents go to even 12") << 1 << 0 << 0.125 << "on iki  KR ";
        QTest::newRow("13.5 cents go to even 14") << 1 << 0 << 0.135 << "on dört  KR ";
        // The double nearest 2.675 lies just below it, yet the row expects the decimal half
        // rounded to even: 267.5 cents become 268, so the cents read 68 KR.
        QTest::newRow("half above a stored decimal") << 1 << 0 << 2.675 << "iki  TL  altmış sekiz  KR ";
        // Each part is its words, then the currency with a space on either side. Most words end in
        // a space, hence the double spaces, but a lone thousand is "bin" with no trailing space,
        // so 1000 leaves a single space before TL.
        QTest::newRow("lone bin upper") << 1 << 1 << 1000.0 << "BİN TL ";
        QTest::newRow("whole only") << 1 << 0 << 100.0 << "yüz  TL ";
        QTest::newRow("cents only") << 1 << 0 << 0.50 << "elli  KR ";
        QTest::newRow("whole and cents") << 1 << 0 << 1.50 << "bir  TL  elli  KR ";
        QTest::newRow("lone bin and cents") << 1 << 0 << 1500.05 << "binbeş yüz  TL  beş  KR ";
        QTest::newRow("dollar") << 2 << 0 << 12.34 << "on iki  DOLAR  otuz dört  Dolar CENT ";
        QTest::newRow("euro") << 3 << 0 << 250.01 << "iki yüz elli  EURO  bir  Euro CENT ";
        QTest::newRow("15 digits") << 1 << 0 << 123456789012345.0
                                   << "yüz yirmi üç trilyon dört yüz elli altı milyar yedi yüz seksen dokuz milyon "
                                      "on iki bin üç yüz kırk beş  TL ";
        // When rounding lifts the cents to 100, they carry into the whole part and no KR part is
        // written: 0.999 becomes 1 TL and 9.996 becomes 10 TL.
        QTest::newRow("carry from cents only") << 1 << 0 << 0.999 << "bir  TL ";
        QTest::newRow("carry on a half") << 1 << 0 << 1.995 << "iki  TL ";
        QTest::newRow("carry into the tens") << 1 << 0 << 9.996 << "on  TL ";
        QTest::newRow("carry into the thousands") << 1 << 1 << 999.999 << "BİN TL ";
        // Upper case follows the Turkish pairs: dotless ı becomes I, and i becomes İ.
        QTest::newRow("upper dotless and dotted") << 1 << 1 << 46.40 << "KIRK ALTI  TL  KIRK  KR ";
        QTest::newRow("upper i") << 1 << 1 << 8.62 << "SEKİZ  TL  ALTMIŞ İKİ  KR ";
        QTest::newRow("any other mode is upper") << 3 << 7 << 6.0 << "ALTI  EURO ";
        QTest::newRow("lower") << 2 << 2 << 3.40 << "üç  dolar  kırk  dolar cent ";
    }
    void tutariyaziyacevir()
    {
        QFETCH(int, kind);
        QFETCH(int, mode);
        QFETCH(double, amount);
        QTEST(DoubleAmountInWords::tutariyaziyacevir(kind, mode, amount), "words");
    }

    // The pair is set by the previous call even when that call writes nothing.
    void currencyPairStaysSet_data()
    {
        QTest::addColumn<int>("previousKind");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        // Kinds 0 and 9 reuse the pair left by the previous zero-amount call, while kind 1
        // replaces it.
        QTest::newRow("kind 0 after dollar") << 2 << 0 << 5.25 << "beş  DOLAR  yirmi beş  Dolar CENT ";
        QTest::newRow("kind 9 after euro") << 3 << 9 << 0.10 << "on  Euro CENT ";
        QTest::newRow("new kind replaces") << 2 << 1 << 7.0 << "yedi  TL ";
        // After init's reset with only kind 0 there is no pair, so the currency slots are empty
        // and only the spacing remains.
        QTest::newRow("empty before the first kind") << 0 << 0 << 5.25 << "beş  yirmi beş ";
    }
    void currencyPairStaysSet()
    {
        QFETCH(int, previousKind);
        QFETCH(int, kind);
        QFETCH(double, amount);
        QCOMPARE(DoubleAmountInWords::tutariyaziyacevir(previousKind, 0, 0.0), QString());
        QTEST(DoubleAmountInWords::tutariyaziyacevir(kind, 0, amount), "words");
    }

    void sayiyiyaziyacevir_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        // Spells only the rounded whole number: 1499.6 reads as 1500, and 0.4 rounds to nothing
        // and gives an empty string.
        QTest::newRow("zero") << 0.0 << "";
        QTest::newRow("negative") << -12.0 << "";
        QTest::newRow("rounds to zero") << 0.4 << "";
        QTest::newRow("101") << 101.0 << "yüz bir ";
        QTest::newRow("250") << 250.0 << "iki yüz elli ";
        // A thousands group of exactly one is "bin", with no "bir" and no trailing space, so it
        // runs into what follows: 1001 is "binbir " and 1500 is "binbeş yüz ". 2000 and 11000 keep
        // their count.
        QTest::newRow("1000") << 1000.0 << "bin";
        QTest::newRow("1001") << 1001.0 << "binbir ";
        QTest::newRow("1500") << 1500.0 << "binbeş yüz ";
        QTest::newRow("rounded") << 1499.6 << "binbeş yüz ";
        QTest::newRow("2000") << 2000.0 << "iki bin ";
        QTest::newRow("11000") << 11000.0 << "on bir bin ";
        QTest::newRow("100000") << 100000.0 << "yüz bin ";
        QTest::newRow("1000000") << 1000000.0 << "bir milyon ";
        QTest::newRow("1001000") << 1001000.0 << "bir milyon bin";
        QTest::newRow("1000000000") << 1e9 << "bir milyar ";
        QTest::newRow("1000000000000") << 1e12 << "bir trilyon ";
        QTest::newRow("15 digits") << 123456789012345.0
                                   << "yüz yirmi üç trilyon dört yüz elli altı milyar yedi yüz seksen dokuz milyon "
                                      "on iki bin üç yüz kırk beş ";
        // Only the last 15 digits are spelled: 1234567890123456 drops its leading 1, and 1e15
        // leaves fifteen zeros, which read as nothing.
        QTest::newRow("16 digits keep the last 15") << 1234567890123456.0
                                                    << "iki yüz otuz dört trilyon beş yüz altmış yedi milyar "
                                                       "sekiz yüz doksan milyon yüz yirmi üç bin dört yüz elli altı ";
        QTest::newRow("16 digits ending in 15 zeros") << 1e15 << "";
    }
    void sayiyiyaziyacevir()
    {
        QFETCH(double, amount);
        QTEST(DoubleAmountInWords::sayiyiyaziyacevir(amount), "words");
    }

    void ucbasamakyazi_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("words");
        // Takes three digit characters, hundreds first. A hundreds digit of 1 is plain "yüz",
        // zeros are skipped, and a non-digit in the hundreds place adds nothing.
        QTest::newRow("000") << "000" << "";
        QTest::newRow("001") << "001" << "bir ";
        QTest::newRow("010") << "010" << "on ";
        QTest::newRow("100") << "100" << "yüz ";
        QTest::newRow("101") << "101" << "yüz bir ";
        QTest::newRow("250") << "250" << "iki yüz elli ";
        QTest::newRow("999") << "999" << "dokuz yüz doksan dokuz ";
        QTest::newRow("hundreds not a digit") << "x12" << "on iki ";
    }
    void ucbasamakyazi()
    {
        QFETCH(QString, digits);
        QTEST(DoubleAmountInWords::ucbasamakyazi(digits), "words");
    }

    void turkceharfcevir_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Direction>("direction");
        QTest::addColumn<QString>("converted");
        QTest::newRow("I pairs upper") << "Iıİi" << Direction::Upper << "IIİİ";
        QTest::newRow("I pairs lower") << "Iıİi" << Direction::Lower << "ııii";
        QTest::newRow("table upper") << "ğüşiıöç" << Direction::Upper << "ĞÜŞİIÖÇ";
        QTest::newRow("table lower") << "ĞÜŞİIÖÇ" << Direction::Lower << "ğüşiıöç";
        QTest::newRow("words upper") << "Çağrı Işık" << Direction::Upper << "ÇAĞRI IŞIK";
        QTest::newRow("words lower") << "DİYARBAKIR İL" << Direction::Lower << "diyarbakır il";
        QTest::newRow("other letters") << "Euro CENT 12 x" << Direction::Lower << "euro cent 12 x";
        QTest::newRow("other letters upper") << "Dolar ê 5" << Direction::Upper << "DOLAR Ê 5";
    }
    void turkceharfcevir()
    {
        QFETCH(QString, text);
        QFETCH(Direction, direction);
        QTEST(DoubleAmountInWords::turkceharfcevir(text, direction), "converted");
    }
};

QTEST_GUILESS_MAIN(TutariYaziTest)
#include "tst_tutariyazi.moc"
