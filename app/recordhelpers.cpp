#include "app/recordhelpers.h"

#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/transaction.h"
#include "platform/turkishformats.h"

#include <QDateTime>
#include <QDialog>
#include <QRegularExpression>
#include <QtDebug>
#include <memory>
#include <stdexcept>

namespace {
// Table names go into the statement text, so only plain identifiers pass.
const QString& checkedTable(const QString& table)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!identifier.match(table).hasMatch())
        throw DbError(QStringLiteral("Geçersiz tablo adı: \"%1\"").arg(table));
    return table;
}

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

QVariant RecordHelpers::kaydetveimzala(Dataset& ds, const QVariant& userId, const QString& table)
{
    if (!ds.isEditing())
        return ds.value(QStringLiteral("id"));
    const bool yeni = ds.state() == Dataset::State::Insert;
    QVariantMap yazilan;
    for (const QString& alan : ds.fieldNames())
        if (ds.isModified(alan))
            yazilan.insert(alan, ds.value(alan));
    try {
        Transaction t(dm_.connection());
        ds.post();
        const QVariant id = ds.value(QStringLiteral("id"));
        kayitimzala(userId, table, yeni ? QStringLiteral("Kayit") : QStringLiteral("Duzenle"), id);
        t.commit();
        return id;
    } catch (...) {
        // Posted but rolled back: the dataset holds a row the database does not. A refused post left
        // the row in edit as it was.
        if (!ds.isEditing()) {
            try {
                ds.refresh();   // the list as it is stored (a lost session is opened again first)
            } catch (const std::exception& e) {
                qWarning().noquote() << ds.name() << "yeniden okunamadı:" << e.what();
            }
            runGuarded([&] {
                yeni ? ds.insert() : ds.edit();
                for (auto it = yazilan.cbegin(); it != yazilan.cend(); ++it)
                    ds.setValue(it.key(), it.value());
            });
        }
        throw;
    }
}

qint64 RecordHelpers::sonkayitid(Dataset& ds)
{
    ds.close();
    ds.clearSql();
    ds.clearParams();
    try {
        ds.setSql(QStringLiteral("SELECT @@IDENTITY"));
        ds.open();
        ds.first();
        const qint64 id = ds.field(ds.fieldNames().first()).asInteger();
        ds.close();
        ds.clearSql();
        return id;
    } catch (...) {
        ds.close();
        ds.clearSql();
        throw;
    }
}

void RecordHelpers::kayitimzala(const QVariant& userId, const QString& table, const QString& mode, const QVariant& rowId)
{
    QString userColumn, stampColumn;
    if (mode == QLatin1String("Kayit")) {
        userColumn = QStringLiteral("kaydeden");
        stampColumn = QStringLiteral("kayittarihi");
    } else if (mode == QLatin1String("Duzenle")) {
        userColumn = QStringLiteral("degistiren");
        stampColumn = QStringLiteral("degistirmetarihi");
    } else {
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();   // one reading, so midnight cannot split it
    const QString stamp = TurkishFormat::shortDate(now.date()) + QLatin1Char(' ') + TurkishFormat::longTime(now.time());

    Dataset& q = dm_.islemquery;
    q.close();
    q.clearParams();
    q.setSql({QStringLiteral("Update ") + checkedTable(table) + QStringLiteral(" set "),
              QStringLiteral("  ") + userColumn + QStringLiteral("=:kullanici,"),
              QStringLiteral("  ") + stampColumn + QStringLiteral("=:tarih"),
              QStringLiteral(" Where id=:id")});
    q.param(QStringLiteral("kullanici")) = userId;
    q.param(QStringLiteral("tarih")) = stamp;
    q.param(QStringLiteral("id")) = rowId;
    q.exec();
}

void RecordHelpers::kasabankabagla(const QVariant& linkedId, const QString& table, const QString& kind, const QVariant& rowId)
{
    QString column;
    if (kind == QLatin1String("Banka"))
        column = QStringLiteral("bankaid");
    else if (kind == QLatin1String("Kasa"))
        column = QStringLiteral("kasaid");
    else
        throw std::invalid_argument(QStringLiteral("Bilinmeyen bağlantı türü: \"%1\"").arg(kind).toStdString());

    Dataset& q = dm_.islemquery;
    q.close();
    q.clearParams();
    q.setSql({QStringLiteral("Update ") + checkedTable(table) + QStringLiteral(" set "),
              QStringLiteral("  ") + column + QStringLiteral("=:bagli"),
              QStringLiteral(" Where id=:id")});
    q.param(QStringLiteral("bagli")) = linkedId;
    q.param(QStringLiteral("id")) = rowId;
    q.exec();
}

void RecordHelpers::yuruyenbakiye(const QVariant& customerId)
{
    // One statement: id order is the running-balance order, not the date order; the customer row joins
    // only the last movement, so a customer without movements matches nothing.
    Dataset& q = dm_.yuruyenbakiyequery;
    q.close();
    q.clearParams();
    q.setSql({QStringLiteral("update carihareketler h"),
              QStringLiteral(" join (select id, cari, tarih,"),
              QStringLiteral("   sum(coalesce(borc,0) - coalesce(alacak,0)) over (order by id rows between unbounded preceding and current row) as yb,"),
              QStringLiteral("   row_number() over (order by id desc) as sondan"),
              QStringLiteral("   from carihareketler where cari=:cid) r on r.id=h.id"),
              QStringLiteral(" left join cari c on c.id=r.cari and r.sondan=1"),
              QStringLiteral(" set h.bakiye=r.yb,"),
              QStringLiteral("  h.ba=case when r.yb<0 then :alacakli when r.yb=0 then :sifir else :borclu end,"),
              QStringLiteral("  c.sonislemtarihi=r.tarih")});
    q.param(QStringLiteral("cid")) = customerId;
    q.param(QStringLiteral("alacakli")) = QStringLiteral("Alacaklı");
    q.param(QStringLiteral("sifir")) = QStringLiteral("Sıfır");
    q.param(QStringLiteral("borclu")) = QStringLiteral("Borçlu");
    q.exec();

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
    Dataset& q = dm_.islemquery;
    q.close();
    q.clearParams();
    q.setSql({QStringLiteral(" Select * from stokfiyatlar where id is not null"), QStringLiteral(" and stokid= :stid")});
    q.param(QStringLiteral("stid")) = stockId;
    // A title finds its price of either kind, so a purchase title on a purchase invoice gives the purchase price.
    if (!title.isEmpty()) {
        q.addSql(QStringLiteral(" and fiyatbaslik= :fbaslik"));
        q.param(QStringLiteral("fbaslik")) = title;
    } else {
        q.addSql(QStringLiteral(" and tur=2"));
    }
    q.addSql(QStringLiteral(" order by id"));
    q.open();
    return q.isEmpty() ? 0.0 : q.field(QStringLiteral("fiyat")).asFloat();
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
