#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class Tgsmtemizleform;
}

// "Gsm Temizle": strips the blanks and brackets from every customer's telephone and mobile numbers,
// deleted customers included.
class Tgsmtemizleform : public QDialog {
    Q_OBJECT
public:
    explicit Tgsmtemizleform(QWidget* parent = nullptr);
    ~Tgsmtemizleform() override;

    void temizleButtonClick();   // "Temizlemeye Başla"

    // The text without its blanks, "(" and ")".
    static QString telefontemizle(const QString& telefon);

private:
    void alanitemizle(const QString& alan);

    std::unique_ptr<Ui::Tgsmtemizleform> ui;
};
