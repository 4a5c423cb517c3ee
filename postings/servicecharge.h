#pragma once

#include "platform/amount.h"
#include "postings/refusal.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

struct Session;

// A service job closed and charged to its customer, as the closing panel read and checked it before
// anything is written.
struct ServiceCharge {
    qint64 jobId = 0;              // teknikservis.id of the job shown when "Servisi Kapat" was pressed
    QString deviceName;            // "Ürün Adı" of that job
    QVariant customerId;           // cari.id of the job's customer
    QString customerName;          // cari_adi + " " + cari_soyadi, as the job page shows it
    QString paymentKind;           // "Nakit", "Açık Hesaptan", "Kredi Kartı", "Havale", "Çek", "Senet"
    QVariant cashBoxId, bankId;    // found by the payment-account check before the transaction opens
    Amount charge;                 // "Toplam Servis Tutarı"
    QString currency;              // "TL", "USD", "EURO"
    QString deviceState;           // "Ürün Durumu"
    QString operations;            // "Yapılan İşlemler"
    QDate closingDate;             // "Servis Kapatma Tarihi"
};

struct ServiceChargeRows {
    qint64 movementId = 0;
    std::optional<qint64> cashRowId, bankRowId;
};

// The closing of the job ('KAPALI', the charge, the closer) and the charge: the customer movement, the
// cash or bank row, the movement's stamp and the link, in that order, inside the caller's transaction.
// The customer is locked first, then the job read under a row lock: a job that is gone or already closed is refused
// (PostingRefused, nothing written), so a job is never charged twice; so is a charge below zero.
ServiceChargeRows postServiceCharge(const Session& s, const ServiceCharge& c);

// A charge below zero (a discount above the price) is no charge: every save of a job's charge (the intake,
// "Servisi Açık Bırak", the closing and its posting) refuses it with this one message, nothing written.
QString serviceChargeBelowZeroMessage();
// The refusal of a charge that may not be stored, or nothing.
std::optional<QString> serviceChargeRefusal(const Amount& charge);
// "Bu servis kaydı daha önce kapatılmış." / "Kapatılacak servis kaydı bulunamadı."
QString serviceAlreadyClosedMessage();
QString serviceNotFoundMessage();
