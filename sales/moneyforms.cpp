#include "sales/moneyforms.h"

#include "app/anaekranform.h"
#include "app/conversions.h"
#include "app/formregistry.h"
#include "app/reports.h"
#include "app/tdm.h"
#include "platform/datasetexport.h"
#include "platform/columnlimits.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/turkishformats.h"
#include "postings/moneyentries.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QComboBox>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QValueAxis>

namespace MoneyForms {

std::optional<Amount> readAmount(const QString& text)
{
    const auto amount = Amount::tryParseTurkish(text.trimmed());
    if (!amount || *amount < Amount())
        return std::nullopt;
    return amount;
}

QString badAmountMessage(const QString& caption)
{
    return QStringLiteral("\"%1\" alanına geçerli bir tutar yazınız (örnek: 1.500,50).").arg(caption);
}

std::optional<Amount> amountOrRefuse(const QString& text, const QString& caption)
{
    const auto amount = readAmount(text);
    if (!amount)
        Dialogs::error(badAmountMessage(caption));
    return amount;
}

namespace {
template <typename Fits>
bool checked(const QString& table, const QString& column, const QString& box, Fits fits, bool text)
{
    const auto limit = ColumnLimits::find(dm->connection(), table, column);
    if (!limit || fits(*limit))
        return true;
    Dialogs::error(text ? ColumnLimits::tooLongMessage(box, *limit) : ColumnLimits::outOfRangeMessage(box, *limit));
    return false;
}
}

bool fitsColumn(const QString& table, const QString& column, const Amount& value, const QString& box)
{
    return checked(table, column, box, [&](const ColumnLimit& l) { return l.fits(value); }, false);
}

bool fitsColumn(const QString& table, const QString& column, qint64 value, const QString& box)
{
    return checked(table, column, box, [&](const ColumnLimit& l) { return l.fits(value); }, false);
}

bool fitsColumnText(const QString& table, const QString& column, const QString& text, const QString& box)
{
    return checked(table, column, box, [&](const ColumnLimit& l) { return l.fitsText(text); }, true);
}

QString plainText(const Amount& amount)
{
    return TurkishFormat::plainDecimal(amount);
}

QString panelText(const Amount& amount)
{
    return TurkishFormat::money(amount) + QStringLiteral(" TL");
}

Amount sumOrZero(const QStringList& sql, const QVariantMap& params)
{
    Dataset& q = dm->islemquery;
    try {
        q.reopen(sql, params);
        const Amount sum = q.isEmpty() ? Amount() : q.field(q.fieldNames().first()).asAmount();
        q.close();
        return sum;
    } catch (const std::exception&) {
        q.close();
        return Amount();
    }
}

namespace {
QStringList names(const QString& table, const QString& column)
{
    Dataset& q = dm->islemquery.reopen({QStringLiteral("Select *  from ") + table + QStringLiteral(" where id is not null"),
                                   QStringLiteral(" order by id asc")});
    const QStringList list = q.columnTexts(column);
    q.close();
    return list;
}

std::optional<QVariant> idOrRefuse(const QString& table, const QString& column, const QString& name, const QString& refusal)
{
    Dataset& q = dm->islemquery.reopen({QStringLiteral(" select * from ") + table + QStringLiteral(" where id is not null "),
                                   QStringLiteral(" and ") + column + QStringLiteral("= :ad")},
                                  {{QStringLiteral("ad"), name}});
    const QVariant id = q.isEmpty() ? QVariant() : q.value(QStringLiteral("id"));
    q.close();
    if (id.isNull()) {
        Dialogs::message(refusal);
        return std::nullopt;
    }
    return id;
}
}

QStringList cashBoxNames()
{
    return names(QStringLiteral("kasalar"), QStringLiteral("kasaadi"));
}

QStringList bankNames()
{
    return names(QStringLiteral("bankalar"), QStringLiteral("bankaadi"));
}

std::optional<QVariant> cashBoxIdOrRefuse(const QString& name)
{
    return idOrRefuse(QStringLiteral("kasalar"), QStringLiteral("kasaadi"), name, QStringLiteral("Lütfen Kasa Kaydı Yapınız"));
}

std::optional<QVariant> bankIdOrRefuse(const QString& name)
{
    return idOrRefuse(QStringLiteral("bankalar"), QStringLiteral("bankaadi"), name, QStringLiteral("Lütfen Banka Kaydı Yapınız"));
}

QStringList typeNames()
{
    Dataset& q = dm->islemquery;
    q.reopen(QStringLiteral(" select * from ggturleri where id is not null"));
    const QStringList names = q.columnTexts(QStringLiteral("ggtur"));
    q.close();
    return names;
}

void fillTypeLists(const QList<QComboBox*>& lists)
{
    const QStringList names = typeNames();
    for (QComboBox* list : lists) {
        list->clear();
        list->addItems(names);
        list->setCurrentIndex(-1);
    }
}

void showTotals(QLabel& income, QLabel& expense, QLabel& net, const Amount& in, const Amount& out)
{
    income.setText(panelText(in));
    expense.setText(panelText(out));
    net.setText(panelText(in - out));
}

void deleteMovement(Dataset& movements, const QString& table, const QString& question)
{
    if (!movements.isOpen() || movements.isEmpty())
        return;
    const QVariant evrakno = movements.value(QStringLiteral("evrakno"));
    if (!evrakno.isNull() && !evrakno.toString().isEmpty()) {
        Dialogs::message(QStringLiteral("Bu hareket cari işlem ile entegrelidir. Lütfen cari hareket üzerinden siliniz"));
        return;
    }
    if (Dialogs::question(question, QStringLiteral("Silme İşlemi")) != QMessageBox::Yes)
        return;
    Dataset& q = dm->islemquery;
    q.close();
    q.clearParams();
    q.setSql({QStringLiteral("Delete from ") + table + QLatin1Char(' '), QStringLiteral(" Where id=:id")});
    q.param(QStringLiteral("id")) = movements.value(QStringLiteral("id"));
    q.exec();
    Dialogs::message(QStringLiteral("Kayıt Başarıyla Silindi."));
    movements.refresh();
}

bool EntryFields::fit(const QString& table, const QString& amountColumn, const Amount& amount) const
{
    return fitsColumn(table, amountColumn, amount, QStringLiteral("Tutar"))
        && fitsColumnText(table, QStringLiteral("aciklama"), description->toPlainText(), QStringLiteral("Açıklama"))
        && fitsColumnText(table, QStringLiteral("evrakno"), documentNo->text(), QStringLiteral("Evrak No"))
        && fitsColumnText(table, QStringLiteral("ggtur"), type->currentText(), QStringLiteral("Gelir Gider Türü"));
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
    update->setVisible(editing);
    save->setVisible(!editing);
    direction->setVisible(!editing);
    choice->setVisible(editing);
    group->show();
}

void openForm(const QString& className, QWidget* parent, const QVariantMap& fields)
{
    FormRegistry::instance().open(className, parent, fields);
}

void preview(const QString& templateName)
{
    if (anaekranform && anaekranform->frxReport1)
        Reports::raporla(*anaekranform->frxReport1, templateName);
}

void exportToExcel(const Dataset& rows, const QString& defaultName)
{
    DatasetExport::toWorkbook(rows, {.defaultName = defaultName});
}

bool fillTypeChart(QChartView& view, Dataset& sumsByType)
{
    if (sumsByType.isEmpty())
        return false;
    auto* series = new QBarSeries;
    double low = 0, high = 0;
    for (sumsByType.first(); !sumsByType.eof(); sumsByType.next()) {
        auto* bar = new QBarSet(sumsByType.value(QStringLiteral("ggtur")).toString());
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
    values->setRange(low, high > low ? high : low + 1);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    chart->legend()->setAlignment(Qt::AlignRight);
    QChart* old = view.chart();
    view.setChart(chart);
    delete old;
    return true;
}

void allowEmpty(QDateEdit& edit)
{
    edit.setMinimumDate(QDate(1900, 1, 1));
    edit.setSpecialValueText(QStringLiteral(" "));
}

void setEmpty(QDateEdit& edit)
{
    edit.setDate(edit.minimumDate());
}

QString dateText(const QDateEdit& edit)
{
    if (!edit.specialValueText().isEmpty() && edit.date() == edit.minimumDate())
        return QString();
    return TarihSet(edit.date());
}

void DirectionColours::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QString direction = index.sibling(index.row(), column_).data().toString();
    const bool income = direction == QStringLiteral("GELİR");
    option->backgroundBrush = income ? QColor(255, 251, 240) : QColor(128, 128, 128);
    option->palette.setColor(QPalette::Text, income ? Qt::black : Qt::white);
}

ButtonKeys::ButtonKeys(QWidget* form) : QObject(form), form_(form)
{
    qApp->installEventFilter(this);
}

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != form_)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier)
        return false;
    QAbstractButton* button = buttons_.value(key->key());
    if (!button)
        return false;
    if (key->key() == Qt::Key_Delete
        && (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget)
            || qobject_cast<QAbstractSpinBox*>(widget)))
        return false;
    if (!button->isEnabled() || button->isHidden())
        return false;
    button->click();
    return true;
}

}
