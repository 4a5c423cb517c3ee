#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Dataset;
class QWidget;
struct GridColumn;

// Ties the widgets of a form to their datasets as the form's .ui file declares them in dynamic
// properties: an editor carries `dataset` and `field` (a line edit also an optional `format`), a grid
// (any QTableView) carries `dataset` and `columns` ("field|title|format" each, formats as GridColumn
// reads them). A grid may also carry `formFields`, the columns its screen supplies at run time (an alias
// of the screen's own statement, a computed column), which are not checked against the dataset.
//
// Line edits, combo boxes, check boxes, date edits, memos and spin boxes show the current row's field
// after every scroll, reset or state change; a user edit puts the dataset into edit and writes its
// buffer (a refused edit shows the default error box and the field's value again). What a line edit or
// check box holds is written on post as well, so a value set without typing (by a program, by assistive
// technology) is not lost. Grids get a GridLink. An unknown dataset, field or format, or a widget that
// cannot be bound, is reported in problems() instead of failing.
class DataBinder {
public:
    using Resolver = std::function<Dataset*(const QString& name)>;
    // The fields a dataset yields, or nothing when that is not known (by default: an open dataset's fields).
    using FieldSource = std::function<std::optional<QStringList>(Dataset& dataset)>;

    explicit DataBinder(Resolver resolver);
    void setFieldSource(FieldSource source) { fieldSource_ = std::move(source); }

    void bind(QWidget* form);   // the form itself and every widget inside it
    const QStringList& problems() const { return problems_; }

private:
    struct Declared;
    void bindOne(const Declared& declared);
    bool checkFields(const Declared& declared, Dataset& dataset);
    bool checkFormat(const Declared& declared, const GridColumn& column);
    void report(const QString& problem);

    Resolver resolver_;
    FieldSource fieldSource_;
    QStringList problems_;
};
