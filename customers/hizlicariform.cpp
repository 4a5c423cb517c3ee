/*
 * Creates a customer from the quick form. The constructor limits the text boxes to the column
 * lengths of cari and proposes a code, and FormShow fills the town boxes from the workstation
 * settings. KAYDET checks the boxes, makes sure the code is free and inserts the row. The insert
 * runs inside CustomerCode::saveUnderFreeCode, which returns the code the row was saved under; the
 * label then shows that code.
 */
#include "customers/hizlicariform.h"

#include "app/companystatements.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "app/workstationsettings.h"
#include "customers/customercode.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/inputlimits.h"
#include "platform/turkishformats.h"

#include "ui_hizlicariform.h"

#include <QDate>
#include <QShowEvent>
#include <stdexcept>

PELMORA_REGISTER_FORM(Thizlicariform);

Thizlicariform::Thizlicariform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Thizlicariform>())
{
    ui->setupUi(this);
    new FormKeyHandler(this);   // Enter moves on, Esc closes
    connect(ui->XiButton1, &QPushButton::clicked, this, guarded([this] { XiButton1Click(); }));
    connect(ui->XiButton2, &QPushButton::clicked, this, guarded([this] { XiButton2Click(); }));

    // Length limits are set only when the data module exists.
    if (dm)
        for (const auto& [kutu, sutun] : yaziKutulari())
            InputLimits::limitLength(kutu, dm->connection(), QStringLiteral("cari"), sutun);

    // Proposed once, when the form is made: two forms open at once propose the same code.
    carikodu = CustomerCode::next();
    ui->Label7->setText(carikodu);
}

Thizlicariform::~Thizlicariform() = default;

QList<QPair<QWidget*, QString>> Thizlicariform::yaziKutulari() const
{
    return {{ui->suiEdit1, QStringLiteral("cari_adi")}, {ui->suiEdit2, QStringLiteral("cari_soyadi")},
            {ui->suiMaskEdit1, QStringLiteral("gsm")},  {ui->suiEdit3, QStringLiteral("il")},
            {ui->suiEdit4, QStringLiteral("ilce")}};
}

void Thizlicariform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Thizlicariform::FormShow()
{
    const WorkstationSettings ayar;
    // Both values are read from the workstation settings' "Program" section.
    ui->suiEdit3->setText(ayar.read(QStringLiteral("Program"), QStringLiteral("il")));
    ui->suiEdit4->setText(ayar.read(QStringLiteral("Program"), QStringLiteral("ilce")));
}

void Thizlicariform::XiButton1Click()
{
    const QString adi = ui->suiEdit1->text().trimmed();
    const QString soyadi = ui->suiEdit2->text().trimmed();
    // The fixed leading 5 is always in the text, so an untouched box passes.
    const QString gsm = ui->suiMaskEdit1->text().trimmed();
    // Names and mobile are checked after trimming, so spaces alone count as empty.
    if (adi.isEmpty() || soyadi.isEmpty() || gsm.isEmpty()) {
        Dialogs::message(QStringLiteral("Lütfen Tüm Alanları Doldurunuz"));
        return;
    }
    // The town comes from the workstation settings and may be longer than its column.
    try {
        // Each box's text is checked against its cari column; a too-long text throws, its message
        // is shown and nothing is saved.
        for (const auto& [kutu, sutun] : yaziKutulari())
            InputLimits::check(kutu, dm->connection(), QStringLiteral("cari"), sutun, qobject_cast<QLineEdit*>(kutu)->text());
    } catch (const std::invalid_argument& e) {
        Dialogs::message(QString::fromUtf8(e.what()));
        return;
    }
    // Another workstation may have saved the proposed code since; two customers never share one.
    if (CustomerCode::taken(carikodu)) {
        // The label follows the new proposal, so the user sees the code that will be tried.
        carikodu = CustomerCode::next();
        ui->Label7->setText(carikodu);
    }

    // A code another workstation saved since the check gives way to the next free one.
    carikodu = CustomerCode::saveUnderFreeCode(carikodu, [this](const QString& kod) {
        // Check boxes are stored as the text "1" or "0".
        const auto bayrak = [](const QCheckBox* kutu) { return kutu->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
        companyStatements().exec(
            {QStringLiteral("insert into cari (cari_kodu,grup,cari_adi,cari_soyadi,firma_adi,gsm,"),
             QStringLiteral(" il, ilce , durum, smsbilgi, emailbilgi, telefonbilgi, kayittarihi) Values("
                            ":kod,:grup,:adi,:soyadi,:firma,:gsm,:il,:ilce,:durum,:sms,:mail,:telefon,:tarih)")},
            {{QStringLiteral("kod"), kod},
             {QStringLiteral("grup"), QStringLiteral("MÜŞTERİ")},
             {QStringLiteral("adi"), ui->suiEdit1->text()},
             {QStringLiteral("soyadi"), ui->suiEdit2->text()},
             {QStringLiteral("firma"), ui->suiEdit1->text() + QLatin1Char(' ') + ui->suiEdit2->text()},
             {QStringLiteral("gsm"), ui->suiMaskEdit1->text()},
             {QStringLiteral("il"), ui->suiEdit3->text()},
             {QStringLiteral("ilce"), ui->suiEdit4->text()},
             {QStringLiteral("durum"), QStringLiteral("1")},
             {QStringLiteral("sms"), bayrak(ui->CheckGroup1Sms)},
             {QStringLiteral("mail"), bayrak(ui->CheckGroup1Mail)},
             {QStringLiteral("telefon"), bayrak(ui->CheckGroup1Telefon)},
             {QStringLiteral("tarih"), TurkishFormat::shortDate(QDate::currentDate())}});
    });
    // Shows the code finally used, which may differ from the proposal.
    ui->Label7->setText(carikodu);

    Dialogs::message(QStringLiteral("İşlem Başarı İle Gerçekleşmiştir"));
    // accept closes with a result the opener can test; no customer id is passed back.
    accept();
}

void Thizlicariform::XiButton2Click()
{
    // Ends the dialog without accept, so the opener sees a rejected result.
    close();
}
