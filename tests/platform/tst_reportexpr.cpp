/*
 * Checks the expressions that text objects evaluate inside brackets. summary() builds a
 * one-summary-band report over the three rows of rows(), runs it and returns the printed texts
 * joined with |. The data-driven cases cover exact decimal arithmetic, operator precedence,
 * four-place rounding, conditional SUM, case rules for names and values, and brackets that stay
 * literal text. A separate test checks that group and page footers sum only their own rows. The
 * last test checks the Turkish errors that bad calculations raise as ReportError.
 */
#include "platform/report/reportengine.h"
#include "platform/report/reporterror.h"
#include "platform/report/reportxml.h"
#include "tests/support/reportfixtures.h"

#include <QTest>

namespace {
// Column order matches the values in rows().
const QStringList kFields{QStringLiteral("tutar"), QStringLiteral("kdv"), QStringLiteral("miktar"), QStringLiteral("islem"),
                          QStringLiteral("ad")};

// Amounts as DECIMAL text, doubles and integers; the last row is the one fields in the summary read.
QVector<QVariantList> rows()
{
    // Totals: tutar 100.5 + 40 + 0.1 = 140.6, kdv 18.09 + 7.2 + 0.2 = 25.49, miktar 3 + 2 + 0 = 5.
    // Plain fields in the summary read row 3.
    return {{QStringLiteral("100.5000"), 18.09, 3, QStringLiteral("GELİR"), QStringLiteral("Çay")},
            {40, QStringLiteral("7.2000"), 2, QStringLiteral("GİDER"), QStringLiteral("Kira")},
            {QStringLiteral("0.1000"), 0.2, 0, QStringLiteral("GELİR"), QStringLiteral("Şeker")}};
}

// The texts the summary band prints after the rows of `s`, the text object holding `content`.
QString summary(const QString& content, const QString& format, const QHash<QString, ReportDataSource*>& extra = {})
{
    const QString xml = QStringLiteral(R"(<report><page paper="A4">
        <band type="masterData" name="Ana" height="5" dataset="s"/>
        <band type="summary" height="6"><text x="0" y="0" width="190" height="6" format="%1">%2</text></band>
      </page></report>)")
                            .arg(format.toHtmlEscaped(), content.toHtmlEscaped());
    const ReportDocument doc = ReportXml::read(xml.toUtf8(), QStringLiteral("hesap.fr3"));
    ReportTable table(kFields, rows());
    QHash<QString, ReportDataSource*> sources = extra;
    // Extra sources go in first and "s" is inserted last, so the table always wins under that
    // name.
    sources.insert(QStringLiteral("s"), &table);
    const RenderedReport out = ReportEngine(doc, sources).run();
    QStringList texts;
    // value(0) yields an empty page when nothing was rendered; only text items are collected.
    for (const RenderedItem& item : out.value(0).items)
        if (item.kind == RenderedItem::Kind::Text)
            texts << item.text;
    return texts.join(QLatin1Char('|'));
}
}

class ReportExprTest : public QObject {
    Q_OBJECT

private slots:
    void calculationsPrintExactlyInTheObjectsFormat_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        // 140.6 + 25.49 = 166.09.
        QTest::newRow("sum plus sum") << R"([SUM(s."tutar") + SUM(s."kdv")])" << "#,##0.00" << "166,09";
        // From the last row, 0.1 + 0.2 gives exactly 0.3; with no format, no trailing zeros print.
        QTest::newRow("fields add exactly") << R"([s."tutar" + s."kdv"])" << "" << "0,3";
        // 140.6 − 25.49 × 2 = 140.6 − 50.98 = 89.62.
        QTest::newRow("times before minus") << R"([SUM(s."tutar") - SUM(s."kdv") * 2])" << "#,##0.00" << "89,62";
        // (140.6 − 25.49) × 2 = 115.11 × 2 = 230.22.
        QTest::newRow("parentheses first") << R"([(SUM(s."tutar") - SUM(s."kdv")) * 2])" << "#,##0.00" << "230,22";
        // (140.6 − 100) − 40 = 0.6; grouping from the right would give 80.6.
        QTest::newRow("left to right") << R"([SUM(s."tutar") - 100 - 40])" << "" << "0,6";
        // 140.6 / 3 = 46.8666…, kept to four places with the last digit rounded up.
        QTest::newRow("division keeps four places") << R"([SUM(s."tutar") / 3])" << "" << "46,8667";
        // −5 / 80000 = −0.0000625, which rounds to −0.0001 instead of dropping to zero.
        QTest::newRow("division rounds half away") << R"([-SUM(s."miktar") / 80000])" << "" << "-0,0001";
        // −5 × 0.1 × 0.0001 = −0.00005, exactly half of the fourth place, rounded away from zero.
        QTest::newRow("product rounds half away") << R"([-SUM(s."miktar") * 0.1 * 0.0001])" << "" << "-0,0001";
        // 140.6 × 0.18 = 25.308, printed as 25,31; the text after the number pattern in the format
        // prints as is.
        QTest::newRow("decimal literal") << R"([SUM(s."tutar") * 0.18])" << "#,##0.00 TL" << "25,31 TL";
        QTest::newRow("unary minus") << R"([-SUM(s."miktar") + 1])" << "" << "-4";
        QTest::newRow("mixed with text") << R"(Net: [SUM(s."tutar") - SUM(s."kdv")] TL, [Page])" << "#,##0.00"
                                         << "Net: 115,11 TL, 1";
        // Function, dataset and field names match regardless of case.
        QTest::newRow("names in any case") << R"([sum(S."TUTAR") * 1])" << "" << "140,6";
        // Only the GELİR rows count: 100.5 + 0.1 = 100.6.
        QTest::newRow("conditional sum") << R"([SUM(s."tutar", s."islem" = 'GELİR')])" << "#,##0.00" << "100,60";
        QTest::newRow("income less expense")
            << R"([SUM(s."tutar", s."islem" = 'GELİR') - SUM(s."tutar", s."islem" = 'GİDER')])" << "#,##0.00" << "60,60";
        // Only row 2 has miktar 2, so the sum is its 40.
        QTest::newRow("condition on a number") << R"([SUM(s."tutar", s."miktar" = 2)])" << "#,##0.00" << "40,00";
        // Text values compare case-sensitively, so lower-case gelir matches no row and the sum is
        // zero.
        QTest::newRow("condition matching no row") << R"([SUM(s."tutar", s."islem" = 'gelir')])" << "#,##0.00" << "0,00";
        // The ] inside the quoted value doesn't close the bracket. No ad equals a]b, and the
        // second bracket prints the last row's name.
        QTest::newRow("bracket inside the value") << R"([SUM(s."tutar", s."ad" = 'a]b')] [s."ad"])" << "#,##0.00"
                                                  << "0,00 Şeker";
        // The last row has miktar 0, so the bracket prints nothing and the text around it remains.
        QTest::newRow("division by zero prints nothing") << R"(Oran: [s."tutar" / s."miktar"].)" << "" << "Oran: .";
        // Brackets without a dataset-qualified field are printed literally, even where they would
        // parse as arithmetic.
        QTest::newRow("no field, no expression") << "[1/2] [ÖNEMLİ] [Ali'nin] [s.\"ad\"] [a - b]" << "#,##0.00"
                                                 << "[1/2] [ÖNEMLİ] [Ali'nin] Şeker [a - b]";
        // A trailing operator, or a SUM condition with no comparison, leaves the bracket as typed
        // instead of raising.
        QTest::newRow("incomplete stays as typed") << R"([s."tutar" *] [SUM(s."tutar", s."ad")])" << ""
                                                   << R"([s."tutar" *] [SUM(s."tutar", s."ad")])";
    }

    void calculationsPrintExactlyInTheObjectsFormat()
    {
        QFETCH(QString, content);
        QFETCH(QString, format);
        QFETCH(QString, shown);
        QCOMPARE(summary(content, format), shown);
    }

    // Group footers and page footers add their own rows, with or without a condition.
    void conditionalSumsFollowTheirBand()
    {
        const ReportDocument doc = ReportXml::read(R"(<report><page paper="A4">
            <band type="groupHeader" name="G" height="5" data="Ana" field="islem"/>
            <band type="masterData" name="Ana" height="5" dataset="s"/>
            <band type="groupFooter" height="5" group="G"><text x="0" y="0" width="90" height="5">[s."islem"] [SUM(s."miktar", s."ad" = 'Kira') + SUM(s."miktar")]</text></band>
            <band type="pageFooter" height="5"><text x="0" y="0" width="90" height="5">[SUM(s."miktar", s."islem" = 'GELİR') * 10]</text></band>
          </page></report>)",
                                                   QStringLiteral("grup.fr3"));
        // Reordered so equal islem values are adjacent: GELİR (Çay, Şeker), then GİDER (Kira).
        ReportTable table(kFields, {rows()[0], rows()[2], rows()[1]});   // sorted by islem
        const RenderedReport out = ReportEngine(doc, {{QStringLiteral("s"), &table}}).run();
        QStringList texts;
        for (const RenderedItem& item : out.value(0).items)
            if (item.kind == RenderedItem::Kind::Text)
                texts << item.text;
        // GELİR has no Kira row, so it prints 0 + (3 + 0) = 3. GİDER prints 2 + 2 = 4. The page
        // footer prints (3 + 0) × 10 = 30. Each group footer sums only its own group's rows.
        QCOMPARE(texts, (QStringList{QStringLiteral("GELİR 3"), QStringLiteral("GİDER 4"), QStringLiteral("30")}));
    }

    void badCalculationsRaiseInTurkish_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unknown field in a calculation") << R"([SUM(s."tutar") + s."fiyat"])" << "\"s\" veri kümesinde \"fiyat\" alanı yok";
        QTest::newRow("unknown dataset in a calculation") << R"([1 + SUM(x."tutar")])" << "\"x\" veri kümesi tanımlı değil";
        QTest::newRow("unknown field in a condition") << R"([SUM(s."tutar", s."tur" = 'A')])" << "\"tur\" alanı yok";
        QTest::newRow("condition on another dataset") << R"([SUM(s."tutar", k."ad" = 'A')])"
                                                      << "SUM koşulundaki \"k.ad\" alanı toplanan \"s\" veri kümesinden olmalı";
        // Şeker is ad in the last row, the one summary fields read.
        QTest::newRow("text in a calculation") << R"([s."ad" * 2])" << "s.\"ad\" ile hesap yapılamadı: \"Şeker\" bir sayı değil";
    }

    void badCalculationsRaiseInTurkish()
    {
        QFETCH(QString, content);
        QFETCH(QString, expected);
        ReportTable other(kFields, rows());
        try {
            // k is registered so the other-dataset condition reaches the rule about the summed
            // dataset, instead of an unknown-dataset error.
            summary(content, QString(), {{QStringLiteral("k"), &other}});
            // Reached only when no ReportError was thrown.
            QFAIL("the calculation printed");
        } catch (const ReportError& e) {
            QVERIFY2(e.text().contains(expected), qPrintable(e.text()));
        }
    }
};

QTEST_MAIN(ReportExprTest)
#include "tst_reportexpr.moc"
