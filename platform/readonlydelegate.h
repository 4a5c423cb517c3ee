#pragma once

#include "platform/gridcelldelegate.h"

// A grid column that shows its values and opens no editor.
class ReadOnlyDelegate : public GridCellDelegate {
public:
    using GridCellDelegate::GridCellDelegate;
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};
