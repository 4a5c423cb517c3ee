/*
 * Stock search dialog over the data module's stokquery: typing in the code, name or barcode box,
 * leaving one of them, or choosing a group reruns sorgula, which rebuilds the query through
 * StockFilter and lists the newest 100 cards. Every afterScroll of stokquery runs
 * stokqueryAfterScroll, which reads the current card's movement totals, writes its remaining
 * quantity back to the card and lists its type 2 prices. Any way of closing goes through done,
 * which sets kapaniyor_ and runs kapanirken once; from then on sorgula and stokqueryAfterScroll
 * return at once, and kapanirken hands the current card on according to cagiran.
 */
#include "stock/stoksorgulaform.h"

#include "app/companystatements.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/databinder.h"
#include "platform/dataset.h"
#include "platform/guarded.h"
#include "platform/turkishformats.h"
#include "stock/stockfilter.h"
#include "stock/stockquantity.h"
#include "stock/stokekranform.h"

#include "ui_stoksorgulaform.h"

#include <QFocusEvent>
#include <QShowEvent>
#include <QMetaObject>

PELMORA_REGISTER_FORM(Tstoksorgulaform);

Tstoksorgulaform::Tstoksorgulaform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tstoksorgulaform>())
{
    ui->setupUi(this);
    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);
    new FormKeyHandler(this, FormKeyHandler::Keys::EnterAndEsc);

    connect(ui->sorgulaButton, &QAbstractButton::clicked, this, guarded([this] { sorgula(); }));
    for (QLineEdit* e : {ui->stokKoduEdit, ui->stokAdiEdit, ui->barkoduEdit}) {
        connect(e, &QLineEdit::textChanged, this, guarded([this] { sorgula(); }));
        e->installEventFilter(this);
    }
    connect(ui->grubuCombo, &QComboBox::currentTextChanged, this, guarded([this] { sorgula(); }));
    // A double click only closes; the row under the cursor is handed on by done.
    connect(ui->stokGrid, &QAbstractItemView::doubleClicked, this, [this] { close(); });
    // Tied to the shared dataset itself, so a scroll in stokquery made anywhere while this form
    // exists updates its labels and prices.
    connect(&dm->stokquery, &Dataset::afterScroll, this, guarded([this] { stokqueryAfterScroll(); }));
}

Tstoksorgulaform::~Tstoksorgulaform() = default;

void Tstoksorgulaform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

bool Tstoksorgulaform::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            runGuarded([this] { sorgula(); });
    }
    return QDialog::eventFilter(watched, event);
}

void Tstoksorgulaform::FormShow()
{
    // Only top level groups, those with ustgrup 0, are offered.
    const QStringList gruplar = columnTexts(
        companyStatements().select({QStringLiteral(" select * from gruplar  where id is not null and ustgrup=0")}), QStringLiteral("grupadi"));
    {
        // Filling the combo is not a change of the filter.
        const QSignalBlocker sessiz(ui->grubuCombo);
        ui->grubuCombo->clear();
        ui->grubuCombo->addItems(gruplar);
        // No group is chosen at first, so sorgula leaves f.grup unset until the user picks one.
        ui->grubuCombo->setCurrentIndex(-1);
    }
    ui->stokAdiEdit->setFocus();
}

// Deleted cards are found too: a sale may still need a card that was deleted.
void Tstoksorgulaform::sorgula()
{
    // Once closing has begun, a text change or focus loss must not reopen the query that
    // kapanirken reads and may close.
    if (kapaniyor_)
        return;
    StockFilter f;
    f.kod = ui->stokKoduEdit->text();
    f.ad = ui->stokAdiEdit->text();
    if (!ui->grubuCombo->currentText().isEmpty())
        f.grup = ui->grubuCombo->currentText();
    f.barkod = ui->barkoduEdit->text();
    Dataset& stok = dm->stokquery;
    // A pending edit in stokquery is dropped before its SQL is replaced.
    if (stok.isEditing())
        stok.cancel();
    f.apply(stok, {QStringLiteral("select * from stokkartlar where Id is not null ")});
    // Newest cards first, at most 100 of them.
    stok.addSql(QStringLiteral(" order by id desc limit 100"));
    stok.open();
    // Called directly so the labels and prices follow the first row of the new result, or show
    // zeros for an empty one.
    stokqueryAfterScroll();
}

void Tstoksorgulaform::istatistikGoster(const QString& giren, const QString& cikan, const QString& kalan)
{
    ui->girenLabel->setText(QStringLiteral("Giren Miktar : ") + giren + QStringLiteral(" Adet"));
    ui->cikanLabel->setText(QStringLiteral("Çıkan Miktar : ") + cikan + QStringLiteral(" Adet"));
    ui->kalanLabel->setText(QStringLiteral("Kalan Miktar : ") + kalan + QStringLiteral(" Adet"));
}

void Tstoksorgulaform::stokqueryAfterScroll()
{
    if (kapaniyor_)
        return;
    Dataset& stok = dm->stokquery;
    if (!stok.isOpen() || stok.isEmpty()) {
        ui->girenLabel->setText(QStringLiteral("Giren Miktar : = 0 Adet"));
        ui->cikanLabel->setText(QStringLiteral("Çıkan Miktar : = 0 Adet"));
        ui->kalanLabel->setText(QStringLiteral("Kalan Miktar : = 0 Adet"));
        ui->fiyatList->clear();
        return;
    }
    const QVariant id = stok.value(QStringLiteral("Id"));
    // Written every time, and the list is not read again: the grid keeps the quantity it fetched.
    const StockQuantity m = stokmiktari(id);
    // The card's stored quantity is overwritten with the movement balance, giren minus cikan.
    stokadetyaz(id, m.kalan());
    istatistikGoster(TurkishFormat::quantity(m.giren), TurkishFormat::quantity(m.cikan), TurkishFormat::quantity(m.kalan()));

    ui->fiyatList->clear();
    const Records fiyatlar = companyStatements().select(
        {QStringLiteral(" select * from stokfiyatlar  where tur=2 and stokid=:stid and id is not null ")}, {{QStringLiteral("stid"), id}});
    for (const Record& r : fiyatlar) {
        // A price with a null value still lists its title, with nothing after the colon.
        const QString fiyat = r.isNull(QStringLiteral("fiyat")) ? QString() : TurkishFormat::money(r.amount(QStringLiteral("fiyat")));
        ui->fiyatList->addItem(r.text(QStringLiteral("fiyatbaslik")) + QStringLiteral("       : ") + fiyat);
    }
}

void Tstoksorgulaform::done(int result)
{
    // The flag makes the hand-over run once even when done is reached a second time.
    if (!kapaniyor_) {
        kapaniyor_ = true;
        kapanirken();
    }
    QDialog::done(result);
}

// The hand-over never keeps the form open: whatever fails here is dropped and the form closes.
void Tstoksorgulaform::kapanirken()
{
    try {
        Dataset& stok = dm->stokquery;
        if (!stok.isOpen() || stok.isEmpty())
            return;
        // Read before the dataset is closed below, since closing drops the current record.
        const int id = stok.field(QStringLiteral("Id")).asInteger();
        if (cagiran == 1) {
            stok.close();
            // The opener that takes a stock offers `urunekle(int)`; any other opener takes nothing.
            for (QObject* o = parent(); o; o = o->parent()) {
                if (o->metaObject()->indexOfMethod("urunekle(int)") >= 0) {
                    QMetaObject::invokeMethod(o, "urunekle", Qt::DirectConnection, Q_ARG(int, id));
                    break;
                }
            }
        } else if (cagiran == 2) {
            // The stock card screen opens on its prices page; any cagiran other than 1 or 2 hands
            // nothing on.
            FormRegistry::instance().open(QStringLiteral("Tstokekranform"), this,
                                          {{QStringLiteral("acilissayfasi"), int(Tstokekranform::Sayfa::Fiyatlar)}});
        }
    } catch (...) {
    }
}
