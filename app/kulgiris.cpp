/*
 * Runs the login dialog. Each time it is shown, it reloads the workstation settings and the
 * company list. As the list scrolls, it tracks the current company's database and credentials. A
 * once-a-second countdown ends the program at zero. The login button saves the remembered
 * credentials if asked, then reconnects the shared data module to the selected company's database.
 * It checks the typed user against kullanicilar, stamps the row, and opens the main form with that
 * user's id.
 */
#include "app/kulgiris.h"

#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/databinder.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/programend.h"
#include "platform/turkishformats.h"

#include "ui_kulgiris.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>
#include <stdexcept>

PELMORA_REGISTER_FORM(Tkulgiris);

Tkulgiris::Tkulgiris(QWidget* parent)
    : QDialog(parent), Timer1(new QTimer(this)), ui(std::make_unique<Ui::Tkulgiris>())
{
    ui->setupUi(this);
    // The "*" of the password box comes from its style sheet; polish now so it holds from the first character.
    ui->suiMaskEdit1->ensurePolished();
    ui->Image2->setPixmap(style()->standardPixmap(QStyle::SP_TitleBarCloseButton));
    ui->Image2->installEventFilter(this);
    new FormKeyHandler(this);   // Enter moves to the next control, Esc closes (and so ends the program)

    // Binding runs after setupUi so the widgets exist; each dataset is looked up by name in the
    // data module.
    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);

    // Connected before FormShow opens the list, so opening it in FormShow already reaches the
    // handler for the first row.
    connect(&dm->sirketlerquery, &Dataset::afterScroll, this, guarded([this] { DBAdvGrid1RowChanged(); }));
    connect(ui->Xibutton1, &QPushButton::clicked, this, guarded([this] { XiButton1Click(); }));
    connect(ui->Xibutton2, &QPushButton::clicked, this, guarded([this] { XiButton2Click(); }));

    Timer1->setObjectName(QStringLiteral("Timer1"));
    // One tick per second; each tick lowers the number shown in AdvSmoothStatusIndicator1 by one.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, guarded([this] { Timer1Timer(); }));
    Timer1->start();
}

Tkulgiris::~Tkulgiris() = default;

void Tkulgiris::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows requested by the program run FormShow. A spontaneous show from the window system,
    // such as restoring the window, does not reload the list or the settings.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Tkulgiris::FormShow()
{
    // The settings are opened afresh on each show and stay open for XiButton1Click, which writes
    // to them, so a login relies on FormShow having run first.
    ayarini.emplace(WorkstationSettings::open());

    Dataset& sirketler = dm->sirketlerquery;
    sirketler.close();
    sirketler.setSql(QStringLiteral("Select * from sirket where id is not null "));
    sirketler.open();   // the first row becomes the selected company
    // With no company, DBAdvGrid1RowChanged keeps returning early, so the selected database and
    // credentials keep their values (empty on a first show). The countdown stops so it cannot end
    // the program behind the message.
    if (sirketler.isEmpty()) {
        Timer1->stop();
        Dialogs::message(QStringLiteral(
            "Tanımlı bir şirket bulunamadı. Bu nedenle Sistem oluşturulan veritabanı üzerinden çalışacaktır."));
    }

    const QString program = QStringLiteral("Program");
    // Only the exact value "1" fills the boxes; the stored password is put into the masked box as
    // it was saved.
    if (ayarini->read(program, QStringLiteral("otomatikgiris")) == QLatin1String("1")) {
        ui->CheckBox1->setChecked(true);
        ui->suiEdit1->setText(ayarini->read(program, QStringLiteral("kullanici")));
        ui->suiMaskEdit1->setText(ayarini->read(program, QStringLiteral("sifre")));
    } else {
        ui->CheckBox1->setChecked(false);
    }

    ui->Xibutton1->setEnabled(true);
    ui->Xibutton2->setText(QStringLiteral("Çıkış"));
}

void Tkulgiris::DBAdvGrid1RowChanged()
{
    Dataset& sirketler = dm->sirketlerquery;
    if (!sirketler.isOpen() || sirketler.isEmpty())
        return;
    secilivt = sirketler.field(QStringLiteral("vtadi")).asString();
    const Field kullanici = sirketler.field(QStringLiteral("kul_adi"));
    // For example, a row with vtadi "firma1" and a Null kul_adi selects user root; an empty but
    // non-Null kul_adi stays empty.
    secilikullanici = kullanici.isNull() ? QStringLiteral("root") : kullanici.asString();
    secilisifre = sirketler.field(QStringLiteral("sifre")).asString();   // Null reads as empty
}

void Tkulgiris::Timer1Timer()
{
    // The countdown lives in the label's text, not in a member; text that is not a number reads as
    // 0 and ends the program on this tick.
    const int sayac = ui->AdvSmoothStatusIndicator1->text().toInt();
    // The remembered login runs by itself on the sixth tick, unless the box was cleared by then.
    if (sayac == 45 && ui->CheckBox1->isChecked())
        XiButton1Click();
    if (sayac >= 1) {
        ui->AdvSmoothStatusIndicator1->setText(QString::number(ui->AdvSmoothStatusIndicator1->text().toInt() - 1));
    } else {
        Timer1->stop();
        Dialogs::message(QStringLiteral("50 saniye içinde giriş yapmadınız. Program kapatılacaktır."));
        ProgramEnd::request();
    }
}

void Tkulgiris::XiButton1Click()
{
    // The credentials are remembered before the login is tried, so wrong ones are saved too. A
    // failed write throws outside the try below, before the connection is touched.
    if (ui->CheckBox1->isChecked()) {
        const QString program = QStringLiteral("Program");
        const bool written = ayarini->write(program, QStringLiteral("kullanici"), ui->suiEdit1->text())
            && ayarini->write(program, QStringLiteral("sifre"), ui->suiMaskEdit1->text())
            && ayarini->write(program, QStringLiteral("otomatikgiris"), QStringLiteral("1"));
        if (!written)
            throw std::runtime_error(ayarini->lastError().toStdString());
    }

    // The count is checked before the query: with two failures recorded, the next press ends the
    // program without trying again.
    if (hatalideneme >= 2) {
        Dialogs::message(QStringLiteral("Kullanıcı adı ve Şifrenizi 3 kere yanlış girdiniz. Program Kapatılacaktır."),
                         QStringLiteral("Giriş Hatası"), QMessageBox::Critical);
        Timer1->stop();
        ProgramEnd::request();
        return;
    }

    // The server stays as the start-up set it; only the company's database and login change.
    dm->disconnectMysql();
    dm->myLogin.database = secilivt;
    dm->myLogin.user = secilikullanici;
    dm->myLogin.password = secilisifre;
    if (!dm->connectMysql()) {
        // The countdown is not restarted in this form, so after this the form stays open with no
        // deadline.
        Timer1->stop();
        Dialogs::message(QStringLiteral("Veritabanı Erişim sorunu"));
    }

    try {
        Dataset& usertable = dm->usertable;
        usertable.close();
        // The typed name and password go in as bound values, never as SQL text. The name compares as
        // users expect (any letter case); the password byte for byte, so "ADMİN" or "admin " is not
        // "admin" as the table's Turkish, space-padding collation would have it.
        usertable.setSql({QStringLiteral("Select *  from kullanicilar where id is not null"),
                          QStringLiteral(" and  kulad =:kulad"), QStringLiteral(" and  binary sifre = binary :sifre")});
        usertable.param(QStringLiteral("kulad")) = ui->suiEdit1->text();
        usertable.param(QStringLiteral("sifre")) = ui->suiMaskEdit1->text();
        usertable.open();

        if (usertable.isEmpty()) {
            Timer1->stop();
            // The failure is counted and the form stays open for another try, with the countdown
            // left stopped.
            ++hatalideneme;
            Dialogs::message(QStringLiteral("Kullanıcı adı ve Şifre Hatası"), QStringLiteral("Hata"),
                             QMessageBox::Warning);
            return;
        }

        const QDateTime simdi = QDateTime::currentDateTime();
        // songiris is stored as text: the Turkish short date, a space, then the long time. online
        // is set to 1 in the same post.
        usertable.edit();
        usertable.setValue(QStringLiteral("songiris"),
                           TurkishFormat::shortDate(simdi.date()) + QLatin1Char(' ') + TurkishFormat::longTime(simdi.time()));
        usertable.setValue(QStringLiteral("online"), 1);
        usertable.post();

        Timer1->stop();
        // The login form is hidden while the main form is open and is closed only after open
        // returns. The user's id reaches the main form as kullaniciid.
        hide();
        FormRegistry::instance().open(QStringLiteral("Tanaekranform"), nullptr,
                                      {{QStringLiteral("kullaniciid"), usertable.value(QStringLiteral("id")).toInt()}});
        close();
    } catch (const std::exception&) {
        Timer1->stop();
        Dialogs::message(QStringLiteral("Hata ile karşılaşıldı. Tervandel Bayiimiz İle Görüşünüz veya destek alınız"));
        close();
    }
}

void Tkulgiris::XiButton2Click()
{
    ProgramEnd::request();
}

void Tkulgiris::Image2Click()
{
    ProgramEnd::request();
}

bool Tkulgiris::eventFilter(QObject* watched, QEvent* event)
{
    // A left-button release on the close picture counts as its click; returning true keeps the
    // event from the picture itself.
    if (watched == ui->Image2 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        runGuarded([this] { Image2Click(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
