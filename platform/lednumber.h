#pragma once

#include <QLCDNumber>
#include <QString>

class Amount;

// An LED display for a quantity read in Turkish. QLCDNumber has a point segment but no comma, so 93,5
// showed as "93.5", which a Turkish reader takes for ninety-three thousand five hundred. This one keeps
// QLCDNumber's value and frame and draws the Turkish text itself ("93,5", "1.234").
class LedNumber : public QLCDNumber {
public:
    explicit LedNumber(QWidget* parent = nullptr);

    void showQuantity(const Amount& quantity);
    QString text() const { return text_; }   // what the display shows; empty until showQuantity

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};
