#include "app/recordhelpers.h"

#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "postings/recordroutines.h"
#include "postings/session.h"
#include "postings/statements.h"

#include <QDateTime>
#include <QDialog>
#include <memory>
#include <stdexcept>

namespace {
void setFormProperty(QWidget& form, const char* name, const QVariant& value)
{
    // A form without the declared property would silently get a dynamic one it never reads.
    if (form.metaObject()->indexOfProperty(name) < 0)
        throw std::logic_error(QStringLiteral("%1 has no property %2")
                                   .arg(QString::fromLatin1(form.metaObject()->className()), QString::fromLatin1(name))
                                   .toStdString());
    form.setProperty(name, value);
}
}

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

    std::unique_ptr<QWidget> form(FormRegistry::instance().create(className));
    if (!form)
        return;   // not built yet
    auto* dialog = qobject_cast<QDialog*>(form.get());
    if (!dialog)
        throw std::logic_error((className + QStringLiteral(" is not a dialog")).toStdString());
    if (customerId != QLatin1String("0"))
        setFormProperty(*form, "cariid", customerId);
    setFormProperty(*form, "faturatur", 1);
    Dialogs::execModal(*dialog);
}
