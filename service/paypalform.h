#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class Tpaypalform;
}

// "Online Ödeme Ekranı": the company's online payment page in a browser that fills the window. The
// opener gives the page's address; showing the form loads it; Esc closes the form.
class Tpaypalform : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString odemeadresi MEMBER odemeadresi)
public:
    explicit Tpaypalform(QWidget* parent = nullptr);
    ~Tpaypalform() override;

    QString odemeadresi;

    // The payment page for a customer's debt: `sayfa` + "?aciklama=" + the description, which is the name,
    // the surname and " Borç Tutarı" with Turkish letters folded and blanks, "*" and "?" as "-". The
    // description is percent-encoded, so a "#" or "&" in a name stays part of it.
    static QString adres(const QString& sayfa, const QString& adi, const QString& soyadi);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::Tpaypalform> ui;
};
