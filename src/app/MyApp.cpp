/*
 * Builds the main window around the login screen and ties its saved place to opening and closing.
 */
#include "app/MyApp.h"

#include "app/LugarDaJanela.h"
#include "pages/login/Login.h"

#include <QCloseEvent>
#include <QIcon>

MyApp::MyApp(QWidget* parent) : AppRoot([] { return new Login; }, parent) {
    setWindowTitle(QStringLiteral("Tuvira Admin"));
    setMinimumSize(1080, 680);
    resize(1120, 760);
    // Comes last: a saved place replaces the default size, and restaurar() reads the minimum set
    // above.
    LugarDaJanela::restaurar(this);
}

void MyApp::closeEvent(QCloseEvent* event) {
    // Unsaved edits may keep the window open.
    AppRoot::closeEvent(event);
    if (event->isAccepted()) {
        LugarDaJanela::guardar(this);
    }
}
