#pragma once

// What the line form of a sales document starts from, set by the document that opens it.
namespace SaleLineDefaults {
// The discount percent a new line shows: set by the opener, kept as the last discount typed.
inline double discountPercent = 0;
}
