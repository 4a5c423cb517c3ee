#include "app/recordhelpers.h"

#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/dberror.h"
#include "postings/recordroutines.h"
#include "postings/session.h"
#include "postings/statements.h"

#include <stdexcept>

RecordHelpers::RecordHelpers(Tdm& data) : dm_(data) {}

qint64 RecordHelpers::sonkayitid(Dataset& ds)
{
    ds.close();
    ds.clearSql();
    ds.clearParams();
    return RecordRoutines::sonkayitid(Statements(ds.database()));
}

void RecordHelpers::kayitimzala(const QVariant& userId, const QString& table, const QString& mode, const QVariant& rowId)
{
    RecordRoutines::kayitimzala(Session::at(dm_.connection().connectionName(), userId), table, mode, rowId);
}

void RecordHelpers::kasabankabagla(const QVariant& linkedId, const QString& table, const QString& kind, const QVariant& rowId)
{
    RecordRoutines::kasabankabagla(Statements(dm_.connection()), linkedId, table, kind, rowId);
}

void RecordHelpers::yuruyenbakiye(const QVariant& customerId)
{
    RecordRoutines::yuruyenbakiye(Statements(dm_.connection()), customerId);
    if (dm_.anacarihareket.isOpen()) {
        try {
            dm_.anacarihareket.refresh();
        } catch (const std::exception&) {
            // The balance is written; a stale list on the main window is only a display matter.
        }
    }
}

double RecordHelpers::stokfiyatgetir(const QVariant& stockId, const QString& title)
{
    return RecordRoutines::stokfiyatgetir(Statements(dm_.connection()), stockId, title);
}

void RecordHelpers::formyonlendir(const QString& mode, const QString& customerId)
{
    QString className;
    if (mode == QLatin1String("1"))
        className = QStringLiteral("Tsatisform");
    else if (mode == QLatin1String("2"))
        className = QStringLiteral("Tfaturaform");
    else
        return;

    QVariantMap fields{{QStringLiteral("faturatur"), 1}};
    if (customerId != QLatin1String("0"))
        fields.insert(QStringLiteral("cariid"), customerId);
    FormRegistry::instance().open(className, nullptr, fields);
}
