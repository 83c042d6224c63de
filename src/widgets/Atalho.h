#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>

class QShortcut;
class QWidget;

// A keyboard shortcut of a screen: it acts while its owner shows in the active window, and
// never while a dialog is open over that window, whether the dialog is a window of its own or
// a layer over the window (as "Editar Vaga" is), which the toolkit's shortcut contexts do not
// see.
class Atalho {
public:
    static QShortcut* criar(const QKeySequence& teclas, QWidget* dono, std::function<void()> acao,
                            Qt::ShortcutContext contexto = Qt::WindowShortcut);

    // Whether a dialog is open over `widget`'s window.
    static bool dialogoAberto(const QWidget* widget);

    // The keys as tooltips and descriptions name them ("Ctrl+S").
    static QString texto(const QKeySequence& teclas);
};
