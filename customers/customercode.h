#pragma once

#include <QString>
#include <functional>

class Dataset;

// Customer code numbering, shared by the customer card and the quick customer form: the prefix
// `Program`/`carikod` followed by six digits, one past the newest number (`soncarikod`). The reads run
// on the dataset given (its connection), or on one of their own on the company connection.
namespace CustomerCode {

// The six characters of a number: left-padded with "0", a longer text cut to its first six.
QString sixDigits(qint64 number);

// The next code that no customer holds. A taken code (or a number below 1) steps to the following
// number; the steps are bounded by the codes that exist, so a prefix whose six-digit codes are all
// held ends with std::runtime_error and a Turkish message instead of looping.
// Raises std::invalid_argument when `Program`/`carikodbas` is needed and is not a number.
QString next();
QString next(Dataset& scratch);

// Whether a customer holds exactly this code (the server's collation decides letter case).
bool taken(const QString& code);

// Runs `insert` with `code`. When the unique key of live codes refuses it (another workstation saved
// that code since it was proposed), the next free code is taken and the insert runs again, as the
// numbering steps over a taken code. Returns the code saved; a code refused time after time ends with
// std::runtime_error and a Turkish message. Each insert runs through the posting runner on the scratch
// dataset's connection, which `insert` writes on: a deadlock or lock wait runs it once more, and a second
// one is raised with the Turkish lock-conflict message. Every other failure is raised as it is.
QString saveUnderFreeCode(QString code, const std::function<void(const QString& code)>& insert, Dataset& scratch);
QString saveUnderFreeCode(const QString& code, const std::function<void(const QString& code)>& insert);

}
