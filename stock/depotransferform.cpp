/*
 * Moves stock quantities from one active depot to another. FormShow fills the depot, group and
 * unit combos, each headed by "SEÇİNİZ", and leaves the transfer grid with one blank row. filtrele
 * runs the shared `dm->stokquery` with one net-balance column per active depot and binds it to the
 * stock grid. A double-click, or the button that takes every listed stock, asks for a quantity and
 * writes a row into the transfer grid. transferbitir then reads and checks every row again and
 * posts all of them as one DepotTransfer inside a transaction.
 */
#include "stock/depotransferform.h"

#include "app/formregistry.h"
#include "app/companystatements.h"
#include "app/postingsession.h"
#include "app/tdm.h"
#include "platform/amount.h"
#include "platform/columnlimits.h"
#include "platform/columnsizer.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "postings/depottransfer.h"
#include "stock/stockfilter.h"
#include "stock/stocklistcolours.h"

#include "ui_depotransferform.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <stdexcept>

PELMORA_REGISTER_FORM(TDepotransferform);

namespace {
// The first item of every combo here; filtrele and depolarSecili treat it as no choice at all.
const QString Seciniz = QStringLiteral("SEÇİNİZ");

// The transfer grid's columns in order; stokekle fills its nine cells in this same order, and
// SutunSayisi is their count.
enum Sutun { No, StokKodu, Barkod, StokAdi, AnaDepo, TransferDepo, Miktar, Birim, StokId, SutunSayisi };

// A quantity as typed, in Turkish decimals ("2,5"); nothing after a message saying what is wrong.
std::optional<Amount> miktarOku(const QString& text, const QString& kutu)
{
    // Empty or non-numeric text gives nothing, and the user is shown the "2,5" example.
    const std::optional<Amount> a = Amount::tryParseTurkish(text.trimmed());
    if (!a) {
        Dialogs::message(QStringLiteral("\"%1\" alanına geçerli bir sayı yazınız (örnek: 2,5).").arg(kutu));
        return std::nullopt;
    }
    try {
        // The amount must also fit the `stokadet` column that the transfer writes to; the refusal
        // names the box through `kutu`.
        ColumnLimits::checkAmount(dm->connection(), QStringLiteral("stokhareketleri"), QStringLiteral("stokadet"), *a, kutu);
    } catch (const std::invalid_argument& e) {
        Dialogs::message(QString::fromStdString(e.what()));
        return std::nullopt;
    }
    return a;
}
}

TDepotransferform::TDepotransferform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TDepotransferform>())
{
    ui->setupUi(this);
    ColumnSizer::attach(ui->transferGrid);
    stoklisterenklendir(ui->stokGrid, 6, 7);   // "Stok Adeti" and "Kritik Adet"
    connect(ui->filtreleButton, &QAbstractButton::clicked, this, guarded([this] { filtrele(); }));
    connect(ui->grupCombo, &QComboBox::activated, this, guarded([this] { filtrele(); }));
    connect(ui->birimCombo, &QComboBox::activated, this, guarded([this] { filtrele(); }));
    connect(ui->anaDepoCombo, &QComboBox::activated, this, guarded([this] { anaDepoComboChange(); }));
    connect(ui->transferDepoCombo, &QComboBox::activated, this, guarded([this] { transferDepoComboChange(); }));
    connect(ui->stokGrid, &QAbstractItemView::doubleClicked, this, guarded([this] { stokGridDblClick(); }));
    connect(ui->listelenenleriAktarButton, &QAbstractButton::clicked, this,
            guarded([this] { listelenenleriAktarButtonClick(); }));
    connect(ui->transferiBitirButton, &QAbstractButton::clicked, this, guarded([this] { transferiBitirButtonClick(); }));
    // These three boxes report their focus changes to eventFilter, so leaving any of them lists
    // the stocks again.
    for (QLineEdit* e : {ui->barkodEdit, ui->stokKoduEdit, ui->stokAdiEdit})
        e->installEventFilter(this);
}

TDepotransferform::~TDepotransferform() = default;

void TDepotransferform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows the program asks for refill the combos and clear the grid; a show from the window
    // system, such as a restore, keeps what was typed.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

// Esc does not close this window.
void TDepotransferform::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Swallowed before QDialog can turn Esc into a reject, so a half-built transfer is not
        // lost by a stray key.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Leaving the barcode, code or name box lists the stocks again.
bool TDepotransferform::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Losing focus to another window or to a popup, such as a combo's drop-down list, does not
        // requery; tabbing or clicking elsewhere in the form does.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            runGuarded([this] { filtrele(); });
    }
    return QDialog::eventFilter(watched, event);
}

void TDepotransferform::done(int result)
{
    Dataset& stok = dm->stokquery;
    // The stock query is shared through `dm`, so a pending edit is dropped rather than left open
    // for the next user of the query.
    if (stok.isEditing())
        stok.cancel();
    stok.close();
    QDialog::done(result);
}

QStringList TDepotransferform::aktifDepolar() const
{
    // Called by both FormShow and filtrele, so the balance columns follow the depots that are
    // active when filtering, even if the combos were filled earlier.
    return columnTexts(companyStatements().select({QStringLiteral("select * from depolar where id is not null"),
                                                   QStringLiteral(" and durum= :durum")},
                                                  {{QStringLiteral("durum"), QStringLiteral("AKTİF")}}),
                       QStringLiteral("depoadi"));
}

void TDepotransferform::FormShow()
{
    const QStringList depolar = aktifDepolar();
    for (QComboBox* c : {ui->anaDepoCombo, ui->transferDepoCombo}) {
        c->clear();
        c->addItem(Seciniz);
        c->addItems(depolar);
        c->setCurrentIndex(0);
    }
    const auto doldur = [](QComboBox* combo, const QString& sql, const QString& alan) {
        const QStringList metinler = columnTexts(companyStatements().select({sql}), alan);
        combo->clear();
        combo->addItem(Seciniz);
        combo->addItems(metinler);
        combo->setCurrentIndex(0);
    };
    doldur(ui->grupCombo, QStringLiteral(" select * from gruplar where id is not null"), QStringLiteral("grupadi"));
    doldur(ui->birimCombo, QStringLiteral(" select * from birimler where id is not null"), QStringLiteral("birimadi"));
    // Leaves exactly one empty row, which stokekle fills when a new stock is added.
    gridtemizle();
}

// One column per active depot: what its entries bring in minus what its exits take out. Depot names are
// bound values and the columns are named by position, so any name works; the grid titles them.
void TDepotransferform::filtrele()
{
    Dataset& stok = dm->stokquery;
    // An open edit would block the requery, so it is dropped first.
    if (stok.isEditing())
        stok.cancel();
    const QStringList depolar = aktifDepolar();
    // The aliases are quoted so that the later lookups of "Adet", "Stok_Adi", "Barkodno" and
    // "STOK_ID" match them exactly.
    QStringList satirlar{QStringLiteral(" Select Stok_id as \"STOK_ID\" , barkodno as \"Barkodno\" ,stok_kodu as \"Stok_kodu\" ,"
                                        " stok_adi as \"Stok_Adi\" , grubu as \"Grubu\" ,birim as \"Birim\" ,adet as \"Adet\" ,"
                                        "minseviye as \"Minseviye\" , ")};
    // Each entry is "field|title|format" for the grid's bind; the amount columns show up to three
    // decimals.
    QStringList sutunlar{QStringLiteral("STOK_ID|Stok ID|"), QStringLiteral("Barkodno|Barkod No|"),
                         QStringLiteral("Stok_kodu|Stok Kodu|"), QStringLiteral("Stok_Adi|Stok Adı|"),
                         QStringLiteral("Grubu|Grubu|"), QStringLiteral("Birim|Birimi|"),
                         QStringLiteral("Adet|Stok Adeti|#,##0.###"), QStringLiteral("Minseviye|Kritik Adet|")};
    for (int i = 0; i < depolar.size(); ++i) {
        const QString n = QString::number(i + 1);
        // Column depoN is that depot's entries minus its exits, and COALESCE turns a depot with no
        // movements into 0. For example, with active depots A and B, depo1 nets A's movements and
        // depo2 nets B's.
        satirlar << QStringLiteral("(COALESCE(SUM((CASE WHEN (s1.islemturu =\"GİRİŞ\" and s1.depo = :depo%1) THEN s1.stokadet END)),0) -").arg(n)
                 << QStringLiteral(" COALESCE(SUM((CASE WHEN (s1.islemturu =\"ÇIKIŞ\" and s1.depo = :depo%1) THEN s1.stokadet END)),0)) AS depo%1").arg(n)
                 << QStringLiteral(",");
        QString baslik = depolar.at(i);
        // A "|" inside a depot name would split the column spec, so it becomes a space in the
        // title.
        sutunlar << QStringLiteral("depo%1|%2|#,##0.###").arg(n, baslik.replace(QLatin1Char('|'), QLatin1Char(' ')));
    }
    // The select line and each depot's block end with a comma; this column consumes that comma, so
    // the list stays valid even with no active depots.
    satirlar << QStringLiteral(" kdvorani as \"KDV ORANI\"  from stokhareketleri s1 inner join stokkartlar sk  on s1.stok_id=sk.id ")
             << QStringLiteral(" where s1.id is not null ") << QStringLiteral(" and sk.silindi=0");
    sutunlar << QStringLiteral("KDV ORANI|KDV ORANI|");

    StockFilter f;
    f.barkod = ui->barkodEdit->text();
    f.kod = ui->stokKoduEdit->text();
    f.ad = ui->stokAdiEdit->text();
    // The placeholder, or an empty text, adds no group or unit condition.
    if (!ui->grupCombo->currentText().isEmpty() && ui->grupCombo->currentText() != Seciniz)
        f.grup = ui->grupCombo->currentText();
    if (!ui->birimCombo->currentText().isEmpty() && ui->birimCombo->currentText() != Seciniz)
        f.birim = ui->birimCombo->currentText();
    f.fiyatAlt = ui->fiyatAltEdit->text();
    f.fiyatUst = ui->fiyatUstEdit->text();
    f.tablo = QStringLiteral("sk");
    f.apply(stok, satirlar);
    // The names are bound as parameters in the same order as the columns, so :depoN always matches
    // column depoN.
    for (int i = 0; i < depolar.size(); ++i)
        stok.param(QStringLiteral("depo%1").arg(i + 1)) = depolar.at(i);
    // One row per stock, with the sums taken over all of its movements.
    stok.addSql(QStringLiteral("group by s1.stok_id"));
    // Only stocks the source depot holds; the first depot of that name, as its column.
    const int ana = depolar.indexOf(ui->anaDepoCombo->currentText());
    if (ui->anaDepoCombo->currentText() != Seciniz && ana >= 0)
        stok.addSql(QStringLiteral(" having depo%1>0").arg(ana + 1));
    // The final statement is shown in the memo box as it will be run.
    ui->sqlMemo->setPlainText(stok.sqlText());
    ui->stokGrid->bind(&stok, sutunlar);
    stok.open();
}

void TDepotransferform::anaDepoComboChange()
{
    // On a clash the source combo goes back to the placeholder and the list is left as it was.
    // Otherwise the list is rebuilt, because the having clause depends on the source depot.
    if (ui->anaDepoCombo->currentText() == ui->transferDepoCombo->currentText()) {
        Dialogs::message(QStringLiteral(
            "Ana Depo, Transfer Depo ile aynı olamaz. Lütfen transfer için farklı bir depo seçiniz"));
        ui->anaDepoCombo->setCurrentIndex(0);
        return;
    }
    filtrele();
}

void TDepotransferform::transferDepoComboChange()
{
    // The list does not depend on the target depot, so only a clash is handled here, with no
    // requery.
    if (ui->transferDepoCombo->currentText() == ui->anaDepoCombo->currentText()) {
        Dialogs::message(QStringLiteral(
            "Transfer Depo, Ana Depo ile aynı olamaz. Lütfen transfer için farklı bir depo seçiniz"));
        ui->transferDepoCombo->setCurrentIndex(0);
    }
}

bool TDepotransferform::depolarSecili()
{
    for (const QComboBox* c : {ui->anaDepoCombo, ui->transferDepoCombo}) {
        // A single message is shown for whichever combo fails first.
        if (c->currentText().isEmpty() || c->currentText() == Seciniz) {
            Dialogs::message(QStringLiteral("Lütfen Ana ve Transfer Depo Seçimi Yapınız"));
            return false;
        }
    }
    return true;
}

void TDepotransferform::stokGridDblClick()
{
    if (!depolarSecili())
        return;
    stokekle();
}

void TDepotransferform::listelenenleriAktarButtonClick()
{
    if (!depolarSecili())
        return;
    Dataset& stok = dm->stokquery;
    if (!stok.isOpen())
        return;
    // Cancelling one question ends the walk, rather than asking once more for every stock left.
    for (int r = 0; r < stok.recordCount(); ++r) {
        stok.moveTo(r);
        if (!stokekle())
            break;
    }
}

QString TDepotransferform::hucre(int row, int column) const
{
    const QTableWidgetItem* item = ui->transferGrid->item(row, column);
    // A cell that was never set reads as empty, just like a blank row.
    return item ? item->text() : QString();
}

bool TDepotransferform::stokekle()
{
    Dataset& stok = dm->stokquery;
    // Returning true here, and after the refusals below, lets a walk over all listed stocks go on
    // to the next one.
    if (!stok.isOpen() || stok.isEmpty())
        return true;
    // The stored total decides, not the source depot's column.
    if (stok.field(QStringLiteral("Adet")).asAmount() <= Amount()) {
        Dialogs::message(stok.field(QStringLiteral("Stok_Adi")).asString()
                         + QStringLiteral(" Stok 0 Altındadır. Bu Nedenle Transferi Mümkün Değildir."));
        return true;
    }
    const std::optional<QString> cevap = Dialogs::input(QStringLiteral("Lütfen Transfer Edeceğiniz Adeti Giriniz"),
                                                        QStringLiteral("Stok Adeti"), QStringLiteral("1"));
    if (!cevap)
        return false;
    const std::optional<Amount> miktar = miktarOku(*cevap, QStringLiteral("Stok Adeti"));
    // A zero or negative quantity skips this stock with no message; unreadable text was already
    // reported by miktarOku.
    if (!miktar || *miktar <= Amount())
        return true;

    const QString kod = stok.field(QStringLiteral("Stok_kodu")).asString();
    QTableWidget* liste = ui->transferGrid;
    int hedef = -1;
    // The loop does not stop at the first match, so the last row with the same stock code is the
    // one updated, and the message appears once for each match.
    for (int r = 0; r < liste->rowCount(); ++r) {
        if (hucre(r, StokKodu) == kod && !kod.isEmpty()) {
            Dialogs::message(QStringLiteral("Bu Stok Daha Önce Eklenmiş. Stok Bilgileri Güncellendi"));
            hedef = r;
        }
    }
    if (hedef < 0) {
        // The new stock goes into the current bottom row, which is the blank one, and a fresh
        // blank row is added below it. For example, on a cleared grid hedef is 0, row 0 is filled
        // and row 1 stays empty.
        hedef = liste->rowCount() - 1;
        liste->insertRow(liste->rowCount());
    }
    const QStringList degerler{QString::number(hedef + 1),
                               kod,
                               stok.field(QStringLiteral("Barkodno")).asString(),
                               stok.field(QStringLiteral("Stok_Adi")).asString(),
                               ui->anaDepoCombo->currentText(),
                               ui->transferDepoCombo->currentText(),
                               cevap->trimmed(),
                               stok.field(QStringLiteral("Birim")).asString(),
                               stok.field(QStringLiteral("STOK_ID")).asString()};
    for (int c = 0; c < SutunSayisi; ++c)
        liste->setItem(hedef, c, new QTableWidgetItem(degerler.at(c)));
    return true;
}

void TDepotransferform::gridtemizle()
{
    // clearContents removes the items but keeps the header titles.
    ui->transferGrid->clearContents();
    ui->transferGrid->setRowCount(1);
}

void TDepotransferform::transferiBitirButtonClick()
{
    if (Dialogs::question(QStringLiteral("Transfer İşlemini Tamamlamak İstiyor Musunuz?"),
                          QStringLiteral("Depo Transfer İşlemi"))
        != QMessageBox::Yes)
        return;
    transferbitir();
}

// The cells as they stand now, every row read and checked before anything is written.
void TDepotransferform::transferbitir()
{
    const QSqlDatabase db = dm->connection();
    DepotTransfer transfer;
    for (int r = 0; r < ui->transferGrid->rowCount(); ++r) {
        // The blank bottom row and any cleared row are skipped.
        if (hucre(r, StokKodu).isEmpty())
            continue;
        const QString satir = QString::number(r + 1);
        bool ok = false;
        // The cells can be edited after they are added, so the stock id must still read as a
        // positive whole number.
        const qint64 stokId = hucre(r, StokId).trimmed().toLongLong(&ok);
        if (!ok || stokId <= 0) {
            Dialogs::message(QStringLiteral("%1. satırın \"STOK ID\" hücresi geçerli bir stok numarası değil.").arg(satir));
            return;
        }
        const std::optional<Amount> miktar = miktarOku(hucre(r, Miktar), QStringLiteral("%1. satırın MİKTAR").arg(satir));
        if (!miktar)
            return;
        if (*miktar <= Amount()) {
            Dialogs::message(QStringLiteral("%1. satırın \"MİKTAR\" hücresine sıfırdan büyük bir sayı yazınız.").arg(satir));
            return;
        }
        // The line holds the stock id, the quantity, the unit, the source depot and the target
        // depot, in that order.
        DepotTransferLine line{stokId, *miktar, hucre(r, Birim), hucre(r, AnaDepo), hucre(r, TransferDepo)};
        try {
            // Text too long for its `stokhareketleri` column stops the transfer, and the message
            // names the row.
            ColumnLimits::checkText(db, QStringLiteral("stokhareketleri"), QStringLiteral("miktarbirim"), line.unit,
                                    QStringLiteral("%1. satırın BİRİM").arg(satir));
            ColumnLimits::checkText(db, QStringLiteral("stokhareketleri"), QStringLiteral("depo"), line.sourceDepot,
                                    QStringLiteral("%1. satırın ANA DEPO").arg(satir));
            ColumnLimits::checkText(db, QStringLiteral("stokhareketleri"), QStringLiteral("depo"), line.targetDepot,
                                    QStringLiteral("%1. satırın TRANSFER DEPO").arg(satir));
        } catch (const std::invalid_argument& e) {
            Dialogs::message(QString::fromStdString(e.what()));
            return;
        }
        transfer.lines << line;
    }

    // Any row that fails a check returns earlier, so nothing is written unless every row passes.
    // If posting throws, the refresh and the question below are skipped.
    postInTransaction([&](const Session& s) { postDepotTransfer(s, transfer); });
    Dataset& stok = dm->stokquery;
    // The refresh shows the balances after the transfer, but an open edit is not disturbed.
    if (stok.isOpen() && !stok.isEditing())
        stok.refresh();
    // Answering yes clears only the transfer grid, keeping the depots and filters for the next
    // transfer; any other answer closes the window.
    if (Dialogs::question(QStringLiteral("Transfer işleminiz tamamlandı. Yeni bir transfer yapmak İster misiniz?"),
                          QStringLiteral("Transfer İşlemi Bitti"))
        == QMessageBox::Yes)
        gridtemizle();
    else
        close();
}
