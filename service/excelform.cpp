/*
 * Builds one mapping list per field on each of the seven import pages and fills every list from
 * the header row of the chosen workbook. On start, each data row becomes a Row keyed by field
 * caption, and all rows go to ExcelImport::run in one transaction. All pages share the one open
 * workbook. Picking a file, closing the form, a keyless run or a finished run on any page but
 * prices drops it, so a later start asks for a file again.
 */
#include "service/excelform.h"

#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/postingsession.h"
#include "app/tdm.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/workbookreader.h"
#include "postings/refusal.h"
#include "postings/statements.h"

#include "ui_excelform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <optional>

PELMORA_REGISTER_FORM(Texcelform);

using namespace ExcelImport;

namespace {
// This is index 0 of every mapping list; a list left on it maps no column.
const QString NotMapped = QStringLiteral("< lütfen seçiniz >");
constexpr int Pages = 7;
}

Texcelform::Texcelform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Texcelform>())
{
    ui->setupUi(this);
    new FormKeyHandler(this);
    // Pages are numbered 1..7 as the kinds are, and mappings_[page - 1] holds that page's lists in
    // field order, which mapping() and readRows() rely on.
    for (int page = 1; page <= Pages; ++page) {
        auto* layout = findChild<QFormLayout*>(QStringLiteral("eslemeLayout%1").arg(page));
        QList<QComboBox*> lists;
        for (const ExcelImport::Field& f : fields(kindOf(page))) {
            auto* list = new QComboBox(this);
            list->setObjectName(QStringLiteral("esleme%1_%2").arg(page).arg(lists.size()));
            list->addItem(NotMapped);
            layout->addRow(f.caption, list);
            lists << list;
        }
        mappings_ << lists;
        connect(findChild<QPushButton*>(QStringLiteral("dosyaSecButton%1").arg(page)), &QPushButton::clicked, this,
                guarded([this, page] { DosyaSecClick(page); }));
        connect(findChild<QPushButton*>(QStringLiteral("baslaButton%1").arg(page)), &QPushButton::clicked, this,
                guarded([this, page] { AktarimaBaslaClick(page); }));
    }
    // The last tab's price titles are reloaded each time it becomes current.
    connect(ui->sayfalar, &QTabWidget::currentChanged, this, guarded([this](int index) {
                if (index == Pages - 1)
                    fiyatbasliklariyukle();
            }));
}

Texcelform::~Texcelform() = default;

void Texcelform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Texcelform::done(int result)
{
    release();
    QDialog::done(result);
}

void Texcelform::FormShow()
{
    // Kinds are numbered from 1, so the tab index is one less; a kind numbered 3, for example,
    // opens tab 2.
    const int index = int(kindOf(aktarimturu.toInt())) - 1;
    // setCurrentIndex emits no change signal when the tab is already current, so in that case the
    // titles are loaded here.
    if (ui->sayfalar->currentIndex() == index && index == Pages - 1)
        fiyatbasliklariyukle();
    ui->sayfalar->setCurrentIndex(index);
}

void Texcelform::fiyatbasliklariyukle()
{
    ui->fiyatBaslikCombo->clear();
    const Statements st(dm->connection());
    for (const Record& r : st.select({QStringLiteral(" select * from stokfiyatturleri ")}))
        ui->fiyatBaslikCombo->addItem(r.text(QStringLiteral("fiyattanimi")));
    if (ui->fiyatBaslikCombo->count() > 0)
        ui->fiyatBaslikCombo->setCurrentIndex(0);
}

QComboBox* Texcelform::mapping(int page, const QString& caption) const
{
    const QVector<ExcelImport::Field> fs = fields(kindOf(page));
    for (int i = 0; i < fs.size(); ++i)
        if (fs[i].caption == caption)
            return mappings_[page - 1][i];
    return nullptr;
}

void Texcelform::release()
{
    workbook_.reset();
}

void Texcelform::DosyaSecClick(int page)
{
    // The old workbook is dropped before the picker opens, so a cancelled pick leaves nothing to
    // import from.
    release();
    const QString path = Dialogs::openFile(QStringLiteral("Dosya Seç"), QDir::homePath(),
                                           QStringLiteral("Excel 2003 (*.xls);;Excel 2007 Üzeri (*.xlsx)"));
    if (path.isEmpty())
        return;
    findChild<QLineEdit*>(QStringLiteral("dosyaEdit%1").arg(page))->setText(QDir::toNativeSeparators(path));
    try {
        auto wb = WorkbookReader::open(path);
        // The sheet and header row are read from the page's spin boxes at pick time; changing them
        // afterwards needs a new pick.
        wb->selectSheet(findChild<QSpinBox*>(QStringLiteral("sayfaSpin%1").arg(page))->value());
        const int header = findChild<QSpinBox*>(QStringLiteral("baslikSpin%1").arg(page))->value();
        QStringList titles{NotMapped};
        // NotMapped takes index 0, so list index c is workbook column c; readRows uses the list's
        // index as the column.
        for (int c = 1; c <= wb->lastColumn(); ++c)
            titles << cellText(wb->cell(header, c));
        // Every list of every page starts again from the new header row.
        for (const QList<QComboBox*>& lists : std::as_const(mappings_))
            for (QComboBox* list : lists) {
                list->clear();
                list->addItems(titles);
                list->setCurrentIndex(0);
            }
        // The workbook is kept only once every list is filled; on any failure it is dropped and
        // the error goes on to the caller.
        workbook_ = std::move(wb);
    } catch (...) {
        release();
        throw;
    }
}

int Texcelform::firstDataRow(int page) const
{
    const int header = findChild<QSpinBox*>(QStringLiteral("baslikSpin%1").arg(page))->value();
    // With the box ticked, data starts below the header row, so header 3 gives row 4; unticked, it
    // starts at row 1.
    return findChild<QCheckBox*>(QStringLiteral("baslikCheck%1").arg(page))->isChecked() ? header + 1 : 1;
}

QVector<Row> Texcelform::readRows(int page, Kind kind)
{
    const QVector<ExcelImport::Field> fs = fields(kind);
    const QList<QComboBox*>& lists = mappings_[page - 1];
    QVector<Row> rows;
    for (int r = firstDataRow(page); r <= workbook_->lastRow(); ++r) {
        Row row;
        row.number = r;
        for (int i = 0; i < fs.size(); ++i)
            if (lists[i]->currentIndex() > 0)
                row.cells.insert(fs[i].caption, workbook_->cell(r, lists[i]->currentIndex()));
        rows << row;
    }
    return rows;
}

// The card pages without their code column: every row is passed over with the page's message, and the
// run ends as any other, with its counts, the workbook released.
void Texcelform::keylessCardRun(int page, Kind kind)
{
    auto* bar = findChild<QProgressBar*>(QStringLiteral("progressBar%1").arg(page));
    const int first = firstDataRow(page);
    // The row count is held at zero when the data start is past the last row, and the range stays
    // at least 1 so the bar can show full.
    const int rows = std::max(0, workbook_->lastRow() - first + 1);
    bar->setRange(0, std::max(1, rows));
    for (int r = 0; r < rows; ++r) {
        Dialogs::message(keyMessage(kind));
        bar->setValue(r + 1);
    }
    bar->setValue(bar->maximum());
    Dialogs::message(resultMessage(kind, Counts{}));
    release();
}

void Texcelform::AktarimaBaslaClick(int page)
{
    const Kind kind = kindOf(page);
    if (!workbook_) {
        Dialogs::message(QStringLiteral("Lütfen önce aktarılacak Excel dosyasını seçiniz."));
        return;
    }
    // Each page's first field is taken as its key column.
    if (mappings_[page - 1].first()->currentIndex() <= 0) {
        if (kind == Kind::Customers || kind == Kind::StockCards)
            keylessCardRun(page, kind);
        else
            Dialogs::message(keyMessage(kind));
        return;
    }
    // The first required field left unmapped is named, and nothing runs.
    for (const QString& caption : requiredCaptions(kind))
        if (mapping(page, caption)->currentIndex() <= 0) {
            Dialogs::error(QStringLiteral("\"%1\" alanı için bir sütun seçiniz.").arg(caption));
            return;
        }

    Options o;
    if (kind == Kind::Customers) {
        o.updateExisting = ui->cariGuncelleRadio->isChecked();
        o.insertMissing = ui->cariEkleRadio->isChecked();
    } else if (kind == Kind::StockCards) {
        o.updateExisting = ui->stokGuncelleRadio->isChecked();
        o.insertMissing = ui->stokEkleRadio->isChecked();
    } else if (kind == Kind::StockPrices) {
        o.priceTitle = ui->fiyatBaslikCombo->currentText();
        o.purchasePrice = ui->turCombo->currentText() == QStringLiteral("ALIŞ FİYATI");
    }
    const QVector<Row> rows = readRows(page, kind);
    auto* bar = findChild<QProgressBar*>(QStringLiteral("progressBar%1").arg(page));
    bar->setRange(0, std::max<int>(1, int(rows.size())));
    bar->setValue(0);
    // The bar moves only every 100 rows and at the end; 250 rows, for example, repaint at 100, 200
    // and 250.
    o.progress = [bar](int done) {
        if (done % 100 == 0 || done == bar->maximum()) {
            bar->setValue(done);
            // Repaint only: a click now would start a second run inside this one.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    };

    std::optional<QString> refused;
    Counts counts;
    // The form stays disabled for the run and is enabled again on every way out, rethrown errors
    // included.
    setEnabled(false);
    try {
        postInTransaction([&](const Session& s) { counts = run(s, kind, rows, o); });
    } catch (const PostingRefused& e) {
        // A refusal is shown once the form is enabled again; the bar goes back to zero and the
        // workbook stays loaded for another try.
        refused = e.text();
    } catch (...) {
        setEnabled(true);
        throw;
    }
    setEnabled(true);
    bar->setValue(bar->maximum());
    if (refused) {
        bar->setValue(0);
        Dialogs::error(*refused);
        return;
    }
    Dialogs::message(resultMessage(kind, counts));
    // The price page keeps the workbook, so another price title can be imported from the same
    // file.
    if (kind != Kind::StockPrices)
        release();
}
