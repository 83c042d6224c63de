#include "app/AllocatorTuning.h"
#include "app/MyApp.h"
#include "app/SetupLocator.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>

int main(int argc, char* argv[]) {
    tuneAllocator();
    setupLocator();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tuvira-admin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tuvira Admin"));
    // The desktop matches the window to br.com.tuvira.Admin.desktop; its icon comes from the
    // icon theme, or from the logo built into the program when the theme has none.
    QGuiApplication::setDesktopFileName(QStringLiteral("br.com.tuvira.Admin"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("br.com.tuvira.Admin"),
                                                 QIcon(QStringLiteral(":/assets/images/logoTuvira1.png"))));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    MyApp window;
    window.show();
    return QApplication::exec();
}
