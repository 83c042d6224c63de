// The yardstick of bench-startup: an empty Qt window of the program's initial size that
// reports its first paint the same way the program does (TUVIRA_REPORT_FIRST_PAINT=1).

#include "app/FirstPaintReporter.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(1120, 760);
    FirstPaintReporter::installIfAsked(&window);
    window.show();
    return QApplication::exec();
}
