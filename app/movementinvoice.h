#pragma once

#include <optional>

class Dataset;

// The invoice a customer movement's "Faturayı Göster" opens: the current movement's evrakno when it is
// an invoice number. Without one the invoice list would open on every invoice of the customer, so the
// user is told instead; an empty or closed list gives nothing, silently.
std::optional<int> invoiceOfMovement(const Dataset& movements);
