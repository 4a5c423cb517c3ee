/*
 * Builds a QPalette for a style chosen by index from a fixed table of colour strings, one row per
 * style. names() lists the rows' names in table order, so a position in that list is the index
 * palette() expects. An index outside the table falls back to the row fallbackIndex gives. Each
 * row sets nine palette roles, and tooltips reuse the window colours.
 */
#include "platform/styles.h"

#include <QColor>

namespace {
// One row per style: a Latin-1 name for names() and nine "#rrggbb" strings, each parsed into a
// QColor by palette().
struct Colours {
    const char* name;
    const char* window;
    const char* windowText;
    const char* base;
    const char* text;
    const char* alternateBase;
    const char* button;
    const char* buttonText;
    const char* highlight;
    const char* highlightedText;
};

// Ours, after the look each name suggests: a window colour, its text, edit fields, buttons and selection.
const Colours Table[] = {
    {"Office2003Blue", "#c3daf9", "#000000", "#ffffff", "#000000", "#e3efff", "#9ebff6", "#000000", "#f9cc5d", "#000000"},
    {"Office2003Silver", "#e5e5ee", "#000000", "#ffffff", "#000000", "#f3f3f7", "#c9c8d8", "#000000", "#ffd28e", "#000000"},
    {"Office2003Olive", "#e4ebc8", "#000000", "#ffffff", "#000000", "#f3f6e4", "#b7c68b", "#000000", "#ffc06a", "#000000"},
    {"Office2003Classic", "#d4d0c8", "#000000", "#ffffff", "#000000", "#ece9e2", "#d4d0c8", "#000000", "#0a246a", "#ffffff"},
    {"Office2007Luna", "#bfdbff", "#15428b", "#ffffff", "#000000", "#e4efff", "#d6e8ff", "#15428b", "#ffd86b", "#000000"},
    {"Office2007Obsidian", "#535353", "#ffffff", "#f0f0f0", "#000000", "#dcdcdc", "#6e6e6e", "#ffffff", "#ffbd69", "#000000"},
    {"Office2007Silver", "#dde1e6", "#3b3b3b", "#ffffff", "#000000", "#eef0f3", "#c8ccd4", "#3b3b3b", "#ffd86b", "#000000"},
    {"WindowsXP", "#ece9d8", "#000000", "#ffffff", "#000000", "#f6f5ee", "#f4f3ee", "#000000", "#316ac5", "#ffffff"},
    {"Whidbey", "#f0efe7", "#000000", "#ffffff", "#000000", "#f8f7f3", "#e0dfd6", "#000000", "#c1d2ee", "#000000"},
    {"WindowsVista", "#e9ecf0", "#000000", "#ffffff", "#000000", "#f3f5f7", "#dde3ea", "#000000", "#3399ff", "#ffffff"},
    {"Windows7", "#dfe9f5", "#1e395b", "#ffffff", "#000000", "#eef3fa", "#d5e3f3", "#1e395b", "#3399ff", "#ffffff"},
    {"Windows8", "#f0f0f0", "#000000", "#ffffff", "#000000", "#f7f7f7", "#e1e1e1", "#000000", "#26a0da", "#ffffff"},
    {"Terminal", "#000000", "#00ff00", "#101010", "#00ff00", "#1a1a1a", "#202020", "#00ff00", "#00a000", "#000000"},
    {"Office2010Blue", "#cfddee", "#1e395b", "#ffffff", "#000000", "#e9f0f8", "#dbe6f4", "#1e395b", "#fbdb7f", "#000000"},
    {"Office2010Silver", "#e9edf1", "#3b3b3b", "#ffffff", "#000000", "#f4f6f8", "#dfe3e8", "#3b3b3b", "#fbdb7f", "#000000"},
    {"Office2010Black", "#3b3b3b", "#ffffff", "#e8e8e8", "#000000", "#d2d2d2", "#5a5a5a", "#ffffff", "#fbdb7f", "#000000"},
    {"Office2013White", "#ffffff", "#444444", "#ffffff", "#000000", "#f6f6f6", "#ffffff", "#444444", "#cde6f7", "#000000"},
    {"Office2013LightGray", "#f3f3f3", "#444444", "#ffffff", "#000000", "#f8f8f8", "#e8e8e8", "#444444", "#cde6f7", "#000000"},
    {"Office2013Gray", "#dedede", "#262626", "#ffffff", "#000000", "#ececec", "#c6c6c6", "#262626", "#a4c8e6", "#000000"},
};
// Derived from the array, so adding or removing a row updates both the range check in palette()
// and the list from names().
constexpr int Count = int(sizeof(Table) / sizeof(Table[0]));
}

const QStringList& Styles::names()
{
    // Built once on first call; the static's initialisation is thread-safe, and the reference it
    // returns stays valid for the life of the program.
    static const QStringList list = [] {
        QStringList l;
        for (const Colours& c : Table)
            l << QString::fromLatin1(c.name);
        return l;
    }();
    return list;
}

int Styles::fallbackIndex()
{
    // The fifth row of Table, the one the header names; reordering Table without changing this
    // number would give a different fallback style.
    return 4;
}

QPalette Styles::palette(int index)
{
    // With 19 rows, both palette(-1) and palette(19) use row 4.
    const Colours& c = Table[(index >= 0 && index < Count) ? index : fallbackIndex()];
    // A default QPalette starts from the application's palette, so roles not set below, such as
    // Light, Dark or Link, keep those colours.
    QPalette p;
    const QColor window(QLatin1String(c.window));
    const QColor text(QLatin1String(c.windowText));
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(QLatin1String(c.base)));
    p.setColor(QPalette::AlternateBase, QColor(QLatin1String(c.alternateBase)));
    p.setColor(QPalette::Text, QColor(QLatin1String(c.text)));
    p.setColor(QPalette::Button, QColor(QLatin1String(c.button)));
    p.setColor(QPalette::ButtonText, QColor(QLatin1String(c.buttonText)));
    p.setColor(QPalette::Highlight, QColor(QLatin1String(c.highlight)));
    p.setColor(QPalette::HighlightedText, QColor(QLatin1String(c.highlightedText)));
    // Tooltips take no columns of their own; they repeat the window colour and its text colour.
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    return p;
}
