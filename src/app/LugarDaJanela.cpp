/*
 * Saves the window's rectangle and maximised flag under two settings keys and applies them again
 * at the next start, after checking the rectangle against the screens present now.
 */
#include "app/LugarDaJanela.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace {

const QString chaveGeometria = QStringLiteral("janela/geometria");
const QString chaveMaximizada = QStringLiteral("janela/maximizada");

// Enough of the window's top edge on some screen to take it with the mouse.
bool alcancavel(const QRect& janela) {
    const QRect topo(janela.left(), janela.top(), janela.width(), qMin(janela.height(), 40));
    for (const QScreen* tela : QGuiApplication::screens()) {
        const QRect visivel = tela->availableGeometry().intersected(topo);
        // Example: a window 1120 wide at x = 1800 on a 1920-wide screen shows 120 pixels and
        // passes; at x = 1900 it shows 20, under the 100 needed, and is moved.
        if (visivel.width() >= qMin(janela.width(), 100) && visivel.height() >= qMin(topo.height(), 20)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void LugarDaJanela::restaurar(QWidget* janela) {
    const QSettings settings;
    const QRect guardada = settings.value(chaveGeometria).toRect();
    if (guardada.isValid()) {
        QRect lugar = guardada;
        if (!alcancavel(lugar)) {
            if (const QScreen* tela = QGuiApplication::primaryScreen()) {
                const QRect area = tela->availableGeometry();
                // The minimum size is applied last, so it wins over the screen: 1120x760 on a
                // 1024x768 area, with a minimum of 1080x680, becomes 1080x760.
                lugar.setSize(lugar.size().boundedTo(area.size()).expandedTo(janela->minimumSize()));
                lugar.moveCenter(area.center());
            }
        }
        janela->setGeometry(lugar);
    }
    if (settings.value(chaveMaximizada, false).toBool()) {
        // Added after the geometry is set, so leaving the maximised state returns to that place.
        janela->setWindowState(janela->windowState() | Qt::WindowMaximized);
    }
}

void LugarDaJanela::guardar(const QWidget* janela) {
    QSettings settings;
    // A maximised window keeps the place it had before, for when it is restored.
    const bool maximizada = janela->isMaximized();
    settings.setValue(chaveGeometria, maximizada ? janela->normalGeometry() : janela->geometry());
    settings.setValue(chaveMaximizada, maximizada);
}
