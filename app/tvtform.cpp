#include "app/tvtform.h"

#include "ui_tvtform.h"

#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/workstationsettings.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/programfolder.h"

#include <QKeyEvent>
#include <QShowEvent>

PELMORA_REGISTER_FORM(Tvtform);

Tvtform::Tvtform(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::Tvtform>())
    , installation_(Installation::Notifier{[this](const QString& line) { ui->RzListBox1->addItem(line); }, {}})
{
    ui->setupUi(this);
    ui->RzEdit1->setText(WorkstationSettings::open().read(QStringLiteral("Baglanti"), QStringLiteral("ip")));
    ui->RzEdit4->setText(ProgramFolder::file(QStringLiteral("yedekler/tervandelyazilimvt.sql")));
    ui->RzEdit5->installEventFilter(this);
    new FormKeyHandler(this);   // Enter moves on, Esc closes

    connect(ui->XiButton1, &QPushButton::clicked, this, guarded([this] { XiButton1Click(); }));
    connect(ui->XiButton2, &QPushButton::clicked, this, guarded([this] { XiButton2Click(); }));
    connect(ui->XiButton3, &QPushButton::clicked, this, guarded([this] { XiButton3Click(); }));
    connect(ui->RzEdit5, &QLineEdit::editingFinished, this, guarded([this] { RzEdit5Exit(); }));
}

// Taking the dialog down hides it after `ui` is gone, and a company-code box that still has the focus
// then reports that it was left: its handler must not reach the controls any more.
Tvtform::~Tvtform()
{
    disconnect(ui->RzEdit5, nullptr, this, nullptr);
}

void Tvtform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window restored from the taskbar is shown again by the window system: keep the password.
    if (!event->spontaneous())
        FormShow();
}

void Tvtform::FormShow()
{
    ui->RzEdit7->setText(Installation::randomPassword());
}

bool Tvtform::companyCodeKeyAllowed(const QString& text)
{
    static const QString letters = QStringLiteral("ÇĞÖÜİçğöüı");
    for (const QChar c : text) {
        const bool editing = c == QLatin1Char('\b') || c == QLatin1Char('\t') || c == QLatin1Char('\r')
            || c == QLatin1Char('\n') || c == QLatin1Char(' ') || c == QChar(0x7f);
        const bool ascii = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
        if (!editing && !ascii && !letters.contains(c))
            return false;
    }
    return true;
}

bool Tvtform::eventFilter(QObject* watched, QEvent* event)
{
    // Only typed characters are filtered; arrows and shortcuts such as paste carry no text of their own.
    if (watched == ui->RzEdit5 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
        if (!shortcut && !key->text().isEmpty() && !companyCodeKeyAllowed(key->text()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tvtform::RzEdit5Exit()
{
    ui->RzEdit5->setText(Installation::foldCompanyCode(ui->RzEdit5->text()));
}

void Tvtform::XiButton1Click()
{
    const QString file = Dialogs::openFile(QStringLiteral("Tervandel Yedek Yükleme"), QString(),
                                           QStringLiteral("Tervandel Yedek Dosyası (*.sql)"));
    if (!file.isEmpty())
        ui->RzEdit4->setText(file);
}

InstallationInput Tvtform::serverInput() const
{
    InstallationInput in;
    in.server = ui->RzEdit1->text();
    in.rootUser = ui->RzEdit2->text();
    in.rootPassword = ui->RzEdit3->text();
    in.templatePath = ui->RzEdit4->text();
    in.companyCode = ui->RzEdit5->text();
    in.period = ui->RzComboBox1->currentText();
    in.dbUser = ui->RzEdit6->text();
    in.dbPassword = ui->RzEdit7->text();
    in.companyName = ui->RzEdit12->text();
    in.contact = ui->RzEdit13->text();
    return in;
}

void Tvtform::XiButton2Click()
{
    RzEdit5Exit();
    // Once the installation has begun writing, the form closes when the button's work ends.
    if (installation_.install(serverInput()) != Installation::Result::Refused)
        accept();
}

void Tvtform::XiButton3Click()
{
    WorkstationInput in;
    in.server = ui->RzEdit8->text();
    in.database = ui->RzEdit9->text();
    in.rootUser = ui->RzEdit10->text();
    in.rootPassword = ui->RzEdit11->text();
    in.companyName = ui->RzEdit14->text();
    in.contact = ui->RzEdit15->text();
    in.period = ui->RzComboBox1->currentText();
    if (!installation_.connectWorkstation(in))
        return;
    FormRegistry::instance().open(QStringLiteral("Tkulgiris"), this);
}
