#pragma once

#include <QString>
#include <stdexcept>

// A failed statement or refused database action. Raised through the user action up to the
// guarded(...) boundary, which shows it in the default error box.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message) : std::runtime_error(message.toStdString()), text_(message) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};
