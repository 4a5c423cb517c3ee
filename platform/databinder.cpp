#include "platform/databinder.h"

#include "platform/amount.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/datasetmodel.h"
#include "platform/guarded.h"
#include "platform/inputlimits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTableView>
#include <QTextEdit>
#include <QtDebug>

namespace {
const QString ShortDate = QStringLiteral("dd.MM.yyyy");

// Keeps one editor showing one field of its dataset's current row, and writes the editor's changes back.
class FieldLink : public QObject {
public:
    using Show = std::function<void(const QVariant& value)>;

    FieldLink(QWidget* editor, Dataset* dataset, const QString& field, Show show)
        : QObject(editor), dataset_(dataset), field_(field), show_(std::move(show))
    {
        connect(dataset, &Dataset::afterScroll, this, &FieldLink::refresh);
        connect(dataset, &Dataset::rowsReset, this, &FieldLink::refresh);
        connect(dataset, &Dataset::stateChanged, this, &FieldLink::refresh);
        connect(dataset, &Dataset::rowChanged, this, [this](int row) {
            if (row == dataset_->recNo())
                refresh();
        });
        // A value a screen or a before-post rule sets shows at once, as typed ones do.
        connect(dataset, &Dataset::fieldChanged, this, [this](int index) {
            if (index == dataset_->fieldIndex(field_))
                refresh();
        });
    }

    QVariant current() const
    {
        if (!dataset_ || !dataset_->isOpen() || !dataset_->hasField(field_))
            return {};
        if (!dataset_->isEditing() && dataset_->isEmpty())
            return {};
        return dataset_->value(field_);
    }

    void refresh()
    {
        if (busy_)
            return;   // the dataset reacts to our own write: the editor already shows it
        QScopedValueRollback guard(busy_, true);
        show_(current());
        remember();
    }

    using Convert = std::function<QVariant(const QVariant&)>;

    void write(const QVariant& value, const Convert& convert = {})
    {
        if (busy_ || !dataset_)
            return;
        if (tryWrite(value, convert))
            remember();
        else
            refresh();   // a refused edit does not stay on screen as if it were taken
    }

    // For an editor whose changes arrive only through user signals: on post, what it holds is written
    // when it differs from what it last showed or wrote (text set by a program or assistive technology).
    using Held = std::function<QString()>;
    void writeOnPost(Held held, Convert convert = {})
    {
        held_ = std::move(held);
        heldConvert_ = std::move(convert);
        remember();
        if (dataset_)
            dataset_->addEditorFlush(this, [this] { flush(); });
    }

private:
    bool tryWrite(const QVariant& value, const Convert& convert)
    {
        QScopedValueRollback guard(busy_, true);
        return runGuarded([&] {
            const QVariant stored = convert ? convert(value) : value;   // may refuse the text
            if (!dataset_->isEditing())
                dataset_->edit();
            dataset_->setValue(field_, stored);
        });
    }

    void remember()
    {
        if (held_)
            lastHeld_ = held_();
    }

    // Runs inside the post: a refused text raises and stops it.
    void flush()
    {
        if (!held_ || busy_ || !dataset_ || !dataset_->hasField(field_))
            return;
        const QString now = held_();
        if (now == lastHeld_)
            return;
        QScopedValueRollback guard(busy_, true);
        dataset_->setValue(field_, heldConvert_ ? heldConvert_(now) : QVariant(now));
        lastHeld_ = now;
    }

    QPointer<Dataset> dataset_;
    QString field_;
    Show show_;
    bool busy_ = false;
    Held held_;
    Convert heldConvert_;
    QString lastHeld_;
};

bool isTrue(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed();
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t.toLongLong() != 0;
}

// Written in the shape the field already has: bool, "1"/"0" text, or 1/0.
QVariant checkValue(bool checked, const QVariant& current)
{
    if (current.metaType().id() == QMetaType::Bool)
        return checked;
    if (current.metaType().id() == QMetaType::QString)
        return checked ? QStringLiteral("1") : QStringLiteral("0");
    return checked ? 1 : 0;
}

QDate toDate(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime)
        return v.toDate();
    const QString text = v.toString().trimmed();
    const QDate iso = QDate::fromString(text.left(10), Qt::ISODate);
    return iso.isValid() ? iso : QDate::fromString(text, ShortDate);
}

// Some tables keep dates as "dd.MM.yyyy" text; such a field gets text back.
QVariant dateValue(const QDate& d, const QVariant& current)
{
    const bool shortDateText = current.metaType().id() == QMetaType::QString
        && QDate::fromString(current.toString().trimmed(), ShortDate).isValid();
    return shortDateText ? QVariant(d.toString(ShortDate)) : QVariant(d);
}

void linkLineEdit(QLineEdit* e, Dataset* ds, const QString& field)
{
    // An optional `format` property ("#,##0.00", "dd.MM.yyyy") shows the value as a grid column would.
    const GridColumn column{field, QString(), e->property("format").toString()};
    if (column.format.isEmpty()) {
        auto* link = new FieldLink(e, ds, field, [e](const QVariant& v) { e->setText(v.toString()); });
        QObject::connect(e, &QLineEdit::textEdited, link, [link](const QString& t) { link->write(t); });
        link->refresh();
        link->writeOnPost([e] { return e->text(); });
        return;
    }
    auto* link = new FieldLink(e, ds, field, [e, column](const QVariant& v) { e->setText(column.display(v)); });
    // A refusal names the box by the caption the user reads beside it.
    const auto fromText = [column, e](const QVariant& typed) {
        GridColumn named = column;
        const QString caption = InputLimits::caption(e);
        named.title = caption.isEmpty() ? column.field : caption;
        return named.valueFromText(typed.toString());
    };
    // Formatted text is only whole when the user leaves the box; a half-typed "1.5" is not an amount yet.
    QObject::connect(e, &QLineEdit::editingFinished, link, [link, e, fromText] {
        if (e->isModified())
            link->write(e->text(), fromText);
        e->setModified(false);
    });
    link->refresh();
    link->writeOnPost([e] { return e->text(); }, fromText);
}

void linkComboBox(QComboBox* c, Dataset* ds, const QString& field)
{
    auto* link = new FieldLink(c, ds, field, [c](const QVariant& v) {
        if (c->isEditable())
            c->setEditText(v.toString());
        else
            c->setCurrentIndex(c->findText(v.toString()));
    });
    QObject::connect(c, &QComboBox::activated, link, [link, c] { link->write(c->currentText()); });
    if (c->lineEdit())
        QObject::connect(c->lineEdit(), &QLineEdit::textEdited, link, [link](const QString& t) { link->write(t); });
    link->refresh();
}

void linkCheckBox(QCheckBox* b, Dataset* ds, const QString& field)
{
    auto* link = new FieldLink(b, ds, field, [b](const QVariant& v) { b->setChecked(isTrue(v)); });
    QObject::connect(b, &QCheckBox::clicked, link, [link](bool on) { link->write(checkValue(on, link->current())); });
    link->refresh();
    link->writeOnPost([b] { return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); },
                      [link](const QVariant& held) { return checkValue(held.toString() == QLatin1String("1"), link->current()); });
}

// QDateEdit cannot be empty: a Null date shows the minimum date, which reads back as Null when the
// form gave that date a special text.
void linkDateEdit(QDateEdit* e, Dataset* ds, const QString& field)
{
    auto* link = new FieldLink(e, ds, field, [e](const QVariant& v) {
        const QDate d = toDate(v);
        e->setDate(d.isValid() ? d : e->minimumDate());
    });
    QObject::connect(e, &QDateEdit::dateChanged, link, [link, e](const QDate& d) {
        const bool empty = d == e->minimumDate() && !e->specialValueText().isEmpty();
        link->write(empty ? QVariant() : dateValue(d, link->current()));
    });
    link->refresh();
}

void linkPlainTextEdit(QPlainTextEdit* e, Dataset* ds, const QString& field)
{
    auto* link = new FieldLink(e, ds, field, [e](const QVariant& v) { e->setPlainText(v.toString()); });
    QObject::connect(e, &QPlainTextEdit::textChanged, link, [link, e] { link->write(e->toPlainText()); });
    link->refresh();
}

void linkTextEdit(QTextEdit* e, Dataset* ds, const QString& field)
{
    auto* link = new FieldLink(e, ds, field, [e](const QVariant& v) { e->setPlainText(v.toString()); });
    QObject::connect(e, &QTextEdit::textChanged, link, [link, e] { link->write(e->toPlainText()); });
    link->refresh();
}

void linkSpinBox(QSpinBox* s, Dataset* ds, const QString& field)
{
    auto* link = new FieldLink(s, ds, field, [s](const QVariant& v) { s->setValue(v.toInt()); });
    QObject::connect(s, &QSpinBox::valueChanged, link, [link](int value) { link->write(value); });
    link->refresh();
}

void linkDoubleSpinBox(QDoubleSpinBox* s, Dataset* ds, const QString& field)
{
    auto* link = new FieldLink(s, ds, field, [s](const QVariant& v) {
        try {
            s->setValue(Amount::fromVariant(v).toDouble());
        } catch (const std::exception&) {
            s->setValue(0);   // not a number in the field: nothing sensible to show
        }
    });
    QObject::connect(s, &QDoubleSpinBox::valueChanged, link, [link, s](double value) {
        link->write(QString::number(value, 'f', s->decimals()));   // exact text for DECIMAL columns
    });
    link->refresh();
}

bool linkEditor(QWidget* w, Dataset* ds, const QString& field)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        linkLineEdit(e, ds, field);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        linkComboBox(c, ds, field);
    else if (auto* b = qobject_cast<QCheckBox*>(w))
        linkCheckBox(b, ds, field);
    else if (auto* d = qobject_cast<QDateEdit*>(w))
        linkDateEdit(d, ds, field);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        linkPlainTextEdit(p, ds, field);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        linkTextEdit(t, ds, field);
    else if (auto* s = qobject_cast<QSpinBox*>(w))
        linkSpinBox(s, ds, field);
    else if (auto* f = qobject_cast<QDoubleSpinBox*>(w))
        linkDoubleSpinBox(f, ds, field);
    else
        return false;
    return true;
}

// A box bound to a text column takes no more than the column holds; a refusal names the box.
void applyColumn(QWidget* w, Dataset* ds, const QString& field)
{
    const QString caption = InputLimits::caption(w);
    if (!caption.isEmpty())
        ds->setFieldCaption(field, caption);
    if (!ds->updatingTable().isEmpty())
        InputLimits::limitLength(w, ds->database(), ds->updatingTable(), field);
}

std::optional<QStringList> openDatasetFields(Dataset& ds)
{
    return ds.isOpen() ? std::optional<QStringList>(ds.fieldNames()) : std::nullopt;
}
}

struct DataBinder::Declared {
    QWidget* widget = nullptr;
    QString name;       // for problems: the object name, else the class
    QString dataset;
    QString field;      // editors
    QStringList columns;   // grids
    QStringList formFields;   // grids: columns the screen supplies itself, not checked
    QTableView* grid = nullptr;

    QStringList fields() const
    {
        if (!grid)
            return {field};
        QStringList fs;
        for (const QString& columnText : columns) {
            const QString f = GridColumn::fromText(columnText).field;
            if (!formFields.contains(f, Qt::CaseInsensitive))
                fs << f;
        }
        return fs;
    }
};

DataBinder::DataBinder(Resolver resolver) : resolver_(std::move(resolver)), fieldSource_(openDatasetFields) {}

void DataBinder::bind(QWidget* form)
{
    QList<QWidget*> widgets{form};
    widgets += form->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        Declared d;
        d.dataset = w->property("dataset").toString().trimmed();
        if (d.dataset.isEmpty())
            continue;
        d.widget = w;
        d.name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        d.field = w->property("field").toString().trimmed();
        d.columns = w->property("columns").toStringList();
        d.formFields = w->property("formFields").toStringList();
        d.grid = qobject_cast<QTableView*>(w);
        bindOne(d);
    }
}

void DataBinder::bindOne(const Declared& d)
{
    Dataset* ds = resolver_ ? resolver_(d.dataset) : nullptr;
    if (!ds) {
        report(QStringLiteral("%1: unknown dataset \"%2\"").arg(d.name, d.dataset));
        return;
    }
    if (d.grid) {
        if (d.columns.isEmpty())
            report(QStringLiteral("%1: no \"columns\" property").arg(d.name));
        for (const QString& columnText : d.columns)
            checkFormat(d, GridColumn::fromText(columnText));
        checkFields(d, *ds);
        for (const GridColumn& column : GridColumn::fromTexts(d.columns))
            if (!column.title.isEmpty() && ds->fieldCaption(column.field) == column.field)
                ds->setFieldCaption(column.field, column.title);
        if (auto* grid = qobject_cast<DataGrid*>(d.grid))
            grid->bind(ds, d.columns);
        else
            GridLink::attach(d.grid, ds, d.columns);
        return;
    }
    if (d.field.isEmpty()) {
        report(QStringLiteral("%1: no \"field\" property").arg(d.name));
        return;
    }
    // An editor on a field the dataset lacks would raise on every keystroke, one with an unknown format
    // would store raw text: leave them unbound.
    const bool formatKnown = checkFormat(d, GridColumn{d.field, QString(), d.widget->property("format").toString().trimmed()});
    if (!checkFields(d, *ds) || !formatKnown)
        return;
    if (!linkEditor(d.widget, ds, d.field)) {
        report(QStringLiteral("%1: a %2 cannot be bound to a field").arg(d.name, QString::fromLatin1(d.widget->metaObject()->className())));
        return;
    }
    applyColumn(d.widget, ds, d.field);
}

// Returns false when a field is known to be missing.
bool DataBinder::checkFields(const Declared& d, Dataset& ds)
{
    const std::optional<QStringList> known = fieldSource_ ? fieldSource_(ds) : std::nullopt;
    if (!known)
        return true;
    bool allThere = true;
    for (const QString& f : d.fields()) {
        if (!known->contains(f, Qt::CaseInsensitive)) {
            report(QStringLiteral("%1: dataset \"%2\" has no field \"%3\"").arg(d.name, d.dataset, f));
            allThere = false;
        }
    }
    return allThere;
}

// A format the grid cannot render would show raw database text ("5.000" for five): refuse it here.
bool DataBinder::checkFormat(const Declared& d, const GridColumn& column)
{
    if (column.kind() != GridColumn::Kind::Unknown)
        return true;
    if (d.grid)
        report(QStringLiteral("%1: column \"%2\": unknown format \"%3\"").arg(d.name, column.field, column.format));
    else
        report(QStringLiteral("%1: unknown format \"%2\"").arg(d.name, column.format));
    return false;
}

void DataBinder::report(const QString& problem)
{
    qWarning().noquote() << "binding:" << problem;
    problems_ << problem;
}
