// The yardstick of bench-startup: an empty Qt window of the program's initial size. It is
// linked with FirstPaintReporter.cpp, as the benchmark's copy of the program is.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(1120, 760);
    window.show();
    return QApplication::exec();
}
