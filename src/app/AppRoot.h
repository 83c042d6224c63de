#pragma once

#include <QWidget>

#include <functional>

class MessageBar;
class NavigationStack;

// An application root: a navigation stack whose first screen comes from `firstScreen`, and
// the message bar host over it. The window has one; the prize screen brings its own.
class AppRoot : public QWidget {
    Q_OBJECT
public:
    explicit AppRoot(const std::function<QWidget*()>& firstScreen, QWidget* parent = nullptr);

    NavigationStack* stack() const { return m_stack; }
    MessageBar* messageBar() const { return m_messageBar; }

    // The application root nearest to `widget` (the widget itself when it is one).
    static AppRoot* of(const QWidget* widget);

    // The outermost application root of `widget`'s window.
    static AppRoot* raiz(const QWidget* widget);

    // Edits not yet saved on every screen under this root (inner roots included): the sum of
    // the property "alteracoesPendentes" of the screens that have it.
    int alteracoesNaoSalvas() const;
    // Drops them: each such screen's slot "descartarAlteracoesPendentes" runs.
    void descartarAlteracoesNaoSalvas();
    // "Há 1 alteração não salva." or "Há N alterações não salvas.", then `pergunta`.
    static QString textoDaPergunta(int quantas, const QString& pergunta);

Q_SIGNALS:
    // The question before closing with unsaved edits is open (tests answer it).
    void perguntaDeFechamento(QWidget* pergunta);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Closing the window while edits are unsaved asks first; the administrator may stay.
    void closeEvent(QCloseEvent* event) override;

private:
    NavigationStack* m_stack;
    MessageBar* m_messageBar;
};
