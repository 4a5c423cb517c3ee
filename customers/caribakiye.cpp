#include "customers/caribakiye.h"

QString CariBakiye::secim()
{
    return QStringLiteral(" Select c.*, if(b.alacaksayisi>0, b.alacaktoplami, null) as alacak,"
                          " if(b.borcsayisi>0, b.borctoplami, null) as borc, if(b.farksayisi>0, b.farktoplami, null) as toplam,"
                          " c.sonislemtarihi as tarih ");
}

QString CariBakiye::kaynak()
{
    return QStringLiteral(" from cari c inner join caribakiye b on b.cari=c.id and b.hareketsayisi>0");
}

QString CariBakiye::toplam()
{
    return QStringLiteral("if(b.farksayisi>0, b.farktoplami, null)");
}
