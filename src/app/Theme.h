#pragma once

#include <QColor>
#include <QString>

// Colours shared by every screen.
namespace Theme {
// 0xFF8DCBC8: the top bar, the side menu's header, the login button, outlines, links, headings.
inline QColor accent() { return QColor::fromRgba(0xFF8DCBC8u); }
inline QString accentCss() { return QStringLiteral("#8DCBC8"); }

// Colours of our own choosing, each at least 4.5:1 against the backgrounds it is drawn on.
// 0xFF0D3B39: the keyboard focus ring, 12.3:1 on white and 6.8:1 on the accent colour.
inline QColor focusRing() { return QColor::fromRgba(0xFF0D3B39u); }
inline QString focusRingCss() { return QStringLiteral("#0D3B39"); }
// 0xFF2B6E6A: text of the dialog's buttons on white (5.9:1), and the fill behind white text
// of the reservation screen's save button (5.9:1).
inline QString strongAccentCss() { return QStringLiteral("#2B6E6A"); }
// The outlined buttons in the accent colour (the form cards' button, the prize screen's buttons):
// their light backgrounds while hovered, focused and pressed, and the focus ring as the border
// of the focused one, for the buttons `selector` names ("QPushButton" in a button's own sheet).
inline QString outlinedButtonStatesCss(const QString& selector) {
    return QStringLiteral("%1:hover { background: #F2FAF9; }"
                          "%1:focus { border: 2px solid %2; background: #E3F3F2; }"
                          "%1:pressed { background: #D2ECEA; }")
        .arg(selector, focusRingCss());
}
// 0xFF757575: hints in text boxes and secondary texts on white (4.6:1).
inline QColor hint() { return QColor::fromRgba(0xFF757575u); }
}  // namespace Theme
