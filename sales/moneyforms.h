#pragma once

#include "platform/amount.h"
#include "platform/gridcelldelegate.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

class Dataset;
class QAbstractButton;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
struct MoneyEntry;
class QWidget;

// What the cash form and the bank form share: the income/expense row colours, the entry group, the
// type lists and chart and the print call. Amount reading and the cash box and bank look-ups are
// app/amountinput.h, app/columnfit.h and app/cashaccounts.h; the function keys platform/buttonkeys.h.
namespace MoneyForms {

// The first column of the first row of a sum; 0 when it is Null or the statement
// fails, as the statistics panels show it.
Amount sumOrZero(const QStringList& sql, const QVariantMap& params = {});

// The income and expense type names in stored order.
QStringList typeNames();
// Refills each list with the type names, none chosen.
void fillTypeLists(const QList<QComboBox*>& lists);

// One statistics panel: income, expense and their difference.
void showTotals(QLabel& income, QLabel& expense, QLabel& net, const Amount& in, const Amount& out);

// Deletes the current movement from `table` after `question`, unless it carries a document number: such
// a movement belongs to an account posting and is deleted there. The movements are refreshed after.
void deleteMovement(Dataset& movements, const QString& table, const QString& question);

// The entry group of the cash and bank forms: a new movement is saved with `save` under the direction
// shown in `direction`; an edited one is saved with `update` under the direction chosen in `choice`.
struct EntryGroup {
    QWidget* group;
    QAbstractButton* save;
    QAbstractButton* update;
    QLabel* direction;
    QComboBox* choice;

    void open(bool editing) const;
};

// The typed boxes of that entry group, as a cash or bank movement is written from them.
struct EntryFields {
    QPlainTextEdit* description;
    QLineEdit* documentNo;
    QDateEdit* date;
    QComboBox* type;

    // Every value fits its column of `table`, the amount that of `amountColumn`; otherwise the refusal
    // naming the box is shown.
    bool fit(const QString& table, const QString& amountColumn, const Amount& amount) const;
    // The movement of the cash box or bank `account` the boxes describe.
    MoneyEntry entry(const QVariant& account, const QString& direction, const Amount& amount) const;
};

// Loads the template (a name under the program folder) into the main window's report component and
// previews it; a missing template is the component's error. Without a main window nothing is shown.
void preview(const QString& templateName);

// One bar per row of `sumsByType` (fields `ggtur` and `toplam`), labelled with the type and painted in
// a random colour. False when there is no row.
bool fillTypeChart(QChartView& view, Dataset& sumsByType);

// A date edit that may stand empty: it shows nothing at its minimum date.
void allowEmpty(QDateEdit& edit);
void setEmpty(QDateEdit& edit);
// The date as year-month-day SQL text, or "" when the edit stands empty.
QString dateText(const QDateEdit& edit);

// Paints each row of a movement grid by the direction in one of its columns: "GELİR" rows light
// ivory with black text, every other row grey with white text.
class DirectionColours : public GridCellDelegate {
public:
    DirectionColours(int directionColumn, QObject* parent) : GridCellDelegate(parent), column_(directionColumn) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    int column_;
};

}
