/*
 * Runs a stock count screen: each scanned barcode is looked up in stokkartlar, its typed count is
 * turned into base units and added to the current user's row in stoksayim, and the listed rows are
 * refreshed. tara is the one path for a scan, reached from Enter in the barcode box, from leaving
 * that box and from the add button; it passes the found card id to stokekle and clears the boxes
 * only when the count was taken. stokEsitleButtonClick gathers the listed rows into a StockCount
 * and posts it in one transaction, showing progress on a label. Every lookup shares the data
 * module's hizliislemquery, which hizli hands out closed and without parameters.
 */
#include "stock/stoksayimform.h"

#include "app/currentuser.h"
#include "app/formregistry.h"
#include "app/postingsession.h"
#include "app/tdm.h"
#include "platform/amount.h"
#include "platform/columnlimits.h"
#include "platform/databinder.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "postings/stockcount.h"

#include "ui_stoksayimform.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <stdexcept>

PELMORA_REGISTER_FORM(TStoksayimform);

namespace {
// Each caller gets the shared quick query closed and with no parameter left from an earlier
// statement, so it can start from setSql.
Dataset& hizli()
{
    Dataset& q = dm->hizliislemquery;
    q.close();
    q.clearParams();
    return q;
}

// The refusal shown both for a count that is not a number and for one whose base quantity
// overflows.
void yanlisAdet()
{
    Dialogs::message(QStringLiteral("\"Adet\" alanına geçerli bir sayı yazınız (örnek: 2,5)."));
}
}

TStoksayimform::TStoksayimform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TStoksayimform>())
{
    ui->setupUi(this);
    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);
    connect(ui->stokSayimaEkleButton, &QAbstractButton::clicked, this, guarded([this] { stokSayimaEkleButtonClick(); }));
    connect(ui->stokEsitleButton, &QAbstractButton::clicked, this, guarded([this] { stokEsitleButtonClick(); }));
    connect(ui->ekraniKapatButton, &QAbstractButton::clicked, this, [this] { close(); });
    // A scanner ends its barcode with Enter.
    connect(ui->barkodEdit, &QLineEdit::returnPressed, this, guarded([this] { tara(); }));
    // Leaving the barcode box also scans; eventFilter decides which focus losses count as leaving
    // it.
    ui->barkodEdit->installEventFilter(this);
}

TStoksayimform::~TStoksayimform() = default;

void TStoksayimform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show made by the program reloads the list; a spontaneous show from the window system,
    // such as restoring the window, does not.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

// Esc does not close this window; "Ekranı Kapat" does.
void TStoksayimform::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TStoksayimform::eventFilter(QObject* watched, QEvent* event)
{
    // Losing focus because another window became active or a popup opened is not leaving the box,
    // so switching windows or opening a menu does not scan.
    if (watched == ui->barkodEdit && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            runGuarded([this] { barkodEditExit(); });
    }
    return QDialog::eventFilter(watched, event);
}

// A count left open earlier is listed again for the same user.
void TStoksayimform::FormShow()
{
    Dataset& q = dm->stoksayimquery;
    q.reopen(QStringLiteral(" Select * from stoksayim where kulid=:kid and id is not null"),
             {{QStringLiteral("kid"), currentUserId()}});
}

void TStoksayimform::barkodEditExit()
{
    tara();
}

void TStoksayimform::stokSayimaEkleButtonClick()
{
    tara();
}

void TStoksayimform::tara()
{
    // Trimmed, so a box holding only spaces is empty and nothing happens.
    const QString barkod = ui->barkodEdit->text().trimmed();
    if (barkod.isEmpty())
        return;
    Dataset& q = hizli();
    // The barcode may sit in any of the card's five barcode columns; the id of the first row found
    // is the one used.
    q.setSql(QStringLiteral("select * from stokkartlar where barkodno= :bno or barkodno2= :bno or barkodno3= :bno"
                            " or barkodno4= :bno or barkodno5= :bno"));
    q.param(QStringLiteral("bno")) = barkod;
    q.open();
    // An unknown barcode still falls through to the clearing below, so the box is empty and the
    // count back to 1 for the next scan.
    if (q.isEmpty()) {
        q.close();
        Dialogs::message(QStringLiteral("Tanımsız Barkod Numarası"));
    } else {
        const QVariant id = q.value(QStringLiteral("id"));
        q.close();
        // A refused quantity keeps both boxes, so the user can put it right and scan again.
        if (!stokekle(id))
            return;
    }
    ui->barkodEdit->clear();
    ui->barkodEdit->setFocus();
    ui->adetEdit->setText(QStringLiteral("1"));
}

bool TStoksayimform::stokekle(const QVariant& stokId)
{
    Dataset& q = hizli();
    q.setSql(QStringLiteral("select * from stokkartlar where id= :id"));
    q.param(QStringLiteral("id")) = stokId;
    q.open();
    if (q.isEmpty()) {
        q.close();
        Dialogs::message(QStringLiteral("Bu ürüne ait stok kodu bulunamamıştır. Hızlı Satış Ekranında Stok için Stok Kodu Şarttır."));
        // True because nothing the user typed was refused, so tara clears the boxes.
        return true;
    }
    const QString anabirim = q.field(QStringLiteral("anabirim")).asString();
    const QString stokadi = q.field(QStringLiteral("stok_adi")).asString();
    const QString barkodno = q.field(QStringLiteral("barkodno")).asString();
    q.close();

    // The count is typed with a decimal comma, as in "2,5".
    const std::optional<Amount> girilen = Amount::tryParseTurkish(ui->adetEdit->text().trimmed());
    if (!girilen) {
        yanlisAdet();
        return false;
    }
    // The base quantity: by the main unit's multiplier, rounded to whole units; without one the typed
    // quantity is already in base units and must be whole.
    std::optional<qint64> carpan;
    // "0" or an empty anabirim means the card has no main unit; a unit row that is not found also
    // leaves carpan unset, and a null multiplier counts as 1.
    if (anabirim != QLatin1String("0") && !anabirim.isEmpty()) {
        q.setSql(QStringLiteral("Select * from stokbirimler where id=:id"));
        q.param(QStringLiteral("id")) = anabirim;
        q.open();
        if (!q.isEmpty())
            carpan = q.field(QStringLiteral("carpan")).isNull() ? 1 : q.field(QStringLiteral("carpan")).asInteger();
        q.close();
    }
    qint64 miktar = 0;
    try {
        // Example: 2,5 with a multiplier of 12 gives 30 base units; 2,4 with a multiplier of 3
        // gives 7,2, rounded to 7; without a multiplier 2,5 is refused below while 3 gives 3.
        const Amount taban = carpan ? girilen->mul(*carpan).rounded(0) : *girilen;
        if (taban.units() % Amount::Scale != 0) {
            Dialogs::message(QStringLiteral("\"Adet\" alanına tam sayı giriniz: bu ürün ana birimsiz sayılır."));
            return false;
        }
        miktar = taban.units() / Amount::Scale;
    } catch (const std::overflow_error&) {
        yanlisAdet();
        return false;
    }

    // One row per user and stock: an existing row has the new count added, otherwise a row is
    // inserted.
    q.setSql(QStringLiteral("select * from stoksayim where kulid=:kid and stokid=:stkod"));
    q.param(QStringLiteral("kid")) = currentUserId();
    q.param(QStringLiteral("stkod")) = stokId;
    q.open();
    const bool var = !q.isEmpty();
    // The checked value is the new total, e.g. a stored 5 plus a scan of 3 checks 8, so repeated
    // scans cannot push the row past what the adet column holds.
    const qint64 toplam = (var ? q.field(QStringLiteral("adet")).asInteger() : 0) + miktar;
    const QVariant satirId = var ? q.value(QStringLiteral("id")) : QVariant();
    q.close();
    try {
        ColumnLimits::checkInteger(dm->connection(), QStringLiteral("stoksayim"), QStringLiteral("adet"), toplam,
                                   QStringLiteral("Adet"));
    } catch (const std::invalid_argument& e) {
        Dialogs::message(QString::fromStdString(e.what()));
        return false;
    }

    if (!var) {
        q.setSql({QStringLiteral("insert into stoksayim (stokid,stokadi,barkodno,adet,"),
                  QStringLiteral("kulid) Values(:stokid,:stokadi,:barkodno,:adet,:kulid)")});
        q.param(QStringLiteral("stokid")) = stokId;
        q.param(QStringLiteral("stokadi")) = stokadi;
        q.param(QStringLiteral("barkodno")) = barkodno;
        q.param(QStringLiteral("adet")) = miktar;
        q.param(QStringLiteral("kulid")) = currentUserId();
    } else {
        q.setSql({QStringLiteral("update stoksayim set "), QStringLiteral(" adet= :sadet"), QStringLiteral(" where id= :fdid")});
        q.param(QStringLiteral("sadet")) = toplam;
        q.param(QStringLiteral("fdid")) = satirId;
    }
    q.exec();
    Dataset& liste = dm->stoksayimquery;
    // The list is refreshed only when it is already open, so a scan never opens it.
    if (liste.isOpen())
        liste.refresh();
    return true;
}

// The zeroing question comes first, so that nothing is held open while the user reads it.
void TStoksayimform::stokEsitleButtonClick()
{
    StockCount sayim;
    sayim.zeroTheRest = Dialogs::question(QStringLiteral("Kalan Ürünler için Stok Sıfırlaması Yapılsın mı?"),
                                          QStringLiteral("Stok Sıfırlama"))
                        == QMessageBox::Yes;
    // The posted count is exactly the rows the list holds now, read by column index for each
    // record.
    Dataset& liste = dm->stoksayimquery;
    if (liste.isOpen()) {
        const int stokid = liste.fieldIndex(QStringLiteral("stokid"));
        const int adet = liste.fieldIndex(QStringLiteral("adet"));
        for (int r = 0; r < liste.recordCount(); ++r)
            sayim.rows << StockCountRow{liste.valueAt(r, stokid).toLongLong(), liste.valueAt(r, adet).toLongLong()};
    }
    postInTransaction([&](const Session& s) {
        postStockCount(s, sayim, [this](const QString& stokadi) {
            ui->ilerlemeLabel->setText(stokadi + QStringLiteral(" Stok Kontrol ediliyor"));
            // The posting runs without returning to the event loop, so the label is repainted at
            // once to show each stock as it is checked.
            ui->ilerlemeLabel->repaint();
        });
    });
    // Cleared and refreshed only after the posting returns, so the list then shows what is left of
    // the count rows.
    ui->ilerlemeLabel->clear();
    if (liste.isOpen())
        liste.refresh();
}
