#include "app/lineamounts.h"

#include "platform/dataset.h"

LineAmounts::Result LineAmounts::compute(const Dataset& line, Rule rule)
{
    const auto v = [&line](const char* field) { return line.value(QString::fromLatin1(field)); };
    return compute(read(v("miktar"), v("temelmiktar"), v("kdv"), v("iskonto"), v("fiyat"), v("kdvdh")), rule);
}

void LineAmounts::apply(Dataset& line, Rule rule)
{
    const Result r = compute(line, rule);
    line.setValue(QStringLiteral("sadet"), r.sadet);
    line.setValue(QStringLiteral("iskontotutari"), r.iskontotutari);
    line.setValue(QStringLiteral("kdvtutari"), r.kdvtutari);
    line.setValue(QStringLiteral("aratoplam"), r.aratoplam);
}
