#pragma once

#include "postings/lineamounts.h"

class Dataset;

// The line rules of the two line grids over the data module's datasets; the arithmetic is the
// postings' LineAmounts::compute.
namespace LineAmounts {

// Reads `miktar`, `temelmiktar`, `kdv`, `iskonto`, `fiyat`, `kdvdh` of the row being posted.
// A `kdv` or `temelmiktar` that is not a whole number (or empty `kdv`), or a non-numeric `fiyat`
// or `iskonto`, raises DbError: the post is refused and the row stays in edit.
Result compute(const Dataset& line, Rule rule);

// Writes the four results into the row being posted. A result past its column refuses the post with
// DbError naming the box just edited and what the line would come to.
void apply(Dataset& line, Rule rule);
}
