#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class Tistekoneriform;
}

// "İstek, Öneri ve Şikayet": sends the user's request, suggestion or complaint to the maker's support
// web service. Esc closes it.
class Tistekoneriform : public QDialog {
    Q_OBJECT
public:
    explicit Tistekoneriform(QWidget* parent = nullptr);
    ~Tistekoneriform() override;

    void gonderButtonClick();   // "Mesajımı Gönder"

private:
    std::unique_ptr<Ui::Tistekoneriform> ui;
};
