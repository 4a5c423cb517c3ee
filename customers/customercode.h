#pragma once

#include <QString>

// Customer code numbering, shared by the customer card and the quick customer form: the prefix
// `Program`/`carikod` followed by six digits, one past the newest number (`soncarikod`).
namespace CustomerCode {

// The six characters of a number: left-padded with "0", a longer text cut to its first six.
QString sixDigits(qint64 number);

// The next code that no customer holds. A taken code (or a number below 1) steps to the following
// number; the steps are bounded by the codes that exist, so a prefix whose six-digit codes are all
// held ends with std::runtime_error and a Turkish message instead of looping.
// Raises std::invalid_argument when `Program`/`carikodbas` is needed and is not a number.
QString next();

// Whether a customer holds exactly this code (the server's collation decides letter case).
bool taken(const QString& code);

}
