/*
 * Collects the helpers the money screens share: sums from the company statements, the income and
 * expense type lists, total labels, deleting a movement, reading and checking the entry boxes,
 * showing the entry group, the type chart, blank dates in date edits and row colours by direction.
 * Each works on the widgets and datasets the caller passes, apart from the company statements and
 * the main screen's report object.
 */
#include "sales/moneyforms.h"

#include "app/amountinput.h"
#include "app/anaekranform.h"
#include "app/columnfit.h"
#include "app/companystatements.h"
#include "app/conversions.h"
#include "app/reports.h"
#include "app/tdm.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/turkishformats.h"
#include "postings/moneyentries.h"

#include <QAbstractButton>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QComboBox>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QValueAxis>

namespace MoneyForms {

Amount sumOrZero(const QStringList& sql, const QVariantMap& params)
{
    // Reads the first column of the first row; no row or any std::exception gives a zero Amount,
    // so a failing sum shows zero instead of stopping the caller.
    try {
        const auto row = companyStatements().first(sql, params);
        return row ? Amount::fromVariant(row->at(0)) : Amount();
    } catch (const std::exception&) {
        return Amount();
    }
}

QStringList typeNames()
{
    return columnTexts(companyStatements().select({QStringLiteral(" select * from ggturleri where id is not null")}),
                       QStringLiteral("ggtur"));
}

void fillTypeLists(const QList<QComboBox*>& lists)
{
    const QStringList names = typeNames();
    for (QComboBox* list : lists) {
        list->clear();
        list->addItems(names);
        // No type is preselected after a refill.
        list->setCurrentIndex(-1);
    }
}

void showTotals(QLabel& income, QLabel& expense, QLabel& net, const Amount& in, const Amount& out)
{
    income.setText(AmountInput::panelText(in));
    expense.setText(AmountInput::panelText(out));
    // The net is in minus out, e.g. 1000 in and 250 out show 750.
    net.setText(AmountInput::panelText(in - out));
}

void deleteMovement(Dataset& movements, const QString& table, const QString& question)
{
    if (!movements.isOpen() || movements.isEmpty())
        return;
    const QVariant evrakno = movements.value(QStringLiteral("evrakno"));
    // A movement with a document number is refused and must be deleted through its account
    // movement.
    if (!evrakno.isNull() && !evrakno.toString().isEmpty()) {
        Dialogs::message(QStringLiteral("Bu hareket cari işlem ile entegrelidir. Lütfen cari hareket üzerinden siliniz"));
        return;
    }
    if (Dialogs::question(question, QStringLiteral("Silme İşlemi")) != QMessageBox::Yes)
        return;
    // The table name is concatenated into the statement, so callers pass fixed names such as kasa;
    // the id comes from the current row.
    companyStatements().exec({QStringLiteral("Delete from ") + table + QLatin1Char(' '), QStringLiteral(" Where id=:id")},
                             {{QStringLiteral("id"), movements.value(QStringLiteral("id"))}});
    Dialogs::message(QStringLiteral("Kayıt Başarıyla Silindi."));
    movements.refresh();
}

bool EntryFields::fit(const QString& table, const QString& amountColumn, const Amount& amount) const
{
    // The checks stop at the first value that does not fit, in the order amount, description,
    // document number, type.
    return ColumnFit::fits(table, amountColumn, amount, QStringLiteral("Tutar"))
        && ColumnFit::fitsText(table, QStringLiteral("aciklama"), description->toPlainText(), QStringLiteral("Açıklama"))
        && ColumnFit::fitsText(table, QStringLiteral("evrakno"), documentNo->text(), QStringLiteral("Evrak No"))
        && ColumnFit::fitsText(table, QStringLiteral("ggtur"), type->currentText(), QStringLiteral("Gelir Gider Türü"));
}

MoneyEntry EntryFields::entry(const QVariant& account, const QString& direction, const Amount& amount) const
{
    MoneyEntry e;
    e.accountId = account;
    e.description = description->toPlainText();
    e.documentNo = documentNo->text();
    e.amount = amount;
    e.date = date->date();
    e.type = type->currentText();
    e.direction = direction;
    return e;
}

void EntryGroup::open(bool editing) const
{
    // Edit mode shows the update button and the direction choice; entry mode shows save and the
    // direction label.
    update->setVisible(editing);
    save->setVisible(!editing);
    direction->setVisible(!editing);
    choice->setVisible(editing);
    group->show();
}

void preview(const QString& templateName)
{
    if (anaekranform && anaekranform->frxReport1)
        Reports::raporla(*anaekranform->frxReport1, templateName);
}

bool fillTypeChart(QChartView& view, Dataset& sumsByType)
{
    if (sumsByType.isEmpty())
        return false;
    auto* series = new QBarSeries;
    double low = 0, high = 0;
    for (sumsByType.first(); !sumsByType.eof(); sumsByType.next()) {
        auto* bar = new QBarSet(sumsByType.value(QStringLiteral("ggtur")).toString());
        // One bar set per type in a single blank category, so the types stand side by side and the
        // legend names them.
        const double value = sumsByType.field(QStringLiteral("toplam")).asAmount().toDouble();
        *bar << value;
        bar->setColor(rastgelerenk());
        series->append(bar);
        low = qMin(low, value);
        high = qMax(high, value);
    }
    auto* chart = new QChart;
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(QStringLiteral(" "));
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    auto* values = new QValueAxis;
    // The value axis starts at zero or the lowest sum, e.g. sums -50 and 300 give -50 to 300; when
    // the highest equals that start, e.g. all sums zero, one is added so the range is not empty.
    values->setRange(low, high > low ? high : low + 1);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    chart->legend()->setAlignment(Qt::AlignRight);
    QChart* old = view.chart();
    view.setChart(chart);
    // The previous chart is deleted only after the view holds the new one.
    delete old;
    return true;
}

void allowEmpty(QDateEdit& edit)
{
    edit.setMinimumDate(QDate(1900, 1, 1));
    // The minimum date, 1 January 1900, is shown as a blank; setEmpty and dateText use it as the
    // empty value.
    edit.setSpecialValueText(QStringLiteral(" "));
}

void setEmpty(QDateEdit& edit)
{
    edit.setDate(edit.minimumDate());
}

QString dateText(const QDateEdit& edit)
{
    // An edit showing its blank yields an empty text instead of the 1900 date.
    if (!edit.specialValueText().isEmpty() && edit.date() == edit.minimumDate())
        return QString();
    return TarihSet(edit.date());
}

void DirectionColours::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The direction is read in the same row from the column given at construction; anything but
    // GELİR gets the grey background and white text.
    const QString direction = index.sibling(index.row(), column_).data().toString();
    const bool income = direction == QStringLiteral("GELİR");
    option->backgroundBrush = income ? QColor(255, 251, 240) : QColor(128, 128, 128);
    option->palette.setColor(QPalette::Text, income ? Qt::black : Qt::white);
}

}
