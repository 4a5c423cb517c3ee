/*
 * Runs a backup dialog that keeps its settings in the workstation settings, under the "Program"
 * section. Each check box and a chosen folder are written as soon as the user changes them. The
 * day count and the last-backup date are written only after a manual backup succeeds. Each
 * non-spontaneous show reloads the boxes from those settings. A restore of a chosen .sql file is
 * always followed by a schema check on Tdm::MyConnection1, whether the restore threw or not, and
 * the messages shown report both results.
 */
#include "app/yedeklemeform.h"

#include "app/backupfile.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/ownschema.h"
#include "app/tdm.h"
#include "app/workstationsettings.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/turkishformats.h"

#include "ui_yedeklemeform.h"

#include <QDate>
#include <QShowEvent>
#include <stdexcept>

PELMORA_REGISTER_FORM(Tyedeklemeform);

namespace {
// Every key this form reads or writes sits under this one section, shared by oku and yaz.
const QString Program = QStringLiteral("Program");

// The form shows what the file holds: an absent key is an empty box, whatever the other readers'
// fallbacks are.
QString oku(const char* anahtar)
{
    // A fresh settings object is made on each call. An unset key such as "otomatikyedek" gives "",
    // which is not "1", so its box shows unchecked.
    const WorkstationSettings ayarlar;
    const QString k = QString::fromLatin1(anahtar);
    return ayarlar.contains(Program, k) ? ayarlar.read(Program, k) : QString();
}

// Each call writes through at once, so a value is stored the moment the handler that calls it
// runs.
void yaz(const char* anahtar, const QString& deger)
{
    WorkstationSettings().write(Program, QString::fromLatin1(anahtar), deger);
}
}

Tyedeklemeform::Tyedeklemeform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tyedeklemeform>())
{
    ui->setupUi(this);
    // No pointer to the handler is kept; it is given the dialog as its parent.
    new FormKeyHandler(this);

    // Every button slot goes through guarded, in the same way that FormShow goes through
    // runGuarded below.
    connect(ui->yuklemeSecButton, &QPushButton::clicked, this, guarded([this] { yuklemeSecButtonClick(); }));
    connect(ui->yedekleButton, &QPushButton::clicked, this, guarded([this] { yedekleButtonClick(); }));
    connect(ui->geriYukleButton, &QPushButton::clicked, this, guarded([this] { geriYukleButtonClick(); }));
    // Both boxes share one slot. The lambda captures the box pointer so that secenekClick can tell
    // which key to write.
    for (QCheckBox* kutu : {ui->otomatikYedekCheck, ui->webYedekCheck})
        connect(kutu, &QCheckBox::clicked, this, guarded([this, kutu] { secenekClick(kutu); }));
}

Tyedeklemeform::~Tyedeklemeform() = default;

void Tyedeklemeform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, which come from the window system, do not reload. Text typed into the
    // boxes therefore survives a restore from minimized; only shows the program asks for refill
    // the form.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Tyedeklemeform::FormShow()
{
    // Only the exact text "1" checks a box; any other stored value leaves it unchecked.
    ui->otomatikYedekCheck->setChecked(oku("otomatikyedek") == QLatin1String("1"));
    ui->webYedekCheck->setChecked(oku("webyedek") == QLatin1String("1"));
    ui->klasorEdit->setText(oku("yedekklasor"));
    ui->gunEdit->setText(oku("yedekgun"));
    ui->sonYedekEdit->setText(oku("sonyedektarih"));
}

void Tyedeklemeform::yuklemeSecButtonClick()
{
    const QString klasor = Dialogs::folder(QStringLiteral("YEDEKLEME KLASÖRÜ"), ui->klasorEdit->text(),
                                           QStringLiteral("Tervandel Yedekleme Yöneticisi"));
    // An empty result leaves both the box and the stored folder as they were.
    if (klasor.isEmpty())
        return;
    ui->klasorEdit->setText(klasor);
    yaz("yedekklasor", klasor);
}

void Tyedeklemeform::secenekClick(QCheckBox* kutu)
{
    // Stores "1" or "0", which is what FormShow compares against.
    yaz(kutu == ui->otomatikYedekCheck ? "otomatikyedek" : "webyedek",
        kutu->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void Tyedeklemeform::yedekleButtonClick()
{
    // Checked before anything is written: the start-up's backup check reads the day count as a whole
    // number, and without a folder the file would land at the root of the file system.
    const QString klasor = ui->klasorEdit->text();
    // The text is trimmed here, so a folder made only of spaces is refused.
    if (klasor.trimmed().isEmpty()) {
        Dialogs::message(QStringLiteral("Lütfen yedekleme klasörünü seçiniz."));
        return;
    }
    const QString gun = ui->gunEdit->text().trimmed();
    bool sayi = false;
    // The parsed number is discarded; only the check is used. For example, "7" passes, while "7.5"
    // or an empty box fails, and the trimmed text is what gets stored.
    gun.toInt(&sayi);
    if (!sayi) {
        Dialogs::message(QStringLiteral("Lütfen Gün alanına otomatik yedekleme için gün sayısını yazınız."));
        return;
    }

    // The folder is saved before the attempt, so a failed backup still remembers it.
    yaz("yedekklasor", klasor);
    try {
        // Any std::exception shows a failure message and returns, leaving the last-backup date and
        // the day count unchanged.
        BackupFile::write(klasor, BackupFile::Kind::Manual);
    } catch (const std::exception&) {
        Dialogs::message(QStringLiteral("Yedekleme Yapılamadı"));
        return;
    }
    // The same formatted text is stored and shown, so the box matches what FormShow later reads
    // back.
    const QString bugun = TurkishFormat::shortDate(QDate::currentDate());
    yaz("sonyedektarih", bugun);
    yaz("yedekgun", gun);
    ui->sonYedekEdit->setText(bugun);
    Dialogs::message(QStringLiteral("Yedekleme Başarı İle Yapıldı."));
}

void Tyedeklemeform::geriYukleButtonClick()
{
    const QString dosya = Dialogs::openFile(QStringLiteral("Tervandel Yedek Yükleme"), QString(),
                                            QStringLiteral("Tervandel Yedek Dosyası (*.sql)"));
    // An empty path means no restore and no schema check.
    if (dosya.isEmpty())
        return;
    // A failed restore only clears this flag; the flow continues so that the check below still
    // runs.
    bool yuklendi = true;
    try {
        BackupFile::restore(dosya);
    } catch (const std::exception&) {
        yuklendi = false;
    }
    // The script replaced the movements past their triggers, and may be older than the totals: put
    // them right also after a failure, whose statements already run stay run. The restore may have
    // outlived the session, so the check runs on one that answers.
    const OwnSchema::Outcome denetim = OwnSchema::repairOn(Tdm::MyConnection1);
    // An empty unchecked list means the comparison ran. Otherwise that text fills the %1 of a
    // warning that differs for a successful and a failed restore.
    if (denetim.unchecked.isEmpty())
        Dialogs::message(yuklendi ? QStringLiteral("Yedek Başarı İle Yüklendi.") : QStringLiteral("Yedeğiniz yüklenemedi"));
    else
        Dialogs::message((yuklendi ? QStringLiteral("Yedek yüklendi, ancak ardından cari bakiyeleri hareketlerle karşılaştırılamadı "
                                                    "(%1). Müşterilerin bakiyeleri bu yüzden yanlış görünebilir. Lütfen sunucuya "
                                                    "ulaşılabildiğinde yedeği yeniden yükleyiniz.")
                                   : QStringLiteral("Yedeğiniz yüklenemedi; ardından cari bakiyeleri de hareketlerle "
                                                    "karşılaştırılamadı (%1). Müşterilerin bakiyeleri bu yüzden yanlış görünebilir. "
                                                    "Lütfen sunucuya ulaşılabildiğinde yedeği yeniden yükleyiniz."))
                             .arg(denetim.unchecked),
                         QString(), QMessageBox::Warning);
    // Any further messages from the outcome follow the summary, each in its own dialog.
    for (const QString& mesaj : OwnSchema::messages(denetim))
        Dialogs::message(mesaj);
}
