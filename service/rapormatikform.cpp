#include "service/rapormatikform.h"

#include "app/companystatements.h"
#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/ownschema.h"
#include "app/readonlysql.h"
#include "app/sqltext.h"
#include "app/tdm.h"
#include "platform/columnsizer.h"
#include "platform/datasetexport.h"
#include "platform/dataset.h"
#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/turkishformats.h"

#include "ui_rapormatikform.h"

#include <QAbstractTableModel>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSqlError>
#include <QSqlQuery>
#include <QSyntaxHighlighter>
#include <QVBoxLayout>

PELMORA_REGISTER_FORM(Trapormatikform);

// The rows of the statement last run, every column by its position: a join may return two columns of
// one name, and each shows its own values.
class QueryResultModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // nullptr detaches the grid and empties it.
    void baglan(Dataset* ds)
    {
        beginResetModel();
        if (ds_)
            QObject::disconnect(ds_, nullptr, this, nullptr);
        ds_ = ds;
        if (ds_)
            connect(ds_, &Dataset::rowsReset, this, [this] {
                beginResetModel();
                endResetModel();
            });
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !ds_ || !ds_->isOpen() ? 0 : ds_->recordCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !ds_ || !ds_->isOpen() ? 0 : ds_->fieldCount();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && ds_ && section < ds_->fieldCount())
            return ds_->fieldNames().at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || !ds_ || !ds_->isOpen())
            return {};
        if (role == Qt::TextAlignmentRole)
            return sayisal(index.column()) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
        if (role != Qt::DisplayRole)
            return {};
        const QVariant v = ds_->valueAt(index.row(), index.column());
        if (v.isNull())
            return QString();   // a Null number would read "0"
        switch (v.metaType().id()) {
        case QMetaType::QDate:
            return TurkishFormat::shortDate(v.toDate());
        case QMetaType::QDateTime:
            return TurkishFormat::shortDate(v.toDateTime().date()) + QLatin1Char(' ') +
                   TurkishFormat::longTime(v.toDateTime().time());
        case QMetaType::QByteArray:
            return QString::fromUtf8(v.toByteArray());
        default:
            return v.toString();
        }
    }

    bool sayisal(int column) const
    {
        switch (ds_->fieldType(column).id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return true;
        default:
            return false;
        }
    }

private:
    QPointer<Dataset> ds_;
};

namespace {
// Colours keywords, texts, numbers and comments in the editor.
class SqlHighlighter : public QSyntaxHighlighter {
public:
    explicit SqlHighlighter(QTextDocument* doc) : QSyntaxHighlighter(doc)
    {
        QTextCharFormat anahtar;
        anahtar.setForeground(Qt::darkBlue);
        anahtar.setFontWeight(QFont::Bold);
        QTextCharFormat sayi;
        sayi.setForeground(Qt::darkMagenta);
        QTextCharFormat metin;
        metin.setForeground(Qt::darkRed);
        QTextCharFormat yorum;
        yorum.setForeground(Qt::darkGreen);
        yorum.setFontItalic(true);
        const auto kural = [this](const QString& desen, const QTextCharFormat& bicim) {
            kurallar_.append({QRegularExpression(desen, QRegularExpression::CaseInsensitiveOption), bicim});
        };
        kural(QStringLiteral("\\b(select|from|where|and|or|not|insert|into|values|update|set|delete|join|inner|left|"
                             "right|outer|on|group|by|order|having|limit|as|distinct|union|all|create|alter|drop|table|"
                             "index|view|null|is|like|in|between|case|when|then|else|end|desc|asc|count|sum|avg|min|"
                             "max|show|describe|exists|truncate)\\b"),
              anahtar);
        kural(QStringLiteral("\\b\\d+(\\.\\d+)?\\b"), sayi);
        kural(QStringLiteral("'([^'\\\\]|\\\\.)*'|\"([^\"\\\\]|\\\\.)*\""), metin);
        // Two dashes begin a comment, for the server, only before an ASCII space or control character.
        kural(QStringLiteral("(--(?=[\\x00-\\x20\\x7f]|$)|#).*$"), yorum);
    }

protected:
    void highlightBlock(const QString& text) override
    {
        for (const auto& [desen, bicim] : std::as_const(kurallar_))
            for (auto it = desen.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                setFormat(int(m.capturedStart()), int(m.capturedLength()), bicim);
            }
    }

private:
    QList<std::pair<QRegularExpression, QTextCharFormat>> kurallar_;
};

// `sqller.sqlbaslik` is VARCHAR(255).
constexpr int EnUzunBaslik = 255;

// A value of the result as the workbook should hold it: DECIMAL and floating-point columns arrive as
// exact text and go in as numbers, so Excel can add them up.
QVariant hucre(const Dataset& ds, int row, int column)
{
    const QVariant v = ds.valueAt(row, column);
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    if (ds.fieldType(column).id() == QMetaType::Double && v.metaType().id() == QMetaType::QString) {
        bool sayi = false;
        const double d = v.toString().toDouble(&sayi);
        if (sayi)
            return d;
    }
    return v;
}
}

Trapormatikform::Trapormatikform(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Trapormatikform>()), sonuc_(nullptr)
{
    ui->setupUi(this);
    sonuc_ = new QueryResultModel(this);
    ui->sonucGrid->setModel(sonuc_);
    // The columns take the width of their titles and values, as every list's do, each run afresh.
    ColumnSizer::attach(ui->sonucGrid);
    new SqlHighlighter(ui->AdvMemo1->document());
    // Enter steps on from the editor too: a statement is typed on one line or pasted.
    new FormKeyHandler(this, FormKeyHandler::Keys::EnterAndEsc);

    const auto tikla = [this](QAbstractButton* b, void (Trapormatikform::*is)()) {
        connect(b, &QAbstractButton::clicked, this, guarded([this, is] { (this->*is)(); }));
    };
    tikla(ui->calistirButton, &Trapormatikform::calistirButtonClick);
    tikla(ui->temizleButton, &Trapormatikform::temizleButtonClick);
    tikla(ui->excelAktarButton, &Trapormatikform::excelAktarButtonClick);
    tikla(ui->sqlKaydetButton, &Trapormatikform::sqlKaydetButtonClick);
    connect(ui->suiComboBox1, &QComboBox::activated, this, guarded([this] { suiComboBox1Change(); }));
}

Trapormatikform::~Trapormatikform() = default;

void Trapormatikform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void Trapormatikform::FormShow()
{
    const Records sqller = companyStatements().select({QStringLiteral("Select * from sqller where id is not null ")});
    if (sqller.isEmpty())
        return;
    ui->suiComboBox1->clear();
    ui->suiComboBox1->addItem(QStringLiteral("SELECT SQL"));
    ui->suiComboBox1->addItems(columnTexts(sqller, QStringLiteral("sqlbaslik")));
    ui->suiComboBox1->setCurrentIndex(0);
}

void Trapormatikform::suiComboBox1Change()
{
    sonuc_->baglan(nullptr);
    const auto yeniden = qScopeGuard([this] { sonuc_->baglan(&dm->sqlcalistir); });
    const auto q = companyStatements().first(
        {QStringLiteral("Select * from sqller where id is not null"), QStringLiteral(" and  sqlbaslik= :baslik")},
        {{QStringLiteral("baslik"), ui->suiComboBox1->currentText()}});
    if (!q)
        return;
    ui->AdvMemo1->clear();
    ui->AdvMemo1->setPlainText(q->text(QStringLiteral("sql")));
}

// The editor's text goes to the server as it stands: nothing is added to it, nothing in it is taken
// for a parameter, and nothing of what ran before on the dataset stays. A failure shows the server's
// message in the default error box and leaves the grid empty.
void Trapormatikform::calistirButtonClick()
{
    sonuc_->baglan(nullptr);
    Dataset& s = dm->sqlcalistir;
    if (s.isEditing())
        s.cancel();
    s.close();
    s.clearParams();
    const QString metin = ui->AdvMemo1->toPlainText();
    s.setSql(metin);
    bool satirli = false;
    int calisan = 0;
    try {
        satirli = s.executeAsTyped(&calisan);
    } catch (const DbError& e) {
        // What ran before the failure stays run: the user reads which statements those were.
        const bool geriAlindi = acikIslemiGeriAl(e);
        totalsAfter(metin);
        Dialogs::error(yarimKalanMetin(metin, calisan, e, geriAlindi));
        return;
    } catch (...) {
        totalsAfter(metin);
        throw;
    }
    totalsAfter(metin);
    if (!satirli || s.isEmpty())
        Dialogs::message(QStringLiteral("Herhangi bir sonuç geri dönmedi"));
    sonuc_->baglan(&s);
}

namespace {
// A statement as the message shows it: on one line, a long one cut.
QString kisa(const QString& komut)
{
    constexpr int En = 200;
    const QString tek = komut.simplified();
    return tek.size() > En ? tek.left(En) + QStringLiteral(" …") : tek;
}

// The statement opens a transaction or turns the session's commits off: what runs after it is kept
// only by a commit.
bool islemAcar(const QString& komut)
{
    static const QRegularExpression acan(QStringLiteral("^\\s*(start\\s+transaction|begin|xa\\s+(start|begin))\\b|autocommit"),
                                         QRegularExpression::CaseInsensitiveOption);
    return acan.match(komut).hasMatch();
}
}

// A failed statement can leave a transaction the text opened still open on the program's session, with
// its locks (a lock wait that ran out ends the statement, not the transaction): it is rolled back, so
// that what the user is told is what stays, and the program's next transaction does not commit it.
bool Trapormatikform::acikIslemiGeriAl(const DbError& hata)
{
    if (MysqlConnection::isConnectionLostCode(hata.code()))
        return false;   // the server rolled it back with the session
    QSqlQuery q(dm->connection());
    if (!q.exec(QStringLiteral("select @@in_transaction")) || !q.next() || q.value(0).toInt() == 0)
        return false;
    return q.exec(QStringLiteral("rollback"));
}

// The error box after a text whose statement failed: which statements ran before it and stay written,
// the one that failed with the server's words, and those that did not run. A text of one statement gets
// the server's words alone, as ever; a lost session or a lock conflict is told in Turkish first.
QString Trapormatikform::yarimKalanMetin(const QString& metin, int calisan, const DbError& hata, bool geriAlindi)
{
    const bool koptu =
        MysqlConnection::isConnectionLostCode(hata.code());
    QString neden;
    if (koptu)
        neden = QStringLiteral("Veritabanı sunucusuyla bağlantı koptu; bu komutun sunucuda çalışıp çalışmadığı anlaşılamadı. "
                               "Lütfen sonucunu kontrol etmeden yeniden çalıştırmayınız.");
    else if (MysqlConnection::isLockConflictCode(hata.code()))
        neden = QStringLiteral("Aynı kayıtlar başka bir iş istasyonunda değiştirilmekte olduğu için çalıştırılamadı. Sunucunun "
                               "yanıtı: %1")
                    .arg(hata.text());
    else
        neden = hata.text();

    const QStringList komutlar = SqlText::statements(metin);
    if (calisan == 0 && komutlar.size() <= 1)
        return neden;

    QStringList satirlar;
    const auto numarali = [&](int i) { return QStringLiteral("%1. %2").arg(i + 1).arg(kisa(komutlar.value(i))); };
    if (calisan == 0) {
        satirlar << QStringLiteral("Metnin ilk komutu çalıştırılamadı; hiçbir komut çalışmadı.");
    } else {
        bool islemli = false;
        satirlar << QStringLiteral("Metnin %1. komutu çalıştırılamadı. Ondan önce çalışan komutlar:").arg(calisan + 1);
        for (int i = 0; i < calisan && i < komutlar.size(); ++i) {
            satirlar << numarali(i);
            islemli = islemli || islemAcar(komutlar[i]);
        }
        constexpr int Deadlock = 1213;   // the server rolls the victim's transaction back whole
        if (geriAlindi)
            satirlar << QStringLiteral("Metnin açtığı işlem tamamlanmadığı için geri alındı: bu işlemin içinde çalışan komutların "
                                       "değişiklikleri kaydedilmedi, işlemin dışında çalışanlarınki kaydedildi.");
        else if (islemli && (koptu || hata.code() == Deadlock))
            satirlar << QStringLiteral("Metnin açtığı işlem tamamlanmadıysa sunucu onu geri aldı: bu işlemin içinde çalışan "
                                       "komutların değişiklikleri kaydedilmedi, işlemin dışında çalışanlarınki kaydedildi.");
        else if (islemli)
            satirlar << QStringLiteral("Bu komutlar çalıştı; hata yüzünden hiçbiri geri alınmadı.");
        else
            satirlar << QStringLiteral("Bu komutlar çalıştı ve yaptıkları değişiklikler kaydedildi; hata yüzünden geri alınmadı.");
    }
    satirlar << QString() << QStringLiteral("Çalıştırılamayan komut:") << numarali(calisan) << neden;
    if (calisan + 1 < komutlar.size()) {
        satirlar << QString() << QStringLiteral("Sonraki komutlar çalıştırılmadı:");
        for (int i = calisan + 1; i < komutlar.size(); ++i)
            satirlar << numarali(i);
    }
    if (calisan > 0)
        satirlar << QString() << QStringLiteral("Metni yeniden çalıştırmadan önce çalışmış komutları metinden çıkarınız.");
    return satirlar.join(QLatin1Char('\n'));
}

// A statement that may write may have changed the movements past their triggers (TRUNCATE, a table
// dropped and made again, a balance written by hand, through a view, a stored function or a trigger of
// the user's): the customers' totals and triggers are checked and put right before anything reads them,
// and no stored running balance is trusted. A text that only reads leaves them, and the balances'
// marks, as they are.
void Trapormatikform::totalsAfter(const QString& sql)
{
    if (ReadOnlySql::onlyReads(dm->connection(), sql))
        return;
    const OwnSchema::Outcome sonuc = OwnSchema::repairOn(Tdm::MyConnection1);
    if (!sonuc.unchecked.isEmpty())
        Dialogs::message(QStringLiteral("Komuttan sonra cari bakiyeleri hareketlerle karşılaştırılamadı (%1). Müşterilerin bakiyeleri "
                                        "bu yüzden yanlış görünebilir; bakiyeler, yazan bir sonraki komuttan ya da bir yedek "
                                        "yüklemesinden sonra yeniden karşılaştırılır.")
                             .arg(sonuc.unchecked),
                         QString(), QMessageBox::Warning);
    for (const QString& mesaj : OwnSchema::messages(sonuc))
        Dialogs::message(mesaj);
}

void Trapormatikform::temizleButtonClick()
{
    ui->AdvMemo1->clear();
}

// The user picks the workbook in place of the spreadsheet program the rows were once handed to.
void Trapormatikform::excelAktarButtonClick()
{
    Dataset& s = dm->sqlcalistir;
    if (!s.isOpen()) {
        Dialogs::message(QStringLiteral("Aktarılacak bir sonuç yok. Önce satır döndüren bir sorgu çalıştırınız."));
        return;
    }
    ui->sonucGrid->setEnabled(false);
    const auto etkin = qScopeGuard([this] { ui->sonucGrid->setEnabled(true); });
    // Ad hoc statements may hold decimals finer than an amount: their cells keep the driver's reading.
    DatasetExport::toWorkbook(s, {.pickerTitle = QStringLiteral("Excell Aktar"), .defaultName = QStringLiteral("sqlsonuc.xlsx"),
                                  .openAfterwards = false, .cell = hucre});
}

QString Trapormatikform::baslikSor()
{
    QDialog soru(this);
    soru.setObjectName(QStringLiteral("baslikSorusu"));
    soru.setWindowTitle(QStringLiteral("Lütfen Başlık Giriniz"));
    auto* duzen = new QVBoxLayout(&soru);
    duzen->addWidget(new QLabel(QStringLiteral("Sql Başlığınız"), &soru));
    auto* baslik = new QLineEdit(&soru);
    baslik->setObjectName(QStringLiteral("baslikEdit"));
    duzen->addWidget(baslik);
    auto* dugmeler = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &soru);
    dugmeler->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Tamam"));
    dugmeler->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("İptal"));
    connect(dugmeler, &QDialogButtonBox::accepted, &soru, &QDialog::accept);
    connect(dugmeler, &QDialogButtonBox::rejected, &soru, &QDialog::reject);
    duzen->addWidget(dugmeler);
    return Dialogs::execModal(soru) == QDialog::Accepted ? baslik->text() : QString();
}

void Trapormatikform::sqlKaydetButtonClick()
{
    if (Dialogs::question(QStringLiteral("SQL Kaydetmek İstediğinize Emin misiniz?"), QStringLiteral("Sql Kayıt"),
                          QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const QString baslik = baslikSor();
    // Checked here, so a strict server never gets a title longer than its column.
    if (baslik.toUcs4().size() > EnUzunBaslik) {
        Dialogs::message(QStringLiteral("Sql başlığı en çok 255 karakter olabilir."));
        return;
    }
    try {
        companyStatements().exec({QStringLiteral("insert into sqller (sqlbaslik, `sql`) values (:baslik, :sqlmetni)")},
                                 {{QStringLiteral("baslik"), baslik}, {QStringLiteral("sqlmetni"), ui->AdvMemo1->toPlainText()}});
    } catch (const DbError&) {
        Dialogs::message(QStringLiteral("Sql kaydedilirken bir hata ile karşılaşıldı"));
        return;
    }
    Dialogs::message(QStringLiteral("Sql başarı ile kaydedildi."));
}
