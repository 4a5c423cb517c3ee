#pragma once

#include <QString>
#include <stdexcept>

// The report component's own error: a missing or unreadable template, an expression that names an
// unknown dataset or field, an export that could not be written. Carries a Turkish message for the
// default error box.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()), text_(message) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};
