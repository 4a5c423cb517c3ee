/*
 * Tests the binder that links widgets loaded from Designer-style XML to a dataset through their
 * "dataset", "field", "columns" and "formFields" dynamic properties. Helpers build form XML in
 * memory, load it through a loader that creates the custom grid, and read or drive each kind of
 * editor in one uniform way. For every test, init makes a fresh two-row table, opens the dataset
 * on it and binds a full form, and cleanup releases the form, dataset and database in turn. The
 * tests check what the editors show, what posts reach the database, how refusals appear as error
 * boxes or exceptions, and which binding mistakes are reported.
 */
#include "platform/databinder.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/datasetmodel.h"
#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "tests/support/testdb.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QUiLoader>
#include <memory>

namespace {
// Creates our grid class where a layout promotes a table view to it, as the generated form code does.
class FormLoader : public QUiLoader {
public:
    // Only the class name "DataGrid" is built here; every other class goes to the base loader. The
    // object name is set so that findChild can locate the grid by the name given in the XML.
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        if (className != QLatin1String("DataGrid"))
            return QUiLoader::createWidget(className, parent, name);
        auto* grid = new DataGrid(parent);
        grid->setObjectName(name);
        return grid;
    }
};

// The value is inserted without XML escaping, so callers must pass text that is already escaped,
// as the label text "&amp;Adet" does further down.
QString stringProperty(const QString& name, const QString& value)
{
    return QStringLiteral("<property name=\"%1\"><string>%2</string></property>").arg(name, value);
}

// One widget of a form as Qt Designer writes it, with the binding's dynamic properties.
QString editorXml(const QString& cls, const QString& name, const QString& field, const QString& extra = {})
{
    // Every editor is tied to the dataset "urunquery". A null field leaves out the field property,
    // which the "no field" case relies on, and extra is pasted raw inside the widget element.
    return QStringLiteral("<item><widget class=\"%1\" name=\"%2\">%3%4%5</widget></item>")
        .arg(cls, name, stringProperty(QStringLiteral("dataset"), QStringLiteral("urunquery")),
             field.isNull() ? QString() : stringProperty(QStringLiteral("field"), field), extra);
}

// Builds the Designer stringlist element that the grid's columns and formFields properties use.
QString stringList(const QStringList& strings)
{
    QString list;
    for (const QString& c : strings)
        list += QStringLiteral("<string>%1</string>").arg(c);
    return QStringLiteral("<stringlist>%1</stringlist>").arg(list);
}

// Each column is "field|caption|format", so "fiyat|Fiyat|#,##0.00" yields the header "Fiyat" and
// the cell text "1.500,50". Unlike editorXml, the dataset name is a parameter, so a grid can name
// a dataset that does not exist.
QString gridXml(const QString& cls, const QString& name, const QString& dataset, const QStringList& columns,
                const QStringList& formFields = {})
{
    // The formFields property is written only when names are given, so most grids carry no such
    // property.
    const QString own = formFields.isEmpty()
        ? QString()
        : QStringLiteral("<property name=\"formFields\">%1</property>").arg(stringList(formFields));
    return QStringLiteral("<item><widget class=\"%1\" name=\"%2\">%3"
                          "<property name=\"columns\">%4</property>%5</widget></item>")
        .arg(cls, name, stringProperty(QStringLiteral("dataset"), dataset), stringList(columns), own);
}

QByteArray formXml(const QString& items)
{
    // The items go into a vertical layout on a top widget named Form. The customwidget entry
    // declares DataGrid as extending QTableView, so the loader is asked for it by class name.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ui version=\"4.0\"><class>Form</class>"
               "<widget class=\"QWidget\" name=\"Form\"><layout class=\"QVBoxLayout\" name=\"layout\">%1</layout></widget>"
               "<customwidgets><customwidget><class>DataGrid</class><extends>QTableView</extends>"
               "<header>platform/datagrid.h</header></customwidget></customwidgets></ui>")
        .arg(items)
        .toUtf8();
}

std::unique_ptr<QWidget> loadForm(const QByteArray& xml)
{
    // The buffer must be opened read-only before QUiLoader reads from it.
    QBuffer buffer;
    buffer.setData(xml);
    buffer.open(QIODevice::ReadOnly);
    FormLoader loader;
    // QUiLoader::load returns null when it fails, so the caller receives an empty pointer. The top
    // widget has no parent, so the caller owns it.
    return std::unique_ptr<QWidget>(loader.load(&buffer));
}

// The form has one editor for each column kind. "ADI" differs in case from the column adi to test
// case-insensitive lookup, and fiyat is bound twice, to a formatted line edit and to a double spin
// box. The maxima let 1500.5 and 12 fit, and plainGrid checks that a plain QTableView can be bound
// as well as DataGrid.
const QString UrunForm = editorXml("QLineEdit", "kodEdit", "kodu")
    + editorXml("QLineEdit", "adEdit", "ADI")
    + editorXml("QCheckBox", "aktifCheck", "aktif")
    + editorXml("QDateEdit", "tarihEdit", "tarih", stringProperty("displayFormat", "dd.MM.yyyy"))
    + editorXml("QPlainTextEdit", "notMemo", "notlar")
    + editorXml("QComboBox", "birimCombo", "birim", "<property name=\"editable\"><bool>true</bool></property>")
    + editorXml("QSpinBox", "adetSpin", "adet", "<property name=\"maximum\"><number>1000</number></property>")
    + editorXml("QLineEdit", "fiyatEdit", "fiyat", stringProperty("format", "#,##0.00"))
    + editorXml("QDoubleSpinBox", "fiyatSpin", "fiyat",
                "<property name=\"maximum\"><double>100000</double></property>")
    + gridXml("DataGrid", "urunGrid", "urunquery", {"kodu|Kodu|", "fiyat|Fiyat|#,##0.00"})
    + gridXml("QTableView", "plainGrid", "urunquery", {"adi|Adı|"});

// What the widget shows, in one text for every kind of editor.
QString shown(QWidget* w)
{
    // Reduces each editor to one comparable string. A check box reads as "1" or "0" to match the
    // tinyint column, and a double spin box uses two decimals, so 1500.5 reads as "1500.50". A
    // widget of any other kind yields "?".
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* b = qobject_cast<QCheckBox*>(w))
        return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* d = qobject_cast<QDateEdit*>(w))
        return d->date().toString(QStringLiteral("dd.MM.yyyy"));
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return p->toPlainText();
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return QString::number(s->value());
    if (auto* f = qobject_cast<QDoubleSpinBox*>(w))
        return QString::number(f->value(), 'f', 2);
    return QStringLiteral("?");
}

// The texts of the error boxes shown so far.
QStringList errorsShown()
{
    // Only Error dialogs count. Dialogs::reset in init clears the record before each form is
    // bound.
    QStringList texts;
    for (const Dialogs::Shown& s : Dialogs::shown())
        if (s.kind == Dialogs::Kind::Error)
            texts << s.text;
    return texts;
}

// Text editors get real key presses; the others change the way a click or a step would.
void enter(QWidget* w, const QString& input)
{
    // A check box toggles whatever the input is, so the "check box" case turns the first row's 1
    // into 0. A date is parsed with the same dd.MM.yyyy pattern that shown uses.
    if (auto* b = qobject_cast<QCheckBox*>(w)) {
        b->click();
    } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
        d->setDate(QDate::fromString(input, QStringLiteral("dd.MM.yyyy")));
    } else if (auto* f = qobject_cast<QDoubleSpinBox*>(w)) {
        f->setValue(input.toDouble());
    } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
        s->setValue(input.toInt());
    } else {
        // For a combo box the keys go to its line edit, which exists only because UrunForm makes
        // the combo editable.
        QWidget* target = qobject_cast<QComboBox*>(w) ? qobject_cast<QComboBox*>(w)->lineEdit() : w;
        // Ctrl+A selects the current text so the typed input replaces it instead of being
        // appended.
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(target, input);
        if (!w->property("format").toString().isEmpty())
            QTest::keyClick(target, Qt::Key_Return);   // formatted text is taken when the box is done
    }
}
}

// Each test starts with a fresh database, an open dataset positioned on the first row, and a bound
// form; widget looks up editors in that form by object name.
class DataBinderTest : public QObject {
    Q_OBJECT
private slots:
    // This runs once, before all tests, so every error box is recorded through Dialogs::shown
    // instead of appearing on screen.
    void initTestCase() { Dialogs::setTestMode(true); }
    void init();
    void cleanup();

    void showsFieldsOfCurrentRow_data();
    void showsFieldsOfCurrentRow();
    void gridsFollowTheDataset();
    void typingPostsThroughTheDataset_data();
    void typingPostsThroughTheDataset();
    void cancelShowsStoredValuesAgain();
    void valuesSetByTheScreenShowAtOnce_data();
    void valuesSetByTheScreenShowAtOnce();
    void valuesSetWithoutTypingArePosted_data();
    void valuesSetWithoutTypingArePosted();
    void untouchedEditorsLeaveTheBufferAlone();
    void badTextHeldOnPostRefusesThePost();
    void refusedEditIsShownAndUndone();
    void badMoneyIsRefusedAndUndone();
    void boxesTakeTheLengthOfTheirColumns();
    void typedNumbersAreCheckedAgainstTheirColumns_data();
    void typedNumbersAreCheckedAgainstTheirColumns();
    void reportsWrongBindings_data();
    void reportsWrongBindings();

private:
    // Loads and binds a form, and leaves the binder's problem list in problems.
    std::unique_ptr<QWidget> bindForm(const QString& items);
    // The lookup returns null when the current form has no child with that name.
    QWidget* widget(const QString& name) const { return form->findChild<QWidget*>(name); }

    std::unique_ptr<TestDb> db;
    std::unique_ptr<Dataset> ds;
    std::unique_ptr<QWidget> form;
    // These are the problems reported by the most recent bindForm call, which also covers forms a
    // test binds itself.
    QStringList problems;
    // This is the id of the row the dataset shows after opening, and the database checks query by
    // it.
    int firstId = 0;
};

void DataBinderTest::init()
{
    // The database is created empty for each test, so no rows carry over between tests.
    db = std::make_unique<TestDb>(QStringLiteral("binder"), TestDb::Content::Empty);
    QVERIFY2(db->ok(), qPrintable(db->error()));
    // The column types drive the checks. varchar(20) and varchar(50) set editor lengths, and
    // decimal(15,4) makes stored prices read back with four places, as in "7.2500".
    db->exec(QStringLiteral("create table urun (id int auto_increment primary key, kodu varchar(20), adi varchar(50),"
                            " aktif tinyint, tarih date, notlar text, birim varchar(20), adet int, fiyat decimal(15,4))"));
    db->exec(QStringLiteral("insert into urun (kodu, adi, aktif, tarih, notlar, birim, adet, fiyat) values"
                            " ('A1', 'Kalem', 1, '2024-03-05', 'Mavi uçlu', 'Adet', 3, 1500.5),"
                            " ('B2', 'Silgi', 0, '2024-03-06', null, 'Kutu', 0, 2.25)"));
    db->connect(QStringLiteral("binder"));
    ds = std::make_unique<Dataset>(QStringLiteral("urunquery"));
    ds->setConnectionName(QStringLiteral("binder"));
    ds->setUpdatingTable(QStringLiteral("urun"));
    ds->setDesignSql(QStringLiteral("select * from urun order by id"));
    // Opening leaves the first row by id (A1) current, which is the row whose id is saved next.
    ds->open();
    firstId = int(ds->field(QStringLiteral("id")).asInteger());
    // Clearing before binding means only dialogs raised by the test itself are counted.
    Dialogs::reset();
    form = bindForm(UrunForm);
    QVERIFY(form);
    // The full form must bind with no problems, or every test that depends on it would be
    // meaningless.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

void DataBinderTest::cleanup()
{
    // Release runs in reverse order of creation: first the form that shows the dataset, then the
    // dataset, then the database under it.
    form.reset();
    ds.reset();
    db.reset();
}

std::unique_ptr<QWidget> DataBinderTest::bindForm(const QString& items)
{
    std::unique_ptr<QWidget> f = loadForm(formXml(items));
    if (!f)
        return f;
    // The lookup resolves only "urunquery", ignoring case, and gives null for any other name,
    // which the binder reports as an unknown dataset.
    DataBinder binder([this](const QString& name) {
        return name.compare(QLatin1String("urunquery"), Qt::CaseInsensitive) == 0 ? ds.get() : nullptr;
    });
    // The binder is local to this function, yet the tests use the bindings after it returns, so
    // they depend on the bindings outliving the binder object.
    binder.bind(f.get());
    // The problems are copied out while the binder still exists.
    problems = binder.problems();
    // The form is shown so that simulated key presses reach visible widgets.
    f->show();
    return f;
}

void DataBinderTest::showsFieldsOfCurrentRow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("firstRow");
    QTest::addColumn<QString>("secondRow");
    QTest::newRow("line edit") << "kodEdit" << "A1" << "B2";
    // adEdit is bound as "ADI" while the column is adi, so this case passes only if field lookup
    // ignores case.
    QTest::newRow("field named in other case") << "adEdit" << "Kalem" << "Silgi";
    QTest::newRow("check box") << "aktifCheck" << "1" << "0";
    QTest::newRow("date edit") << "tarihEdit" << "05.03.2024" << "06.03.2024";
    // The second row's notlar is Null and must show as empty text.
    QTest::newRow("memo, Null") << "notMemo" << "Mavi uçlu" << "";
    QTest::newRow("combo box") << "birimCombo" << "Adet" << "Kutu";
    QTest::newRow("spin box") << "adetSpin" << "3" << "0";
    QTest::newRow("decimal spin box") << "fiyatSpin" << "1500.50" << "2.25";
    // The format #,##0.00 groups thousands with dots and uses a comma for decimals, so 1500.5
    // shows as "1.500,50".
    QTest::newRow("line edit with money format") << "fiyatEdit" << "1.500,50" << "2,25";
}

void DataBinderTest::showsFieldsOfCurrentRow()
{
    QFETCH(QString, name);
    QWidget* w = widget(name);
    QVERIFY(w);
    QTEST(shown(w), "firstRow");
    // Moving the dataset must update the editor without any call on the form.
    ds->next();
    QTEST(shown(w), "secondRow");
    // After refresh the dataset stays on the second row and the editor still shows it.
    ds->refresh();
    QTEST(shown(w), "secondRow");
}

void DataBinderTest::gridsFollowTheDataset()
{
    auto* grid = form->findChild<DataGrid*>(QStringLiteral("urunGrid"));
    auto* plain = form->findChild<QTableView*>(QStringLiteral("plainGrid"));
    QVERIFY(grid && plain);
    QCOMPARE(grid->dataset(), ds.get());
    // Column 1 is the second entry in the columns list, so its header is the caption "Fiyat".
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Fiyat"));
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("1.500,50"));
    QCOMPARE(plain->model()->index(1, 0).data().toString(), QStringLiteral("Silgi"));

    ds->next();
    // Both the custom grid and the plain view must follow the dataset's current row.
    QCOMPARE(grid->currentIndex().row(), 1);
    QCOMPARE(plain->currentIndex().row(), 1);
    // Selection also flows the other way: picking row 0 in one view moves the dataset, and the
    // other grid follows.
    plain->setCurrentIndex(plain->model()->index(0, 0));
    QCOMPARE(ds->recNo(), 0);
    QCOMPARE(grid->currentIndex().row(), 0);
}

void DataBinderTest::typingPostsThroughTheDataset_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::newRow("line edit") << "kodEdit" << "K-77" << "kodu" << "K-77";
    // The input is ignored because enter just clicks the box, turning the stored 1 into 0.
    QTest::newRow("check box") << "aktifCheck" << "" << "aktif" << "0";
    QTest::newRow("date edit") << "tarihEdit" << "07.03.2024" << "tarih" << "2024-03-07";
    QTest::newRow("memo") << "notMemo" << "Kirmizi" << "notlar" << "Kirmizi";
    QTest::newRow("combo box") << "birimCombo" << "Paket" << "birim" << "Paket";
    QTest::newRow("spin box") << "adetSpin" << "12" << "adet" << "12";
    // Typing 7.25 is stored in the decimal(15,4) column and reads back as "7.2500".
    QTest::newRow("decimal spin box") << "fiyatSpin" << "7.25" << "fiyat" << "7.2500";
    // The typed text "2.345,5" uses dot grouping and a comma decimal, and it is stored as 2345.5.
    QTest::newRow("money typed the Turkish way") << "fiyatEdit" << "2.345,5" << "fiyat" << "2345.5000";
}

void DataBinderTest::typingPostsThroughTheDataset()
{
    QFETCH(QString, name);
    QFETCH(QString, input);
    QFETCH(QString, column);
    // No explicit edit call is made, so the typing alone must put the dataset into Edit.
    enter(widget(name), input);
    QCOMPARE(ds->state(), Dataset::State::Edit);
    ds->post();
    // The dataset is still on the first row, so the post writes the row with id firstId.
    QTEST(db->scalar(QStringLiteral("select %1 from urun where id=:id").arg(column), {{"id", firstId}}).toString(), "stored");
    // A successful post must raise no error box.
    QVERIFY2(errorsShown().isEmpty(), qPrintable(errorsShown().join('\n')));
}

void DataBinderTest::cancelShowsStoredValuesAgain()
{
    enter(widget(QStringLiteral("kodEdit")), QStringLiteral("K-77"));
    QCOMPARE(shown(widget(QStringLiteral("kodEdit"))), QStringLiteral("K-77"));
    // Cancel must put the stored value back into an editor that still shows typed text.
    ds->cancel();
    QCOMPARE(shown(widget(QStringLiteral("kodEdit"))), QStringLiteral("A1"));
}

void DataBinderTest::valuesSetByTheScreenShowAtOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("line edit") << "kodEdit" << "kodu" << QVariant("Z9") << "Z9";
    QTest::newRow("combo box") << "birimCombo" << "birim" << QVariant("Kutu") << "Kutu";
    QTest::newRow("date edit") << "tarihEdit" << "tarih" << QVariant(QDate(2025, 1, 2)) << "02.01.2025";
    // A string "0" set on a money field must still be shown through the format, as "0,00".
    QTest::newRow("line edit with money format") << "fiyatEdit" << "fiyat" << QVariant("0") << "0,00";
    QTest::newRow("check box") << "aktifCheck" << "aktif" << QVariant(1) << "1";
}

// A new row's defaults set by the screen show in their editors; the other editors stay as they are.
void DataBinderTest::valuesSetByTheScreenShowAtOnce()
{
    QFETCH(QString, name);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    // A new row starts empty, which adEdit confirms before any value is set.
    ds->insert();
    QCOMPARE(shown(widget(QStringLiteral("adEdit"))), QString());
    ds->setValue(field, value);
    QTEST(shown(widget(name)), "expected");
    // Setting one field must not disturb an editor bound to another field.
    QCOMPARE(shown(widget(QStringLiteral("adEdit"))), QString());
    ds->setValue(QStringLiteral("adi"), QStringLiteral("Cetvel"));
    QCOMPARE(shown(widget(QStringLiteral("adEdit"))), QStringLiteral("Cetvel"));
    // A later setValue on a different field must not overwrite the editor shown first.
    QTEST(shown(widget(name)), "expected");
    QVERIFY(errorsShown().isEmpty());
}

void DataBinderTest::valuesSetWithoutTypingArePosted_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("newRow");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shownAfter");
    QTest::newRow("line edit") << "kodEdit" << false << "K-88" << "kodu" << "K-88" << "K-88";
    QTest::newRow("line edit, new row") << "kodEdit" << true << "K-89" << "kodu" << "K-89" << "K-89";
    QTest::newRow("line edit emptied") << "adEdit" << false << "" << "adi" << "" << "";
    // After the post the money box is reformatted, so 2345.5 comes back as "2.345,50".
    QTest::newRow("line edit with money format") << "fiyatEdit" << false << "2.345,5" << "fiyat" << "2345.5000" << "2.345,50";
    QTest::newRow("check box") << "aktifCheck" << false << "0" << "aktif" << "0" << "0";
    QTest::newRow("check box, new row") << "aktifCheck" << true << "1" << "aktif" << "1" << "1";
}

// Text put into a box by a program or assistive technology sends no typing signal; the post writes it.
void DataBinderTest::valuesSetWithoutTypingArePosted()
{
    QFETCH(QString, name);
    QFETCH(bool, newRow);
    QFETCH(QString, input);
    QFETCH(QString, column);
    // The state is entered explicitly, because setText and setChecked alone never start an edit.
    if (newRow)
        ds->insert();
    else
        ds->edit();
    QWidget* w = widget(name);
    // Only check boxes and line edits appear in the rows, so the unguarded cast to QLineEdit has a
    // target.
    if (auto* b = qobject_cast<QCheckBox*>(w))
        b->setChecked(input == QLatin1String("1"));
    else
        qobject_cast<QLineEdit*>(w)->setText(input);
    ds->post();
    // A new row gets its id from auto_increment, and it is read from the dataset after the post.
    const QVariant id = newRow ? ds->value(QStringLiteral("id")) : QVariant(firstId);
    QTEST(db->scalar(QStringLiteral("select %1 from urun where id=:id").arg(column), {{"id", id}}).toString(), "stored");
    QTEST(shown(w), "shownAfter");
    QVERIFY2(errorsShown().isEmpty(), qPrintable(errorsShown().join('\n')));
}

// Only a box whose text changed behind the binder's back is written: a value the screen set in the
// buffer is not overwritten by what a box showed before, and formatting does not round a stored value.
void DataBinderTest::untouchedEditorsLeaveTheBufferAlone()
{
    // Four decimals are stored so the test can check that display rounding, shown as "1.500,46",
    // never reaches the database.
    db->exec(QStringLiteral("update urun set fiyat=1500.4567 where id=%1").arg(firstId));
    ds->refresh();
    QCOMPARE(shown(widget(QStringLiteral("fiyatEdit"))), QStringLiteral("1.500,46"));
    ds->edit();
    ds->setValue(QStringLiteral("kodu"), QStringLiteral("Z1"));
    ds->post();
    // Only kodu was set, so fiyat keeps its full 1500.4567 and adi stays Kalem.
    QCOMPARE(db->scalar(QStringLiteral("select concat(kodu, ' ', fiyat, ' ', adi) from urun where id=:id"), {{"id", firstId}})
                 .toString(),
             QStringLiteral("Z1 1500.4567 Kalem"));

    // A form that is gone leaves the post to the dataset.
    form.reset();
    // With the form destroyed, edit, setValue and post must still work on the dataset alone.
    ds->edit();
    ds->setValue(QStringLiteral("kodu"), QStringLiteral("Z2"));
    ds->post();
    QCOMPARE(db->scalar(QStringLiteral("select kodu from urun where id=:id"), {{"id", firstId}}).toString(), QStringLiteral("Z2"));
}

void DataBinderTest::badTextHeldOnPostRefusesThePost()
{
    ds->edit();
    // Both texts are set without key events. The first is valid, but the second is not a number.
    qobject_cast<QLineEdit*>(widget(QStringLiteral("kodEdit")))->setText(QStringLiteral("K-90"));
    qobject_cast<QLineEdit*>(widget(QStringLiteral("fiyatEdit")))->setText(QStringLiteral("on iki"));
    // The post is refused with std::invalid_argument and stays in Edit. The database still holds
    // both old values, so the valid kodu text was not written either.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ds->post());
    QCOMPARE(ds->state(), Dataset::State::Edit);
    QCOMPARE(db->scalar(QStringLiteral("select concat(kodu, ' ', fiyat) from urun where id=:id"), {{"id", firstId}}).toString(),
             QStringLiteral("A1 1500.5000"));
}

void DataBinderTest::refusedEditIsShownAndUndone()
{
    // Every attempt to enter Edit is refused with a DbError through this hook.
    ds->setBeforeEdit([](Dataset&) { throw DbError(QStringLiteral("Kayıt başka bir kullanıcıda açık")); });
    enter(widget(QStringLiteral("kodEdit")), QStringLiteral("Z"));
    // The refusal's text must reach the user as exactly one error box.
    QCOMPARE(errorsShown(), QStringList{QStringLiteral("Kayıt başka bir kullanıcıda açık")});
    QCOMPARE(ds->state(), Dataset::State::Browse);
    // The typed "Z" is undone, and the editor shows the stored value again.
    QCOMPARE(shown(widget(QStringLiteral("kodEdit"))), QStringLiteral("A1"));
}

void DataBinderTest::badMoneyIsRefusedAndUndone()
{
    // The invalid text is checked when enter presses Return, because fiyatEdit has a format.
    enter(widget(QStringLiteral("fiyatEdit")), QStringLiteral("on iki"));
    QCOMPARE(errorsShown().size(), 1);
    // The box has no caption beside it here, so its field names it.
    QCOMPARE(errorsShown().first(), QStringLiteral("\"fiyat\" alanına geçerli bir tutar yazınız (örnek: 1.500,50)."));
    // The refused value leaves the dataset in Browse and the editor back on the stored amount.
    QCOMPARE(ds->state(), Dataset::State::Browse);
    QCOMPARE(shown(widget(QStringLiteral("fiyatEdit"))), QStringLiteral("1.500,50"));
}

void DataBinderTest::boxesTakeTheLengthOfTheirColumns()
{
    QCOMPARE(qobject_cast<QLineEdit*>(widget(QStringLiteral("kodEdit")))->maxLength(), 20);
    QCOMPARE(qobject_cast<QLineEdit*>(widget(QStringLiteral("adEdit")))->maxLength(), 50);
    QCOMPARE(qobject_cast<QComboBox*>(widget(QStringLiteral("birimCombo")))->lineEdit()->maxLength(), 20);
    // fiyat is a decimal, not a text column, so its box keeps Qt's default length.
    QCOMPARE(qobject_cast<QLineEdit*>(widget(QStringLiteral("fiyatEdit")))->maxLength(), 32767);   // not text: Qt's default
    // The box accepts only its first 20 characters, so 25 typed characters are stored as 20.
    enter(widget(QStringLiteral("kodEdit")), QString(25, QLatin1Char('x')));
    ds->post();
    QCOMPARE(db->scalar(QStringLiteral("select kodu from urun where id=:id"), {{"id", firstId}}).toString(), QString(20, QLatin1Char('x')));
}

void DataBinderTest::typedNumbersAreCheckedAgainstTheirColumns_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("stored");
    QTest::newRow("fits") << "42" << "" << "42";
    QTest::newRow("past the column") << "99999999999"
                                     << "\"Adet\" alanına -2.147.483.648 ile 2.147.483.647 arasında bir değer giriniz." << "3";
    QTest::newRow("not a number") << "iki" << "\"Adet\" alanına bir tam sayı yazınız (örnek: 1 veya 12)." << "3";
    // The coalesce in the check query turns a Null into the text "NULL", telling it apart from an
    // empty string.
    QTest::newRow("cleared") << "" << "" << "NULL";
}

// A refusal names the box by its label and writes nothing; a cleared box writes Null, not ''.
void DataBinderTest::typedNumbersAreCheckedAgainstTheirColumns()
{
    QFETCH(QString, input);
    QFETCH(QString, refusal);
    // The label is the buddy of adetEdit, and the expected refusals show its text "&Adet :" cut
    // down to "Adet". Assigning form destroys the fixture's form only after the new one has been
    // bound.
    form = bindForm(QStringLiteral("<item><widget class=\"QLabel\" name=\"adetLabel\"><property name=\"text\"><string>&amp;Adet :</string>"
                                   "</property><property name=\"buddy\"><cstring>adetEdit</cstring></property></widget></item>")
                    + editorXml("QLineEdit", "adetEdit", "adet"));
    QVERIFY(form);
    // Typing "1" and then Backspace leaves the box empty but edited, so the dataset is in Edit
    // even for the "cleared" case, where nothing more is typed.
    enter(widget(QStringLiteral("adetEdit")), QStringLiteral("1"));
    QTest::keyClick(widget(QStringLiteral("adetEdit")), Qt::Key_Backspace);
    QTest::keyClicks(widget(QStringLiteral("adetEdit")), input);
    QString refused;
    // Only DbError is caught, so refused stays empty when the post succeeds.
    try {
        ds->post();
    } catch (const DbError& e) {
        refused = e.text();
    }
    QCOMPARE(refused, refusal);
    QTEST(db->scalar(QStringLiteral("select coalesce(adet, 'NULL') from urun where id=:id"), {{"id", firstId}}).toString(), "stored");
}

void DataBinderTest::reportsWrongBindings_data()
{
    QTest::addColumn<QString>("items");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("wrong field") << editorXml("QLineEdit", "kodEdit", "urun_kodu")
                                 << QStringList{"kodEdit: dataset \"urunquery\" has no field \"urun_kodu\""};
    QTest::newRow("no field") << editorXml("QLineEdit", "kodEdit", QString())
                              << QStringList{"kodEdit: no \"field\" property"};
    QTest::newRow("unknown dataset") << gridXml("DataGrid", "g", "urunlerquery", {"kodu|Kodu|"})
                                     << QStringList{"g: unknown dataset \"urunlerquery\""};
    QTest::newRow("wrong grid column") << gridXml("QTableView", "g", "urunquery", {"kodu|Kodu|", "tutar|Tutar|#,##0.00"})
                                       << QStringList{"g: dataset \"urunquery\" has no field \"tutar\""};
    QTest::newRow("columns the screen supplies")
        << gridXml("DataGrid", "g", "urunquery", {"kodu|Kodu|", "musteri|Müşteri|", "Kalan|Kalan|"}, {"MUSTERI", "Kalan"})
        << QStringList();
    QTest::newRow("only the named columns are the screen's")
        << gridXml("DataGrid", "g", "urunquery", {"musteri|Müşteri|", "tutar|Tutar|"}, {"musteri"})
        << QStringList{"g: dataset \"urunquery\" has no field \"tutar\""};
    QTest::newRow("widget that cannot be bound") << editorXml("QLabel", "kodLabel", "kodu")
                                                 << QStringList{"kodLabel: a QLabel cannot be bound to a field"};
    QTest::newRow("unknown editor format")
        << editorXml("QLineEdit", "fiyatEdit", "fiyat", stringProperty("format", "#.##0,00"))
        << QStringList{"fiyatEdit: unknown format \"#.##0,00\""};
    QTest::newRow("unknown grid format") << gridXml("DataGrid", "g", "urunquery", {"kodu|Kodu|", "fiyat|Fiyat|0,00"})
                                         << QStringList{"g: column \"fiyat\": unknown format \"0,00\""};
}

void DataBinderTest::reportsWrongBindings()
{
    QFETCH(QString, items);
    // The fixture's form stays bound while this second form is checked, and problems now holds
    // this form's report.
    std::unique_ptr<QWidget> wrong = bindForm(items);
    QVERIFY(wrong);
    QTEST(problems, "expected");
    // A wrongly bound editor stays unbound: typing into it leaves the dataset alone.
    if (auto* e = wrong->findChild<QLineEdit*>()) {
        enter(e, QStringLiteral("x"));
        QCOMPARE(ds->state(), Dataset::State::Browse);
    }
}

// QTEST_MAIN builds the application and runs each private slot. Including the moc output is
// required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(DataBinderTest)
#include "tst_databinder.moc"
