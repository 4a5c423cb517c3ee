#pragma once

#include <QString>
#include <memory>

class Dataset;

// The balance lists' statement pieces over caribakiye, each customer's sums kept by the triggers on
// carihareketler. They give exactly what summing the customer's movements gives, Null where SQL's sum
// is Null (no movement with that amount given), and list only customers that have a movement, as the
// inner join with the movements does.
namespace BalanceTotals {
// alacak, borc and toplam of the totals b.
QString columns();
// The select list: the customer columns below, alacak, borc, toplam and tarih, as the summing
// statement names them.
QString selectList();
// What the balance lists show and act on (SMS, payment page) of each customer: a debtors' list has
// some twenty thousand rows, and every other column of cari would be fetched and converted for nothing.
QString customerColumns();
// The from clause joining cari c with the totals b, a customer with no movement left out.
QString fromClause();
// The expression of the balance (sum of borc-alacak) for a condition in the where clause.
QString balance();
// A report template or an export may read any customer column: a list read through selectList() is
// read again with every column (c.*), same filters and order, standing on the same customer. Null for
// any other dataset, which already has its columns.
std::unique_ptr<Dataset> withEveryColumn(const Dataset& list);
}
