// A second yardstick of bench-startup: the minimal window with one line of text in a label.
// Any screen with text pays for the fonts (fontconfig, FreeType, HarfBuzz and the font files)
// before its first paint; this window shows what that alone costs beside the empty one.

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Reserve, Conserve, Descubra"), &window));
    window.resize(1120, 760);
    window.show();
    return QApplication::exec();
}
