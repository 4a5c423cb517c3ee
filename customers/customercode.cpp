#include "customers/customercode.h"

#include "app/companystatements.h"
#include "app/conversions.h"
#include "app/tdm.h"
#include "app/workstationsettings.h"
#include "platform/dberror.h"
#include "platform/likepattern.h"
#include "platform/turkishformats.h"
#include "postings/postingretry.h"
#include "postings/session.h"

#include <QSet>
#include <QSqlQuery>
#include <stdexcept>

namespace {
// The codes held under the prefix, in upper case, as the Turkish collation compares them.
QSet<QString> heldCodes(Dataset& q, const QString& prefix)
{
    q.reopen(QStringLiteral("Select cari_kodu from cari where cari_kodu like :kod"),
             {{QStringLiteral("kod"), LikePattern::literal(prefix) + QLatin1Char('%')}});
    QSet<QString> held;
    for (q.first(); !q.eof(); q.next())
        held.insert(TurkishFormat::toUpper(q.field(QStringLiteral("cari_kodu")).asString()));
    q.close();
    return held;
}
}

QString CustomerCode::sixDigits(qint64 number)
{
    return QString::number(number).rightJustified(6, QLatin1Char('0')).left(6);
}

namespace {
// The reads of the numbering on a dataset of their own on the company connection.
struct CompanyScratch : Dataset {
    CompanyScratch() : Dataset(QStringLiteral("carikodu")) { setConnectionName(Tdm::MyConnection1); }
};
}

QString CustomerCode::next()
{
    CompanyScratch q;
    return next(q);
}

QString CustomerCode::next(Dataset& scratch)
{
    const QString prefix = WorkstationSettings().read(QStringLiteral("Program"), QStringLiteral("carikod"));
    const qint64 last = soncarikod(scratch);
    QString digits = sixDigits(last < 0 ? 0 : last + 1);

    const QSet<QString> held = heldCodes(scratch, prefix);
    // Every step moves past one held code, so one more step than there are codes always suffices,
    // unless the six digits wrap round (999999 + 1 is cut to 100000) into codes that are all held.
    for (qsizetype step = 0; step <= held.size() + 1; ++step) {
        const QString code = prefix + digits;
        if (digits.toLongLong() >= 1 && !held.contains(TurkishFormat::toUpper(code)))
            return code;
        digits = sixDigits(digits.toLongLong() + 1);
    }
    throw std::runtime_error(
        QStringLiteral("\"%1\" önekiyle verilebilecek boş bir cari kodu kalmadı. Lütfen ayarlardan cari kod önekini "
                       "değiştiriniz.")
            .arg(prefix)
            .toStdString());
}

bool CustomerCode::taken(const QString& code)
{
    return companyStatements()
        .first({QStringLiteral("Select id  from cari where Id is not null"), QStringLiteral(" and  cari_kodu =:kod")},
               {{QStringLiteral("kod"), code}})
        .has_value();
}

namespace {
// The unique key of live customer codes refused the insert.
bool codeClash(const DbError& e)
{
    return e.code() == 1062 && e.text().contains(QLatin1String("ux_cari_canli_cari_kodu"));
}
}

QString CustomerCode::saveUnderFreeCode(QString code, const std::function<void(const QString& code)>& insert, Dataset& scratch)
{
    // Each insert is a posting of its own: two workstations inserting next to each other in the unique key
    // can meet in a deadlock, and the insert is then tried once more. The next code is read outside it,
    // so it sees what the other workstation has saved meanwhile.
    const Session s = Session::at(scratch.database().connectionName(), QVariant());
    // Each clash means another workstation saved a code in between; a few rounds are plenty.
    for (int round = 0; round < 20; ++round) {
        try {
            postRetryingLockConflicts(s, [&](const Session&) { insert(code); });
            return code;
        } catch (const DbError& e) {
            if (!codeClash(e))
                throw;
        }
        code = next(scratch);
    }
    throw std::runtime_error("Cari kodu başka iş istasyonlarınca sürekli alındığı için kayıt yapılamadı. Lütfen "
                             "yeniden deneyiniz.");
}

QString CustomerCode::saveUnderFreeCode(const QString& code, const std::function<void(const QString& code)>& insert)
{
    CompanyScratch q;
    return saveUnderFreeCode(code, insert, q);
}
