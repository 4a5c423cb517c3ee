#pragma once

#include <QString>

// The balance lists' statement pieces over caribakiye, each customer's sums kept by the triggers on
// carihareketler. They give exactly what summing the customer's movements gives, Null where SQL's sum
// is Null (no movement with that amount given), and list only customers that have a movement, as the
// inner join with the movements does.
namespace BalanceTotals {
// alacak, borc and toplam of the totals b.
QString columns();
// The select list: c.*, alacak, borc, toplam and tarih, as the summing statement names them.
QString selectList();
// The from clause joining cari c with the totals b, a customer with no movement left out.
QString fromClause();
// The expression of the balance (sum of borc-alacak) for a condition in the where clause.
QString balance();
}
