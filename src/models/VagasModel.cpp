/*
 * Holds a location's spaces in two layers: m_confirmadas, the values the API is known to hold, and
 * m_pendentes, the edits laid over them; mostrada picks what a row shows. Lists come in through
 * carregar, as a reset, or atualizar, as a merge; edits come in through editar, and aceitar,
 * recusar, desconhecer and descartar settle or mark them. Vectors with one element per row carry
 * the marks and have to change size together with m_confirmadas. m_aceitas numbers acceptances and
 * lost requests, which lets a read be told apart as older or newer than them. m_resumo counts the
 * values shown.
 */
#include "models/VagasModel.h"

#include "models/ConciliacaoDeVagas.h"
#include "models/OrdemDasVagas.h"
#include "models/ParkingSpaceKind.h"

#include <QSet>
#include <QTimer>

#include <algorithm>

namespace {

// Rows cheaper to show again with a reset than by inserting or removing them one run at a
// time (each run moves every row after it, in the model and in the proxy above it).
constexpr qsizetype maisQueUmaTroca = 1000;

// The fingerprint of a whole record. atualizar takes a record with the same fingerprint at the
// same place of the reply as unchanged without comparing it, so a field left out here could change
// unnoticed.
size_t impressao(const ParkingSpaceModel& vaga) {
    return qHashMulti(0x7475766972617631u, vaga.id(), vaga.floor(), vaga.name(), vaga.isOccupied(), vaga.type());
}

}  // namespace

VagasModel::VagasModel(QObject* parent) : QAbstractListModel(parent), m_preparo(new QTimer(this)) {
    m_preparo->setInterval(0);
    connect(m_preparo, &QTimer::timeout, this, &VagasModel::prepararImpressoes);
}

// Ends a preparation under way too, as its fingerprints belong to rows that may be about to move.
// With m_impressoes empty, the next atualizar finds its records by id.
void VagasModel::esquecerOrdemDaResposta() {
    m_impressoes.clear();
    m_linhaNaLeitura.clear();
    m_impressoesEmPreparo = std::vector<size_t>();
    m_preparo->stop();
}

// Takes the position in the reply of each row and stores the inverse, the row of each position:
// {2, 0, 1} becomes {1, 2, 0}. It has to come after the list is in place, since trocarLista
// forgets the order. A size other than the list's, or a position out of range, leaves nothing
// remembered, which only costs speed.
void VagasModel::lembrarOrdemDaResposta(std::vector<int> posicoes) {
    esquecerOrdemDaResposta();
    const size_t quantas = static_cast<size_t>(m_confirmadas.size());
    if (posicoes.size() != quantas || quantas == 0) {
        return;
    }
    m_linhaNaLeitura.assign(quantas, -1);
    for (size_t linha = 0; linha < quantas; ++linha) {
        const int posicao = posicoes[linha];
        if (posicao < 0 || static_cast<size_t>(posicao) >= quantas) {
            m_linhaNaLeitura.clear();
            return;
        }
        m_linhaNaLeitura[static_cast<size_t>(posicao)] = static_cast<int>(linha);
    }
    // Filled apart from m_impressoes until complete, because atualizar takes a full-sized
    // m_impressoes as ready for use.
    m_impressoesEmPreparo.assign(quantas, 0);
    m_preparadas = 0;
    m_preparo->start();
}

// Goes through the confirmed records in the order of the reply, not of the rows, so that the next
// reply can be compared position by position.
void VagasModel::prepararImpressoes() {
    // A piece small enough not to hold the window up.
    constexpr size_t porVez = 8192;
    const size_t quantas = m_impressoesEmPreparo.size();
    // 20000 records take three timeouts, which end at 8192, 16384 and 20000.
    const size_t ate = std::min(quantas, m_preparadas + porVez);
    for (; m_preparadas < ate; ++m_preparadas) {
        const int linha = m_linhaNaLeitura[m_preparadas];
        m_impressoesEmPreparo[m_preparadas] = impressao(m_confirmadas.at(linha));
    }
    if (m_preparadas == quantas) {
        m_preparo->stop();
        m_impressoes = std::move(m_impressoesEmPreparo);
        m_impressoesEmPreparo = std::vector<size_t>();
    }
}

// The mark is the latest number given out so far: a load that begins at 5 may bring values from
// before acceptance 6, which is then applied to its reply. A mark has to come back through
// carregar, atualizar or cargaSemLista, or the acceptances after it are kept on.
quint64 VagasModel::comecarCarga() {
    m_cargas.insert(m_aceitas);
    return m_aceitas;
}

void VagasModel::lembrarAceita(const ParkingSpaceModel& vaga) {
    // Without a load under way no awaited reply can be older than this acceptance, so nothing is
    // kept and no number is used up.
    if (!m_cargas.empty()) {
        m_aceitasDuranteCargas.push_back(Aceita{++m_aceitas, vaga});
    }
}

void VagasModel::cargaSemLista(quint64 marca) {
    encerrarCarga(marca);
}

void VagasModel::encerrarCarga(quint64 marca) {
    if (const auto carga = m_cargas.find(marca); carga != m_cargas.end()) {
        m_cargas.erase(carga);
    }
    // What no load under way can be older than is in the shown list already, or will be read
    // afresh by the next load.
    const quint64 maisAntiga = m_cargas.empty() ? m_aceitas : *m_cargas.begin();
    // With loads begun at 5 and 7, the end of the first drops acceptances 6 and 7 and keeps 8,
    // which the second may not have seen.
    std::erase_if(m_aceitasDuranteCargas, [maisAntiga](const Aceita& a) { return a.numero <= maisAntiga; });
}

// Brings a reply up to date with the acceptances numbered after marca. The hash points into
// m_aceitasDuranteCargas, which must not change meanwhile. An accepted space that the reply lacks
// is not added.
void VagasModel::aplicarAceitasDepois(QList<ParkingSpaceModel>& vagas, quint64 marca) const {
    QHash<QString, const ParkingSpaceModel*> aceitas;
    for (const Aceita& aceita : m_aceitasDuranteCargas) {
        if (aceita.numero > marca) {
            aceitas.insert(aceita.vaga.id(), &aceita.vaga);  // the later one wins
        }
    }
    if (aceitas.isEmpty()) {
        return;
    }
    // Written only where an acceptance applies: a list that the caller shares is copied then,
    // not for reading it.
    for (qsizetype i = 0; i < vagas.size(); ++i) {
        if (const auto aceita = aceitas.constFind(vagas.at(i).id()); aceita != aceitas.cend()) {
            vagas[i] = **aceita;
        }
    }
}

void VagasModel::carregar(QList<ParkingSpaceModel> vagas, std::optional<quint64> marca) {
    if (marca) {
        // The acceptances are applied first, since encerrarCarga drops those that only this load
        // was holding.
        aplicarAceitasDepois(vagas, *marca);
        encerrarCarga(*marca);
    }
    beginResetModel();
    trocarLista(std::move(vagas));
    // Reconciling and counting come before endResetModel, so that views and the filter find
    // finished marks and values when they read the new list.
    const bool conciliou = conciliarPendentes(nullptr, marca);
    recontar();
    endResetModel();
    Q_EMIT resumoAlterado();
    if (conciliou) {
        Q_EMIT pendentesAlterados();
    }
}

// Replaces the list and rebuilds or clears what is kept per row; both callers wrap it in a model
// reset. The pending edits stay and find their rows again by id. The marks of changed rows are
// lost, so atualizar sets them again afterwards.
void VagasModel::trocarLista(QList<ParkingSpaceModel> vagas) {
    m_confirmadas = std::move(vagas);
    m_linhas = QHash<QString, int>();
    m_indexado = false;
    m_pendente.assign(static_cast<size_t>(m_confirmadas.size()), 0);
    if (!m_pendentes.isEmpty()) {
        for (qsizetype i = 0; i < m_confirmadas.size(); ++i) {
            m_pendente[static_cast<size_t>(i)] = m_pendentes.pendente(m_confirmadas.at(i).id());
        }
    }
    m_alterada.assign(static_cast<size_t>(m_confirmadas.size()), 0);
    m_alteradas = 0;
    esquecerOrdemDaResposta();
    m_aceitaDesdeALeitura.assign(static_cast<size_t>(m_confirmadas.size()), 0);
    m_carregado = true;
}

// Holds each pending edit against the confirmed value of its space and returns whether conciliar
// reported a change for any. The edit of a space outside the list is passed over and kept. `mudou`
// may be null when the whole list is being reset; else it needs one element per row. Signals for
// rows, counts and edits are left to the caller.
bool VagasModel::conciliarPendentes(std::vector<char>* mudou, std::optional<quint64> marca) {
    if (m_pendentes.isEmpty()) {
        return false;
    }
    bool algum = false;
    for (const QString& id : m_pendentes.ids()) {
        const int linha = linhaDe(id);
        const quint64 semResposta = m_pendentes.desconhecida(id);
        // A request lost at number 6 is not judged by a read that began at 5, but is by one that
        // begins at 6. Numbers missing from m_semRespostaDesde count as 0 and hold nothing back.
        if (semResposta && marca && m_semRespostaDesde.value(semResposta, 0) > *marca) {
            continue;  // read before the request was lost: the next read tells
        }
        if (linha < 0 || !m_pendentes.conciliar(id, m_confirmadas.at(linha))) {
            continue;
        }
        if (semResposta && !m_pendentes.registro(semResposta)) {
            // The request that got no answer was applied: an acceptance like any other, which
            // a load that began before it must not undo.
            lembrarAceita(m_confirmadas.at(linha));
            Q_EMIT entradaAceita(semResposta);
        }
        algum = true;
        m_pendente[static_cast<size_t>(linha)] = m_pendentes.pendente(id);
        if (mudou) {
            (*mudou)[static_cast<size_t>(linha)] = 1;
        }
    }
    return algum;
}

// Sends one dataChanged per run of marked rows: {0, 1, 1, 0, 1} gives rows 1 to 2, then row 4.
void VagasModel::sinalizar(const std::vector<char>& mudou) {
    const int linhas = static_cast<int>(mudou.size());
    for (int i = 0; i < linhas;) {
        if (!mudou[static_cast<size_t>(i)]) {
            ++i;
            continue;
        }
        int fim = i;
        while (fim + 1 < linhas && mudou[static_cast<size_t>(fim + 1)]) {
            ++fim;
        }
        Q_EMIT dataChanged(index(i), index(fim));
        i = fim + 1;
    }
}

// Merges a new read into the list. Each record of the reply is matched to a row by fingerprint, by
// remembered position or by id, and the row is ticked off in `vista`; rows left unticked are gone
// from the location. Then the list is either reset or changed by removing, inserting and
// signalling rows, and the pending edits are reconciled last, against the new values.
void VagasModel::atualizar(QList<ParkingSpaceModel> vagas, quint64 marca) {
    aplicarAceitasDepois(vagas, marca);
    encerrarCarga(marca);
    const qsizetype antes = m_confirmadas.size();
    // Rows to show again: those whose value or marks change, and those marked by the read before.
    std::vector<char> mudou(m_alterada);
    std::vector<char> vista(static_cast<size_t>(antes), 0);
    std::fill(m_alterada.begin(), m_alterada.end(), 0);
    m_alteradas = 0;
    bool algumValor = false;
    bool renomeada = false;
    QList<ParkingSpaceModel> novas;
    const size_t quantas = static_cast<size_t>(vagas.size());
    // False while the fingerprints are still being prepared, after rows have moved, or when the
    // reply has another length; records are then looked up by id.
    const bool comAtalho = m_impressoes.size() == quantas;
    std::vector<size_t> impressoes(quantas);
    std::vector<int> linhasDaLeitura(quantas, -1);
    for (size_t posicao = 0; posicao < quantas; ++posicao) {
        const ParkingSpaceModel& vaga = vagas.at(static_cast<qsizetype>(posicao));
        impressoes[posicao] = impressao(vaga);
        if (comAtalho && impressoes[posicao] == m_impressoes[posicao]) {
            // The same record at the same place as in the read before.
            const int linha = m_linhaNaLeitura[posicao];
            const auto i = static_cast<size_t>(linha);
            // After an acceptance the row may no longer hold what the last read brought, so an
            // equal fingerprint may only mean that the reply repeats the older value. Such a
            // record is compared in full below.
            if (!vista[i] && !m_aceitaDesdeALeitura[i]) {
                vista[i] = 1;
                linhasDaLeitura[posicao] = linha;
                continue;
            }
        }
        // A changed record is most often still the same space at the same place.
        const int naLeitura = comAtalho ? m_linhaNaLeitura[posicao] : -1;
        // Trying the remembered row first spares linhaDe, whose first call after rows have moved
        // indexes the whole list.
        const int linha = naLeitura >= 0 && m_confirmadas.at(naLeitura).id() == vaga.id() ? naLeitura : linhaDe(vaga.id());
        // What a read adds or changes is kept with texts of its own: the rest of that read's
        // block of texts goes with the read (see TextArena).
        if (linha < 0) {
            novas.append(vaga.detached());
            continue;
        }
        const auto i = static_cast<size_t>(linha);
        if (vista[i]) {
            continue;  // the same id twice in one reply: the first stands
        }
        vista[i] = 1;
        linhasDaLeitura[posicao] = linha;
        const ParkingSpaceModel& atual = m_confirmadas.at(linha);
        if (ConciliacaoDeVagas::iguais(atual, vaga)) {
            continue;
        }
        // Our own edit reaching the API ahead of its answer is no one else's change.
        const ParkingSpaceModel* ultima = m_pendente[i] ? m_pendentes.ultima(vaga.id()) : nullptr;
        // With floor 3 as the last pending edit, a read that brings that very record updates the
        // confirmed value without a mark; one that brings floor 4 is marked.
        if (!ultima || !ConciliacaoDeVagas::iguais(*ultima, vaga)) {
            m_alterada[i] = 1;
            ++m_alteradas;
        }
        // Compared before the assignment below, as `atual` refers to the row that it overwrites.
        renomeada = renomeada || atual.name() != vaga.name();
        m_confirmadas[linha] = vaga.detached();
        mudou[i] = 1;
        algumValor = true;
    }
    vagas = QList<ParkingSpaceModel>();
    // Together with the new spaces this decides how the list changes: 700 gone and 400 new, 1100
    // in all, mean a reset; 600 and 400, exactly 1000, do not.
    const qsizetype removidas = std::count(vista.cbegin(), vista.cend(), char(0));
    m_alteradas += static_cast<int>(novas.size());
    std::fill(m_aceitaDesdeALeitura.begin(), m_aceitaDesdeALeitura.end(), 0);
    // Forgotten in either case: this also stops a preparation for the read before, which could
    // otherwise replace the fingerprints stored next.
    esquecerOrdemDaResposta();
    if (removidas == 0 && novas.isEmpty()) {
        m_impressoes = std::move(impressoes);
        m_linhaNaLeitura = std::move(linhasDaLeitura);
    }
    // Else rows move: the next read looks every id up, and remembers again.

    if (removidas + novas.size() > maisQueUmaTroca) {
        // Too many rows come and go to move them run by run: the list is shown afresh, with
        // its marks.
        QSet<QString> alteradas;
        // The marks are carried over by id, since the sort gives the spaces new rows and
        // trocarLista clears m_alterada and m_alteradas.
        QList<ParkingSpaceModel> lista;
        lista.reserve(antes - removidas + novas.size());
        for (qsizetype i = 0; i < antes; ++i) {
            if (vista[static_cast<size_t>(i)]) {
                if (m_alterada[static_cast<size_t>(i)]) {
                    alteradas.insert(m_confirmadas.at(i).id());
                }
                lista.append(m_confirmadas.at(i));
            }
        }
        for (const ParkingSpaceModel& nova : std::as_const(novas)) {
            alteradas.insert(nova.id());
        }
        lista.append(std::move(novas));
        OrdemDasVagas::ordenar(lista);
        const int quantas = m_alteradas;
        beginResetModel();
        trocarLista(std::move(lista));
        for (qsizetype i = 0; i < m_confirmadas.size(); ++i) {
            m_alterada[static_cast<size_t>(i)] = alteradas.contains(m_confirmadas.at(i).id());
        }
        m_alteradas = quantas;
        conciliarPendentes(nullptr, marca);
        recontar();
        endResetModel();
        Q_EMIT resumoAlterado();
        Q_EMIT pendentesAlterados();
        Q_EMIT leituraAplicada(m_alteradas);
        return;
    }

    // Spaces gone from the location, from the last run up.
    for (qsizetype fim = antes - 1; fim >= 0;) {
        if (vista[static_cast<size_t>(fim)]) {
            --fim;
            continue;
        }
        // Going from the bottom up keeps the lower indexes of `vista` valid, which is not cut
        // along with the rows: {1, 0, 0, 1, 0} removes row 4, then rows 1 to 2.
        qsizetype inicio = fim;
        while (inicio > 0 && !vista[static_cast<size_t>(inicio - 1)]) {
            --inicio;
        }
        beginRemoveRows(QModelIndex(), static_cast<int>(inicio), static_cast<int>(fim));
        m_confirmadas.remove(inicio, fim - inicio + 1);
        // Cut before endRemoveRows, whose listeners may ask for data and need each mark at its own
        // row. The index by id is dropped before it for the same reason.
        for (std::vector<char>* porLinha : {&m_pendente, &m_alterada, &m_aceitaDesdeALeitura, &mudou}) {
            porLinha->erase(porLinha->begin() + inicio, porLinha->begin() + fim + 1);
        }
        m_indexado = false;
        endRemoveRows();
        fim = inicio - 1;
    }

    // Spaces new to the location, each at its place in the grid's order.
    if (!novas.isEmpty()) {
        OrdemDasVagas::ordenar(novas);
        const auto antesDe = [](const ParkingSpaceModel& a, const ParkingSpaceModel& b) {
            return OrdemDasVagas::compareParkingSpaces(a, b) < 0;
        };
        for (ParkingSpaceModel& nova : novas) {
            // upper_bound places a new space after those with an equal name; as the new ones are
            // sorted already, equal names among them keep their order.
            const auto onde = std::upper_bound(m_confirmadas.cbegin(), m_confirmadas.cend(), nova, antesDe);
            const qsizetype linha = onde - m_confirmadas.cbegin();
            const QString id = nova.id();
            beginInsertRows(QModelIndex(), static_cast<int>(linha), static_cast<int>(linha));
            m_confirmadas.insert(linha, std::move(nova));
            m_pendente.insert(m_pendente.begin() + linha, m_pendentes.pendente(id));
            m_alterada.insert(m_alterada.begin() + linha, 1);
            m_aceitaDesdeALeitura.insert(m_aceitaDesdeALeitura.begin() + linha, 0);
            // Zero, as the insertion itself shows the row; the element keeps `mudou` in step with
            // the rows for conciliarPendentes and sinalizar.
            mudou.insert(mudou.begin() + linha, 0);
            m_indexado = false;
            endInsertRows();
        }
    }

    const bool conciliou = conciliarPendentes(&mudou, marca);
    // Sent ahead of dataChanged: VagasFiltradas takes in the new names on this signal and then
    // filters the changed rows by them.
    if (renomeada) {
        Q_EMIT nomesAlterados();
    }
    sinalizar(mudou);
    if (algumValor || conciliou || removidas > 0 || !novas.isEmpty()) {
        recontar();
        Q_EMIT resumoAlterado();
    }
    if (conciliou) {
        Q_EMIT pendentesAlterados();
    }
    Q_EMIT leituraAplicada(m_alteradas);
}

// Forgets the list but neither the pending edits nor the loads under way; trocarLista marks the
// edits again when their spaces come back. A loaded list that is empty is cleared as well, because
// m_carregado tells it from no list at all.
void VagasModel::limpar() {
    if (!m_carregado && m_confirmadas.isEmpty()) {
        return;
    }
    beginResetModel();
    m_confirmadas = QList<ParkingSpaceModel>();
    m_pendente = std::vector<char>();
    m_alterada = std::vector<char>();
    m_alteradas = 0;
    esquecerOrdemDaResposta();
    // clear() in esquecerOrdemDaResposta may keep the memory of these two vectors; fresh ones give
    // it back.
    m_impressoes = std::vector<size_t>();
    m_linhaNaLeitura = std::vector<int>();
    m_aceitaDesdeALeitura = std::vector<char>();
    m_linhas = QHash<QString, int>();
    m_indexado = false;
    m_carregado = false;
    m_resumo = ResumoDeOcupacao();
    endResetModel();
    Q_EMIT resumoAlterado();
}

// Counts what the rows show, pending edits included. Single edits avoid this pass over the list by
// taking the old value out and putting the new one in.
void VagasModel::recontar() {
    m_resumo = ResumoDeOcupacao();
    for (int i = 0; i < m_confirmadas.size(); ++i) {
        m_resumo.adicionar(mostrada(i));
    }
}

int VagasModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_confirmadas.size());
}

// m_pendente spares rows without an edit the lookup by id. The reference leads into the list or
// the pending edits and must not be used after either changes.
const ParkingSpaceModel& VagasModel::mostrada(int linha) const {
    const ParkingSpaceModel& confirmada = m_confirmadas.at(linha);
    if (m_pendente[static_cast<size_t>(linha)]) {
        if (const ParkingSpaceModel* ultima = m_pendentes.ultima(confirmada.id())) {
            return *ultima;
        }
    }
    return confirmada;
}

QList<ParkingSpaceModel> VagasModel::mostradas() const {
    if (m_pendentes.isEmpty()) {
        return m_confirmadas;  // shared, not copied
    }
    QList<ParkingSpaceModel> lista;
    lista.reserve(m_confirmadas.size());
    for (int i = 0; i < m_confirmadas.size(); ++i) {
        lista.append(mostrada(i));
    }
    return lista;
}

void VagasModel::indexar() const {
    m_linhas.clear();
    m_linhas.reserve(m_confirmadas.size());
    for (int i = 0; i < m_confirmadas.size(); ++i) {
        m_linhas.insert(m_confirmadas.at(i).id(), i);
    }
    m_indexado = true;
}

// Builds the index on the first call after rows have moved, so code that moves rows only has to
// set m_indexado to false. Returns -1 for a space that is not in the list.
int VagasModel::linhaDe(const QString& id) const {
    if (!m_indexado) {
        indexar();
    }
    return m_linhas.value(id, -1);
}

// Answers with the value shown, and asks m_pendentes for the state of an edit only when the row is
// marked in m_pendente.
QVariant VagasModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_confirmadas.size()) {
        return QVariant();
    }
    const int linha = index.row();
    const ParkingSpaceModel& vaga = mostrada(linha);
    const bool pendente = m_pendente[static_cast<size_t>(linha)];
    switch (role) {
    case Qt::DisplayRole:
        return vaga.name();
    // Tells one state at most: a conflict comes before an unknown result, and that before a
    // refusal with its reason.
    case Qt::ToolTipRole: {
        if (pendente) {
            if (const ParkingSpaceModel* naApi = m_pendentes.conflito(vaga.id())) {
                return vaga.name() + QStringLiteral(": ") + textoDoConflito(*naApi);
            }
            if (m_pendentes.desconhecida(vaga.id())) {
                return vaga.name() + QStringLiteral(": resultado desconhecido");
            }
        }
        const QString recusa = pendente ? m_pendentes.recusa(vaga.id()) : QString();
        return recusa.isNull() ? vaga.name() : vaga.name() + QStringLiteral(": recusada: ") + recusa;
    }
    case IdRole:
        return vaga.id();
    case AndarRole:
        return vaga.floor();
    case TipoRole:
        return vaga.type();
    case OcupadaRole:
        return vaga.isOccupied();
    case PendenteRole:
        return pendente;
    case RecusaRole:
        return pendente ? m_pendentes.recusa(vaga.id()) : QString();
    case ConflitoRole: {
        const ParkingSpaceModel* naApi = pendente ? m_pendentes.conflito(vaga.id()) : nullptr;
        return naApi ? textoDoConflito(*naApi) : QString();
    }
    case DesconhecidoRole:
        return pendente && m_pendentes.desconhecida(vaga.id()) != 0;
    case AlteradaRole:
        return bool(m_alterada[static_cast<size_t>(linha)]);
    case Qt::AccessibleTextRole: {
        QString texto = vaga.name() + QStringLiteral(", ") +
                        (vaga.isOccupied() ? QStringLiteral("Ocupado") : QStringLiteral("Livre"));
        if (pendente) {
            // Follows the order of the tooltip, with one case more: an edit in none of those
            // states is read out as pending.
            const QString recusa = m_pendentes.recusa(vaga.id());
            if (const ParkingSpaceModel* naApi = m_pendentes.conflito(vaga.id())) {
                texto += QStringLiteral(", ") + textoDoConflito(*naApi);
            } else if (m_pendentes.desconhecida(vaga.id())) {
                texto += QStringLiteral(", resultado desconhecido");
            } else {
                texto += recusa.isNull() ? QStringLiteral(", alteração pendente")
                                         : QStringLiteral(", alteração recusada: ") + recusa;
            }
        }
        return texto;
    }
    case Qt::AccessibleDescriptionRole: {
        // The kind in the legend's words where it has one, else as the API names it.
        const QString legenda = ParkingSpaceKind::legendLabel(vaga.type());
        QString descricao = (legenda.isNull() ? vaga.type() : legenda) + QStringLiteral(", andar ") + QString::number(vaga.floor());
        if (m_alterada[static_cast<size_t>(linha)]) {
            descricao += QStringLiteral(", alterada desde a última leitura");
        }
        return descricao;
    }
    default:
        return QVariant();
    }
}

QString VagasModel::textoDoConflito(const ParkingSpaceModel& naApi) {
    const QString legenda = ParkingSpaceKind::legendLabel(naApi.type());
    // Given all texts at once, arg() fills the places in a single pass, so a "%2" inside the API's
    // kind text is not taken for a place. A free "Electric" space on floor 2 reads "conflito: na
    // API agora Livre, andar 2, Elétrico".
    return QStringLiteral("conflito: na API agora %1, andar %2, %3")
        .arg(naApi.isOccupied() ? QStringLiteral("Ocupado") : QStringLiteral("Livre"), QString::number(naApi.floor()),
             legenda.isNull() ? naApi.type() : legenda);
}

QHash<int, QByteArray> VagasModel::roleNames() const {
    QHash<int, QByteArray> nomes = QAbstractListModel::roleNames();
    nomes.insert(IdRole, "id");
    nomes.insert(AndarRole, "floor");
    nomes.insert(TipoRole, "type");
    nomes.insert(OcupadaRole, "isOccupied");
    nomes.insert(PendenteRole, "pendente");
    nomes.insert(RecusaRole, "recusa");
    nomes.insert(ConflitoRole, "conflito");
    nomes.insert(DesconhecidoRole, "desconhecido");
    nomes.insert(AlteradaRole, "alterada");
    return nomes;
}

void VagasModel::mostrarDeNovo(int linha) {
    const QModelIndex celula = index(linha);
    Q_EMIT dataChanged(celula, celula);
}

void VagasModel::editar(ParkingSpaceModel vaga) {
    const int linha = linhaDe(vaga.id());
    // The edit of a space outside the list is kept without a confirmed value to compare with;
    // there is no row or count to change.
    if (linha < 0) {
        m_pendentes.adicionar(std::move(vaga));
        Q_EMIT pendentesAlterados();
        return;
    }
    // The counts lose the shown value before the edit goes in, while mostrada still returns it;
    // done later, it would take out the new value.
    m_resumo.remover(mostrada(linha));
    m_pendentes.adicionar(std::move(vaga), &m_confirmadas.at(linha));
    m_pendente[static_cast<size_t>(linha)] = 1;
    m_resumo.adicionar(mostrada(linha));
    mostrarDeNovo(linha);
    Q_EMIT resumoAlterado();
    Q_EMIT pendentesAlterados();
}

void VagasModel::editar(const QList<ParkingSpaceModel>& vagas) {
    if (vagas.isEmpty()) {
        return;
    }
    int primeira = -1;
    int ultima = -1;
    for (const ParkingSpaceModel& vaga : vagas) {
        const int linha = linhaDe(vaga.id());
        if (linha < 0) {
            m_pendentes.adicionar(vaga);
            continue;
        }
        // Taking out and adding back around each edit also keeps the counts right when the same
        // space comes twice.
        m_resumo.remover(mostrada(linha));
        m_pendentes.adicionar(vaga, &m_confirmadas.at(linha));
        m_pendente[static_cast<size_t>(linha)] = 1;
        m_resumo.adicionar(mostrada(linha));
        primeira = primeira < 0 ? linha : qMin(primeira, linha);
        ultima = qMax(ultima, linha);
    }
    if (primeira >= 0) {
        // One range covers all edited rows: edits at rows 3, 900 and 40 signal 3 to 900. That is
        // 898 rows, over the limit of 64 in VagasFiltradas, so with criteria set the proxy filters
        // them once as a whole.
        Q_EMIT dataChanged(index(primeira), index(ultima));
        Q_EMIT resumoAlterado();
    }
    Q_EMIT pendentesAlterados();
}

// Makes the sent record the confirmed one, even when its entry had been discarded, because the API
// holds it now.
void VagasModel::aceitar(quint64 numero, ParkingSpaceModel enviada) {
    const int linha = linhaDe(enviada.id());
    if (linha >= 0) {
        m_resumo.remover(mostrada(linha));
    }
    // The entry may be gone: discarded while its request was on its way.
    m_pendentes.aceitar(numero);
    lembrarAceita(enviada);
    Q_EMIT entradaAceita(numero);
    // What a row shows changes only when the entry had been discarded: else the accepted
    // value was either its last edit, which the API now holds, or an older one behind a newer
    // edit that stays pending.
    if (linha >= 0) {
        // A request that left before a read brought the space's new name holds the old one:
        // the API holds it again.
        const bool renomeada = m_confirmadas.at(linha).name() != enviada.name();
        m_confirmadas[linha] = enviada;
        // Makes the next atualizar compare this row in full instead of relying on its fingerprint.
        m_aceitaDesdeALeitura[static_cast<size_t>(linha)] = 1;
        // Stays set when a newer edit of the same space is still waiting.
        m_pendente[static_cast<size_t>(linha)] = m_pendentes.pendente(enviada.id());
        m_resumo.adicionar(mostrada(linha));
        if (renomeada) {
            Q_EMIT nomesAlterados();
        }
        mostrarDeNovo(linha);
        Q_EMIT resumoAlterado();
    }
    Q_EMIT pendentesAlterados();
}

void VagasModel::recusar(const QString& id, const QString& motivo) {
    m_pendentes.recusar(id, motivo);
    if (const int linha = linhaDe(id); linha >= 0) {
        mostrarDeNovo(linha);
    }
    Q_EMIT pendentesAlterados();
}

void VagasModel::descartar() {
    if (m_pendentes.isEmpty()) {
        return;
    }
    QList<int> linhas;
    // The rows are gathered first, as the ids can no longer be asked for once the entries are
    // gone.
    for (const QString& id : m_pendentes.ids()) {
        if (const int linha = linhaDe(id); linha >= 0) {
            linhas.append(linha);
        }
    }
    m_pendentes.descartar();
    for (const int linha : std::as_const(linhas)) {
        m_pendente[static_cast<size_t>(linha)] = 0;
    }
    if (!linhas.isEmpty()) {
        recontar();
        const auto [primeira, ultima] = std::minmax_element(linhas.cbegin(), linhas.cend());
        Q_EMIT dataChanged(index(*primeira), index(*ultima));
        Q_EMIT resumoAlterado();
    }
    Q_EMIT pendentesAlterados();
}

void VagasModel::descartar(const QString& id) {
    if (!m_pendentes.pendente(id)) {
        return;
    }
    const int linha = linhaDe(id);
    if (linha >= 0) {
        m_resumo.remover(mostrada(linha));
    }
    m_pendentes.descartar(id);
    if (linha >= 0) {
        m_pendente[static_cast<size_t>(linha)] = 0;
        m_resumo.adicionar(mostrada(linha));
        mostrarDeNovo(linha);
        Q_EMIT resumoAlterado();
    }
    Q_EMIT pendentesAlterados();
}

void VagasModel::desconhecer(quint64 numero) {
    const ParkingSpaceModel* registro = m_pendentes.registro(numero);
    if (!registro) {
        return;
    }
    // Looked up before desconhecer changes the entries that `registro` points into.
    const int linha = linhaDe(registro->id());
    m_pendentes.desconhecer(numero);
    if (linha >= 0) {
        mostrarDeNovo(linha);
    }
    // Loads under way began before: their replies cannot tell.
    m_semRespostaDesde.insert(numero, ++m_aceitas);
    Q_EMIT entradaSemResposta(numero);
    Q_EMIT pendentesAlterados();
}

// Tells whether a lost request is still open that a read begun at marca cannot settle: one
// numbered 6 is beyond a read begun at 5, not one begun at 6. The loop runs to the end even after
// a match, because it also removes the requests settled since.
bool VagasModel::esperaLeitura(quint64 marca) {
    bool espera = false;
    for (auto it = m_semRespostaDesde.begin(); it != m_semRespostaDesde.end();) {
        const ParkingSpaceModel* registro = m_pendentes.registro(it.key());
        if (!registro || m_pendentes.desconhecida(registro->id()) != it.key()) {
            it = m_semRespostaDesde.erase(it);  // told since
            continue;
        }
        espera = espera || it.value() > marca;
        ++it;
    }
    return espera;
}

void VagasModel::manter(const QStringList& ids) {
    std::vector<char> mudou(static_cast<size_t>(m_confirmadas.size()), 0);
    bool algum = false;
    for (const QString& id : ids) {
        if (m_pendentes.manter(id)) {
            algum = true;
            if (const int linha = linhaDe(id); linha >= 0) {
                mudou[static_cast<size_t>(linha)] = 1;
            }
        }
    }
    if (algum) {
        mostrarPendentesDeNovo(mudou);
    }
}

void VagasModel::mostrarPendentesDeNovo(const std::vector<char>& mudou) {
    sinalizar(mudou);
    recontar();
    Q_EMIT resumoAlterado();
    Q_EMIT pendentesAlterados();
}

// Brings back the pending edits of a snapshot. Rows of retrato.ids leave the counts with the value
// they show before the restore and return with the one they show after it. Other rows are neither
// counted again nor signalled, so the ids have to cover the spaces whose edits change.
void VagasModel::restaurar(const AlteracoesPendentes::Retrato& retrato, const std::set<quint64>& aceitas) {
    std::vector<int> linhas;
    linhas.reserve(static_cast<size_t>(retrato.ids.size()));
    for (const QString& id : retrato.ids) {
        if (const int linha = linhaDe(id); linha >= 0) {
            linhas.push_back(linha);
            m_resumo.remover(mostrada(linha));
        }
    }
    m_pendentes.restaurar(retrato, aceitas);
    std::vector<char> mudou(linhas.empty() ? 0 : static_cast<size_t>(m_confirmadas.size()), 0);
    for (const int linha : linhas) {
        const QString& id = m_confirmadas.at(linha).id();
        // An entry whose request got no answer waits for the next read to tell.
        if (m_pendentes.desconhecida(id) == 0) {
            m_pendentes.conciliar(id, m_confirmadas.at(linha));
        }
        m_pendente[static_cast<size_t>(linha)] = m_pendentes.pendente(id);
        m_resumo.adicionar(mostrada(linha));
        mudou[static_cast<size_t>(linha)] = 1;
    }
    if (!linhas.empty()) {
        sinalizar(mudou);
        Q_EMIT resumoAlterado();
    }
    Q_EMIT pendentesAlterados();
}

void VagasModel::usarValorDaApi(const QStringList& ids) {
    // One change of the list for all of them.
    std::vector<char> mudou(static_cast<size_t>(m_confirmadas.size()), 0);
    bool algum = false;
    for (const QString& id : ids) {
        if (!m_pendentes.conflito(id)) {
            continue;
        }
        algum = true;
        // Dropping the edit is enough, since mostrada then falls back on the confirmed value.
        m_pendentes.descartar(id);
        if (const int linha = linhaDe(id); linha >= 0) {
            m_pendente[static_cast<size_t>(linha)] = 0;
            mudou[static_cast<size_t>(linha)] = 1;
        }
    }
    if (algum) {
        mostrarPendentesDeNovo(mudou);
    }
}

// Adds the recovered edits in their order, then their conflicts and refusals, then marks the rows.
// It works before a list is loaded too: the ids have no rows then, and carregar marks and
// reconciles them later.
void VagasModel::recuperar(const Recuperadas& recuperadas) {
    if (recuperadas.edicoes.isEmpty()) {
        return;
    }
    for (const Recuperadas::Edicao& edicao : recuperadas.edicoes) {
        const auto vaga = recuperadas.vagas.constFind(edicao.vaga.id());
        const ParkingSpaceModel* base = vaga != recuperadas.vagas.cend() && vaga->base ? &*vaga->base : nullptr;
        m_pendentes.adicionar(edicao.vaga, base);
        if (edicao.semResposta) {
            // Set in m_pendentes directly, so m_semRespostaDesde has no number for it and the
            // first read to come may settle it. last() is taken as the entry added just above.
            m_pendentes.desconhecer(m_pendentes.numeros().last());
        }
    }
    // The marks once every entry is in (an edit added to a refused space starts it over).
    for (auto vaga = recuperadas.vagas.cbegin(); vaga != recuperadas.vagas.cend(); ++vaga) {
        if (!m_pendentes.pendente(vaga.key())) {
            continue;
        }
        if (vaga->conflito) {
            m_pendentes.restaurarConflito(vaga.key(), *vaga->conflito);
        }
        if (!vaga->recusa.isNull()) {
            m_pendentes.recusar(vaga.key(), vaga->recusa);
        }
    }
    std::vector<char> mudou(static_cast<size_t>(m_confirmadas.size()), 0);
    for (auto vaga = recuperadas.vagas.cbegin(); vaga != recuperadas.vagas.cend(); ++vaga) {
        if (const int linha = linhaDe(vaga.key()); linha >= 0) {
            m_pendente[static_cast<size_t>(linha)] = m_pendentes.pendente(vaga.key());
            mudou[static_cast<size_t>(linha)] = 1;
        }
    }
    // What the API holds now against what each edit was made on.
    conciliarPendentes(&mudou);
    sinalizar(mudou);
    recontar();
    Q_EMIT resumoAlterado();
    Q_EMIT pendentesAlterados();
}
