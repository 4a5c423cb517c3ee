#pragma once

#include <QPalette>
#include <QStringList>

// The 19 window styles by their names, each a palette of our own. An index outside the list gets the
// style "Office2007Luna".
namespace Styles {
const QStringList& names();
int fallbackIndex();                 // the index of "Office2007Luna"
QPalette palette(int index);
}
