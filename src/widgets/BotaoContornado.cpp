#include "widgets/BotaoContornado.h"

BotaoContornado::BotaoContornado(const QString& texto, QWidget* parent) : QPushButton(texto, parent) {
    setObjectName(QStringLiteral("botaoContornado"));
    setAccessibleName(texto);
    setFixedSize(315, 40);
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(true);
    setStyleSheet(QStringLiteral(
        "QPushButton { color: #8DCBC8; background: white; border: 2px solid #8DCBC8;"
        " border-radius: 15px; font-size: 15px; font-weight: 600; }"
        "QPushButton:hover { background: #F2FAF9; }"
        "QPushButton:focus { background: #E3F3F2; border-color: #0D3B39; }"
        "QPushButton:pressed { background: #D2ECEA; }"));
}
