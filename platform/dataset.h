#pragma once

#include "platform/amount.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class Dataset;

// One field of the current row (or of the edit buffer while editing), read and written by name.
class Field {
public:
    Field(Dataset* ds, int index) : ds_(ds), index_(index) {}
    const QString& name() const;
    QVariant value() const;
    QString asString() const;      // Null reads as ""
    qlonglong asInteger() const;   // Null reads as 0; non-numeric text raises DbError
    double asFloat() const;        // Null reads as 0; non-numeric text raises DbError
    Amount asAmount() const;       // exact for DECIMAL columns; Null reads as 0
    QDate asDate() const;
    bool isNull() const;
    void setValue(const QVariant& v);   // the dataset must be in Edit or Insert state
    Field& operator=(const QVariant& v) { setValue(v); return *this; }

private:
    Dataset* ds_;
    int index_;
};

// A named dataset over one connection: a designed SQL text that can be replaced line by line,
// named parameters, rows fetched once into memory, a current row, and edit/insert/post/cancel/delete
// against its updating table by `id` with bound values.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Dataset(const QString& name, QObject* parent = nullptr);
    ~Dataset() override;

    const QString& name() const { return name_; }

    // --- connection and design ---
    void setConnectionName(const QString& connectionName);
    QSqlDatabase database() const;
    void setUpdatingTable(const QString& table);   // stays when the SQL text is replaced
    const QString& updatingTable() const { return table_; }
    void setDesignSql(const QString& sql);         // the designed text; also the current text
    void restoreDesignSql();
    void setAllFieldsAsText(bool on) { allText_ = on; }   // every value delivered as text
    // A closed dataset over the same connection with this one's text and parameters, values delivered
    // the same way and fields captioned alike: to read the same list a second time, apart from the
    // screen's. Rows, hooks and filter stay here.
    std::unique_ptr<Dataset> statementCopy() const;

    // --- SQL text: lines joined with "\n", never glued; takes effect at the next open/refresh/exec ---
    void setSql(const QStringList& lines);
    void setSql(const QString& text) { setSql(QStringList{text}); }
    void clearSql();
    void addSql(const QString& line);
    QStringList sqlLines() const { return lines_; }
    QString sqlText() const { return lines_.join(QLatin1Char('\n')); }

    // --- parameters (":name" in the text; names without regard to case; kept until clearParams) ---
    // Text with parameters is prepared, so on QMYSQL it must be a single statement.
    QVariant& param(const QString& name);
    void clearParams() { params_.clear(); }

    // --- running ---
    void open();        // runs the text (again, if open), fetches every row, stands on the first
    void close();
    // Closes, replaces the text and every parameter, and opens again: the usual way a screen re-runs a list.
    Dataset& reopen(const QStringList& lines, const QVariantMap& params = {});
    Dataset& reopen(const QString& text, const QVariantMap& params = {}) { return reopen(QStringList{text}, params); }
    int exec();         // runs a statement that returns no rows; returns rows affected
    // Runs the text exactly as it stands, as free SQL typed by a user: no ":name" in it is a parameter.
    // When a result with columns comes back the dataset opens on it as open() does and returns true;
    // a statement without rows just runs, and the dataset stays closed. A text of several statements runs
    // them one after another until one fails; `statementsRun`, when given, is how many ran before it.
    bool executeAsTyped(int* statementsRun = nullptr);
    void refresh();     // runs the text again and stands on the row with the same id
    // Reads the one row with this id again through the dataset's own text and stands on it: replaced
    // where it was, appended when new, dropped when gone. The other rows stay untouched and no reset is
    // announced, so a grid redraws one row. A filtered dataset, or one without an id, is refreshed whole.
    void reloadRow(const QVariant& id);
    bool isOpen() const { return state_ != State::Inactive; }
    bool active() const { return isOpen(); }

    // --- navigation (refused while editing: post or cancel first) ---
    int recordCount() const;       // visible rows (after the client-side filter)
    int recNo() const { return cur_; }   // 0-based index among visible rows; -1 when empty
    void first();
    void next();
    void prior();
    void last();
    void moveTo(int visibleRow);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const { return recordCount() == 0; }
    bool locate(const QString& field, const QVariant& value);   // exact, case-insensitive for text

    // --- fields ---
    int fieldCount() const { return int(fieldNames_.size()); }
    const QStringList& fieldNames() const { return fieldNames_; }
    int fieldIndex(const QString& name) const;   // -1 when absent; first of duplicates wins
    QMetaType fieldType(int fieldIndex) const;   // the column's type as the driver reports it (DECIMAL: double)
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    Field field(const QString& name);            // raises DbError for an unknown field
    Field operator[](const QString& name) { return field(name); }
    QVariant value(const QString& name) const;   // current row (or edit buffer)
    void setValue(const QString& name, const QVariant& v);
    QVariant valueAt(int visibleRow, int fieldIndex) const;   // for grids
    // One field of every visible row as text (Null as ""), without moving the current row: list fillers.
    QStringList columnTexts(const QString& name) const;

    // --- editing ---
    State state() const { return state_; }
    bool isEditing() const { return state_ == State::Edit || state_ == State::Insert; }
    void edit();         // on an empty dataset starts an insert
    void insert();       // a new empty row in the edit buffer; appended to the rows on post
    void append() { insert(); }
    void post();         // before-post hook, then INSERT/UPDATE of the changed fields of the updating table;
                         // a refusal (hook or server) leaves the row in edit with its values
    void cancel();
    void remove();       // DELETE of the current row by id, then the row leaves the dataset; stands on the
                         // next row, or on the previous one with eof set
    bool isModified(const QString& field) const;

    // How a field is named when its value is refused (the caption of the box it is typed into); by
    // default the field's own name. Before writing, every value is checked against its column.
    void setFieldCaption(const QString& field, const QString& caption);
    QString fieldCaption(const QString& field) const;

    using Hook = std::function<void(Dataset&)>;
    void setBeforePost(Hook hook) { beforePost_ = std::move(hook); }
    const Hook& beforePost() const { return beforePost_; }   // so a screen can wrap the data module's rule
    // Wraps a post's before-post hook and its statement, so a screen can run both inside one transaction
    // under a row lock of its own. The wrapper calls `write` once, or declines by returning without calling
    // it: nothing is written and the edit is cancelled, the row showing as stored. What the write or the
    // wrapper throws refuses the post as the hook's refusal does.
    using PostWrite = std::function<void()>;
    using AroundPost = std::function<void(const PostWrite& write)>;
    void setAroundPost(AroundPost around) { aroundPost_ = std::move(around); }
    void setBeforeInsert(Hook hook) { beforeInsert_ = std::move(hook); }
    void setBeforeEdit(Hook hook) { beforeEdit_ = std::move(hook); }
    // Runs before a stored row is deleted; it refuses by raising, and then nothing is deleted.
    void setBeforeDelete(Hook hook) { beforeDelete_ = std::move(hook); }
    // A bound editor that may hold text set without typing signals (by a program, by assistive
    // technology) writes it here on post, before the before-post hook; dropped with its owner.
    void addEditorFlush(QObject* owner, std::function<void()> flush);

    // --- client-side filter ---
    using RowFilter = std::function<bool(const Dataset&, int row)>;   // row: index into all rows
    void setFilter(RowFilter filter);
    void clearFilter() { setFilter({}); }
    QVariant rawValue(int row, int fieldIndex) const;   // for filters: all rows, no filter

signals:
    void afterScroll();         // the current row changed
    void stateChanged();        // Browse/Edit/Insert changed
    // Each change of the rows is announced before it is made and reported after, so a grid model can
    // keep the item-model contract; between the two nothing else is signalled.
    void aboutToResetRows();
    void rowsReset();           // opened, refreshed, closed, filtered
    void rowChanged(int visibleRow);   // one row's values changed (post)
    void fieldChanged(int fieldIndex); // a field of the edit buffer was set, by a screen or a rule
    void aboutToInsertRow(int visibleRow);
    void rowInserted(int visibleRow);
    void aboutToRemoveRow(int visibleRow);
    void rowRemoved(int visibleRow);

private:
    // implementation in dataset.cpp
    struct Row { QVector<QVariant> values; };
    void ensureActive() const;
    QSqlDatabase openDatabase() const;
    void ensureConnection() const;
    static void reopenDatasets(const QString& connectionName);
    QSqlQuery run(const QString& sql, const QVariantList& positional = {}) const;
    void bindParams(QSqlQuery& q, const QString& sql) const;
    QSqlQuery runSelect();
    void fetch(QSqlQuery& q);
    void loadRows();
    void standOnFirstRow();
    int currentRowIndex() const;
    QVariant currentStoredValue(int fieldIndex) const;
    void setState(State s);
    struct ColumnWrite { QString column; int field; };
    QVector<ColumnWrite> columnsToWrite() const;
    QString identifier(const QString& name, bool table = false) const;
    void flushEditors();
    void checkWrites(const QVector<ColumnWrite>& writes);
    void updateRow();                           // the UPDATE of a post
    QVariant insertRow();                       // the INSERT of a post: the id the server gave
    void updatePosted();                        // the posted values into the rows, and the signals
    void insertPosted(const QVariant& newId);
    void leaveEdit();
    QVariant fieldValue(int fieldIndex) const;
    void setFieldValue(int fieldIndex, const QVariant& v);
    void rebuildVisible();
    void setCurrent(int visibleRow, bool emitScroll = true);
    QVariant convertValue(const QVariant& v) const;
    int idFieldIndex() const;
    QStringList tableColumns() const;
    void ensureBrowse(const char* action) const;
    friend class Field;

    QString name_;
    QString connection_;
    QString table_;
    QString designSql_;
    QStringList lines_;
    QHash<QString, QVariant> params_;   // key: lower-case name
    QStringList paramOrder_;
    bool allText_ = false;

    QStringList fieldNames_;
    QVector<QMetaType> fieldTypes_;
    QHash<QString, int> fieldIndexByName_;   // key: lower-case; first of duplicates wins
    QVector<Row> rows_;
    QVector<int> visible_;   // indexes into rows_
    RowFilter filter_;
    int cur_ = -1;
    bool eof_ = true;
    bool bof_ = true;

    State state_ = State::Inactive;
    QVector<QVariant> buffer_;
    QVector<bool> modified_;

    Hook beforePost_, beforeInsert_, beforeEdit_, beforeDelete_;
    AroundPost aroundPost_;
    struct EditorFlush { QPointer<QObject> owner; std::function<void()> flush; };
    QVector<EditorFlush> editorFlushes_;
    QHash<QString, QString> captions_;   // key: lower-case field
    mutable QStringList tableColumnsCache_;
};
