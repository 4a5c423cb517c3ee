#pragma once

#include <QColor>
#include <QVariant>
#include <optional>

// The colours of a follow-up row by the days between today and its end date, in either direction:
// 0 to 3 days blue and 4 to 15 green, both with white text; 16 to 30 yellow and beyond that grey, both
// with black text. A value that is no date gives nothing: the row keeps the grid's colours.
struct FollowUpColour {
    QColor zemin;
    QColor yazi;
};
std::optional<FollowUpColour> takiprengi(const QVariant& bitistarih);
