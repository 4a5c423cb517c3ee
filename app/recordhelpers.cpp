#include "app/recordhelpers.h"

#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/dberror.h"
#include "platform/guarded.h"
#include "postings/postingretry.h"
#include "postings/recordroutines.h"
#include "postings/session.h"
#include "postings/statements.h"

#include <QtDebug>
#include <stdexcept>
#include <utility>

RecordHelpers::RecordHelpers(Tdm& data) : dm_(data) {}

QVariant RecordHelpers::kaydetveimzala(Dataset& ds, const QVariant& userId, const QString& table)
{
    if (!ds.isEditing())
        return ds.value(QStringLiteral("id"));
    const bool yeni = ds.state() == Dataset::State::Insert;
    QVariantMap yazilan;
    for (const QString& alan : ds.fieldNames())
        if (ds.isModified(alan))
            yazilan.insert(alan, ds.value(alan));
    // Posted but rolled back: the dataset holds a row the database does not. The list as it is stored,
    // then the row back in edit with what was typed. A refused post left the row in edit as it was.
    const auto yaziliHalineDon = [&] {
        if (ds.isEditing())
            return;
        ds.refresh();   // (a lost session is opened again first)
        yeni ? ds.insert() : ds.edit();
        for (auto it = yazilan.cbegin(); it != yazilan.cend(); ++it)
            ds.setValue(it.key(), it.value());
    };
    QVariant id;
    bool denendi = false;
    try {
        postRetryingLockConflicts(Session::at(dm_.connection().connectionName(), userId), [&](const Session&) {
            if (std::exchange(denendi, true))
                yaziliHalineDon();   // the second try posts what was typed, as the first did
            ds.post();
            id = ds.value(QStringLiteral("id"));
            kayitimzala(userId, table, yeni ? QStringLiteral("Kayit") : QStringLiteral("Duzenle"), id);
        });
        return id;
    } catch (...) {
        if (!ds.isEditing()) {
            try {
                yaziliHalineDon();
            } catch (const std::exception& e) {
                qWarning().noquote() << ds.name() << "yeniden okunamadı:" << e.what();
                runGuarded([&] {
                    if (!ds.isEditing())
                        yeni ? ds.insert() : ds.edit();
                    for (auto it = yazilan.cbegin(); it != yazilan.cend(); ++it)
                        ds.setValue(it.key(), it.value());
                });
            }
        }
        throw;
    }
}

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

void RecordHelpers::yuruyenbakiye(const QVariant& customerId, RecordRoutines::BalanceFrom from)
{
    // The user's buttons run it on its own: a transaction of its own, started again after a deadlock.
    postRetryingLockConflicts(Session::at(dm_.connection().connectionName(), QVariant()), [&](const Session& s) {
        RecordRoutines::yuruyenbakiye(Statements(s), customerId, from);
    });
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
