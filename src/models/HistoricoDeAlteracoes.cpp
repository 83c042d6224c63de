#include "models/HistoricoDeAlteracoes.h"

#include "models/AlteracoesPendentes.h"
#include "models/ConciliacaoDeVagas.h"
#include "models/VagasModel.h"

#include <QUndoCommand>
#include <QUndoStack>

namespace {

// One step: the touched spaces as they were before it and as they were after it, each
// taken when the step is undone or redone (so that what happened to them meanwhile, a read's
// merge, a refusal, goes with them), and the numbers of the entries it made, [primeira, fim).
class Passo : public QUndoCommand {
public:
    Passo(VagasModel* vagas, const std::set<quint64>* aceitas, const QString& descricao,
          AlteracoesPendentes::Retrato antes, quint64 primeira, quint64 fim)
        : QUndoCommand(descricao),
          m_vagas(vagas),
          m_aceitas(aceitas),
          m_antes(std::move(antes)),
          m_primeira(primeira),
          m_fim(fim) {}

    void undo() override {
        m_depois = m_vagas->retratar(m_antes.ids);
        m_vagas->restaurar(m_antes, *m_aceitas);
        m_antes = AlteracoesPendentes::Retrato();
    }
    void redo() override {
        // Pushed after it was done.
        if (m_feito) {
            m_feito = false;
            return;
        }
        m_antes = m_vagas->retratar(m_depois.ids);
        m_vagas->restaurar(m_depois, *m_aceitas);
        m_depois = AlteracoesPendentes::Retrato();
    }

    bool fez(quint64 numero) const { return numero >= m_primeira && numero < m_fim; }
    bool fezAlguma() const { return m_fim > m_primeira; }
    quint64 primeira() const { return m_primeira; }
    quint64 fim() const { return m_fim; }

private:
    VagasModel* m_vagas;
    const std::set<quint64>* m_aceitas;
    AlteracoesPendentes::Retrato m_antes;
    AlteracoesPendentes::Retrato m_depois;
    quint64 m_primeira;
    quint64 m_fim;
    bool m_feito = true;
};

bool mesmo(const std::optional<ParkingSpaceModel>& a, const std::optional<ParkingSpaceModel>& b) {
    return a.has_value() == b.has_value() && (!a || ConciliacaoDeVagas::iguais(*a, *b));
}

// Whether two pictures of the same spaces hold the same.
bool mesmo(const AlteracoesPendentes::Retrato& a, const AlteracoesPendentes::Retrato& b) {
    if (a.numeros != b.numeros || a.marcas.size() != b.marcas.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.registros.size(); ++i) {
        if (!ConciliacaoDeVagas::iguais(a.registros.at(i), b.registros.at(i))) {
            return false;
        }
    }
    for (size_t i = 0; i < a.marcas.size(); ++i) {
        const auto& x = a.marcas.at(i);
        const auto& y = b.marcas.at(i);
        if (x.id != y.id || !mesmo(x.base, y.base) || !mesmo(x.conflito, y.conflito) ||
            x.desconhecida != y.desconhecida || x.recusa != y.recusa) {
            return false;
        }
    }
    return true;
}

}  // namespace

HistoricoDeAlteracoes::HistoricoDeAlteracoes(VagasModel* vagas, QObject* parent)
    : QObject(parent), m_vagas(vagas), m_pilha(new QUndoStack(this)) {
    connect(m_pilha, &QUndoStack::indexChanged, this, &HistoricoDeAlteracoes::mudou);
    connect(m_pilha, &QUndoStack::undoTextChanged, this, &HistoricoDeAlteracoes::mudou);
    connect(m_pilha, &QUndoStack::redoTextChanged, this, &HistoricoDeAlteracoes::mudou);
    connect(m_vagas, &VagasModel::entradaAceita, this, &HistoricoDeAlteracoes::aceita);
    connect(m_vagas, &VagasModel::entradaSemResposta, this, &HistoricoDeAlteracoes::assentar);
}

void HistoricoDeAlteracoes::fazer(const QString& descricao, const QStringList& ids, const std::function<void()>& acao) {
    const AlteracoesPendentes& pendentes = m_vagas->pendentes();
    AlteracoesPendentes::Retrato antes = m_vagas->retratar(ids);
    const quint64 geracao = pendentes.geracao();
    const quint64 primeira = pendentes.proximoNumero();
    acao();
    // Resolving a conflict changes the entries in place, without counting as a new list.
    if (pendentes.geracao() == geracao && mesmo(antes, m_vagas->retratar(ids))) {
        return;
    }
    m_pilha->push(new Passo(m_vagas, &m_aceitas, descricao, std::move(antes), primeira, pendentes.proximoNumero()));
}

bool HistoricoDeAlteracoes::podeDesfazer() const {
    return m_pilha->index() > m_piso;
}

bool HistoricoDeAlteracoes::podeRefazer() const {
    return m_pilha->canRedo();
}

void HistoricoDeAlteracoes::desfazer() {
    if (podeDesfazer()) {
        m_pilha->undo();
    }
}

void HistoricoDeAlteracoes::refazer() {
    if (!podeRefazer()) {
        return;
    }
    m_pilha->redo();
    // A step undone while its request was on its way, and accepted all the same: the API holds
    // what it did, and done again it is settled like any other.
    if (aceitaDoPasso(m_pilha->index() - 1)) {
        m_piso = m_pilha->index();
        Q_EMIT mudou();
    }
}

bool HistoricoDeAlteracoes::aceitaDoPasso(int indice) const {
    const auto* passo = static_cast<const Passo*>(m_pilha->command(indice));
    const auto aceita = m_aceitas.lower_bound(passo->primeira());
    return aceita != m_aceitas.end() && *aceita < passo->fim();
}

QString HistoricoDeAlteracoes::textoDesfazer() const {
    return podeDesfazer() ? QStringLiteral("Desfazer: ") + m_pilha->undoText() : QStringLiteral("Nada a desfazer");
}

QString HistoricoDeAlteracoes::textoRefazer() const {
    return podeRefazer() ? QStringLiteral("Refazer: ") + m_pilha->redoText() : QStringLiteral("Nada a refazer");
}

void HistoricoDeAlteracoes::esvaziar() {
    m_pilha->clear();
    m_piso = 0;
    m_aceitas.clear();
    Q_EMIT mudou();
}

void HistoricoDeAlteracoes::aceita(quint64 numero) {
    if (m_pilha->count() == 0) {
        return;
    }
    m_aceitas.insert(numero);
    assentar(numero);
}

void HistoricoDeAlteracoes::assentar(quint64 numero) {
    // The steps' entries are numbered in the order of the stack: the one that made it is found
    // from the top down among those done.
    for (int i = m_pilha->index() - 1; i >= m_piso; --i) {
        const auto* passo = static_cast<const Passo*>(m_pilha->command(i));
        if (passo->fez(numero)) {
            m_piso = i + 1;
            Q_EMIT mudou();
            return;
        }
        if (passo->fezAlguma() && passo->primeira() < numero) {
            return;  // made before the first step still open
        }
    }
}
