#pragma once

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// Whether a trigger a shop made on a table the postings write (the movements, the cash and bank rows,
// the stock, the invoices, ...) can change what the customers' totals count: its
// body writes the totals or the movements (directly, through a view, through the triggers of a table
// it writes, through a foreign key that cascades into them), or, before the row is written, sets a
// column the totals or the running balance read (on the totals themselves, any column); or it runs what
// cannot be followed (a procedure, a
// stored function, a view that calls one, dynamic SQL, a table of another database). Anything else
// (an audit row in a table of the shop's own) leaves the totals alone and stays.
// Names are matched more loosely than the server matches them (case and accents folded), so a doubt
// counts as a reach.
namespace TotalsReach {
// The tables the postings write, in lower case: a shop's trigger on one of them fires inside a posting.
const QStringList& postedTables();

struct Trigger {
    QString table;   // the table it is on
    QString name;
    bool before = false;
    QString body;
    bool backslashEscapes = true;   // its SQL mode lacks NO_BACKSLASH_ESCAPES
};
struct View {
    QString name;
    QString definition;   // empty when the login may not read it
};
// A foreign key whose action on the parent's write changes the child's rows without firing the
// child's triggers.
struct Cascade {
    QString parent;
    QString child;
};
struct Catalogue {
    QString database;
    QList<Trigger> triggers;   // every trigger of the database
    QList<View> views;
    QList<Cascade> cascades;
    QStringList functions;     // stored functions and packages of the database
};
// The database's catalogue; nothing when it cannot be read.
std::optional<Catalogue> read(const QSqlDatabase& db);

class Reach {
public:
    explicit Reach(Catalogue catalogue);
    // Whether the trigger, on a table the postings write, can change what the totals count.
    bool canChangeTotals(const Trigger& trigger) const;
    // The database's trigger of that name on a table the postings write; nothing when it is not there.
    std::optional<Trigger> postedTrigger(const QString& name) const;

private:
    bool reaches(const Trigger& trigger) const;
    Catalogue catalogue_;
    QSet<QString> written_;   // tables and views whose writes reach the totals, folded
    QSet<QString> calling_;   // views that call a stored function, folded
    QSet<QString> functions_;
};
}
