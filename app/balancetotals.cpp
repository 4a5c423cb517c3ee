#include "app/balancetotals.h"

QString BalanceTotals::columns()
{
    return QStringLiteral("if(b.alacaksayisi>0, b.alacaktoplami, null) as alacak, if(b.borcsayisi>0, b.borctoplami, null) as borc, ")
        + balance() + QStringLiteral(" as toplam");
}

QString BalanceTotals::selectList()
{
    return QStringLiteral(" Select c.*, ") + columns() + QStringLiteral(", c.sonislemtarihi as tarih ");
}

QString BalanceTotals::fromClause()
{
    return QStringLiteral(" from cari c inner join caribakiye b on b.cari=c.id and b.hareketsayisi>0");
}

QString BalanceTotals::balance()
{
    return QStringLiteral("if(b.farksayisi>0, b.farktoplami, null)");
}
