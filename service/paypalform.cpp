#include "service/paypalform.h"

#include "app/conversions.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/paymentlink.h"

#include "ui_paypalform.h"

#include <QShowEvent>
#include <QUrl>
#include <QWebEngineView>

PELMORA_REGISTER_FORM(Tpaypalform);

Tpaypalform::Tpaypalform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tpaypalform>())
{
    ui->setupUi(this);
    // The browser takes the keys while it has the focus, so Esc is caught before it gets there.
    new FormKeyHandler(this, FormKeyHandler::Keys::EscOnly);
}

Tpaypalform::~Tpaypalform() = default;

QString Tpaypalform::adres(const QString& sayfa, const QString& adi, const QString& soyadi)
{
    return PaymentLink::address(sayfa, adi, soyadi);
}

void Tpaypalform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        ui->WebBrowser1->load(QUrl(odemeadresi));
}
