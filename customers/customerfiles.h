#pragma once

#include "customers/cardtabs.h"

#include <QObject>
#include <QString>

// The customer-files folder and the copies kept in it. A chosen file is copied under a name that is
// safe as a single file name and that no file in the folder holds yet, so nothing is overwritten.
namespace CustomerFiles {

// The workstation setting "Program"/`dosyalar` when it is set; otherwise the program folder's
// "dosyalar/", which is then written back to the setting.
QString klasor();

// The chosen file's name with every quote, path separator and control character made "_"; empty when
// nothing usable is left ("", ".", "..").
QString guvenliAd(const QString& fileName);

// The path in the folder for the name that no file holds yet: "a.pdf", else "a (2).pdf", "a (3).pdf", ...
QString bosYol(const QString& folder, const QString& name);

// Copies the file into the folder (created when missing) under a safe, free name and returns that
// name; empty when the copy did not succeed.
QString kopyala(const QString& source, const QString& folder);

}

// "Cari Dosyalar": the customer's file rows of `Dosyalarquery`, a chosen file copied into the
// customer-files folder onto the selected row, and the row's file mailed to the customer.
class CustomerFilesTab : public QObject {
public:
    CustomerFilesTab(Ui::Tcarikartform& ui, CardCustomer customer, QObject* parent);

    static inline QString dosyaklasoru;   // the customer-files folder, kept from one showing to the next

    void dosyagetir();
    void reloadIfOpen();   // a list left on another customer would give its rows to this one when posted
    void close();          // no customer: no row may be posted
    void AdvOfficePage3Show();
    void XiButton20Click();   // "DOSYA YÜKLE"
    void XiButton22Click();   // "Mail Gönder"

private:
    CardCustomer customer_;
};
