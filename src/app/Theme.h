#pragma once

#include <QColor>

// Colours shared by every screen.
namespace Theme {
// 0xFF8DCBC8: the top bar, the side menu's header, the login button, outlines, links, headings.
inline QColor accent() { return QColor::fromRgba(0xFF8DCBC8u); }
inline QString accentCss() { return QStringLiteral("#8DCBC8"); }
}  // namespace Theme
