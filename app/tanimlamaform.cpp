/*
 * Edits the workstation settings in the Program group of the ini file and, through bound controls
 * and two navigators, the settings row of the data module's ayarlarquery. Each text box, list and
 * check box is mapped to a key in anahtarlar, and the user's changes go through yazControl into
 * the file at once. FormShow fills the controls from the file with yukleniyor set, so those fills
 * write nothing back. The style list writes its index and emits styleChanged. The settings row
 * changes only through the navigator buttons, and done drops an edit left open.
 */
#include "app/tanimlamaform.h"

#include "app/companystatements.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "app/workstationsettings.h"
#include "platform/databinder.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/styles.h"

#include "ui_tanimlamaform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QToolButton>
#include <stdexcept>

// Lets FormRegistry open this form by its class name.
PELMORA_REGISTER_FORM(Ttanimlamaform);

namespace {
const QString Program = QStringLiteral("Program");
}

// ayarini is opened on the default settings path, which is the file the writers below change.
Ttanimlamaform::Ttanimlamaform(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Ttanimlamaform>()),
      ayarini(WorkstationSettings::defaultPath())
{
    ui->setupUi(this);
    new FormKeyHandler(this);
    ui->suiComboBox7->addItems(Styles::names());   // the main window's list, index for index

    // Binds the form's data-aware controls to the data module's datasets, looked up by name.
    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);

    // One key per control. A control missing here, such as the style list, is never written by
    // yazControl.
    const std::pair<QObject*, const char*> keys[] = {
        {ui->RzEdit1, "yedekklasor"},   {ui->RzEdit2, "musteriresim"},   {ui->RzEdit3, "stokresim"},
        {ui->RzEdit4, "guncelleklasor"}, {ui->RzEdit12, "efaturaklasor"}, {ui->RzEdit5, "carikod"},
        {ui->RzEdit6, "stokkod"},       {ui->RzEdit7, "smsfirmasi"},     {ui->RzEdit8, "il"},
        {ui->RzEdit9, "ilce"},          {ui->RzEdit10, "carikodbas"},    {ui->RzEdit11, "stokkodbas"},
        {ui->suiComboBox2, "odemeturu"}, {ui->satisdepocombo, "satisdepo"}, {ui->alisdepocombo, "alisdepo"},
        {ui->suiComboBox3, "aktifkasa"}, {ui->suiComboBox4, "aktifbanka"}, {ui->suiComboBox1, "Font"},
        {ui->suiCheckBox1, "onlineodeme"}, {ui->suiCheckBox2, "makbuzyazdir"}, {ui->suiCheckBox3, "aktifdonem"},
        {ui->suiCheckBox4, "bakiyeguncelle"}, {ui->suiCheckBox5, "hizlisatisyazdir"}, {ui->suiCheckBox6, "tservissms"},
    };
    for (const auto& [control, key] : keys)
        anahtarlar.insert(control, QString::fromLatin1(key));

    // Boxes and lists are written when left; lists also when a choice is made.
    for (QLineEdit* e : {ui->RzEdit1, ui->RzEdit2, ui->RzEdit3, ui->RzEdit4, ui->RzEdit12, ui->RzEdit5, ui->RzEdit6,
                         ui->RzEdit7, ui->RzEdit8, ui->RzEdit9, ui->RzEdit10, ui->RzEdit11})
        e->installEventFilter(this);
    // activated comes only from a user's choice, not from the programmatic fills in FormShow, so
    // these lists need no loading check of their own.
    for (QComboBox* c : {ui->suiComboBox2, ui->satisdepocombo, ui->alisdepocombo, ui->suiComboBox3, ui->suiComboBox4}) {
        c->installEventFilter(this);
        connect(c, &QComboBox::activated, this, guarded([this, c] { yazControl(c); }));
    }
    // currentTextChanged also fires on the setCurrentText call in FormShow, so the check skips
    // those changes, in addition to the check inside yazControl.
    connect(ui->suiComboBox1, &QComboBox::currentTextChanged, this, guarded([this] {
        if (!yukleniyor)
            yazControl(ui->suiComboBox1);
    }));
    // clicked comes only from the user; setChecked in FormShow does not emit it.
    for (QCheckBox* b : {ui->suiCheckBox1, ui->suiCheckBox2, ui->suiCheckBox3, ui->suiCheckBox4, ui->suiCheckBox5,
                         ui->suiCheckBox6})
        connect(b, &QCheckBox::clicked, this, guarded([this, b] { yazControl(b); }));
    connect(ui->suiComboBox7, &QComboBox::activated, this, guarded([this] { suiComboBox7Change(); }));

    const std::pair<QAbstractButton*, QLineEdit*> pickers[] = {
        {ui->RzButton1, ui->RzEdit1}, {ui->RzButton2, ui->RzEdit2}, {ui->RzButton3, ui->RzEdit3},
        {ui->RzButton4, ui->RzEdit4}, {ui->RzButton5, ui->RzEdit12}};
    // Each folder button fills and writes its own box.
    for (const auto& [button, box] : pickers)
        connect(button, &QAbstractButton::clicked, this, guarded([this, box = box] { klasorSec(box); }));

    const std::pair<QAbstractButton*, NavigatorButton> navigator[] = {
        {ui->DBNavigator1Edit, nbEdit}, {ui->DBNavigator1Post, nbPost}, {ui->DBNavigator1Cancel, nbCancel},
        {ui->DBNavigator2Edit, nbEdit}, {ui->DBNavigator2Post, nbPost}, {ui->DBNavigator2Cancel, nbCancel}};
    for (const auto& [button, which] : navigator)
        connect(button, &QAbstractButton::clicked, this, guarded([this, which = which] { DBNavigatorClick(which); }));
    // Both dataset signals refresh the button states, so the navigators follow edits started or
    // ended elsewhere.
    connect(&dm->ayarlarquery, &Dataset::stateChanged, this, guarded([this] { navigatorGuncelle(); }));
    connect(&dm->ayarlarquery, &Dataset::rowsReset, this, guarded([this] { navigatorGuncelle(); }));
    navigatorGuncelle();
}

Ttanimlamaform::~Ttanimlamaform() = default;

void Ttanimlamaform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows made by the program run FormShow; shows sent by the window system, such as a
    // restore, do not reload the controls.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Ttanimlamaform::FormShow()
{
    if (!dm->ayarlarquery.isOpen())
        dm->ayarlarquery.open();

    // Stays true until FormShow returns, even on an exception, so filling the controls writes
    // nothing back.
    QScopedValueRollback filling(yukleniyor, true);
    // This form's own fallbacks, which differ from the other readers' for some keys (no "PLM" prefix
    // and no program-folder paths here).
    const auto oku = [this](const char* key, const QString& fallback = QString()) {
        const QString k = QString::fromLatin1(key);
        // A key absent from the file gives the fallback, while a key that is present but empty
        // gives the empty text.
        return ayarini.contains(Program, k) ? ayarini.read(Program, k) : fallback;
    };
    ui->RzEdit1->setText(oku("yedekklasor"));
    ui->RzEdit2->setText(oku("musteriresim"));
    ui->RzEdit3->setText(oku("stokresim"));
    ui->RzEdit4->setText(oku("guncelleklasor"));
    ui->RzEdit12->setText(oku("efaturaklasor"));
    ui->RzEdit5->setText(oku("carikod"));
    ui->RzEdit6->setText(oku("stokkod"));
    ui->RzEdit7->setText(oku("smsfirmasi", QStringLiteral("1")));
    ui->RzEdit10->setText(oku("carikodbas", QStringLiteral("0001")));
    ui->RzEdit11->setText(oku("stokkodbas", QStringLiteral("0001")));
    ui->RzEdit8->setText(oku("il", QStringLiteral("ERZİNCAN")));
    ui->RzEdit9->setText(oku("ilce", QStringLiteral("MERKEZ")));

    const QStringList depolar{QStringLiteral(" select * from depolar where id is not null ")};
    // Both depot lists read the same active depots, and each selects its own stored name.
    listeDoldur(ui->satisdepocombo, depolar, true, QStringLiteral("depoadi"), oku("satisdepo"));
    listeDoldur(ui->alisdepocombo, depolar, true, QStringLiteral("depoadi"), oku("alisdepo"));
    // Banks are listed whether active or not.
    listeDoldur(ui->suiComboBox4, {QStringLiteral(" select * from bankalar where id is not null ")}, false,
                QStringLiteral("bankaadi"), oku("aktifbanka"));
    listeDoldur(ui->suiComboBox3, {QStringLiteral(" select * from kasalar where id is not null ")}, true,
                QStringLiteral("kasaadi"), oku("aktifkasa"));

    const std::pair<QCheckBox*, const char*> kutular[] = {
        {ui->suiCheckBox2, "makbuzyazdir"}, {ui->suiCheckBox3, "aktifdonem"}, {ui->suiCheckBox4, "bakiyeguncelle"},
        {ui->suiCheckBox5, "hizlisatisyazdir"}, {ui->suiCheckBox1, "onlineodeme"}, {ui->suiCheckBox6, "tservissms"}};
    for (const auto& [box, key] : kutular)
        box->setChecked(oku(key) == QLatin1String("1"));

    bool sayi = false;
    const int style = oku("style", QStringLiteral("0")).toInt(&sayi);
    // A non-numeric or out-of-range stored style, such as 7 in a list of five, leaves no entry
    // selected.
    ui->suiComboBox7->setCurrentIndex(sayi && style >= 0 && style < ui->suiComboBox7->count() ? style : -1);
    ui->suiComboBox1->setCurrentText(oku("Font", QStringLiteral("0")));
    // A stored payment type that is not in the list gives index -1, which clears the selection.
    ui->suiComboBox2->setCurrentIndex(ui->suiComboBox2->findText(oku("odemeturu", QStringLiteral("Nakit"))));
}

// Fills a list from one column of a table and selects the stored entry, or the
// first one when the stored name is not (or no longer) in the list.
void Ttanimlamaform::listeDoldur(QComboBox* list, const QStringList& lines, bool activeOnly, const QString& column,
                                 const QString& selected)
{
    // With activeOnly, the bound filter is appended after the caller's where clause, so each query
    // passed must end in an open where clause, as the ones above do with id is not null.
    QStringList sql = lines;
    QVariantMap values;
    if (activeOnly) {
        sql << QStringLiteral(" and durum= :durum");
        values.insert(QStringLiteral("durum"), QStringLiteral("AKTİF"));
    }
    const Records rows = companyStatements().select(sql, values);
    list->clear();
    list->addItems(columnTexts(rows, column));
    const int at = list->findText(selected, Qt::MatchExactly);
    // No match selects entry 0, and an empty list selects nothing.
    list->setCurrentIndex(at >= 0 ? at : (list->count() > 0 ? 0 : -1));
}

void Ttanimlamaform::yaz(const QString& key, const QString& value)
{
    // A failed write throws with the ini file's own error text.
    if (!ayarini.write(Program, key, value))
        throw std::runtime_error(ayarini.lastError().toStdString());
}

void Ttanimlamaform::yazControl(QObject* control)
{
    const QString key = anahtarlar.value(control);
    // Nothing is written while FormShow is filling, or for a control without a key.
    if (key.isEmpty() || yukleniyor)
        return;
    // The control's type decides what is stored: a box's text, a list's current text, or 1 or 0
    // for a check box, which is the text FormShow compares against.
    if (auto* e = qobject_cast<QLineEdit*>(control))
        yaz(key, e->text());
    else if (auto* c = qobject_cast<QComboBox*>(control))
        yaz(key, c->currentText());
    else if (auto* b = qobject_cast<QCheckBox*>(control))
        yaz(key, b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void Ttanimlamaform::suiComboBox7Change()
{
    const int index = ui->suiComboBox7->currentIndex();
    // The index is written before the signal, so a receiver that reads the file already sees the
    // new style.
    yaz(QStringLiteral("style"), QString::number(index));
    emit styleChanged(index);
}

void Ttanimlamaform::klasorSec(QLineEdit* box)
{
    const QString klasor = Dialogs::folder(QStringLiteral("YEDEKLEME KLASÖRÜ"), box->text(),
                                           QStringLiteral("Tervandel Yedekleme Yöneticisi"));
    // A cancelled folder dialog returns an empty path and leaves both the box and the file as they
    // were.
    if (klasor.isEmpty())
        return;
    box->setText(klasor);
    // Written through the box's key, just as when the user leaves the box.
    yazControl(box);
}

void Ttanimlamaform::DBNavigatorClick(int button)
{
    Dataset& ayarlar = dm->ayarlarquery;
    // Each button acts only in the state that allows it, so a click that does not fit is ignored.
    switch (button) {
    case nbEdit:
        if (!ayarlar.isEditing() && !ayarlar.isEmpty())   // nothing here ever adds a settings row
            ayarlar.edit();
        break;
    case nbPost:
        if (ayarlar.isEditing())
            ayarlar.post();
        break;
    case nbCancel:
        if (ayarlar.isEditing())
            ayarlar.cancel();
        break;
    }
}

void Ttanimlamaform::navigatorGuncelle()
{
    const Dataset& ayarlar = dm->ayarlarquery;
    const bool editing = ayarlar.isEditing();
    // Edit is enabled only for an open, non-empty row that is not being edited; Post and Cancel
    // are enabled only while editing.
    const bool browsing = ayarlar.isOpen() && !editing && !ayarlar.isEmpty();
    for (QAbstractButton* b : {ui->DBNavigator1Edit, ui->DBNavigator2Edit})
        b->setEnabled(browsing);
    for (QAbstractButton* b : {ui->DBNavigator1Post, ui->DBNavigator1Cancel, ui->DBNavigator2Post, ui->DBNavigator2Cancel})
        b->setEnabled(editing);
}

// Nothing is posted on close: changes not posted through the navigator are dropped, so no later
// reader of the settings row sees them.
void Ttanimlamaform::done(int result)
{
    runGuarded([] {
        if (dm->ayarlarquery.isEditing())
            dm->ayarlarquery.cancel();
    });
    QDialog::done(result);
}

bool Ttanimlamaform::eventFilter(QObject* watched, QEvent* event)
{
    // Focus taken by a popup, such as a list's own drop-down, does not count as leaving the
    // control.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        runGuarded([this, watched] { yazControl(watched); });
    // The event is passed on, so the control still receives its focus-out.
    return QDialog::eventFilter(watched, event);
}

