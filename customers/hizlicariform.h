#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class Thizlicariform;
}

// "Hızlı Cari Oluştur": a customer from name, surname and mobile number, under a code proposed when the
// form is created. It returns nothing; the opener finds the new customer by searching.
class Thizlicariform : public QDialog {
    Q_OBJECT
public:
    explicit Thizlicariform(QWidget* parent = nullptr);
    ~Thizlicariform() override;

    QString carikodu;   // the proposed code, shown beside "Cari Kodu"

    void FormShow();
    void XiButton1Click();   // "KAYDET"
    void XiButton2Click();   // "VAZGEÇ"

protected:
    void showEvent(QShowEvent* event) override;

private:
    QList<QPair<QWidget*, QString>> yaziKutulari() const;   // the boxes written to text columns of cari
    std::unique_ptr<Ui::Thizlicariform> ui;
};
