#include "app/AllocatorTuning.h"
#include "app/BuiltInPicture.h"
#include "app/MyApp.h"
#include "app/SetupLocator.h"
#include "app/TraducoesDoQt.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>

int main(int argc, char* argv[]) {
    tuneAllocator();
    setupLocator();
    QApplication app(argc, argv);
    // With the application name, where the user's settings go (~/.config/Tuvira/tuvira-admin.conf).
    QApplication::setOrganizationName(QStringLiteral("Tuvira"));
    QApplication::setApplicationName(QStringLiteral("tuvira-admin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tuvira Admin"));
    // Before the first widget, so that the toolkit's dialogs, buttons and menus are in
    // Portuguese from the start.
    TraducoesDoQt::instalar(app);
    // The desktop matches the window to br.com.tuvira.Admin.desktop and shows that entry's
    // icon from the icon theme. The window also carries the same icon, built in at two small
    // sizes, for window managers that look no further. Looking it up in the theme here, or
    // handing QIcon the files to guess their format, would load every image plugin before
    // the login screen is shown.
    QGuiApplication::setDesktopFileName(QStringLiteral("br.com.tuvira.Admin"));
    QIcon windowIcon;
    windowIcon.addPixmap(BuiltInPicture::load(QStringLiteral(":/assets/images/janela-32.png")));
    windowIcon.addPixmap(BuiltInPicture::load(QStringLiteral(":/assets/images/janela-64.png")));
    QApplication::setWindowIcon(windowIcon);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    MyApp window;
    window.show();
    return QApplication::exec();
}
