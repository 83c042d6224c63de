#include "app/AllocatorTuning.h"
#include "app/MyApp.h"
#include "app/SetupLocator.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char* argv[]) {
    tuneAllocator();
    setupLocator();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tuvira-admin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tuvira Admin"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    MyApp window;
    window.show();
    return QApplication::exec();
}
