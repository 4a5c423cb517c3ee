/*
 * Lets the user search customers by name, surname and company, tick rows in a grid, and send every
 * ticked customer an SMS or an e-mail built from one template. sorgulaButtonClick fills both
 * `cariler_` and the grid from `mailsmsquery`, row for row, and the two send handlers rely on that
 * alignment when they read ticks by row. mesajMetni fills the template's placeholders for each
 * customer, and yerTutucu inserts those placeholders into the editor. A row's tick is cleared once
 * that customer has been handled, so leftover ticks show what still needs sending.
 */
#include "service/smsmailform.h"

#include "app/currentuser.h"
#include "app/customerbalance.h"
#include "app/customermail.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/postingsession.h"
#include "app/sms.h"
#include "app/tdm.h"
#include "platform/amount.h"
#include "platform/columnsizer.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/frozencolumns.h"
#include "platform/guarded.h"
#include "platform/likepattern.h"
#include "platform/smtp.h"
#include "platform/turkishformats.h"
#include "postings/statements.h"

#include "ui_smsmailform.h"

#include <QAction>
#include <QHeaderView>
#include <QShowEvent>
#include <QTableWidgetItem>

PELMORA_REGISTER_FORM(Tsmsmailform);

namespace {
// Whether the address is one the sender could take, judged by the same rule the sender applies; a mail
// refused for its address says nothing about the server, so the run goes on after it.
bool adresGecerli(const QString& adres)
{
    Smtp::Server sunucu;
    sunucu.host = QStringLiteral("localhost");
    Smtp::Message m;
    m.fromAddress = QStringLiteral("gonderen@ornek.com");
    m.to = QStringList{adres};
    return Smtp::check(sunucu, m).isEmpty();
}
}

Tsmsmailform::Tsmsmailform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tsmsmailform>())
{
    ui->setupUi(this);
    new FormKeyHandler(this, FormKeyHandler::Keys::EnterAndEsc);

    QTableWidget* grid = ui->cariGrid;
    // Column 0 holds the tick box and the other six hold the texts built per row in
    // sorgulaButtonClick, in the same order as these headers.
    grid->setColumnCount(7);
    grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Cari Kodu"), QStringLiteral("Cari Adı"), QStringLiteral("Cari Soyadı"),
                                     QStringLiteral("Firma Adı"), QStringLiteral("Gsm"), QStringLiteral("Telefon")});
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ColumnSizer::attach(grid);
    grid->verticalHeader()->setVisible(false);
    FrozenColumns::attach(grid, 2);   // the tick and the customer code stay in sight when scrolling sideways
    // Both actions are added to the grid and tick or untick every row through hepsiniIsaretle.
    auto* tumuSec = new QAction(QStringLiteral("Tümü Seç"), grid);
    tumuSec->setObjectName(QStringLiteral("tumuSecAction"));
    auto* tumunuKaldir = new QAction(QStringLiteral("Tümünü Kaldır"), grid);
    tumunuKaldir->setObjectName(QStringLiteral("tumunuKaldirAction"));
    grid->addActions({tumuSec, tumunuKaldir});
    connect(tumuSec, &QAction::triggered, this, guarded([this] { hepsiniIsaretle(true); }));
    connect(tumunuKaldir, &QAction::triggered, this, guarded([this] { hepsiniIsaretle(false); }));

    connect(ui->sorgulaButton, &QAbstractButton::clicked, this, guarded([this] { sorgulaButtonClick(); }));
    connect(ui->topluSmsButton, &QAbstractButton::clicked, this, guarded([this] { topluSmsButtonClick(); }));
    connect(ui->topluMailButton, &QAbstractButton::clicked, this, guarded([this] { topluMailButtonClick(); }));
    connect(ui->adSoyadButton, &QAbstractButton::clicked, this, guarded([this] { yerTutucu(QStringLiteral("[adsoyad]")); }));
    connect(ui->alacakButton, &QAbstractButton::clicked, this, guarded([this] { yerTutucu(QStringLiteral("[alacak]")); }));
    connect(ui->borcButton, &QAbstractButton::clicked, this, guarded([this] { yerTutucu(QStringLiteral("[borc]")); }));
    connect(ui->toplamBorcButton, &QAbstractButton::clicked, this, guarded([this] { yerTutucu(QStringLiteral("[toplamborc]")); }));
}

Tsmsmailform::~Tsmsmailform() = default;

void Tsmsmailform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show caused by the program closes the query; a show coming from the window system,
    // such as a restore, leaves it open.
    if (!event->spontaneous())
        dm->mailsmsquery.close();
}

// Never one movement's figures: the customer's own totals and balance, as the card's balance group
// shows them. A customer without movements is told 0,00, not a bare placeholder.
QString Tsmsmailform::mesajMetni(const QString& sablon, qint64 cari, const QString& adi, const QString& soyadi)
{
    // The balance figures are read for this customer on every call, so each customer's text
    // carries their own totals. A carriage return is turned into a space after the placeholders
    // are replaced.
    const CustomerBalance::Figures f = CustomerBalance::of(Statements(currentSession()), cari);
    QString metin = sablon;
    metin.replace(QStringLiteral("[adsoyad]"), adi + QLatin1Char(' ') + soyadi)
        .replace(QStringLiteral("[alacak]"), TurkishFormat::money(f.alacak))
        .replace(QStringLiteral("[borc]"), TurkishFormat::money(f.borc))
        .replace(QStringLiteral("[toplamborc]"), TurkishFormat::money(f.bakiye()))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
    return metin;
}

void Tsmsmailform::sorgulaButtonClick()
{
    // The placeholder buttons become usable once a query has been run.
    for (QPushButton* b : {ui->adSoyadButton, ui->alacakButton, ui->borcButton, ui->toplamBorcButton})
        b->setEnabled(true);
    QStringList sql{QStringLiteral(" Select * from cari c "), QStringLiteral(" where c.id is not null"), QStringLiteral(" and silindi=0")};
    QVariantMap degerler;
    // A filter is added only for a field the user typed in; its text is bound as a
    // contains-pattern under its own parameter name, never spliced into the SQL.
    const auto benzer = [&](const QString& kosul, const QString& ad, const QString& metin) {
        if (metin.isEmpty())
            return;
        sql << kosul + QStringLiteral(" :") + ad;
        degerler.insert(ad, LikePattern::contains(metin));
    };
    benzer(QStringLiteral(" and cari_adi like"), QStringLiteral("adi"), ui->adiEdit->text());
    benzer(QStringLiteral(" and cari_soyadi like"), QStringLiteral("soyadi"), ui->soyadiEdit->text());
    benzer(QStringLiteral(" and firma_adi like"), QStringLiteral("firma"), ui->firmaAdiEdit->text());
    sql << QStringLiteral("  group by c.id desc");

    Dataset& q = dm->mailsmsquery;
    q.close();
    q.clearParams();
    q.setSql(sql);
    for (auto it = degerler.cbegin(); it != degerler.cend(); ++it)
        q.param(it.key()) = it.value();
    // The list and the grid are emptied together before the query opens, because row n of the grid
    // must describe `cariler_[n]` for the send handlers.
    cariler_.clear();
    ui->cariGrid->setRowCount(0);
    q.open();

    // A column the result lacks, or a null value, both read as an empty string.
    const auto metin = [&q](int row, const char* alan) {
        const int i = q.fieldIndex(QString::fromLatin1(alan));
        const QVariant v = i < 0 ? QVariant() : q.valueAt(row, i);
        return v.isNull() ? QString() : v.toString();
    };
    QTableWidget* grid = ui->cariGrid;
    grid->setRowCount(q.recordCount());
    for (int row = 0; row < q.recordCount(); ++row) {
        Customer c;
        c.id = metin(row, "id").toLongLong();
        c.adi = metin(row, "Cari_Adi");
        c.soyadi = metin(row, "Cari_Soyadi");
        c.telefon = metin(row, "Telefon");
        c.gsm = metin(row, "Gsm");
        c.email = metin(row, "email");
        cariler_.append(c);
        auto* kutu = new QTableWidgetItem;
        // Only the tick cell can be checked; the text cells are read-only.
        kutu->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        kutu->setCheckState(Qt::Unchecked);
        grid->setItem(row, 0, kutu);
        const QStringList hucreler{metin(row, "Cari_Kodu"), c.adi, c.soyadi, metin(row, "Firma_Adi"), c.gsm, c.telefon};
        for (int col = 0; col < hucreler.size(); ++col) {
            auto* item = new QTableWidgetItem(hucreler[col]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grid->setItem(row, col + 1, item);
        }
    }
}

void Tsmsmailform::yerTutucu(const QString& etiket)
{
    // The tag always goes at the end of the text, whatever the cursor position, and the cursor is
    // then moved after it.
    ui->smsmesaj->setPlainText(ui->smsmesaj->toPlainText() + etiket);
    ui->smsmesaj->moveCursor(QTextCursor::End);
    ui->smsmesaj->setFocus();
}

bool Tsmsmailform::isaretli(int row) const
{
    const QTableWidgetItem* kutu = ui->cariGrid->item(row, 0);
    return kutu && kutu->checkState() == Qt::Checked;
}

void Tsmsmailform::isaretle(int row, bool on)
{
    if (QTableWidgetItem* kutu = ui->cariGrid->item(row, 0))
        kutu->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void Tsmsmailform::hepsiniIsaretle(bool on)
{
    for (int row = 0; row < ui->cariGrid->rowCount(); ++row)
        isaretle(row, on);
}

// Numbers that do not begin with "5" are not mobile numbers: they are passed over without a word.
void Tsmsmailform::topluSmsButtonClick()
{
    const bool telefon = ui->telefonCheck->isChecked();
    const bool gsm = ui->gsmCheck->isChecked();
    const int kullanici = currentUserId();
    // Rows are walked by index into `cariler_`, and unticked rows are skipped. The text is built
    // again for each customer because their balance figures differ.
    for (int row = 0; row < cariler_.size(); ++row) {
        if (!isaretli(row))
            continue;
        const Customer& c = cariler_[row];
        const QString metin = mesajMetni(ui->smsmesaj->toPlainText(), c.id, c.adi, c.soyadi);
        // The tick is cleared before sending, so a handled row loses it whichever of its numbers,
        // if any, received the SMS.
        isaretle(row, false);
        // Each log row names the customer messaged, with no job.
        const Sms::Recipient alici{c.id, 0};
        // With both boxes checked, a customer whose phone and mobile both begin with "5" gets the
        // text twice.
        if (telefon && c.telefon.startsWith(QLatin1Char('5')))
            Sms::gonder(c.telefon, metin, false, kullanici, alici);
        if (gsm && c.gsm.startsWith(QLatin1Char('5')))
            Sms::gonder(c.gsm, metin, false, kullanici, alici);
    }
}

// Sends to every ticked customer with an address and says once, at the end, what went and what did not.
// A mail that did not go keeps its tick, so the user can send it again. A refusal that is not about the
// address (no mail settings, a refusing or silent server) would meet every following mail as well, so the
// run stops there rather than wait for the server once per customer.
void Tsmsmailform::topluMailButtonClick()
{
    const QString konu = ui->konuEdit->text();
    const int kullanici = currentUserId();
    int gonderilen = 0, adresiz = 0, gonderilemeyen = 0;
    QString ilkHata;
    bool durdu = false;
    // Each ticked row ends in exactly one counter: sent, no address, or not sent.
    for (int row = 0; row < cariler_.size(); ++row) {
        if (!isaretli(row))
            continue;
        // After a stop, the remaining ticked rows are counted as not sent without being tried, and
        // they keep their ticks.
        if (durdu) {
            ++gonderilemeyen;
            continue;
        }
        const Customer& c = cariler_[row];
        const QString adres = c.email.trimmed();
        // A customer without an address loses the tick, because sending again would not help.
        if (adres.isEmpty()) {
            ++adresiz;
            isaretle(row, false);
            continue;
        }
        const QString metin = mesajMetni(ui->smsmesaj->toPlainText(), c.id, c.adi, c.soyadi);
        const QString hata = mailgonder(konu, adres, metin, c.id, kullanici);
        if (hata.isEmpty()) {
            ++gonderilen;
            isaretle(row, false);
            continue;
        }
        ++gonderilemeyen;
        if (ilkHata.isEmpty())
            ilkHata = hata;
        // The run stops when the address itself passes the check, since the failure was then about
        // the server. Example: five ticked customers with addresses, where the second fails with a
        // valid address, gives one sent and four not sent, and the last four stay ticked.
        durdu = adresGecerli(adres);
    }
    // The sent count is always shown. The other two lines appear only when their counts are not
    // zero.
    QStringList ozet{QStringLiteral("Gönderilen e-posta: %1").arg(gonderilen)};
    if (adresiz)
        ozet << QStringLiteral("E-posta adresi olmadığı için atlanan cari: %1").arg(adresiz);
    if (gonderilemeyen)
        ozet << QStringLiteral("Gönderilemeyen: %1 (ilk hata: %2)").arg(gonderilemeyen).arg(ilkHata)
             << QStringLiteral("Gönderilemeyen cariler seçili bırakıldı.");
    Dialogs::message(ozet.join(QLatin1Char('\n')), QStringLiteral("Toplu Mail Gönderimi"));
}
