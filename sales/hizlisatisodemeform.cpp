/*
 * The payment screen for the quick sale shows the draft's total and takes cash and card amounts
 * through two boxes and an on-screen keypad. It shows what is left or the change in TL, dollars
 * and euros, and posts the payment. FormShow runs once on the first show; for odemetipi 1 to 3 it
 * presses the matching button itself, and Timer1 closes the screen shortly after. islemYap builds
 * a QuickSaleSettlement from the boxes and the shown lines, checks it, posts it in one
 * transaction, then calls `sonra` and closes through kapat. `hedef` is the box the keypad writes
 * into, and the event filter moves it with focus.
 */
#include "sales/hizlisatisodemeform.h"

#include "app/amountinput.h"
#include "app/cashaccounts.h"
#include "app/companystatements.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/postingsession.h"
#include "app/tdm.h"
#include "app/workstationsettings.h"
#include "platform/columnlimits.h"
#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "postings/moneyrules.h"
#include "postings/quicksalepayment.h"

#include "ui_hizlisatisodemeform.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QTimer>

PELMORA_REGISTER_FORM(Thizlisatisodemeform);

namespace {

// A box's text without thousands points, as the posting reads it.
QString kutuMetni(const QLineEdit* e)
{
    // "1.234,50" becomes "1234,50": only the points go, and the comma stays as the decimal
    // separator.
    return e->text().remove(QLatin1Char('.')).trimmed();
}

// Paid through a box whose text is neither empty nor "0".
bool odenir(const QString& metin)
{
    // Only the exact text "0" counts as unpaid, so "0,00" is read as given and goes on to the
    // amount check.
    return !metin.isEmpty() && metin != QLatin1String("0");
}

std::optional<Amount> sayi(const QString& metin)
{
    // Unreadable text gives an empty optional, which paraustu takes as a reason to leave the
    // labels alone.
    return Amount::tryParseTurkish(metin);
}
}

Thizlisatisodemeform::Thizlisatisodemeform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Thizlisatisodemeform>())
{
    ui->setupUi(this);
    new FormKeyHandler(this, FormKeyHandler::Keys::EnterAndEsc);
    qApp->installEventFilter(this);   // after the key handler: F2 and F3 are seen here first
    hedef = ui->nakitEdit;
    // The keypad buttons take no focus, so pressing one leaves focus, and therefore `hedef`, on
    // the box being filled; the button's text is what gets typed.
    for (QPushButton* tus : ui->tusGroup->findChildren<QPushButton*>()) {
        tus->setFocusPolicy(Qt::NoFocus);
        connect(tus, &QAbstractButton::clicked, this, guarded([this, tus] { tusaBas(tus->text()); }));
    }
    for (QLineEdit* e : {ui->nakitEdit, ui->kartEdit})
        AmountInput::showBookedWhenLeft(e);
    // Passing the box that changed lets paraustu decide whether the remaining label gets its " TL"
    // suffix.
    connect(ui->nakitEdit, &QLineEdit::textChanged, this, guarded([this] { paraustu(ui->nakitEdit); }));
    connect(ui->kartEdit, &QLineEdit::textChanged, this, guarded([this] { paraustu(ui->kartEdit); }));
    connect(ui->kaydetButton, &QAbstractButton::clicked, this, guarded([this] { kaydetButtonClick(); }));
    connect(ui->acikHesapButton, &QAbstractButton::clicked, this, guarded([this] { acikHesapButtonClick(); }));
    connect(ui->vazgecButton, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(ui->fisYazdirButton, &QAbstractButton::clicked, this, guarded([this] {
                if (fisYazdir)
                    fisYazdir();
            }));
    // Started at the end of FormShow, it fires 100 ms later for the automatic close in modes 1 to
    // 3.
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, guarded([this] { Timer1Timer(); }));
}

Thizlisatisodemeform::~Thizlisatisodemeform() = default;

void Thizlisatisodemeform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show that the program requests runs FormShow, so a show from the window
    // system does not reset the boxes or repeat an automatic payment.
    if (!event->spontaneous() && !gosterildi) {
        gosterildi = true;
        runGuarded([this] { FormShow(); });
    }
}

// Points in the rate become commas before parsing, so "32.50" reads as 32,50. An unreadable or
// zero rate sets ok to false and returns empty. Example: an amount of 650 at a rate of "32,50"
// gives 20, as Turkish text.
QString Thizlisatisodemeform::karsilik(const Amount& tutar, const QString& kur, bool* ok) const
{
    QString k = kur;
    const auto oran = Amount::tryParseTurkish(k.replace(QLatin1Char('.'), QLatin1Char(',')));
    *ok = oran && !oran->isZero();
    if (!*ok)
        return {};
    try {
        // The division goes through double; if fromDouble throws, ok is set to false as well.
        return Amount::fromDouble(tutar.toDouble() / oran->toDouble()).toTurkish();
    } catch (const std::exception&) {
        *ok = false;
        return {};
    }
}

void Thizlisatisodemeform::FormShow()
{
    // With nothing to pay, the reject is queued so that it runs inside the dialog's own loop once
    // the show is over.
    if (!dm->hizlisatis.isOpen() || dm->hizlisatis.isEmpty()) {
        Dialogs::message(QStringLiteral("Lütfen Hızlı Satış Ödeme Ekkranı İçin Listeye Ürün Ekleyiniz"));
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    // Empty rates become "0,0", which karsilik reads as zero, so the foreign labels fall back to
    // 0.
    if (dolarKuru.isEmpty())
        dolarKuru = QStringLiteral("0,0");
    if (euroKuru.isEmpty())
        euroKuru = QStringLiteral("0,0");
    ui->toplamLabel->setText(toplamtutar.toTurkish() + QStringLiteral(" TL"));
    // The cash box starts at the full total without thousands points and is selected, so typing
    // replaces it.
    ui->nakitEdit->setText(toplamtutar.toTurkish().remove(QLatin1Char('.')));
    ui->nakitEdit->selectAll();
    ui->nakitEdit->setFocus();
    hedef = ui->nakitEdit;

    // With no customer row, the label keeps its text; a null firma_adi shows as the
    // undefined-customer text.
    if (const auto c = companyStatements().first({QStringLiteral("Select * from cari where id=:id")}, {{QStringLiteral("id"), cariid}})) {
        const QVariant firma = c->value(QStringLiteral("firma_adi"));
        ui->musteriLabel->setText(c->text(QStringLiteral("cari_adi")) + QLatin1Char(' ') + c->text(QStringLiteral("cari_soyadi"))
                                  + QStringLiteral(" - ") + (firma.isNull() ? QStringLiteral("TANIMSIZ MÜŞTERİ") : firma.toString()));
    }
    kasagetir();
    bankagetir();

    bool d = false, e = false;
    const QString dolar = karsilik(toplamtutar, dolarKuru, &d);
    const QString euro = karsilik(toplamtutar, euroKuru, &e);
    // Both rates must be usable before either foreign total is shown.
    if (d && e) {
        ui->dolarToplamLabel->setText(QStringLiteral("Dolar : ") + dolar);
        ui->euroToplamLabel->setText(QStringLiteral("Euro : ") + euro);
    } else {
        ui->dolarToplamLabel->setText(QStringLiteral("Dolar :0 TL"));
        ui->euroToplamLabel->setText(QStringLiteral("Euro : 0 TL"));
    }

    // Mode 1 posts the whole total as cash, mode 2 moves it onto the card when a bank exists, and
    // mode 3 posts it on account; any other value leaves the screen to the user.
    if (odemetipi == 1) {
        ui->kaydetButton->click();
    } else if (odemetipi == 2) {
        if (!ui->bankaCombo->currentText().isEmpty()) {
            ui->nakitEdit->setText(QStringLiteral("0"));
            ui->kartEdit->setText(AmountInput::plainText(toplamtutar));
            ui->kaydetButton->click();
        } else {
            Dialogs::message(QStringLiteral("Lütfen Banka veya Pos Hesabı Ekleyiniz."));
        }
    } else if (odemetipi == 3) {
        ui->acikHesapButton->click();
    }
    Timer1->start();
}

void Thizlisatisodemeform::Timer1Timer()
{
    Timer1->stop();
    // In modes 1 to 3 the screen closes whether or not the posting went through.
    if (odemetipi >= 1 && odemetipi <= 3)
        close();
}

void Thizlisatisodemeform::kasagetir()
{
    const QStringList adlar = CashAccounts::cashBoxNames();
    ui->kasaCombo->clear();
    ui->kasaCombo->addItems(adlar);
    const QString aktif = WorkstationSettings().read(QStringLiteral("Program"), QStringLiteral("aktifkasa"));
    // The workstation's saved account is chosen if it is listed, else the first entry; an empty
    // list leaves no selection (-1).
    const int i = adlar.lastIndexOf(aktif);
    ui->kasaCombo->setCurrentIndex(i >= 0 ? i : (adlar.isEmpty() ? -1 : 0));
}

void Thizlisatisodemeform::bankagetir()
{
    const QStringList adlar = CashAccounts::bankNames();
    ui->bankaCombo->clear();
    ui->bankaCombo->addItems(adlar);
    const QString aktif = WorkstationSettings().read(QStringLiteral("Program"), QStringLiteral("aktifbanka"));
    const int i = adlar.lastIndexOf(aktif);
    ui->bankaCombo->setCurrentIndex(i >= 0 ? i : (adlar.isEmpty() ? -1 : 0));
}

void Thizlisatisodemeform::tusaBas(const QString& tus)
{
    if (tus == QLatin1String("Sil")) {
        // "Sil" resets the box to "0" instead of removing one character.
        hedef->setText(QStringLiteral("0"));
        return;
    }
    // A box holding just "0" is replaced by the key, so "0" then "5" gives "5"; otherwise the key
    // is appended, so "12" then "5" gives "125".
    hedef->setText(hedef->text() == QLatin1String("0") ? tus : hedef->text() + tus);
}

void Thizlisatisodemeform::paraustu(QLineEdit* degisen)
{
    // A cleared box leaves the labels as they were; focus-out later writes "0" into it.
    if (degisen->text().isEmpty())
        return;
    const auto nakit = sayi(kutuMetni(ui->nakitEdit));
    const auto kart = sayi(kutuMetni(ui->kartEdit));
    if (!nakit || !kart)
        return;   // unreadable text: the display stays as it was
    const MoneyRules::QuickSalePayment p = MoneyRules::quickSalePayment(toplamtutar, *nakit, *kart);
    bool d = false, e = false;
    // When something is still owed, the change reads 0; otherwise the remaining labels read 0 and
    // the change labels show p.change.
    if (p.remaining > Amount()) {
        ui->kalanLabel->setText(p.remaining.toTurkish() + (degisen == ui->nakitEdit ? QStringLiteral(" TL") : QString()));
        const QString dolar = karsilik(p.remaining, dolarKuru, &d);
        const QString euro = karsilik(p.remaining, euroKuru, &e);
        if (d && e) {
            ui->dolarKalanLabel->setText(QStringLiteral("Dolar : ") + dolar);
            ui->euroKalanLabel->setText(QStringLiteral("Euro : ") + euro);
            ui->paraUstuLabel->setText(QStringLiteral("0 TL"));
        } else {
            // An unusable rate shows 0 in both foreign remaining labels.
            ui->dolarKalanLabel->setText(QStringLiteral("Dolar : 0 "));
            ui->euroKalanLabel->setText(QStringLiteral("Euro : 0 "));
            ui->paraUstuLabel->setText(QStringLiteral("0 "));
        }
        return;
    }
    ui->kalanLabel->setText(QStringLiteral("0 TL"));
    ui->dolarKalanLabel->setText(QStringLiteral("Dolar : 0"));
    ui->euroKalanLabel->setText(QStringLiteral("Euro : 0"));
    ui->paraUstuLabel->setText(p.change.toTurkish());
    const QString dolar = karsilik(p.change, dolarKuru, &d);
    const QString euro = karsilik(p.change, euroKuru, &e);
    ui->dolarParaUstuLabel->setText(d && e ? QStringLiteral("Dolar : ") + dolar : QStringLiteral("Dolar : 0 "));
    ui->euroParaUstuLabel->setText(d && e ? QStringLiteral("Euro : ") + euro : QStringLiteral("Euro : 0 "));
}

bool Thizlisatisodemeform::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type tip = event->type();
    // Only key presses and focus changes are handled; every other event passes through untouched.
    if (tip != QEvent::KeyPress && tip != QEvent::FocusIn && tip != QEvent::FocusOut)
        return false;
    // The filter watches the whole application, so only widgets in this dialog's window are
    // handled.
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return false;
    auto* kutu = watched == ui->nakitEdit || watched == ui->kartEdit ? static_cast<QLineEdit*>(watched) : nullptr;
    if (tip == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // F2 saves and F3 prints wherever focus is in the dialog; the key is consumed even when
        // the button is disabled.
        if (k->key() == Qt::Key_F2 || k->key() == Qt::Key_F3) {
            QPushButton* b = k->key() == Qt::Key_F2 ? ui->kaydetButton : ui->fisYazdirButton;
            if (b->isEnabled())
                b->click();
            return true;
        }
        // In the two amount boxes, a single typed digit or a comma passes; any other printable
        // text beeps and is dropped, so a point cannot be typed. Backspace and keys with no
        // printable text pass. Text that arrives other than by a key press is not filtered here.
        if (kutu && k->key() != Qt::Key_Backspace) {
            const QString t = k->text();
            if (!t.isEmpty() && t.at(0).isPrint()
                && !(t.size() == 1 && (t.at(0) == QLatin1Char(',') || (t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9'))))) {
                QApplication::beep();
                return true;
            }
        }
        return false;
    }
    // Focus decides which box the keypad fills.
    if (kutu && tip == QEvent::FocusIn)
        hedef = kutu;
    // A box left empty becomes "0", which odenir treats as unpaid.
    if (kutu && tip == QEvent::FocusOut && kutu->text().isEmpty())
        kutu->setText(QStringLiteral("0"));
    return false;
}

// Closes once the screen's own loop runs: modes 1 to 3 post while the screen is being shown, before
// its modal loop has started, and a dialog hidden then would leave that loop waiting.
void Thizlisatisodemeform::kapat()
{
    QTimer::singleShot(0, this, [this] { accept(); });
}

void Thizlisatisodemeform::kaydetButtonClick()
{
    islemYap(false);
}

void Thizlisatisodemeform::acikHesapButtonClick()
{
    // Only a successful posting on account shows the message and then calls `sonra` and closes;
    // islemYap itself returns early for this case.
    if (!islemYap(true))
        return;
    Dialogs::message(QStringLiteral("Cari Başarıyla Borçlandırılmıştır. İşlem Veresiye olarak işlenmiştir."));
    if (sonra)
        sonra();
    kapat();
}

// Reads and checks what the user chose, posts it as one transaction (the posting reads the draft's lines
// and total itself, under the draft's lock), and after the commit asks the quick sale for a fresh draft. A refusal writes nothing and leaves the draft as it was.
bool Thizlisatisodemeform::islemYap(bool acikHesap)
{
    // Once a commit or a refusal has happened, a repeated click or an automatic press posts
    // nothing.
    if (islendi)
        return false;
    QuickSaleSettlement p;
    // An id that does not convert gives 0.
    p.draftId = faturaid.toLongLong();
    p.customerId = cariid.toLongLong();
    p.onAccount = acikHesap;
    p.changeToAccount = ui->paraUstuCheck->isChecked();
    // The lines as shown travel with the payment, so the posting can refuse if the draft's lines
    // changed after they were displayed.
    p.shownLines = satirlar;

    const auto c = companyStatements().first({QStringLiteral("Select cari_adi, cari_soyadi from cari where id=:id")},
                                             {{QStringLiteral("id"), p.customerId}});
    // Without a customer row the name is a single space.
    p.customerName = (c ? c->text(QStringLiteral("cari_adi")) : QString()) + QLatin1Char(' ')
                     + (c ? c->text(QStringLiteral("cari_soyadi")) : QString());

    const QSqlDatabase db = dm->connection();
    // On account, no box is read and no cash box or bank is resolved.
    if (!acikHesap) {
        const QString nakit = kutuMetni(ui->nakitEdit);
        const QString kart = kutuMetni(ui->kartEdit);
        p.cashGiven = odenir(nakit);
        p.cardGiven = odenir(kart);
        // Each amount given must parse and its account must resolve; any refusal returns false
        // with nothing written.
        if (p.cashGiven) {
            const auto a = AmountInput::amountOrRefuse(nakit, QStringLiteral("Nakit"));
            if (!a)
                return false;
            p.cash = *a;
            const auto id = CashAccounts::cashBoxIdOrRefuse(ui->kasaCombo->currentText());
            if (!id)
                return false;
            p.cashBoxId = *id;
        }
        if (p.cardGiven) {
            const auto a = AmountInput::amountOrRefuse(kart, QStringLiteral("Kredi Kartı"));
            if (!a)
                return false;
            p.card = *a;
            const auto id = CashAccounts::bankIdOrRefuse(ui->bankaCombo->currentText());
            if (!id)
                return false;
            p.bankId = *id;
        }
        // Said here, with the screen still open to correct the box; the posting refuses by the same rule.
        if (const auto refused = quickSaleCardRefusal(toplamtutar, p)) {
            Dialogs::error(*refused);
            return false;
        }
        // The customer's credit takes cash plus card, so both together must fit: cash 600 and card
        // 500 check 1100 against alacak.
        try {
            ColumnLimits::checkAmount(db, QStringLiteral("kasa"), QStringLiteral("tutar"), p.cash, QStringLiteral("Nakit"));
            ColumnLimits::checkAmount(db, QStringLiteral("carihareketler"), QStringLiteral("alacak"), p.cash + p.card, QStringLiteral("Nakit"));
            ColumnLimits::checkAmount(db, QStringLiteral("bankahareketleri"), QStringLiteral("borc"), p.card, QStringLiteral("Kredi Kartı"));
        } catch (const std::invalid_argument& e) {
            Dialogs::error(QString::fromUtf8(e.what()));
            return false;
        }
    }

    try {
        postInTransaction([&](const Session& s) { postQuickSalePayment(s, p); });
    } catch (const PostingRefused& e) {
        // Paid already, here or at another till, or the lines changed since they were shown: the quick
        // sale moves on to a fresh draft or shows the draft's lines as they now are.
        islendi = true;
        Dialogs::message(e.text());
        if (sonra)
            sonra();
        kapat();
        return false;
    } catch (const DbError& e) {
        Dialogs::error(e.text());
        return false;
    }
    // Set before `sonra` runs, so nothing done from that call can post this payment again.
    islendi = true;
    if (acikHesap)
        return true;
    if (sonra)
        sonra();
    kapat();
    return true;
}
