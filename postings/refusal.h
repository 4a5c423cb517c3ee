#pragma once

#include <QString>
#include <stdexcept>

// A posting that finds under its row locks that it must not write (an installment already collected,
// a limit another workstation has used up): nothing of it stays, and the text tells the user why.
class PostingRefused : public std::runtime_error {
public:
    explicit PostingRefused(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};
