/*
 * Runs the dialog for one account operation on one customer. On every show it loads the customer,
 * captions the form from the kind table, shows only the fields that kind uses, and for kind 6
 * loads the installment and the plan's open total. The payment kind decides whether the cash box
 * list, the bank list or neither is offered. On confirm, `girdileriOku` reads and checks every
 * input into an `AccountOperation` before `postAccountOperation` runs inside `postInTransaction`.
 * Each caught failure ends in a message and leaves the dialog open; only a completed posting sets
 * `islendi`, refreshes the main balance list and accepts.
 */
#include "customers/cariislemform.h"

#include "app/amountinput.h"
#include "app/cashaccounts.h"
#include "app/columnfit.h"
#include "app/companystatements.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/postingsession.h"
#include "app/tdm.h"
#include "platform/databinder.h"
#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/turkishformats.h"
#include "postings/accountoperation.h"

#include "ui_cariislemform.h"

#include <QDate>
#include <QFocusEvent>
#include <QShowEvent>

PELMORA_REGISTER_FORM(Tcariislemform);

namespace {
// These texts are compared with the payment combo's current text, so they must match its items
// exactly.
const QString Nakit = QStringLiteral("Nakit");
const QString AcikHesap = QStringLiteral("Açık Hesaptan");
const QString KrediKarti = QStringLiteral("Kredi Kartı");
const QString Havale = QStringLiteral("Havale");

// How each kind sets the form up.
struct OperationKind {
    const char* baslik;      // the group caption
    const char* aciklama;    // the initial "Açıklama"
};
// Indexed by `islemtipi - 1`, so the order of these six entries follows the kind numbers 1 to 6.
const OperationKind Turler[] = {
    {"Stoksuz Satış İşlemi", "Stoksuz Satış İşlemi"},
    {"Cariden Tahsilat İşlemi", "Cariden Tahsilat"},
    {"Cariye Ödeme İşlemi", "Cariye Ödeme"},
    {"Cariye Taksitli Satış İşlemi", "Cariye Taksitli Satış"},
    {"Cariyi Alacaklandırma", "Cari Alacaklandırma"},
    {"Cari Taksit Ödeme", "Taksit Tahsilatı"},
};

// Days between installments: the "3 AYLIK" and "6 AYLIK" entries step 60 and 90 days.
int periyotGun(const QString& periyot)
{
    static const std::pair<const char*, int> gunler[] = {{"7 GÜNLÜK", 7}, {"15 GÜNLÜK", 15}, {"1 AYLIK", 30},
                                                         {"3 AYLIK", 60}, {"6 AYLIK", 90}, {"1 YILLIK", 365}};
    for (const auto& [ad, gun] : gunler)
        if (periyot == QString::fromUtf8(ad))
            return gun;
    // An unknown or empty period gives 0, which `girdileriOku` refuses for installment sales.
    return 0;
}

}

Tcariislemform::Tcariislemform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tcariislemform>())
{
    ui->setupUi(this);
    // Only Esc is handled, so Enter does not move between fields here.
    new FormKeyHandler(this, FormKeyHandler::Keys::EscOnly);
    for (QLineEdit* e : {ui->tutarEdit, ui->tahsilEdilenEdit, ui->taksitSayisiEdit})
        NumericKeyFilter::install(e);
    // Both money boxes show their value in booked form once focus leaves them.
    for (QLineEdit* e : {ui->tutarEdit, ui->tahsilEdilenEdit})
        AmountInput::showBookedWhenLeft(e);
    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);
    // Default installment period, used unless the user picks another.
    ui->taksitPeriyoduCombo->setCurrentText(QStringLiteral("1 AYLIK"));
    // The filter lets `eventFilter` check the amount whenever the box loses focus.
    ui->tutarEdit->installEventFilter(this);

    // `activated` fires only on a user's choice, which is why `FormShow` calls the handler itself
    // after setting the text.
    connect(ui->odemeSekliCombo, &QComboBox::activated, this, guarded([this] { odemeSekliComboChange(); }));
    connect(ui->onaylaButton, &QAbstractButton::clicked, this, guarded([this] { onaylaButtonClick(); }));
    connect(ui->vazgecButton, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(ui->kasaEkleButton, &QAbstractButton::clicked, this, guarded([this] { kasaEkleButtonClick(); }));
    connect(ui->bankaEkleButton, &QAbstractButton::clicked, this, guarded([this] { bankaEkleButtonClick(); }));
}

Tcariislemform::~Tcariislemform() = default;

void Tcariislemform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs on every non-spontaneous show, so the dates, caption, description and payment kind are
    // reset each time.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Tcariislemform::FormShow()
{
    ui->tarihEdit->setDate(QDate::currentDate());
    ui->vadeTarihiEdit->setDate(QDate::currentDate());

    Dataset& cari = dm->cariquery;
    cari.reopen({QStringLiteral(" select * from cari where id is not null "), QStringLiteral(" and id= :cari")},
                {{QStringLiteral("cari"), cariid}});
    // The name is read from the current row of the reopened list; with no matching customer it is
    // built from empty values.
    adSoyad = cari.value(QStringLiteral("cari_adi")).toString() + QLatin1Char(' ')
        + cari.value(QStringLiteral("cari_soyadi")).toString();

    // A kind outside 1 to 6 keeps the designed caption and description.
    if (islemtipi >= 1 && islemtipi <= 6) {
        const OperationKind& tur = Turler[islemtipi - 1];
        ui->islemGroup->setTitle(QString::fromUtf8(tur.baslik));
        ui->aciklamaEdit->setText(QString::fromUtf8(tur.aciklama));
    }
    const bool tahsil = islemtipi == 1 || islemtipi == 4;
    ui->tahsilEdilenLabel->setVisible(tahsil);
    ui->tahsilEdilenEdit->setVisible(tahsil);
    const bool taksitli = islemtipi == 4;
    for (QWidget* w : std::initializer_list<QWidget*>{ui->taksitSayisiLabel, ui->taksitSayisiEdit,
                                                      ui->taksitPeriyoduLabel, ui->taksitPeriyoduCombo})
        w->setVisible(taksitli);

    if (islemtipi == 6) {
        const Statements st = companyStatements();
        const auto q = st.first({QStringLiteral("select * from taksithareketler where id is not null "), QStringLiteral(" and id = :id")},
                                {{QStringLiteral("id"), taksithareketid}});
        // Without the installment row the limit checks are skipped, and the amount box keeps what
        // it held.
        taksitBulundu = q.has_value();
        if (taksitBulundu) {
            // As the tracker lists it and as the box books it: to the kuruş, with thousands points.
            ui->tutarEdit->setText(TurkishFormat::money(q->amount(QStringLiteral("tutar"))));
            // The open total covers every unpaid row of the same plan, this one included: three
            // unpaid rows of 500,00 give 1.500,00.
            const auto kalan = st.first(
                {QStringLiteral(" Select count(*) as kalan, sum(tutar) as katutar from taksithareketler where id is not null "),
                 QStringLiteral(" and odendi=0  and taksitid=:tid")},
                {{QStringLiteral("tid"), q->value(QStringLiteral("taksitid"))}});
            kalantaksit = kalan ? kalan->amount(QStringLiteral("katutar")) : Amount();
        }
    }

    // Open account is the starting choice, and the handler is called directly to apply it.
    ui->odemeSekliCombo->setCurrentText(AcikHesap);
    odemeSekliComboChange();
}

void Tcariislemform::listeDoldur(QComboBox* liste, const QStringList& adlar)
{
    liste->clear();
    liste->addItems(adlar);
    // The first name is selected, or none when the list is empty, so an empty list leaves no stale
    // choice.
    liste->setCurrentIndex(liste->count() > 0 ? 0 : -1);
}

void Tcariislemform::odemeSekliComboChange()
{
    const QString odeme = ui->odemeSekliCombo->currentText();
    if (odeme == AcikHesap) {
        // On open account nothing is collected now, so the collected box is forced to 0 and
        // locked.
        ui->tahsilEdilenEdit->setText(QStringLiteral("0"));
        ui->tahsilEdilenEdit->setEnabled(false);
        ui->kasaGroup->hide();
        ui->bankaGroup->hide();
    } else {
        ui->tahsilEdilenEdit->setEnabled(true);
    }
    if (odeme == Nakit) {
        ui->kasaGroup->show();
        ui->bankaGroup->hide();
        listeDoldur(ui->kasaCombo, CashAccounts::cashBoxNames());
    } else if (odeme == Havale || odeme == KrediKarti) {
        ui->bankaGroup->show();
        ui->kasaGroup->hide();
        listeDoldur(ui->bankaCombo, CashAccounts::bankNames());
    } else if (odeme != AcikHesap) {   // "Çek", "Senet"
        ui->kasaGroup->hide();
        ui->bankaGroup->hide();
    }
}

// The lists are not filled again here: a box or bank added there is listed once the payment kind is
// chosen again.
void Tcariislemform::kasaEkleButtonClick()
{
    FormRegistry::instance().open(QStringLiteral("Tkasaform"), this);
}

void Tcariislemform::bankaEkleButtonClick()
{
    FormRegistry::instance().open(QStringLiteral("Tbankalarform"), this);
}

QString Tcariislemform::limitMesaji() const
{
    // The message is built from the current open total, which a rejected posting may have updated.
    return installmentLimitMessage(kalantaksit);
}

void Tcariislemform::tutarEditExit()
{
    if (islemtipi != 6 || !taksitBulundu)
        return;
    const auto a = AmountInput::readAmount(ui->tutarEdit->text());
    // An amount equal to the open total is allowed; an unreadable amount is left for confirmation
    // to report.
    if (a && *a > kalantaksit) {
        Dialogs::message(limitMesaji());
        ui->tutarEdit->setFocus();
    }
}

bool Tcariislemform::eventFilter(QObject* watched, QEvent* event)
{
    // `isVisible` keeps hiding or closing the dialog from triggering the check.
    if (watched == ui->tutarEdit && event->type() == QEvent::FocusOut && isVisible()) {
        // Leaving the box for another control, not the window going away or a list opening.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            runGuarded([this] { tutarEditExit(); });
    }
    return QDialog::eventFilter(watched, event);
}

// Everything the posting needs, read and checked before anything is written.
bool Tcariislemform::girdileriOku(AccountOperation& g)
{
    // Checks run in field order, and each refusal moves focus to its field, so the first bad input
    // is the one reported.
    if (islemtipi < 1 || islemtipi > 6) {
        Dialogs::error(QStringLiteral("Geçersiz işlem türü: %1").arg(islemtipi));
        return false;
    }
    const auto a = AmountInput::readAmount(ui->tutarEdit->text());
    if (!a) {
        Dialogs::error(AmountInput::badAmountMessage(QStringLiteral("Tutar")));
        ui->tutarEdit->setFocus();
        return false;
    }
    // The box keeps its "0" when letters are typed into it (they are dropped): an operation of no
    // amount is refused rather than posted as a 0,00 movement.
    if (a->isZero()) {
        Dialogs::error(QStringLiteral("\"Tutar\" alanına sıfırdan büyük bir tutar yazınız (örnek: 1.500,50)."));
        ui->tutarEdit->setFocus();
        return false;
    }
    // The operation is filled only after the amount has passed, so a refused read leaves earlier
    // fields half set but nothing is posted.
    g.kind = islemtipi;
    g.customerId = cariid;
    g.customerName = adSoyad;
    g.amount = *a;
    g.cashTextIsZero = ui->tutarEdit->text().trimmed() == QLatin1String("0");
    // The amount must fit the `borc` column of `carihareketler`; a too large value is refused here
    // instead of failing inside the transaction.
    if (!ColumnFit::fits(QStringLiteral("carihareketler"), QStringLiteral("borc"), g.amount, QStringLiteral("Tutar"))) {
        ui->tutarEdit->setFocus();
        return false;
    }
    if (islemtipi == 1 || islemtipi == 4) {
        const auto b = AmountInput::readAmount(ui->tahsilEdilenEdit->text());
        if (!b) {
            Dialogs::error(AmountInput::badAmountMessage(QStringLiteral("Tahsil Edilen")));
            ui->tahsilEdilenEdit->setFocus();
            return false;
        }
        g.collected = *b;
        // For kinds 1 and 4 this overwrites the flag set from the amount box, so it reflects the
        // collected box instead.
        g.cashTextIsZero = ui->tahsilEdilenEdit->text().trimmed() == QLatin1String("0");
        if (!ColumnFit::fits(QStringLiteral("carihareketler"), QStringLiteral("alacak"), g.collected,
                                    QStringLiteral("Tahsil Edilen"))) {
            ui->tahsilEdilenEdit->setFocus();
            return false;
        }
    }
    if (islemtipi == 4) {
        bool sayi = false;
        g.installmentCount = ui->taksitSayisiEdit->text().trimmed().toInt(&sayi);
        // Text like "3a" or "0" is refused: `toInt` fails on the first and the second is below 1.
        if (!sayi || g.installmentCount < 1) {
            Dialogs::error(QStringLiteral("\"Taksit Sayısı\" en az 1 olan bir tam sayı olmalıdır."));
            ui->taksitSayisiEdit->setFocus();
            return false;
        }
        g.periodDays = periyotGun(ui->taksitPeriyoduCombo->currentText());
        if (g.periodDays == 0) {
            Dialogs::error(QStringLiteral("Lütfen \"Taksit Periyodu\" seçiniz."));
            return false;
        }
    }
    // Repeats the focus-out check, which is skipped when the button is pressed while focus never
    // left the amount box.
    if (islemtipi == 6 && taksitBulundu && g.amount > kalantaksit) {
        Dialogs::message(limitMesaji());
        ui->tutarEdit->setFocus();
        return false;
    }

    g.installmentId = taksithareketid;
    g.date = ui->tarihEdit->date();
    g.dueDate = ui->vadeTarihiEdit->date();
    g.description = ui->aciklamaEdit->text();
    if (!ColumnFit::fitsText(QStringLiteral("carihareketler"), QStringLiteral("aciklama"), g.description,
                                    QStringLiteral("Açıklama"))) {
        ui->aciklamaEdit->setFocus();
        return false;
    }
    g.paymentKind = ui->odemeSekliCombo->currentText();
    // Only cash and transfer or card need an account; open account, cheque and note post with
    // neither id set.
    if (g.paymentKind == Nakit) {
        const auto id = CashAccounts::cashBoxIdOrRefuse(ui->kasaCombo->currentText());
        if (!id)
            return false;
        g.cashBoxId = *id;
    } else if (g.paymentKind == Havale || g.paymentKind == KrediKarti) {
        const auto id = CashAccounts::bankIdOrRefuse(ui->bankaCombo->currentText());
        if (!id)
            return false;
        g.bankId = *id;
    }
    return true;
}

void Tcariislemform::onaylaButtonClick()
{
    // A second press after a successful posting does nothing.
    if (islendi)
        return;
    AccountOperation op;
    if (!girdileriOku(op))
        return;
    try {
        postInTransaction([&](const Session& s) { postAccountOperation(s, op); });
    } catch (const InstallmentLimitExceeded& e) {
        // The open total the posting reported replaces the stored one, so the message shows the
        // current limit.
        kalantaksit = e.open;
        Dialogs::message(limitMesaji());
        ui->tutarEdit->setFocus();
        return;
    } catch (const PostingRefused& e) {
        // The installment was collected meanwhile, on this workstation or another.
        Dialogs::message(e.text());
        return;
    } catch (const DbError& e) {
        // The transaction is rolled back by now: nothing of the posting stays.
        Dialogs::error(e.text());
        Dialogs::message(QStringLiteral("İşleminiz yapılırken hata ile karşılaşıldı."));
        return;
    } catch (const std::exception& e) {
        Dialogs::error(QString::fromUtf8(e.what()));
        Dialogs::message(QStringLiteral("İşleminiz yapılırken hata ile karşılaşıldı."));
        return;
    }
    // Set only after the transaction succeeded, so a failed attempt can be retried from the same
    // dialog.
    islendi = true;
    // The main window's balance list shows the new balance.
    if (dm->anacarihareket.isOpen()) {
        try {
            dm->anacarihareket.refresh();
        } catch (const std::exception&) {
            // The posting is committed; a stale list is only a display matter.
        }
    }
    // The dialog closes only after a completed posting.
    accept();
}
