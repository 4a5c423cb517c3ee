#include "app/companylist.h"
#include "app/tdm.h"
#include "platform/databinder.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dberror.h"
#include "platform/sqliteopener.h"
#include "tests/support/testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QUiLoader>
#include <memory>

// Checks the bindings that the .ui layouts declare (`dataset` + `field`, `dataset` + `columns`) against
// the columns their datasets yield, so a misspelt field fails here rather than in front of a user.
namespace {
// Creates our grid class where a layout promotes a table view to it, as the generated form code does.
class FormLoader : public QUiLoader {
public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        if (className != QLatin1String("DataGrid"))
            return QUiLoader::createWidget(className, parent, name);
        auto* grid = new DataGrid(parent);
        grid->setObjectName(name);
        return grid;
    }
};

// The columns a dataset yields as designed: its designed text run, or, for a scratch dataset with no
// designed text, its updating table's columns. A dataset that yields nothing is a problem of its own.
class DesignedColumns {
public:
    std::optional<QStringList> operator()(Dataset& ds)
    {
        if (!known_.contains(&ds))
            known_.insert(&ds, columnsOf(ds));
        return known_.value(&ds);
    }
    QStringList problems;

private:
    std::optional<QStringList> columnsOf(Dataset& ds)
    {
        try {
            ds.close();
            ds.restoreDesignSql();
            if (!ds.sqlText().trimmed().isEmpty()) {
                ds.open();
                return ds.fieldNames();
            }
            if (!ds.updatingTable().isEmpty())
                return tableColumns(ds);
        } catch (const DbError& e) {
            problems << QStringLiteral("dataset \"%1\" cannot be opened: %2").arg(ds.name(), e.text());
            return QStringList();
        }
        return std::nullopt;   // filled at run time only: nothing to check against
    }

    QStringList tableColumns(Dataset& ds)
    {
        const QSqlRecord record = ds.database().record(ds.updatingTable());
        if (record.isEmpty())
            problems << QStringLiteral("dataset \"%1\": no table \"%2\"").arg(ds.name(), ds.updatingTable());
        QStringList names;
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i);
        return names;
    }

    QHash<Dataset*, std::optional<QStringList>> known_;
};

// Loads every layout and binds it as the program would; returns every problem, led by the file name.
QStringList checkLayouts(const QStringList& files, const DataBinder::Resolver& resolver)
{
    DesignedColumns columns;
    QStringList problems;
    for (const QString& path : files) {
        const QString name = QFileInfo(path).fileName();
        QFile file(path);
        FormLoader loader;
        std::unique_ptr<QWidget> form(file.open(QIODevice::ReadOnly) ? loader.load(&file) : nullptr);
        if (!form) {
            problems << QStringLiteral("%1: cannot be loaded: %2").arg(name, loader.errorString());
            continue;
        }
        DataBinder binder(resolver);
        binder.setFieldSource([&columns](Dataset& ds) { return columns(ds); });
        binder.bind(form.get());
        for (const QString& p : binder.problems())
            problems << name + QStringLiteral(": ") + p;
    }
    return problems + columns.problems;
}

QStringList layoutsIn(const QString& folder)
{
    QStringList files;
    for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("*.ui")}, QDir::Files, QDir::Name))
        files << f.absoluteFilePath();
    return files;
}

QString fixture(const QString& name)
{
    return QStringLiteral(PELMORA_SOURCE_DIR "/tests/data/uibindings/") + name;
}

// The data module on a fresh company database made from the template, with an empty company list.
class DataModuleOnTemplate {
public:
    DataModuleOnTemplate() : db_(QStringLiteral("uiforms"))
    {
        error_ = db_.error();
        if (!error_.isEmpty())
            return;
        tdm_.myLogin = db_.rootLogin();
        if (!tdm_.connectMysql(&error_))
            return;
        const QString list = folder_.filePath(QStringLiteral("tervandel.mdb"));
        if (CompanyList::create(list, &error_))
            SqliteOpener::openExisting(Tdm::sirketconn, list, &error_);
    }
    ~DataModuleOnTemplate()
    {
        SqliteOpener::close(Tdm::sirketconn);
        tdm_.disconnectMysql();
    }
    const QString& error() const { return error_; }

    QStringList check(const QStringList& layouts)
    {
        return checkLayouts(layouts, [this](const QString& name) { return tdm_.dataset(name); });
    }

private:
    TestDb db_;
    Tdm tdm_;
    QTemporaryDir folder_;
    QString error_;
};
}

class UiBindingsTest : public QObject {
    Q_OBJECT
private slots:
    void ownDatasets_data();
    void ownDatasets();
    void dataModuleFixtures_data();
    void dataModuleFixtures();
    void everyFormBindsToTheDataModule();
};

void UiBindingsTest::ownDatasets_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("right") << "urunform.ui" << QStringList();
    QTest::newRow("one wrong field") << "urunform_yanlisalan.ui"
                                     << QStringList{"urunform_yanlisalan.ui: birimCombo: dataset \"BIRIMLER\" has no field \"birimadi\""};
    // Formats written the Turkish way round would show raw database text in the grid and the box.
    QTest::newRow("unknown formats") << "urunform_yanlisbicim.ui"
                                     << QStringList{"urunform_yanlisbicim.ui: fiyatEdit: unknown format \"0,00\"",
                                                    "urunform_yanlisbicim.ui: urunGrid: column \"fiyat\": unknown format \"#.##0,00\""};
}

// The checker on datasets of its own: a designed join, and a scratch dataset that has only its table.
void UiBindingsTest::ownDatasets()
{
    QFETCH(QString, layout);
    TestDb db(QStringLiteral("uibind"), TestDb::Content::Empty);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    db.exec(QStringLiteral("create table birim (id int auto_increment primary key, adi varchar(20))"));
    db.exec(QStringLiteral("create table urun (id int auto_increment primary key, kodu varchar(20), adi varchar(50),"
                           " birim int, fiyat decimal(15,4))"));
    db.connect(QStringLiteral("fixture"));

    Dataset urunquery(QStringLiteral("urunquery"));
    urunquery.setConnectionName(QStringLiteral("fixture"));
    urunquery.setUpdatingTable(QStringLiteral("urun"));
    urunquery.setDesignSql(QStringLiteral("select u.*, b.adi as birimadi from urun u left join birim b on b.id=u.birim"));
    Dataset birimler(QStringLiteral("birimler"));
    birimler.setConnectionName(QStringLiteral("fixture"));
    birimler.setUpdatingTable(QStringLiteral("birim"));
    const DataBinder::Resolver resolver = [&](const QString& name) -> Dataset* {
        for (Dataset* ds : {&urunquery, &birimler})
            if (ds->name().compare(name, Qt::CaseInsensitive) == 0)
                return ds;
        return nullptr;
    };

    QTEST(checkLayouts({fixture(layout)}, resolver), "expected");
}

void UiBindingsTest::dataModuleFixtures_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("right") << "veri_modulu.ui" << QStringList();
    QTest::newRow("one wrong field")
        << "veri_modulu_yanlisalan.ui"
        << QStringList{"veri_modulu_yanlisalan.ui: carikoduEdit: dataset \"cariquery\" has no field \"cari_kod\""};
}

// The check the program's forms get, on layouts of its own: a designed text, a join column, a scratch
// dataset with only its table, and the company list.
void UiBindingsTest::dataModuleFixtures()
{
    QFETCH(QString, layout);
    DataModuleOnTemplate dm;
    QVERIFY2(dm.error().isEmpty(), qPrintable(dm.error()));
    QTEST(dm.check({fixture(layout)}), "expected");
}

// Every layout of the program.
void UiBindingsTest::everyFormBindsToTheDataModule()
{
    const QStringList forms = layoutsIn(QStringLiteral(PELMORA_SOURCE_DIR "/forms"));
    QVERIFY2(!forms.isEmpty(), "no layouts found in forms/");
    DataModuleOnTemplate dm;
    QVERIFY2(dm.error().isEmpty(), qPrintable(dm.error()));
    const QStringList problems = dm.check(forms);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

QTEST_MAIN(UiBindingsTest)
#include "tst_uibindings.moc"
