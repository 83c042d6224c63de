#pragma once

#include <QLineEdit>

class EditableText;

// A single-line input with an outline and a floating label: the label stands inside the
// outline while the input is empty and unfocused, and sits up in the outline's top edge
// when the input holds text or has the focus. The text lives in the screen's EditableText.
// Enter submits nothing.
class CampoComRotulo : public QLineEdit {
    Q_OBJECT
public:
    CampoComRotulo(const QString& rotulo, EditableText* value, QWidget* parent = nullptr);

    QString rotulo() const { return m_rotulo; }
    // True while the label sits in the outline's top edge.
    bool rotuloFlutuando() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QRectF contorno() const;
    QFont fonteFlutuante() const;

    QString m_rotulo;
};
