#pragma once

#include <QObject>
#include <QString>

// An editable text value: owned by a screen's state, shown and edited by one input. The
// input writes every edit into it; the state reads text() when it acts.
class EditableText : public QObject {
    Q_OBJECT
public:
    explicit EditableText(QObject* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    void clear() { setText(QString()); }

Q_SIGNALS:
    void textChanged(const QString& text);

private:
    QString m_text;
};
