/*
 * Edits reminders through the data module's reminder dataset, with a navigator that offers only
 * browsing and editing buttons. The start and end fields are filled only from the date and time
 * pickers. Each picker change writes the combined date-time into the dataset, and entering insert
 * state copies both current values in. On each show made by the program, the dataset is reopened
 * and the pickers are reset to now. A loading flag keeps those resets from writing.
 */
#include "app/hatirlatmaform.h"

#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/databinder.h"
#include "platform/datanavigator.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"

#include "ui_hatirlatmaform.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QShowEvent>

PELMORA_REGISTER_FORM(Thatirlatmaform);

Thatirlatmaform::Thatirlatmaform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Thatirlatmaform>())
{
    ui->setupUi(this);
    // The binder resolves dataset names to the data module's datasets when it binds the form's
    // widgets.
    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);

    ui->DBNavigator1->setDataset(&dm->hatirlatmaquery);
    ui->DBNavigator1->setVisibleButtons({DataNavigator::Prior, DataNavigator::Next, DataNavigator::Insert, DataNavigator::Delete,
                                         DataNavigator::Edit, DataNavigator::Post, DataNavigator::Cancel, DataNavigator::Refresh});

    // The boxes take their value only from the pickers; a click says where to choose.
    for (QLineEdit* kutu : {ui->baslangicEdit, ui->bitisEdit})
        kutu->installEventFilter(this);

    // Each field has one handler, shared by its date signal and its time signal, so changing
    // either one writes the whole date-time.
    const auto baslangic = guarded([this] { tarihSaatYaz(QStringLiteral("baslangic"), ui->baslangicTarih, ui->baslangicSaat); });
    const auto bitis = guarded([this] { tarihSaatYaz(QStringLiteral("bitis"), ui->bitisTarih, ui->bitisSaat); });
    connect(ui->baslangicTarih, &QDateEdit::dateChanged, this, baslangic);
    connect(ui->baslangicSaat, &QTimeEdit::timeChanged, this, baslangic);
    connect(ui->bitisTarih, &QDateEdit::dateChanged, this, bitis);
    connect(ui->bitisSaat, &QTimeEdit::timeChanged, this, bitis);
    // A new reminder takes the date and time the pickers show, so one saved without touching them
    // is saved with what the user saw, not with empty dates.
    connect(&dm->hatirlatmaquery, &Dataset::stateChanged, this, guarded([this] {
                // Only insert state copies the pickers; edit and browse keep what the record
                // already holds.
                if (dm->hatirlatmaquery.state() != Dataset::State::Insert)
                    return;
                tarihSaatYaz(QStringLiteral("baslangic"), ui->baslangicTarih, ui->baslangicSaat);
                tarihSaatYaz(QStringLiteral("bitis"), ui->bitisTarih, ui->bitisSaat);
            }));

    new FormKeyHandler(this, FormKeyHandler::Keys::EnterAndEsc);
}

Thatirlatmaform::~Thatirlatmaform() = default;

void Thatirlatmaform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window. Only
    // the program's own show reopens the dataset and resets the pickers.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Thatirlatmaform::FormShow()
{
    Dataset& hatirlatma = dm->hatirlatmaquery;
    hatirlatma.reopen(QStringLiteral(" select * from hatirlatmalar"));

    const QDateTime simdi = QDateTime::currentDateTime();
    // Set before the four pickers change, because each change fires the handlers connected in the
    // constructor. Those handlers would otherwise put the dataset into edit mode.
    yukleniyor_ = true;
    for (QDateEdit* tarih : {ui->baslangicTarih, ui->bitisTarih})
        tarih->setDate(simdi.date());
    for (QTimeEdit* saat : {ui->baslangicSaat, ui->bitisSaat})
        saat->setTime(simdi.time());
    yukleniyor_ = false;
}

void Thatirlatmaform::tarihSaatYaz(const QString& alan, const QDateEdit* tarih, const QTimeEdit* saat)
{
    Dataset& hatirlatma = dm->hatirlatmaquery;
    // Nothing is written while the form resets the pickers, or before the first show has opened
    // the dataset.
    if (yukleniyor_ || !hatirlatma.isOpen())
        return;
    if (!hatirlatma.isEditing())
        hatirlatma.edit();   // on an empty list this starts a new reminder
    // To the second, as the box shows it.
    const QTime t = saat->time();
    hatirlatma.setValue(alan, QDateTime(tarih->date(), QTime(t.hour(), t.minute(), t.second())));
}

bool Thatirlatmaform::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the press, so it never reaches the read-only box.
    if (event->type() == QEvent::MouseButtonPress && (watched == ui->baslangicEdit || watched == ui->bitisEdit)) {
        Dialogs::message(QStringLiteral("Lütfen Sağ Taraftan Tarih ve Saat Seçiniz"));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
