#pragma once

#include <QDialog>
#include <memory>

class QDateEdit;
class QLineEdit;
class QTimeEdit;

namespace Ui {
class Thatirlatmaform;
}

// "Hatırlatma Modülü": the reminders (`hatirlatmalar`) over the data module's reminder dataset, whose
// before-post rule makes every saved reminder active again. Start and end are chosen with the date and
// time pickers beside their read-only boxes.
class Thatirlatmaform : public QDialog {
    Q_OBJECT
public:
    explicit Thatirlatmaform(QWidget* parent = nullptr);
    ~Thatirlatmaform() override;

    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Writes the pair's date and time into its box's field.
    void tarihSaatYaz(const QString& alan, const QDateEdit* tarih, const QTimeEdit* saat);

    std::unique_ptr<Ui::Thatirlatmaform> ui;
    bool yukleniyor_ = false;   // the pickers are set by the form, not chosen
};
