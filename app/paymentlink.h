#pragma once

#include <QString>

namespace PaymentLink {
// The online payment page's address for a customer's debt: the page with the customer's name in its
// description, Turkish letters and characters a link cannot carry taken out.
QString address(const QString& page, const QString& name, const QString& surname);
}
