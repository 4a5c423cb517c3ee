#include "app/companylist.h"
#include "app/formregistry.h"
#include "app/kulgiris.h"
#include "app/tdm.h"
#include "app/userkey.h"
#include "app/workstationsettings.h"
#include "platform/dialogs.h"
#include "platform/programend.h"
#include "platform/serverwaitwindow.h"

namespace {
// The installation form, modally, when it is built; nothing otherwise.
void showInstallationForm()
{
    FormRegistry::instance().open(QStringLiteral("Tvtform"));
}
}

void Tdm::DataModuleCreate()
{
    ServerWait::install();   // a statement the server runs past its bound is waited for in view, stoppable
    const WorkstationSettings ayarini = WorkstationSettings::open();

    if (!CompanyList::open(sirketconn)) {
        Dialogs::message(QStringLiteral("Şirketlere ait veritabanına erişim sağlanamadı, lütfen satıcınız ile görüşünüz."),
                         QStringLiteral("Şirket Veritabanı hatası"), QMessageBox::Critical);
        ProgramEnd::request();
        return;
    }

    if (!UserKey::openOrCreate()) {
        Dialogs::message(QStringLiteral("Kurulum Bilgilerinize Ulaşılamıyor. Lütfen Şirket Kurulumunuzu Tamamlayınız "),
                         QStringLiteral("Hata !"), QMessageBox::Critical);
        showInstallationForm();
    }

    const QString ip = ayarini.read(QStringLiteral("Baglanti"), QStringLiteral("ip"));

    sirketlerquery.close();
    sirketlerquery.setSql(QStringLiteral("Select * from sirket where id is not null "));
    sirketlerquery.open();
    if (sirketlerquery.isEmpty()) {
        // Whatever the answer, there is nothing to work on.
        Dialogs::question(QStringLiteral("Veritabanınızda Herhangi bir şirket kaydına ulaşılamadı."),
                          QStringLiteral("HATALI!!"), QMessageBox::Yes | QMessageBox::No);
        ProgramEnd::request();
        return;
    }

    sirketlerquery.first();
    myLogin.server = ip;
    myLogin.database = sirketlerquery.field(QStringLiteral("vtadi")).asString();
    const Field user = sirketlerquery.field(QStringLiteral("kul_adi"));
    myLogin.user = user.isNull() ? QStringLiteral("root") : user.asString();
    myLogin.password = sirketlerquery.field(QStringLiteral("sifre")).asString();   // Null reads as empty
    if (!connectMysql()) {
        Dialogs::message(QStringLiteral("Veritabanı Erişim Hatası, Lütfen Kurulum Bilgilerinizi Kontrol Ediniz."),
                         QStringLiteral("Hata !"), QMessageBox::Critical);
        showInstallationForm();
        ProgramEnd::request();
        return;
    }

    {
        Tkulgiris kulgiris;
        Dialogs::execModal(kulgiris);
    }
    // The login form closed (after the main window, or on its own): the run is over.
    ProgramEnd::request();
}
