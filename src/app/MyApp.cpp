#include "app/MyApp.h"

#include "pages/login/Login.h"

#include <QIcon>

MyApp::MyApp(QWidget* parent) : AppRoot([] { return new Login; }, parent) {
    setWindowTitle(QStringLiteral("Tuvira Admin"));
    setMinimumSize(1080, 680);
    resize(1120, 760);
}
