#pragma once

#include <QString>
#include <stdexcept>

// A failed statement or refused database action. Raised through the user action up to the
// guarded(...) boundary, which shows it in the default error box.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, int code = 0)
        : std::runtime_error(message.toStdString()), text_(message), code_(code)
    {
    }
    const QString& text() const { return text_; }
    int code() const { return code_; }   // the server's error number; 0 for our own refusals

private:
    QString text_;
    int code_ = 0;
};
