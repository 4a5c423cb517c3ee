/*
 * Builds the balance lists' statement pieces over cari and caribakiye, and rereads an open list
 * with every cari column. The select list joins the customer columns, the three totals and the
 * last movement date. withEveryColumn finds that exact text in the dataset's statement lines,
 * replaces it with the c.* form and opens a copy on the same customer.
 */
#include "app/balancetotals.h"

#include "platform/dataset.h"

namespace {
// Shared by selectList and withEveryColumn, so the narrow text searched for and the wide text put
// in differ only in the customer columns.
QString selectListOf(const QString& customerColumns)
{
    return QStringLiteral(" Select ") + customerColumns + QStringLiteral(", ") + BalanceTotals::columns()
        + QStringLiteral(", c.sonislemtarihi as tarih ");
}
}

QString BalanceTotals::columns()
{
    // A zero count gives Null, as a sum over no given amount does; a customer with only borc
    // movements gets alacak Null and borc its total.
    return QStringLiteral("if(b.alacaksayisi>0, b.alacaktoplami, null) as alacak, if(b.borcsayisi>0, b.borctoplami, null) as borc, ")
        + balance() + QStringLiteral(" as toplam");
}

QString BalanceTotals::selectList()
{
    return selectListOf(customerColumns());
}

QString BalanceTotals::customerColumns()
{
    return QStringLiteral("c.id, c.cari_kodu, c.grup, c.root, c.cari_adi, c.cari_soyadi, c.firma_adi, c.telefon, c.gsm, c.email, "
                          "c.adres1, c.il, c.ilce, c.vergidairesi, c.verginumarasi, c.dogumtarihi, c.durum, c.smsbilgi, "
                          "c.emailbilgi, c.silindi, c.sonislemtarihi");
}

QString BalanceTotals::fromClause()
{
    return QStringLiteral(" from cari c inner join caribakiye b on b.cari=c.id and b.hareketsayisi>0");
}

QString BalanceTotals::balance()
{
    return QStringLiteral("if(b.farksayisi>0, b.farktoplami, null)");
}

std::unique_ptr<Dataset> BalanceTotals::withEveryColumn(const Dataset& list)
{
    // A closed list has no statement to reread, so nothing is returned.
    if (!list.isOpen())
        return {};
    const QString narrow = selectList();
    QStringList lines = list.sqlLines();
    bool found = false;
    for (QString& line : lines)
        if (line.contains(narrow)) {
            line.replace(narrow, selectListOf(QStringLiteral("c.*")));
            found = true;
        }
    // The narrow select list is missing, so the list was not built through selectList and keeps
    // its own columns.
    if (!found)
        return {};
    auto copy = list.statementCopy();
    copy->setSql(lines);
    copy->open();
    // An empty list has no current id, so the copy stays on its first row.
    if (!list.isEmpty())
        copy->locate(QStringLiteral("id"), list.value(QStringLiteral("id")));
    return copy;
}
