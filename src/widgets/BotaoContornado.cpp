/*
 * Fixes the button's size, keyboard behaviour and look once, in its constructor.
 */
#include "widgets/BotaoContornado.h"

#include "app/Theme.h"

BotaoContornado::BotaoContornado(const QString& texto, QWidget* parent) : QPushButton(texto, parent) {
    setObjectName(QStringLiteral("botaoContornado"));
    setAccessibleName(texto);
    setFixedSize(315, 40);
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(true);
    // Both %1 places take the accent colour. The state rules are appended after arg() has run, so
    // it leaves their text alone.
    setStyleSheet(QStringLiteral("QPushButton { color: %1; background: white; border: 2px solid %1;"
                                 " border-radius: 15px; font-size: 15px; font-weight: 600; }")
                      .arg(Theme::accentCss()) +
                  Theme::outlinedButtonStatesCss(QStringLiteral("QPushButton")));
}
