#pragma once

class QWidget;

// The window's size and position between runs, in the user's settings (QSettings of the
// program's organisation and name): kept when the window closes, given back when it opens.
// A place that no screen shows any more (a monitor unplugged, a smaller desktop) gives way to
// the middle of the primary screen, in the kept size as far as that screen allows.
class LugarDaJanela {
public:
    // Before the window is first shown.
    static void restaurar(QWidget* janela);
    // When the window closes.
    static void guardar(const QWidget* janela);
};
