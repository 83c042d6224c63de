#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <set>

class QUndoStack;
class VagasModel;

// The reservation screen's undo and redo ("Desfazer", "Refazer") over the pending edits of a
// VagasModel: each of the administrator's changes of the list (an edit, a bulk edit, an
// import, a discard, a conflict resolved) is one step, which puts the spaces it touched back
// to what they held before, and again to what they held after.
//
// Sending is not undone: once the API accepts an edit, or its request goes out and gets no
// answer (the API may hold it), the step that made it and every step before it are settled,
// and an entry the API accepted never comes back as pending. Steps made after it stay open.
class HistoricoDeAlteracoes : public QObject {
    Q_OBJECT
public:
    explicit HistoricoDeAlteracoes(VagasModel* vagas, QObject* parent = nullptr);

    // Runs `acao`, a change of the pending edits of the spaces `ids`, as one step named
    // `descricao` ("editar Vaga 3"); a change that changed nothing is no step.
    void fazer(const QString& descricao, const QStringList& ids, const std::function<void()>& acao);

    void desfazer();
    void refazer();
    bool podeDesfazer() const;
    bool podeRefazer() const;
    // "Desfazer: editar Vaga 3", or "Nada a desfazer"; "Refazer: descartar alterações", or
    // "Nada a refazer".
    QString textoDesfazer() const;
    QString textoRefazer() const;

    // No steps left (the screen's edits were given up).
    void esvaziar();

Q_SIGNALS:
    // What can be undone or redone changed.
    void mudou();

private:
    // The API accepted entry `numero`: it never comes back, and the step that made it is settled.
    void aceita(quint64 numero);
    // The step that made entry `numero`, and those before, are settled (when it is done).
    void assentar(quint64 numero);
    // Whether the API accepted an entry of the step at `indice` of the stack.
    bool aceitaDoPasso(int indice) const;

    VagasModel* m_vagas;
    QUndoStack* m_pilha;
    // Steps below this index of the stack cannot be undone.
    int m_piso = 0;
    // Entries the API accepted since the stack was last emptied: never pending again.
    std::set<quint64> m_aceitas;
};
