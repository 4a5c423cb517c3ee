#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <memory>

namespace Ui {
class Tsmsmailform;
}
class QShowEvent;

// "Sms & Mail Ekranı": bulk SMS and e-mail to the customers a query finds and the user ticks, with
// placeholders for the name and the amounts of the customer's movement.
class Tsmsmailform : public QDialog {
    Q_OBJECT
public:
    explicit Tsmsmailform(QWidget* parent = nullptr);
    ~Tsmsmailform() override;

    // The memo's text for one customer: "[adsoyad]" the name, "[borc]" and "[alacak]" the sums of all the
    // customer's movements and "[toplamborc]" the balance (debit minus credit, negative when the customer
    // is owed) as money ("5.000,50"); carriage returns as blanks.
    static QString mesajMetni(const QString& sablon, qint64 cari, const QString& adi, const QString& soyadi);

    // --- handlers, named after their controls ---
    void sorgulaButtonClick();       // "SORGULA"
    void topluSmsButtonClick();      // "Toplu Sms Gönderimi"
    void topluMailButtonClick();     // "Toplu Mail Gönderimi"
    void hepsiniIsaretle(bool on);   // "Tümü Seç" / "Tümünü Kaldır"

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Customer {
        qint64 id = 0;
        QString adi, soyadi, telefon, gsm, email;
    };
    void yerTutucu(const QString& etiket);
    bool isaretli(int row) const;
    void isaretle(int row, bool on);

    std::unique_ptr<Ui::Tsmsmailform> ui;
    QList<Customer> cariler_;   // the rows of the last query, in the grid's order
};
