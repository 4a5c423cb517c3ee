/*
 * Closes a service job and posts its charge inside the caller's transaction. The charge is checked
 * first. Then the customer is locked and the job row is read under a row lock, and a job that is
 * gone or already 'KAPALI' is refused. Only after that is the job updated to closed. A customer
 * movement follows, then a cash row for "Nakit" or a bank row for "Havale" or "Kredi Kartı",
 * carrying the movement's id as its document number. Last, the movement is stamped and linked to
 * whichever row was written. Every refusal throws PostingRefused before the first write.
 */
#include "postings/servicecharge.h"

#include "platform/turkishformats.h"
#include "postings/ledgers.h"
#include "postings/session.h"
#include "postings/statements.h"

QString serviceChargeBelowZeroMessage()
{
    return QStringLiteral("İskonto tutarı işlem tutarından büyük olamaz: \"Toplam Servis Tutarı\" sıfırdan küçük olamaz.");
}

std::optional<QString> serviceChargeRefusal(const Amount& charge)
{
    // Only a negative charge is refused; zero passes, so a job can be closed without charge.
    if (charge < Amount())
        return serviceChargeBelowZeroMessage();
    return std::nullopt;
}

QString serviceAlreadyClosedMessage()
{
    return QStringLiteral("Bu servis kaydı daha önce kapatılmış.");
}

QString serviceNotFoundMessage()
{
    return QStringLiteral("Kapatılacak servis kaydı bulunamadı.");
}

ServiceChargeRows postServiceCharge(const Session& s, const ServiceCharge& c)
{
    // Checked before the customer lock and the job read, so a refused charge touches nothing.
    if (const auto red = serviceChargeRefusal(c.charge))
        throw PostingRefused(*red);
    const Statements st(s);
    Ledgers::lockCustomer(s, c.customerId);
    // Another workstation may have closed (and charged) the job since it was shown.
    const std::optional<Record> is = st.first({QStringLiteral("select islemdurumu from teknikservis"),
                                               QStringLiteral(" where id=:id for update")},
                                              {{QStringLiteral("id"), c.jobId}});
    if (!is)
        throw PostingRefused(serviceNotFoundMessage());
    if (is->text(QStringLiteral("islemdurumu")) == QLatin1String("KAPALI"))
        throw PostingRefused(serviceAlreadyClosedMessage());

    // This one date text serves as the job's closing date, the movement's date and due date, and
    // the cash or bank row's date.
    const QString tarih = TurkishFormat::yearMonthDay(c.closingDate);
    st.exec({QStringLiteral("Update teknikservis set"), QStringLiteral("  ucret=:ucret,"), QStringLiteral("  birimi=:birimi,"),
             QStringLiteral("  cihazdurumu=:cihazdurumu,"), QStringLiteral("  yapilanlar=:yapilanlar,"),
             QStringLiteral("  sonlandirmatarihi=:tarih,"), QStringLiteral("  islemibitiren=:kullanici,"),
             QStringLiteral("  islemdurumu='KAPALI'"), QStringLiteral(" Where id=:id")},
            {{QStringLiteral("ucret"), bound(c.charge)},
             {QStringLiteral("birimi"), boundText(c.currency)},
             {QStringLiteral("cihazdurumu"), boundText(c.deviceState)},
             {QStringLiteral("yapilanlar"), boundText(c.operations)},
             {QStringLiteral("tarih"), tarih},
             {QStringLiteral("kullanici"), s.userId},
             {QStringLiteral("id"), c.jobId}});

    // Any other payment kind ("Açık Hesaptan", "Çek", "Senet") writes the movement alone, with no
    // cash or bank row.
    const bool nakit = c.paymentKind == QLatin1String("Nakit");
    const bool banka = c.paymentKind == QLatin1String("Havale") || c.paymentKind == QStringLiteral("Kredi Kartı");
    const QString aciklama = c.deviceName + QStringLiteral(" Teknik Servis Ücreti");

    CustomerMovement m;
    m.cari = c.customerId;
    m.aciklama = aciklama;
    m.tarih = tarih;
    m.vadetarihi = tarih;
    m.odemesekli = c.paymentKind;
    m.evrakno = QString::number(c.jobId);
    m.borc = c.charge;
    // On open account the credit stays zero, so a charge of 150 leaves the customer owing 150.
    // Every other kind books a debit and a credit of 150 each, so the charge is settled at once.
    m.alacak = c.paymentKind == QStringLiteral("Açık Hesaptan") ? Amount() : c.charge;

    ServiceChargeRows rows;
    // The movement is inserted first because the cash or bank row carries its id as evrakno.
    rows.movementId = Ledgers::insertCustomerMovement(s, m);
    if (nakit) {
        CashRow k;
        k.kasa = c.cashBoxId;
        k.aciklama = c.customerName + QStringLiteral("-") + aciklama + QLatin1Char(' ');
        k.tutar = c.charge;
        k.tarih = tarih;
        k.ggtur = QStringLiteral("Satış");
        k.evrakno = QString::number(rows.movementId);
        k.islem = QStringLiteral("GELİR");
        rows.cashRowId = Ledgers::insertCashRow(s, k);
    } else if (banka) {
        BankRow b;
        b.bankaid = c.bankId;
        b.aciklama = c.customerName + QStringLiteral(" - ") + aciklama + QLatin1Char(' ');
        b.evrakno = QString::number(rows.movementId);
        b.borc = c.charge;
        b.islemtarihi = tarih;
        b.ggtur = QStringLiteral("Satis");
        b.islemturu = QStringLiteral("GELİR");
        rows.bankRowId = Ledgers::insertBankRow(s, b);
    }
    // The stamp comes only after the cash or bank row exists, and the link after the stamp. At
    // most one of the two row ids is set, so at most one link is made.
    Ledgers::stampCustomerMovement(s, rows.movementId);
    if (rows.bankRowId)
        Ledgers::linkBankRow(s, rows.movementId, *rows.bankRowId);
    else if (rows.cashRowId)
        Ledgers::linkCashRow(s, rows.movementId, *rows.cashRowId);
    return rows;
}
