#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class QPushButton;
class QFrame;

// The side menu of the administrator screens: slides over the left part of its screen and
// dims the rest. Under the header "Outras Páginas" it lists three entries; choosing one
// pushes a new instance of its screen on the nearest navigation stack. An entry marked
// `signOut` first removes the stored token and waits for that; when screens of the window
// hold edits not yet saved, it asks first and, once confirmed, drops them. A click outside the panel,
// or Escape, closes the menu without a choice.
class MenuLateral : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        QString label;
        std::function<QWidget*()> create;
        bool signOut = false;
    };

    MenuLateral(QList<Entry> entries, QWidget* parent);

    void open();
    void close();
    bool isOpen() const { return isVisible(); }

    QStringList labels() const;
    // Runs entry `index` as a click on it would.
    void choose(int index);

    static constexpr int panelWidth = 304;

Q_SIGNALS:
    void chosen(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Shift+Tab stay among the entries while the menu is open.
    bool focusNextPrevChild(bool next) override;

private:
    void signOutThenPush(int index);
    // "Sair": with edits not yet saved anywhere in the window, asks "Sair mesmo assim?" first.
    void sairPerguntando(const std::function<QWidget*()>& create);
    void buildPanel();

    QList<Entry> m_entries;
    QFrame* m_panel;
    QList<QPushButton*> m_buttons;
    bool m_panelBuilt = false;
};
