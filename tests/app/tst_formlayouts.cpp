#include "app/anaekranform.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/columnsizer.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/frozencolumns.h"
#include "platform/programend.h"
#include "platform/screenfit.h"
#include "tests/support/mainwindowfixture.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QFile>
#include <QHeaderView>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>
#include <functional>
#include <memory>

// Every registered form, opened as its openers open it on a 1366 × 768 screen over a shop with long
// amounts and long lists, fits the screen, none of its visible widgets lies outside its parent or over a
// visible sibling, no list cuts a number (its lists scrolled to the end) and no caption reads in English,
// on every tab page.
// With PELMORA_LAYOUT_SHOTS set to a folder, each checked view is saved there as a PNG to look at.
namespace {
const QSize Screen(1366, 768);

QString describe(const QWidget* w)
{
    return QStringLiteral("%1 (%2)").arg(w->objectName().isEmpty() ? QStringLiteral("?") : w->objectName(),
                                         QString::fromLatin1(w->metaObject()->className()));
}

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Widgets drawn by Qt as one piece: their insides are Qt's business.
bool isAtomic(const QWidget* w)
{
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QTabBar*>(w) || qobject_cast<const QAbstractButton*>(w)
        || (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollArea*>(w));
}

QList<QWidget*> shownChildren(const QWidget* w)
{
    QList<QWidget*> list;
    for (QWidget* child : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && child->isVisible() && !child->size().isEmpty())
            list << child;
    return list;
}

void checkInside(const QWidget* w, const QString& path, QStringList& problems)
{
    if (const auto* scroll = qobject_cast<const QScrollArea*>(w)) {
        // What scrolls may be larger than its window; its own children are checked against it.
        if (QWidget* content = scroll->widget(); content && content->isVisible())
            checkInside(content, path + QStringLiteral(" › ") + describe(content), problems);
        return;
    }
    const QList<QWidget*> children = shownChildren(w);
    for (int i = 0; i < children.size(); ++i) {
        const QWidget* child = children.at(i);
        if (!w->rect().contains(child->geometry()))
            problems << QStringLiteral("%1 › %2 at %3 lies outside its parent (%4)")
                            .arg(path, describe(child), rectText(child->geometry()), rectText(w->rect()));
        for (int j = i + 1; j < children.size(); ++j) {
            const QWidget* other = children.at(j);
            if (child->geometry().intersects(other->geometry()))
                problems << QStringLiteral("%1 › %2 at %3 overlaps %4 at %5")
                                .arg(path, describe(child), rectText(child->geometry()), describe(other),
                                     rectText(other->geometry()));
        }
        if (!isAtomic(child))
            checkInside(child, path + QStringLiteral(" › ") + describe(child), problems);
    }
}

// A number as a grid shows it: right-aligned, or a text without letters that holds a digit.
bool isNumberCell(const QModelIndex& index, const QString& text)
{
    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    if (alignment.isValid() && (alignment.toInt() & Qt::AlignRight))
        return true;
    bool digit = false;
    for (const QChar ch : text) {
        if (ch.isLetter())
            return false;
        digit = digit || ch.isDigit();
    }
    return digit;
}

// Every number of every row, in view or not: the cell leaves the text its width less the style's margins.
void checkNumbersWhole(const QTableView& view, QStringList& problems)
{
    const QAbstractItemModel* model = view.model();
    const QHeaderView* header = view.horizontalHeader();
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    const int grid = view.showGrid() ? 1 : 0;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex index = model->index(r, c);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty() || !isNumberCell(index, text))
                continue;
            const QVariant font = index.data(Qt::FontRole);
            const QFontMetricsF metrics(font.isValid() ? font.value<QFont>() : view.font());
            if (metrics.horizontalAdvance(text) > header->sectionSize(c) - 2 * margin - grid) {
                problems << QStringLiteral("%1 cuts \"%2\" in \"%3\" (row %4, %5 px)")
                                .arg(describe(&view), text, model->headerData(c, Qt::Horizontal).toString())
                                .arg(r)
                                .arg(header->sectionSize(c));
                break;
            }
        }
    }
}

// A number column that the grid, scrolled to its left edge, shows only through its scroll bar.
void checkNumbersInView(const QTableView& view, QStringList& problems)
{
    const QAbstractItemModel* model = view.model();
    const QHeaderView* header = view.horizontalHeader();
    if (model->rowCount() == 0)
        return;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const int right = header->sectionPosition(c) + header->sectionSize(c);
        if (right <= view.viewport()->width())
            continue;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex index = model->index(r, c);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (!text.isEmpty() && isNumberCell(index, text)) {
                problems << QStringLiteral("%1 shows \"%2\" only through its scroll bar (%3 of %4 px)")
                                .arg(describe(&view), model->headerData(c, Qt::Horizontal).toString())
                                .arg(right)
                                .arg(view.viewport()->width());
                break;
            }
        }
    }
}

// Words Qt or a forgotten caption may leave in English. "No" is left out ("Fatura No" is Turkish), and so
// are the names of keys ("Sil - Delete"), as the keys are labelled.
const QStringList EnglishWords = {
    QStringLiteral("of"), QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("Yes"),
    QStringLiteral("Apply"), QStringLiteral("Close"), QStringLiteral("Save"), QStringLiteral("Open"),
    QStringLiteral("Edit"), QStringLiteral("Print"), QStringLiteral("Search"),
    QStringLiteral("Next"), QStringLiteral("Previous"), QStringLiteral("Page"), QStringLiteral("Total"),
    QStringLiteral("Date"), QStringLiteral("Name"), QStringLiteral("Help"), QStringLiteral("Reset"),
    QStringLiteral("Abort"), QStringLiteral("Retry"), QStringLiteral("Ignore"), QStringLiteral("Discard"),
    QStringLiteral("Today"), QStringLiteral("Error"), QStringLiteral("Warning"), QStringLiteral("None"),
};

void checkWords(const QString& where, const QString& text, QStringList& problems)
{
    static const QRegularExpression nonLetters(QStringLiteral("[^\\p{L}]+"));
    const QString plain = QString(text).remove(QLatin1Char('&'));
    for (const QString& word : plain.split(nonLetters, Qt::SkipEmptyParts))
        if (EnglishWords.contains(word))
            problems << QStringLiteral("%1 reads \"%2\" in English").arg(where, plain);
}

// The captions a user reads: labels, buttons, group titles, tabs, list titles and the window's title.
void checkTurkish(const QWidget& form, QStringList& problems)
{
    checkWords(describe(&form), form.windowTitle(), problems);
    for (const QWidget* w : form.findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(w))
            checkWords(describe(w), label->text(), problems);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            checkWords(describe(w), button->text(), problems);
        else if (const auto* group = qobject_cast<const QGroupBox*>(w))
            checkWords(describe(w), group->title(), problems);
        else if (const auto* tabs = qobject_cast<const QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i))
                    checkWords(describe(w), tabs->tabText(i), problems);
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(w))
            checkWords(describe(w), edit->placeholderText(), problems);
        else if (const auto* header = qobject_cast<const QHeaderView*>(w); header && header->model()) {
            for (int c = 0; c < header->count(); ++c)
                if (!header->isSectionHidden(c))
                    checkWords(describe(w->parentWidget()), header->model()->headerData(c, header->orientation()).toString(), problems);
        }
    }
}

// A text the grid, scrolled to its left edge, cuts in view while another text column has room to spare:
// it shows nothing in view and is wider than its title, or is wider than its title and its texts in view.
// That room would have shown the text whole.
void checkTextsInView(const QTableView& view, const ColumnSizer& sizer, QStringList& problems)
{
    const QAbstractItemModel* model = view.model();
    const QHeaderView* header = view.horizontalHeader();
    const int first = std::max(0, view.rowAt(0));
    const int last = view.rowAt(view.viewport()->height() - 1) < 0 ? model->rowCount() - 1
                                                                    : view.rowAt(view.viewport()->height() - 1);
    const auto shown = [&](int c) { return !header->isSectionHidden(c) && !sizer.isNumberColumn(c) && !sizer.isPinned(c); };
    const auto widestInView = [&](int c) {
        int widest = 0;
        for (int r = first; r <= last; ++r)
            if (!model->index(r, c).data(Qt::DisplayRole).toString().isEmpty())
                widest = std::max(widest, view.sizeHintForIndex(model->index(r, c)).width());
        return widest;
    };
    const int spare = 8;   // what the sizer's whole pixels may leave over
    QString roomy;
    for (int c = 0; c < model->columnCount() && roomy.isEmpty(); ++c)
        if (shown(c) && header->sectionSize(c) > std::max(header->sectionSizeHint(c), widestInView(c)) + spare)
            roomy = model->headerData(c, Qt::Horizontal).toString();
    if (roomy.isEmpty())
        return;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (!shown(c))
            continue;
        for (int r = first; r <= last; ++r) {
            const QModelIndex index = model->index(r, c);
            if (view.sizeHintForIndex(index).width() > header->sectionSize(c)) {
                problems << QStringLiteral("%1 cuts \"%2\" in \"%3\" while \"%4\" keeps room to spare")
                                .arg(describe(&view), index.data(Qt::DisplayRole).toString(),
                                     model->headerData(c, Qt::Horizontal).toString(), roomy);
                break;
            }
        }
    }
}

// A combo the user types into shows every one of its items whole in its edit field: a type name cut at
// its start reads as another word.
void checkCombos(const QWidget& form, QStringList& problems)
{
    for (const QComboBox* combo : form.findChildren<QComboBox*>()) {
        if (!combo->isVisible() || !combo->isEditable() || !combo->lineEdit())
            continue;
        const QLineEdit* edit = combo->lineEdit();
        const QFontMetricsF metrics(edit->font());
        const int margins = 2 * 2 + edit->textMargins().left() + edit->textMargins().right();   // the edit's own margin
        for (int i = 0; i < combo->count(); ++i) {
            if (metrics.horizontalAdvance(combo->itemText(i)) > edit->width() - margins) {
                problems << QStringLiteral("%1 cuts \"%2\" (%3 px)").arg(describe(combo), combo->itemText(i)).arg(edit->width());
                break;
            }
        }
    }
}

// Captions and notes read whole: a label on one line is as wide as its text (a word-wrapped one as tall),
// a group's title fits its box, and a list box shows its chosen item whole.
void checkTextsWhole(const QWidget& form, QStringList& problems)
{
    for (const QWidget* w : form.findChildren<QWidget*>()) {
        if (!w->isVisible() || w->size().isEmpty())
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->textFormat() == Qt::RichText || label->text().isEmpty() || label->text().startsWith(QLatin1Char('<')))
                continue;
            const QRect room = label->contentsRect().marginsRemoved(QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
            const QFontMetrics metrics(label->font());
            const QString text = QString(label->text()).remove(QLatin1Char('&'));
            const QRect needed = label->wordWrap() ? metrics.boundingRect(room, Qt::TextWordWrap, text)
                                                   : metrics.boundingRect(QRect(), 0, text);
            if (needed.width() > room.width() || needed.height() > room.height())
                problems << QStringLiteral("%1 cuts \"%2\" (%3×%4 px of %5×%6)")
                                .arg(describe(w), text)
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(room.width())
                                .arg(room.height());
        } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            option.textAlignment = group->alignment();
            option.features = group->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
            option.lineWidth = 1;
            const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
            const QString caption = group->title().trimmed();
            if (!caption.isEmpty() && QFontMetrics(group->font()).horizontalAdvance(caption) > title.width())
                problems << QStringLiteral("%1 cuts its title \"%2\"").arg(describe(w), group->title());
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w); combo && !combo->isEditable()) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.currentText = combo->currentText();
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            if (QFontMetrics(combo->font()).horizontalAdvance(combo->currentText()) > field.width())
                problems << QStringLiteral("%1 cuts \"%2\" (%3 px)").arg(describe(w), combo->currentText()).arg(field.width());
        }
    }
}

// Every list uses its grid's width, shows every title whole unless the form set the width, and every
// number whole.
void checkGrids(const QWidget& form, QStringList& problems)
{
    for (const QTableView* view : form.findChildren<QTableView*>()) {
        // A calendar's days, and the agenda's, whose width the planner sets (its zoom width).
        // And the fixed columns laid over a grid, which take their widths from it.
        const bool ownWidths = view->objectName().startsWith(QLatin1String("qt_")) || view->objectName() == QLatin1String("plannerGrid")
                               || FrozenColumns::isOverlay(view);
        if (ownWidths || !view->isVisible() || !view->model() || view->model()->columnCount() == 0)
            continue;
        const ColumnSizer* sizer = ColumnSizer::of(view);
        if (!sizer) {
            problems << describe(view) + QStringLiteral(" sizes no columns");
            continue;
        }
        const QHeaderView* header = view->horizontalHeader();
        int sum = 0;
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            sum += header->sectionSize(c);
            if (!sizer->isPinned(c) && header->sectionSize(c) < header->sectionSizeHint(c))
                problems << QStringLiteral("%1 cuts the title \"%2\"")
                                .arg(describe(view), view->model()->headerData(c, Qt::Horizontal).toString());
        }
        // Columns past the grid's edge are reached through its scroll bar, never lost behind the edge.
        if (sum > view->viewport()->width() + 1 && !view->horizontalScrollBar()->isVisible())
            problems << QStringLiteral("%1 lays %2 of %3 pixels past its edge with no scroll bar")
                            .arg(describe(view))
                            .arg(sum - view->viewport()->width())
                            .arg(sum);
        if (sum < view->viewport()->width())
            problems << QStringLiteral("%1 leaves %2 of %3 pixels unused")
                            .arg(describe(view))
                            .arg(view->viewport()->width() - sum)
                            .arg(view->viewport()->width());
        checkNumbersWhole(*view, problems);
        checkNumbersInView(*view, problems);
        checkTextsInView(*view, *sizer, problems);
    }
}

// Forms whose boxes are all meant to be in view at once at the screen's size: their pages scroll neither
// across nor down.
const QStringList ShownWhole = {QStringLiteral("Ttservisform")};

// A page that scrolls sideways hides the boxes at its right edge, where a user does not look for them: no
// form needs it at the screen's size. What a scroll area's content needs beyond its view is what the user
// scrolls (or, with the bar switched off, never sees).
void checkScrolling(const QWidget& form, QStringList& problems)
{
    const bool whole = ShownWhole.contains(QString::fromLatin1(form.metaObject()->className()));
    for (const QScrollArea* area : form.findChildren<QScrollArea*>()) {
        const QWidget* content = area->widget();
        if (!area->isVisible() || !content)
            continue;
        const QSize beyond = content->size() - area->viewport()->size();
        if (beyond.width() > 0)
            problems << QStringLiteral("%1 scrolls sideways by %2 px (%3 of %4)")
                            .arg(describe(area))
                            .arg(beyond.width())
                            .arg(content->width())
                            .arg(area->viewport()->width());
        if (whole && beyond.height() > 0)
            problems << QStringLiteral("%1 scrolls down by %2 px (%3 of %4)")
                            .arg(describe(area))
                            .arg(beyond.height())
                            .arg(content->height())
                            .arg(area->viewport()->height());
    }
}

// Every list a user reads keeps room for several rows, whatever opens beside or under it.
void checkRowsInView(const QWidget& form, QStringList& problems)
{
    const int several = DataGrid::SideListRows;
    for (const QTableView* view : form.findChildren<QTableView*>()) {
        const bool ownSize = view->objectName().startsWith(QLatin1String("qt_")) || view->objectName() == QLatin1String("plannerGrid")
                             || FrozenColumns::isOverlay(view);
        if (ownSize || !view->isVisible() || !view->model())
            continue;
        const int row = view->model()->rowCount() > 0 ? view->rowHeight(0) : view->verticalHeader()->defaultSectionSize();
        if (row > 0 && view->viewport()->height() / row < several)
            problems << QStringLiteral("%1 has room for %2 rows (%3 px)")
                            .arg(describe(view))
                            .arg(view->viewport()->height() / row)
                            .arg(view->viewport()->height());
    }
}

// Every list scrolled to its end, as a user reads its last rows.
void scrollListsToTheEnd(QWidget& form)
{
    for (QTableView* view : form.findChildren<QTableView*>())
        if (view->isVisible() && view->model() && view->model()->rowCount() > 0)
            view->scrollToBottom();
}

// Whether the forms open on an X display (see main) rather than offscreen, and whether a window manager
// frames them there ("none" names a bare display, where no one maximises or frames a window).
bool onDisplay()
{
    return !qEnvironmentVariableIsEmpty("PELMORA_LAYOUT_WINDOW_MANAGER");
}

bool underWindowManager()
{
    return onDisplay() && qEnvironmentVariable("PELMORA_LAYOUT_WINDOW_MANAGER") != QLatin1String("none");
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    // The X server (and a window manager) answer a window's mapping, placing and maximising.
    if (onDisplay())
        QTest::qWait(40);
}

// One form, maximised or not, in the view it shows now.
QStringList checkView(QWidget& form)
{
    QStringList problems;
    const QRect available = form.screen()->availableGeometry();
    const QSize room = ScreenFit::room(form);
    // A maximised window takes the screen as it is, less the window manager's title bar.
    const bool tooLarge = !form.isMaximized() && (form.width() > room.width() || form.height() > room.height());
    if (!available.contains(form.frameGeometry()) || tooLarge)
        problems << QStringLiteral("%1 is %2×%3 with its frame at %4, the screen leaves %5×%6 at %7")
                        .arg(describe(&form))
                        .arg(form.width())
                        .arg(form.height())
                        .arg(rectText(form.frameGeometry()))
                        .arg(room.width())
                        .arg(room.height())
                        .arg(rectText(available));
    checkInside(&form, describe(&form), problems);
    checkScrolling(form, problems);
    checkRowsInView(form, problems);
    scrollListsToTheEnd(form);
    settle();
    checkGrids(form, problems);
    checkCombos(form, problems);
    checkTextsWhole(form, problems);
    checkTurkish(form, problems);
    return problems;
}

void saveShot(QWidget& form, const QString& name)
{
    const QString folder = qEnvironmentVariable("PELMORA_LAYOUT_SHOTS");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    // Under a window manager the whole screen, with the frames and places it gave the windows.
    const QPixmap shot = onDisplay() ? form.screen()->grabWindow(0) : form.grab();
    shot.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// A maximised window brought to its own size, as it opens where no window manager maximises it; true
// when it was maximised. Under a window manager it stays maximised, as the user sees it there.
bool showAtOwnSize(QWidget& form)
{
    const bool maximised = form.isMaximized() && !underWindowManager();
    if (maximised) {
        // The platform restores the size it saw last; the window's own is the one it keeps for restoring.
        const QSize own = form.normalGeometry().size();
        form.showNormal();
        form.resize(own);
    }
    settle();
    return maximised;
}

// Whole rows a list has room for.
int rowsInView(const QTableView& view)
{
    const int row = view.model() && view.model()->rowCount() > 0 ? view.rowHeight(0) : view.verticalHeader()->defaultSectionSize();
    return row > 0 ? view.viewport()->height() / row : 0;
}

// Every page of every tab widget, one at a time, as a user clicks through them; the first page last.
// A maximised window is checked at its own size.
QStringList checkEveryPage(QWidget& form, const QString& shotName)
{
    const bool maximised = showAtOwnSize(form);
    QStringList problems = checkView(form);
    saveShot(form, shotName);
    for (QTabWidget* tabs : form.findChildren<QTabWidget*>()) {
        if (!tabs->isVisible())
            continue;
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == shown || !tabs->isTabVisible(i) || !tabs->isTabEnabled(i))
                continue;
            tabs->setCurrentIndex(i);
            settle();
            problems << checkView(form);
            saveShot(form, QStringLiteral("%1-%2-%3").arg(shotName, tabs->objectName()).arg(i));
        }
        tabs->setCurrentIndex(shown);
    }
    if (maximised)
        form.showMaximized();
    problems.removeDuplicates();
    return problems;
}

// The screens that change their layout in use, brought to that state; false when it was not reached.
using Prepare = std::function<bool(QDialog& form)>;
// What a state found wrong on the way, beside what every view is checked for.
QStringList stateProblems;

bool shows(const QDialog& form, const char* name)
{
    const QWidget* w = form.findChild<QWidget*>(QString::fromLatin1(name));
    return w && w->isVisible();
}

void press(QWidget& form, const char* name)
{
    auto* button = form.findChild<QAbstractButton*>(QString::fromLatin1(name));
    if (!button)
        qFatal("no button %s", name);
    button->click();
    settle();
}
}

class FormLayoutsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowFixture> fx_;
    std::unique_ptr<Tanaekranform> window_;
    int cari_ = 0;
    int taslak_ = 0;   // the walk-in customer's open quick-sale draft
    int satis_ = 0;    // the customer's open sale with many lines

    void seed()
    {
        TestDb& db = fx_->db();
        db.exec(QStringLiteral("insert into cari (cari_kodu, cari_adi, cari_soyadi, firma_adi, grup, gsm, hcari) values "
                               "('C1', 'AHMET', 'ŞAHİN', 'ŞAHİN TİCARET LİMİTED ŞİRKETİ', 'MÜŞTERİ', '5321112233', 1)"));
        cari_ = db.scalar(QStringLiteral("select max(id) from cari")).toInt();
        db.exec(QStringLiteral("insert into cihazturleri (cihazturu) values ('Dizüstü Bilgisayar'), ('TELEFON'), ('DİZÜSTÜ BİLGİSAYAR')"));
        db.exec(QStringLiteral("insert into cihazislemler (islem, islemturu, tutar) values "
                               "('Ekran Değişimi', 'Dizüstü Bilgisayar', 2150.40)"));
        db.exec(QStringLiteral("insert into kasalar (kasaadi) values ('Merkez Kasa')"));
        db.exec(QStringLiteral("insert into teknikservis (ckodu, cihazturu, cihazadi, islemdurumu, cihazdurumu, serviskodu,"
                               " islemfiyati, iskonto, ucret, yapilanlar) values (:c, '1',"
                               " 'Lenovo ThinkPad', 'AÇIK', 'İşleme Alındı', '111111', 2150.40, 100, 2050.40,"
                               " 'Ekran Değişimi(2150,40TL)')"),
                {{QStringLiteral("c"), cari_}});
        db.exec(QStringLiteral("insert into fatura (cari_id, fatura_turu, kapat) values (:c, 'Hızlı Satış', 1)"),
                {{QStringLiteral("c"), cari_}});
        taslak_ = db.scalar(QStringLiteral("select max(id) from fatura")).toInt();
        db.exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, urun_adi, fiyat, miktar, birim, sadet, kdv,"
                               " kdvtutari, aratoplam) values (:f, 'S1', 'Dizüstü Bilgisayar Çantası 15,6 inç', 1250,"
                               " 2, 'Adet', 2, '20', 500, 2500)"),
                {{QStringLiteral("f"), taslak_}});
        seedLongLists(db);
        // More group and product buttons than the till's pages show at once, as a big shop has.
        for (int i = 1; i <= 30; ++i)
            db.exec(QStringLiteral("insert into gruplar (grupadi, ustgrup) values (:ad, 0)"),
                    {{QStringLiteral("ad"), QStringLiteral("GRUP %1").arg(i)}});
        for (int i = 1; i <= 12; ++i)
            db.exec(QStringLiteral("insert into stokkartlar (stok_kodu, stok_adi, grubu, hizliurun, silindi)"
                                   " values (:kod, :ad, 'GRUP 1', 1, 0)"),
                    {{QStringLiteral("kod"), QStringLiteral("S%1").arg(i)}, {QStringLiteral("ad"), QStringLiteral("Ürün %1").arg(i)}});
    }

    // Long lists with long amounts, as a shop has after a few years: the customer's movements, an
    // installment plan, customers, stock cards with large quantities, a sale with many lines, cash rows.
    void seedLongLists(TestDb& db)
    {
        const auto rows = [&](const QString& head, int count, const std::function<QString(int)>& row) {
            QStringList values;
            for (int i = 1; i <= count; ++i)
                values << row(i);
            db.exec(head + values.join(QLatin1Char(',')));
        };
        rows(QStringLiteral("insert into carihareketler (cari, islem, aciklama, tarih, vadetarihi, odemesekli, evrakno, borc,"
                            " alacak, toplam, bakiye, ba) values "),
             150, [&](int i) {
                 const bool borc = i % 3 != 0;
                 return QStringLiteral("(%1, '%2', 'Dönem faturası %3', '2026-01-01' + interval %3 day, '2026-02-01',"
                                       " 'Nakit', 'EVR%3', %4, %5, %6, %7, 'B')")
                     .arg(cari_)
                     .arg(borc ? QStringLiteral("Satış Faturası") : QStringLiteral("Tahsilat"))
                     .arg(i)
                     .arg(borc ? QStringLiteral("1191234.56") : QStringLiteral("0"))
                     .arg(borc ? QStringLiteral("0") : QStringLiteral("1191.34"))
                     .arg(borc ? QStringLiteral("1191234.56") : QStringLiteral("-1191.34"))
                     .arg(QString::number(151234567.89 + i, 'f', 2));
             });
        // The installment sale's movement, newest of all, and its plan.
        db.exec(QStringLiteral("insert into carihareketler (cari, islem, aciklama, tarih, vadetarihi, odemesekli, evrakno, borc,"
                               " alacak, toplam, bakiye, ba) values (:c, 'TAKSİT', 'Taksitli satış', '2026-01-05', '2026-01-05',"
                               " 'Taksit', 'TKS1', 1191234.56, 0, 1191234.56, 151234719.45, 'B')"),
                {{QStringLiteral("c"), cari_}});
        const int taksitHareketi = db.scalar(QStringLiteral("select max(id) from carihareketler")).toInt();
        db.exec(QStringLiteral("insert into taksitler (cari, carihareketid, islemtarihi, toplamborc, taksittutari, pesinat,"
                               " taksitsayisi, tahsilat, kalan) values (:c, :h, '2026-01-05', 1191234.56, 49634.77, 0, 24,"
                               " 595617.28, 595617.28)"),
                {{QStringLiteral("c"), cari_}, {QStringLiteral("h"), taksitHareketi}});
        const int plan = db.scalar(QStringLiteral("select max(id) from taksitler")).toInt();
        rows(QStringLiteral("insert into taksithareketler (taksitid, tarih, aciklama, tutar, odendi) values "), 24, [&](int i) {
            return QStringLiteral("(%1, '2026-01-05' + interval %2 month, '%2. Taksit', 49634.77, %3)").arg(plan).arg(i).arg(i <= 12);
        });
        rows(QStringLiteral("insert into cari (cari_kodu, cari_adi, cari_soyadi, firma_adi, grup, gsm, il) values "), 120, [](int i) {
            return QStringLiteral("('CARİ-%1', 'MEHMET %1', 'YILDIRIM', 'YILDIRIM İNŞAAT TAAHHÜT SANAYİ VE TİCARET A.Ş.',"
                                  " 'MÜŞTERİ', '5%2', 'İSTANBUL')")
                .arg(i, 5, 10, QLatin1Char('0'))
                .arg(321000000 + i);
        });
        rows(QStringLiteral("insert into stokkartlar (stok_kodu, stok_adi, barkodno, grubu, birim, kdvorani, adet, satisfiyati,"
                            " silindi) values "),
             150, [](int i) {
                 return QStringLiteral("('STK-%1', 'Paslanmaz çelik vida M6x40 %1', '8690000%1', 'GRUP 2', 'Adet', '20',"
                                       " 1234567.125, 1191234.56, 0)")
                     .arg(i, 5, 10, QLatin1Char('0'));
             });
        db.exec(QStringLiteral("insert into stokkartlar (stok_kodu, stok_adi, barkodno, birim, kdvorani, adet, satisfiyati,"
                               " silindi) values ('S-UZUN', 'Endüstriyel hava kompresörü 100 litre', '8691234567890', 'Adet', '20', 5,"
                               " 99999.99, 0)"));
        db.exec(QStringLiteral("insert into stokfiyatlar (stokid, fiyatbaslik, fiyat, birim, tur)"
                               " select id, 'Satış Fiyatı', 99999.99, 'Adet', 2 from stokkartlar where stok_kodu='S-UZUN'"));
        db.exec(QStringLiteral("insert into fatura (cari_id, fatura_turu, kapat) values (:c, 'Satış Faturası', 1)"),
                {{QStringLiteral("c"), cari_}});
        satis_ = db.scalar(QStringLiteral("select max(id) from fatura")).toInt();
        rows(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, urun_adi, fiyat, miktar, birim, sadet, kdv,"
                            " kdvtutari, aratoplam) values "),
             60, [&](int i) {
                 return QStringLiteral("(%1, 'STK-%2', 'Paslanmaz çelik vida M6x40', 250.75, 1234.5, 'Adet', 1234.5, '20',"
                                       " 61910.18, 309550.88)")
                     .arg(satis_)
                     .arg(i, 5, 10, QLatin1Char('0'));
             });
        // Open invoices on account, as the invoice list shows them.
        rows(QStringLiteral("insert into fatura (cari_id, fatura_turu, kapat, faturano, faturatarihi, sevktarihi, parabirimi,"
                            " aratoplam, kdv, geneltoplam, odemesekli) values "),
             30, [&](int i) {
                 return QStringLiteral("(%1, 'Satış Faturası', 0, '2026%2', '13.12.2026', '13.12.2026', 'TL', 99264.98,"
                                       " 19852.99, 119117.97, 'Açık Hesap')")
                     .arg(cari_)
                     .arg(i, 6, 10, QLatin1Char('0'));
             });
        rows(QStringLiteral("insert into kasa (kasa, aciklama, evrakno, tutar, tarih, islem) values "), 100, [](int i) {
            return QStringLiteral("(1, 'Günlük satış tahsilatı', 'K%1', 1191234.56, '2026-01-01' + interval %1 day, 'GİRİŞ')").arg(i);
        });
    }

    // What an opener hands a form that is opened for a customer or a document.
    QVariantMap fieldsFor(const QString& form) const
    {
        if (form == QLatin1String("Tsatisform"))
            return {{QStringLiteral("cariid"), cari_}, {QStringLiteral("faturatur"), 1}};
        if (form == QLatin1String("Tcarikartform"))
            return {{QStringLiteral("cariid"), cari_}};
        return {};
    }

    QMap<QString, Prepare> states()
    {
        return {
            {QStringLiteral("Ttservisform yenitür"),
             [this](QDialog& f) {
                 // A type added while the form is open, longer than the ones it was shown with.
                 press(f, "duzenleButton");
                 fx_->db().exec(QStringLiteral("insert into cihazturleri (cihazturu) values ('MASAÜSTÜ BİLGİSAYAR')"));
                 press(f, "vazgecButton");
                 press(f, "duzenleButton");
                 auto* tur = f.findChild<QComboBox*>(QStringLiteral("cihazturuCombo"));
                 return shows(f, "servisSayfasi") && tur->findText(QStringLiteral("MASAÜSTÜ BİLGİSAYAR")) >= 0;
             }},
            {QStringLiteral("Ttservisform yeniiş"),
             [this](QDialog& f) {
                 // A new job for a device of the longest type, picked from the list.
                 fx_->db().exec(QStringLiteral("insert into cihazturleri (cihazturu) values ('OYUN KONSOLU VE AKSESUARLARI')"));
                 press(f, "duzenleButton");
                 press(f, "vazgecButton");
                 press(f, "yeniServisButton");
                 auto* tur = f.findChild<QComboBox*>(QStringLiteral("cihazturuCombo"));
                 const int uzun = tur->findText(QStringLiteral("OYUN KONSOLU VE AKSESUARLARI"));
                 tur->setCurrentIndex(uzun);
                 emit tur->activated(uzun);
                 settle();
                 return shows(f, "servisSayfasi") && uzun >= 0 && tur->currentText() == tur->itemText(uzun);
             }},
            {QStringLiteral("Ttservisform düzenleme"),
             [](QDialog& f) {
                 press(f, "duzenleButton");
                 return shows(f, "servisSayfasi");
             }},
            {QStringLiteral("Ttservisform kapatma"),
             [](QDialog& f) {
                 press(f, "duzenleButton");
                 press(f, "servisIslemleButton");
                 return shows(f, "kapatmaPaneli");
             }},
            {QStringLiteral("Tcarikartform taksit"),
             [](QDialog& f) {
                 // The installment sale picked in the movement list: its plan opens under the list.
                 f.findChild<QTabWidget*>(QStringLiteral("AdvOfficePager1"))->setCurrentWidget(f.findChild<QWidget*>(QStringLiteral("AdvOfficePager12")));
                 settle();
                 auto* grid = f.findChild<QTableView*>(QStringLiteral("DBAdvGrid2"));
                 const QModelIndexList found = grid->model()->match(grid->model()->index(0, 0), Qt::DisplayRole,
                                                                    QStringLiteral("Taksitli satış"), 1, Qt::MatchExactly);
                 if (found.isEmpty())
                     return false;
                 grid->selectRow(found.first().row());
                 settle();
                 return shows(f, "AdvGroupBox5") && f.findChild<QTableView*>(QStringLiteral("DBAdvGrid7"))->model()->rowCount() == 24;
             }},
            {QStringLiteral("Thizlisatisform okutma"),
             [](QDialog& f) {
                 // A scan of a dear card, nine of it: the line comes after the list was sized.
                 const QAbstractItemModel* lines = f.findChild<QTableView*>(QStringLiteral("hizlisatisGrid"))->model();
                 const int before = lines->rowCount();
                 const qsizetype messages = Dialogs::shown().size();
                 f.findChild<QLineEdit*>(QStringLiteral("miktarEdit"))->setText(QStringLiteral("9"));
                 auto* barkod = f.findChild<QLineEdit*>(QStringLiteral("barkodEdit"));
                 barkod->setFocus();
                 barkod->setText(QStringLiteral("8691234567890"));
                 QTest::keyClick(barkod, Qt::Key_Return);
                 settle();
                 // The scanned card's long name reads whole beside its short code.
                 const auto* grid = f.findChild<QTableView*>(QStringLiteral("hizlisatisGrid"));
                 const QModelIndex ad = lines->index(lines->rowCount() - 1, 1);   // "Ürün Adı"
                 if (grid->sizeHintForIndex(ad).width() > grid->columnWidth(1))
                     stateProblems << QStringLiteral("hizlisatisGrid cuts \"%1\" (%2 px, \"Stok Kodu\" %3 px)")
                                          .arg(ad.data().toString())
                                          .arg(grid->columnWidth(1))
                                          .arg(grid->columnWidth(0));
                 return lines->rowCount() == before + 1 && Dialogs::shown().size() == messages;
             }},
            {QStringLiteral("Tsatisform düzenleme"),
             [](QDialog& f) {
                 // The last line's quantity typed into the list: its amounts grow after they were sized.
                 auto* grid = f.findChild<DataGrid*>(QStringLiteral("satisGrid"));
                 QAbstractItemModel* lines = grid->model();
                 const QModelIndex miktar = lines->index(lines->rowCount() - 1, 3);   // "Miktarı"
                 grid->setCurrentIndex(miktar);
                 settle();
                 if (!lines->setData(miktar, QStringLiteral("3.000"), Qt::EditRole) || !grid->postPendingEdit())
                     return false;
                 settle();
                 return miktar.data().toString() == QLatin1String("3.000");
             }},
            {QStringLiteral("Trapormatikform sorgu"),
             [](QDialog& f) {
                 // A statement over the movements with amounts of eight digits and more ("10721111.0400").
                 f.findChild<QPlainTextEdit*>(QStringLiteral("AdvMemo1"))
                     ->setPlainText(QStringLiteral("select h.id, h.aciklama, h.tarih, h.borc, h.alacak, h.bakiye,"
                                                   " h.borc * 9 as dokuzkat from carihareketler h order by h.id"));
                 press(f, "calistirButton");
                 const QAbstractItemModel* rows = f.findChild<QTableView*>(QStringLiteral("sonucGrid"))->model();
                 return rows->rowCount() >= 150 && rows->columnCount() == 7;
             }},
            {QStringLiteral("Thizlisatisform ürünler"),
             [](QDialog& f) {
                 for (QPushButton* b : f.findChildren<QPushButton*>())
                     if (b->text() == QLatin1String("GRUP 1"))
                         b->click();
                 settle();
                 return shows(f, "stokbtn12");
             }},
        };
    }

private slots:
    void initTestCase()
    {
        Dialogs::setTestMode(true);
        ProgramEnd::setHandler([] {});
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), Screen);
        if (underWindowManager()) {
            // A window the manager frames; without one running the check would pass for the wrong reason.
            QWidget probe;
            probe.resize(200, 100);
            probe.show();
            QVERIFY(QTest::qWaitForWindowExposed(&probe));
            QTRY_VERIFY2_WITH_TIMEOUT(probe.frameGeometry().height() > probe.geometry().height(),
                                      "no window manager frames the windows on this display", 10000);
        }
        fx_ = std::make_unique<MainWindowFixture>(QStringLiteral("formlayouts"));
        QVERIFY2(fx_->ok(), qPrintable(fx_->error()));
        fx_->quiet();
        seed();
        Dialogs::setModalHandler([](QDialog&) { return int(QDialog::Rejected); });
        window_ = fx_->start(fx_->adminId());
        settle();
        Dialogs::takeUnansweredQuestions();
    }

    void cleanupTestCase()
    {
        Dialogs::setModalHandler({});
        window_.reset();
        fx_.reset();
    }

    void theMainWindowFits()
    {
        QVERIFY(window_->isMaximized());   // checked at its own size
        press(*window_, "AdvGlassButton1");   // "SORGULA (F2)": the debtor with its movements
        const QStringList problems = checkEveryPage(*window_, QStringLiteral("Tanaekranform"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // On a screen 1280 pixels wide the window takes no more than that, and the ribbon's buttons still show
    // their captions whole ("Alış Satış İşlemleri", not "lış Satış İşlemle").
    void theRibbonFitsANarrowerScreen()
    {
        const int narrow = 1280;
        const bool maximised = window_->isMaximized();
        const QSize own = window_->size();
        window_->showNormal();
        settle();
        const int frame = window_->frameGeometry().width() - window_->width();
        window_->resize(narrow - frame, ScreenFit::room(*window_).height());
        settle();
        QStringList problems;
        if (window_->frameGeometry().width() > narrow)
            problems << QStringLiteral("the window takes %1 px of %2").arg(window_->frameGeometry().width()).arg(narrow);
        for (const QToolButton* button : window_->findChild<QTabWidget*>(QStringLiteral("AdvToolBarPager1"))->findChildren<QToolButton*>()) {
            // A tool button asks for its caption and its menu's arrow and nothing more.
            if (button->isVisible() && !button->text().isEmpty() && button->width() < button->sizeHint().width())
                problems << QStringLiteral("%1 cuts \"%2\" (%3 of %4 px)")
                                .arg(describe(button), button->text())
                                .arg(button->width())
                                .arg(button->sizeHint().width());
        }
        saveShot(*window_, QStringLiteral("Tanaekranform-1280"));
        window_->resize(own);   // where nothing maximises it, the size it had
        if (maximised)
            window_->showMaximized();
        settle();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The quick service list, newest first: jobs with long device names and no codes, serial or bar code
    // numbers fill the view beside one job whose code, serial and bar code take twenty characters each;
    // older jobs with codes lie further down. The device's name, code, serial and state read whole.
    void theServiceListFits()
    {
        TestDb& db = fx_->db();
        const auto job = [&](const QString& ad, const QString& kod, const QString& seri, const QString& barkod) {
            db.exec(QStringLiteral("insert into teknikservis (ckodu, cihazturu, cihazadi, cihazkodu, cihazserino, barkodno,"
                                   " islemdurumu, cihazdurumu, teslimtarihi) values (:c, '2', :ad, nullif(:kod, ''),"
                                   " nullif(:seri, ''), nullif(:barkod, ''), 'AÇIK', 'Müşteriden Yanıt Bekleniyor', '2026-03-01')"),
                    {{QStringLiteral("c"), cari_}, {QStringLiteral("ad"), ad}, {QStringLiteral("kod"), kod},
                     {QStringLiteral("seri"), seri}, {QStringLiteral("barkod"), barkod}});
        };
        for (int i = 1; i <= 20; ++i) {
            const QString kod = QStringLiteral("SN-ABCDEFGH-%1").arg(i, 6, 10, QLatin1Char('0'));
            job(QStringLiteral("Lenovo ThinkPad"), kod, kod, kod);
        }
        for (int i = 1; i <= 8; ++i)
            job(QStringLiteral("SAMSUNG GALAXY S24 ULTRA %1 GB").arg(i * 32), QString(), QString(), QString());
        job(QStringLiteral("Lenovo ThinkPad"), QStringLiteral("CK-2026-ABCDEFGHJKLM"), QStringLiteral("5CG1234XYZ9876543210"),
            QStringLiteral("86901234567890123456"));
        for (int i = 9; i <= 16; ++i)
            job(QStringLiteral("SAMSUNG GALAXY S24 ULTRA %1 GB").arg(i * 32), QString(), QString(), QString());
        auto* pages = window_->findChild<QTabWidget*>(QStringLiteral("anasayfalar"));
        QVERIFY(pages);
        auto* tur = window_->findChild<QComboBox*>(QStringLiteral("hizliSorguTurCombo"));
        pages->setCurrentWidget(tur->parentWidget());
        tur->setCurrentIndex(1);
        press(*window_, "hizliSorgulaButton");
        const auto* grid = window_->findChild<QTableView*>(QStringLiteral("hizliServisGrid"));
        QVERIFY(grid && grid->isVisible() && grid->model()->rowCount() >= 37);
        QStringList problems;
        checkGrids(*window_, problems);   // as it opens, before the lists are scrolled to their ends
        // The texts in view read whole in these columns: the device's code, serial, name and state.
        const QAbstractItemModel* rows = grid->model();
        const int last = grid->rowAt(grid->viewport()->height() - 1) < 0 ? rows->rowCount() - 1
                                                                            : grid->rowAt(grid->viewport()->height() - 1);
        QVERIFY(last >= 8);   // the job with codes is in view
        for (const int column : {0, 3, 4, 6}) {
            for (int r = std::max(0, grid->rowAt(0)); r <= last; ++r) {
                if (grid->sizeHintForIndex(rows->index(r, column)).width() > grid->columnWidth(column)) {
                    problems << QStringLiteral("hizliServisGrid cuts \"%1\" in \"%2\" (%3 px)")
                                    .arg(rows->index(r, column).data().toString(),
                                         rows->headerData(column, Qt::Horizontal).toString().replace(QLatin1Char('\n'), QLatin1Char(' ')))
                                    .arg(grid->columnWidth(column));
                    break;
                }
            }
        }
        saveShot(*window_, QStringLiteral("Tanaekranform-servis-ust"));
        problems << checkEveryPage(*window_, QStringLiteral("Tanaekranform-servis"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The lists a user works through keep room for enough rows at the screen's size: the balance list
    // with a customer's movements and installments open under it, and the card's customer list.
    void mainListsShowRows_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("list");
        QTest::newRow("balance list") << QStringLiteral("Tanaekranform") << QStringLiteral("cariListeGrid");
        QTest::newRow("card's customers") << QStringLiteral("Tcarikartform") << QStringLiteral("DBAdvGrid1");
    }

    void mainListsShowRows()
    {
        QFETCH(QString, form);
        QFETCH(QString, list);
        const int enough = 8;
        int rows = -1;
        const auto count = [&](QWidget& w) {
            const bool maximised = showAtOwnSize(w);
            if (const auto* view = w.findChild<QTableView*>(list); view && view->isVisible())
                rows = rowsInView(*view);
            if (maximised)
                w.showMaximized();
        };
        if (form == QLatin1String("Tanaekranform")) {
            auto* pages = window_->findChild<QTabWidget*>(QStringLiteral("anasayfalar"));
            pages->setCurrentWidget(window_->findChild<QWidget*>(QStringLiteral("musteriBakiyePage")));
            press(*window_, "AdvGlassButton1");   // "SORGULA (F2)": the debtor with its movements
            auto* pager = window_->findChild<QTabWidget*>(QStringLiteral("cariPager"));
            QVERIFY(pager && pager->isVisible());
            pager->setCurrentWidget(window_->findChild<QWidget*>(QStringLiteral("cariTaksitPage")));
            count(*window_);
        } else {
            Dialogs::setModalHandler([&](QDialog& d) {
                if (QString::fromLatin1(d.metaObject()->className()) == form && rows < 0) {
                    settle();
                    count(d);
                }
                return int(QDialog::Rejected);
            });
            FormRegistry::instance().open(form, window_.get(), fieldsFor(form));
            Dialogs::takeUnansweredQuestions();
            Dialogs::setModalHandler([](QDialog&) { return int(QDialog::Rejected); });
        }
        QVERIFY2(rows >= enough, qPrintable(QStringLiteral("%1 has room for %2 rows").arg(list).arg(rows)));
    }

    void everyFormFits_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("state");
        for (const QString& name : FormRegistry::instance().names())
            if (name != QLatin1String("Tanaekranform"))
                QTest::newRow(qPrintable(name)) << name << QString();
        for (const QString& key : states().keys())
            QTest::newRow(qPrintable(key)) << key.section(QLatin1Char(' '), 0, 0) << key.section(QLatin1Char(' '), 1);
    }

    // Opened through the registry with the main window as parent, as the openers do; forms it opens in
    // turn are closed at once.
    void everyFormFits()
    {
        QFETCH(QString, form);
        QFETCH(QString, state);
        bool seen = false;
        QStringList problems;
        Dialogs::setModalHandler([&](QDialog& d) {
            if (seen || QString::fromLatin1(d.metaObject()->className()) != form)
                return int(QDialog::Rejected);
            seen = true;
            settle();
            if (!d.isVisible()) {
                problems << QStringLiteral("closed itself on opening");
                return int(QDialog::Rejected);
            }
            const QString key = state.isEmpty() ? form : form + QLatin1Char(' ') + state;
            if (!state.isEmpty() && !states().value(key)(d)) {
                problems << QStringLiteral("the state was not reached");
                return int(QDialog::Rejected);
            }
            problems = checkEveryPage(d, QString(key).replace(QLatin1Char(' '), QLatin1Char('-')));
            problems << std::exchange(stateProblems, {});
            return int(QDialog::Rejected);
        });
        QVariantMap fields = fieldsFor(form);
        if (form == QLatin1String("Thizlisatisodemeform")) {
            // Opened by the till over its lines.
            dm->hizlisatis.reopen({QStringLiteral("select * from faturadetay where fatura_id=:f")}, {{QStringLiteral("f"), taslak_}});
            fields = {{QStringLiteral("cariid"), QString::number(cari_)}, {QStringLiteral("faturaid"), QString::number(taslak_)}};
        }
        FormRegistry::instance().open(form, window_.get(), fields);
        Dialogs::takeUnansweredQuestions();
        QVERIFY2(seen, "the form was not shown");
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

// The offscreen screen is 800 × 600 unless told otherwise: a screen of the size the forms must fit.
// With PELMORA_LAYOUT_WINDOW_MANAGER set the forms open on the X display instead, whose screen must be of
// that size, framed and placed by the window manager running there; "none" names a display without one.
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty("PELMORA_LAYOUT_WINDOW_MANAGER")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        QApplication app(argc, argv);
        FormLayoutsTest test;
        return QTest::qExec(&test, argc, argv);
    }
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QStringLiteral(R"({"screens": [{"name": "ekran", "x": 0, "y": 0, "width": %1, "height": %2,
                                              "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(Screen.width())
                   .arg(Screen.height())
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", QStringLiteral("offscreen:configfile=%1").arg(config).toLocal8Bit());
    QApplication app(argc, argv);
    FormLayoutsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_formlayouts.moc"
