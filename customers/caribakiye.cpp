/*
 * Builds SQL fragments for customer balance lists: the select over `cari` with its `caribakiye`
 * sums, and a source join that keeps only customers with a movement.
 */
#include "customers/caribakiye.h"

QString CariBakiye::sutunlar()
{
    // A side with no counted movement shows null rather than 0.
    return QStringLiteral("if(b.alacaksayisi>0, b.alacaktoplami, null) as alacak, if(b.borcsayisi>0, b.borctoplami, null) as borc, ")
        + toplam() + QStringLiteral(" as toplam");
}

QString CariBakiye::secim()
{
    return QStringLiteral(" Select c.*, ") + sutunlar() + QStringLiteral(", c.sonislemtarihi as tarih ");
}

QString CariBakiye::kaynak()
{
    return QStringLiteral(" from cari c inner join caribakiye b on b.cari=c.id and b.hareketsayisi>0");
}

QString CariBakiye::toplam()
{
    return QStringLiteral("if(b.farksayisi>0, b.farktoplami, null)");
}
