#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class Thakkindaform;
}

// The about box: the maker's identity and the program version on an LED display. Esc closes it.
class Thakkindaform : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString programversiyon READ programversiyon WRITE setProgramversiyon)
public:
    explicit Thakkindaform(QWidget* parent = nullptr);
    ~Thakkindaform() override;

    QString programversiyon() const { return programversiyon_; }
    void setProgramversiyon(const QString& versiyon);

private:
    std::unique_ptr<Ui::Thakkindaform> ui;
    QString programversiyon_;
};
