#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class Tkiralamaform;
}

// "Kiralama İşlemleri": the frame of a rental record. It stores nothing: rentals, guarantors, deposits
// and rented products have no table, so their controls are shown switched off rather than taking input
// that would be lost. What works is "Kapat" and taking a customer picked for the rental.
class Tkiralamaform : public QDialog {
    Q_OBJECT
public:
    explicit Tkiralamaform(QWidget* parent = nullptr);
    ~Tkiralamaform() override;

    // The id of the customer picked for the rental, 0 until one is picked; kept while the program runs.
    static inline int secilicari = 0;

    // The customer picker's call-back: the customer of that id (deleted or not) becomes the rental's.
    Q_INVOKABLE void hizlicari(const QString& id);

    // --- handlers, named after their controls ---
    void musteriSecButtonClick();   // "Müşteri Seç": the customer picker, as caller 2

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::Tkiralamaform> ui;
};
