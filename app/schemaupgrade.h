#pragma once

#include <QString>
#include <span>

// The changes the program makes to a company database's schema at start, in the order they run.
// Each statement stands alone and its failure is ignored (a column that is already there, a type the
// server refuses), so the list is safe to run again on every workstation.
namespace SchemaUpgrade {
struct Step {
    enum Kind { Add, Modify, Create, Index };
    Kind kind;
    const char* table;        // lower case
    const char* column;       // Modify: the column; Index: the index name
    const char* definition;   // Add: the column definition; Modify: the type; Index: the indexed columns
};
std::span<const Step> steps();
// An Index step as the statement that makes the index unless it is there.
QString indexStatement(const Step& step);
}
