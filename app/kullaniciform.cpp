/*
 * Maintains the users of kullanicilar. The current row fills the name, login and password boxes
 * and three combo boxes. islem records whether the unlocked boxes hold a new user or an edit of
 * the current one, until Kaydet posts them. Row changes refresh the boxes and the loaded
 * permissions only while no action is pending. The current row's permissions are held in yetkiler,
 * shown as a check tree when the second tab opens, and written back from the tree's ticks by
 * Yetkileri Kaydet.
 */
#include "app/kullaniciform.h"

#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/databinder.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/inputlimits.h"
#include "platform/likepattern.h"

#include "ui_kullaniciform.h"

#include <QKeyEvent>
#include <QTreeWidgetItem>
#include <stdexcept>

PELMORA_REGISTER_FORM(Tkullaniciform);

namespace {
const QString EVET = QStringLiteral("EVET");
const QString HAYIR = QStringLiteral("HAYIR");
const QString AKTIF = QStringLiteral("AKTİF");
const QString PASIF = QStringLiteral("PASİF");

// Only the text "1" reads as EVET; 0, Null or any other value reads as HAYIR.
QString evetHayir(const QVariant& v)
{
    return v.toString() == QLatin1String("1") ? EVET : HAYIR;
}
}

Tkullaniciform::Tkullaniciform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tkullaniciform>())
{
    ui->setupUi(this);
    new FormKeyHandler(this);

    Dataset& kullanicilar = dm->kullanicitable;
    kullanicilar.close();
    // The search in XiButton4Click replaces the dataset's SQL; restoring the design SQL here
    // undoes a search left from an earlier opening of the form.
    kullanicilar.restoreDesignSql();
    kullanicilar.open();

    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);
    // The boxes are copied into the row on "Kaydet": each takes its column's length, and a refusal names it.
    for (const auto& [kutu, sutun] : {std::pair{ui->suiEdit1, "adsoyad"}, std::pair{ui->suiEdit2, "kulad"}, std::pair{ui->suiEdit3, "sifre"}}) {
        InputLimits::limitLength(kutu, dm->connection(), QStringLiteral("kullanicilar"), QString::fromLatin1(sutun));
        kullanicilar.setFieldCaption(QString::fromLatin1(sutun), InputLimits::caption(kutu));
    }

    // A scroll and a reset of the rows both refresh the boxes, so they also follow the rows after
    // a reset.
    connect(&kullanicilar, &Dataset::afterScroll, this, guarded([this] { DBAdvGrid1RowChanged(); }));
    connect(&kullanicilar, &Dataset::rowsReset, this, guarded([this] { DBAdvGrid1RowChanged(); }));
    connect(ui->XiButton1, &QPushButton::clicked, this, guarded([this] { XiButton1Click(); }));
    connect(ui->XiButton2, &QPushButton::clicked, this, guarded([this] { XiButton2Click(); }));
    connect(ui->XiButton3, &QPushButton::clicked, this, guarded([this] { XiButton3Click(); }));
    connect(ui->XiButton4, &QPushButton::clicked, this, guarded([this] { XiButton4Click(); }));
    connect(ui->XiButton5, &QPushButton::clicked, this, guarded([this] { XiButton5Click(); }));
    connect(ui->cxPageControl1, &QTabWidget::currentChanged, this, guarded([this] { cxPageControl1Change(); }));

    // The form opens locked, then fills the boxes and permissions from the current row once.
    duzenlemeAc(false);
    runGuarded([this] { DBAdvGrid1RowChanged(); });
}

Tkullaniciform::~Tkullaniciform() = default;

void Tkullaniciform::duzenlemeAc(bool acik)
{
    ui->GroupBox1->setEnabled(acik);
    ui->XiButton3->setEnabled(acik);
}

void Tkullaniciform::DBAdvGrid1RowChanged()
{
    if (islem != Yok)
        return;   // the edits hold what is being typed
    bilgileriGoster();
}

void Tkullaniciform::bilgileriGoster()
{
    Dataset& k = dm->kullanicitable;
    if (!k.isOpen() || k.isEmpty()) {
        // With no row the permissions are emptied, so the tree tab shows an empty tree and
        // Yetkileri Kaydet saves nothing.
        yetkiler.clear();
        return;
    }
    ui->suiEdit1->setText(k.value(QStringLiteral("adsoyad")).toString());
    ui->suiEdit2->setText(k.value(QStringLiteral("kulad")).toString());
    ui->suiEdit3->setText(k.value(QStringLiteral("sifre")).toString());
    // aktif "1" selects AKTİF; any other value selects PASİF.
    ui->suiComboBox1->setCurrentText(k.value(QStringLiteral("aktif")).toString() == QLatin1String("1") ? AKTIF : PASIF);
    ui->suiComboBox2->setCurrentText(evetHayir(k.value(QStringLiteral("yetki"))));
    ui->suiComboBox3->setCurrentText(evetHayir(k.value(QStringLiteral("paragorme"))));
    yetkiyukle();
}

void Tkullaniciform::XiButton1Click()
{
    // Only the three text boxes are cleared. The combo boxes keep the values of the row shown
    // before and are saved that way unless changed.
    ui->suiEdit1->clear();
    ui->suiEdit2->clear();
    ui->suiEdit3->clear();
    duzenlemeAc(true);
    islem = Yeni;
    ui->suiEdit1->setFocus();
}

void Tkullaniciform::XiButton2Click()
{
    if (dm->kullanicitable.isEmpty())
        return;   // no user to edit: an edit would start a new row
    islem = Duzenle;
    duzenlemeAc(true);
    ui->suiEdit1->setFocus();
}

void Tkullaniciform::XiButton3Click()
{
    Dataset& k = dm->kullanicitable;
    // Kaydet does nothing unless XiButton1 or XiButton2 has set a pending action.
    if (islem != Yeni && islem != Duzenle)
        return;
    if (islem == Duzenle && k.isEmpty())
        throw std::runtime_error("Düzenlenecek kullanıcı seçili değil.");   // a search emptied the list
    if (k.isEditing())
        k.cancel();   // a post refused earlier starts again from the typed values
    if (islem == Duzenle)
        k.edit();
    else
        k.insert();
    k.setValue(QStringLiteral("adsoyad"), ui->suiEdit1->text());
    k.setValue(QStringLiteral("kulad"), ui->suiEdit2->text());
    k.setValue(QStringLiteral("sifre"), ui->suiEdit3->text());
    k.setValue(QStringLiteral("aktif"), ui->suiComboBox1->currentText() == AKTIF ? 1 : 0);
    k.setValue(QStringLiteral("yetki"), ui->suiComboBox2->currentText() == EVET ? 1 : 0);
    k.setValue(QStringLiteral("paragorme"), ui->suiComboBox3->currentText() == EVET ? 1 : 0);
    // If the post throws, islem and the unlocked boxes remain, so the user can correct a value and
    // press Kaydet again.
    k.post();
    // The action is read before islem is reset, to choose between the saved and updated messages.
    const bool yeni = islem == Yeni;
    islem = Yok;
    duzenlemeAc(false);
    Dialogs::message(yeni ? QStringLiteral("Kullanıcı Bilgileri Kaydedildi")
                          : QStringLiteral("Kullanıcı Bilgileri Güncellendi"));
    // The permissions held must be those of the row now current, or the next "Yetkileri Kaydet"
    // would give the previous user's permissions to this one.
    bilgileriGoster();
}

void Tkullaniciform::XiButton4Click()
{
    Dataset& k = dm->kullanicitable;
    // A row left in edit, for example by a refused save, is cancelled before the dataset closes.
    if (k.isEditing())
        k.cancel();
    k.close();
    k.setSql({QStringLiteral("Select * from kullanicilar where id is not null"),
              QStringLiteral(" and adsoyad like :ara")});
    // The typed text goes in as a bound parameter built by LikePattern::contains, not as SQL text.
    // islem is not reset here, so an edit begun before the search stays pending.
    k.param(QStringLiteral("ara")) = LikePattern::contains(ui->suiEdit4->text());
    k.open();
}

void Tkullaniciform::yetkiyukle()
{
    yetkiler = Permissions::loadCurrentUser(dm->kullanicitable);
}

void Tkullaniciform::yazdir(const Permissions::Permission& permission)
{
    QTreeWidget* tree = ui->CheckTree1;
    QTreeWidgetItem* grup = nullptr;
    // The loop stops at the first top-level node whose text equals the group.
    for (int i = 0; i < tree->topLevelItemCount() && !grup; ++i) {
        if (tree->topLevelItem(i)->text(0) == permission.group)
            grup = tree->topLevelItem(i);
    }
    if (!grup) {
        grup = new QTreeWidgetItem(tree, {permission.group});
        // With auto-tristate, a group node shows checked, unchecked or partial from its children,
        // and ticking the group sets all of its children.
        grup->setFlags(grup->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    }
    auto* item = new QTreeWidgetItem(grup, {permission.name});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // For example, permissions (Stok, Kart Ekle, "1") and (Stok, Kart Sil, "0") give one Stok node
    // with one ticked and one unticked child.
    item->setCheckState(0, permission.allowed() ? Qt::Checked : Qt::Unchecked);
}

void Tkullaniciform::agaciKur()
{
    // The tree is rebuilt from yetkiler each time, so ticks that were changed but not saved are
    // lost when the tab is left and opened again.
    ui->CheckTree1->clear();
    for (const Permissions::Permission& p : std::as_const(yetkiler))
        yazdir(p);
    ui->CheckTree1->expandAll();
}

void Tkullaniciform::cxPageControl1Change()
{
    // Only the second tab builds the tree; switching to another tab leaves it as it is.
    if (ui->cxPageControl1->currentWidget() == ui->TabSheet2)
        agaciKur();
}

void Tkullaniciform::XiButton5Click()
{
    QTreeWidget* tree = ui->CheckTree1;
    // An empty tree, as when the permissions tab was never opened, saves nothing.
    if (tree->topLevelItemCount() == 0)
        return;
    QList<Permissions::Permission> yeni;
    // Only child nodes are stored, each as group, name and flag; a group node's own check state is
    // never saved.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* grup = tree->topLevelItem(i);
        for (int j = 0; j < grup->childCount(); ++j) {
            const QTreeWidgetItem* item = grup->child(j);
            // Only Unchecked gives "0". Children are not tristate, so any other state is Checked
            // and gives "1".
            const bool kapali = item->checkState(0) == Qt::Unchecked;
            yeni.append({grup->text(0), item->text(0), kapali ? QStringLiteral("0") : QStringLiteral("1")});
        }
    }
    Dataset& k = dm->kullanicitable;
    // The built string replaces the yetkiler column of the current row; reloading afterwards keeps
    // the held list equal to what was just posted.
    k.edit();
    k.setValue(QStringLiteral("yetkiler"), Permissions::toString(yeni));
    k.post();
    yetkiyukle();
}

void Tkullaniciform::keyPressEvent(QKeyEvent* event)
{
    QPushButton* button = nullptr;
    switch (event->key()) {
    case Qt::Key_F1: button = ui->XiButton1; break;
    case Qt::Key_F2: button = ui->XiButton3; break;
    case Qt::Key_F3: button = ui->XiButton2; break;
    default:
        QDialog::keyPressEvent(event);
        return;
    }
    // A shortcut acts only when its button could be pressed, so F2 does nothing while the boxes
    // are locked. click() emits clicked, so the handler runs through its guarded connection.
    if (button->isEnabled() && button->isVisible())
        button->click();
}
