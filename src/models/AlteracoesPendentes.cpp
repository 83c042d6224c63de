/*
 * Keeps the edits in two parallel lists, the records and their increasing numbers, plus a hash
 * that holds for each space its count of entries, its last number, its base and its marks.
 * adicionar feeds all three; aceitar, recusar and desconhecer record how a request ended, and
 * conciliar compares what stays with a later read. A hash entry exists as long as its space has
 * entries in the lists, so the two must change together. Outside a full reset, marks change
 * through marcar and leave through esquecer, which keeps the totals of conflicts and unknown
 * outcomes in step.
 */
#include "models/AlteracoesPendentes.h"

#include "models/ConciliacaoDeVagas.h"

#include <QSet>

#include <algorithm>
#include <utility>

// Binary search, possible because adicionar appends growing numbers and restaurar merges by
// number. With 3, 5 and 9 in the list, 5 gives position 1, while 6 stops at the 9 and gives -1.
qsizetype AlteracoesPendentes::posicaoDe(quint64 numero) const {
    const auto at = std::lower_bound(m_numeros.cbegin(), m_numeros.cend(), numero);
    return at != m_numeros.cend() && *at == numero ? at - m_numeros.cbegin() : -1;
}

// The pointer leads into m_registros, so it holds only until the list next changes.
const ParkingSpaceModel* AlteracoesPendentes::ultima(const QString& id) const {
    const auto vaga = m_porVaga.constFind(id);
    if (vaga == m_porVaga.cend()) {
        return nullptr;
    }
    const qsizetype posicao = posicaoDe(vaga->ultima);
    return posicao >= 0 ? &m_registros.at(posicao) : nullptr;
}

const ParkingSpaceModel* AlteracoesPendentes::registro(quint64 numero) const {
    const qsizetype posicao = posicaoDe(numero);
    return posicao >= 0 ? &m_registros.at(posicao) : nullptr;
}

const ParkingSpaceModel* AlteracoesPendentes::base(const QString& id) const {
    const auto vaga = m_porVaga.constFind(id);
    return vaga != m_porVaga.cend() && vaga->base ? &*vaga->base : nullptr;
}

const ParkingSpaceModel* AlteracoesPendentes::conflito(const QString& id) const {
    const auto vaga = m_porVaga.constFind(id);
    return vaga != m_porVaga.cend() && vaga->conflito ? &*vaga->conflito : nullptr;
}

quint64 AlteracoesPendentes::desconhecida(const QString& id) const {
    const auto vaga = m_porVaga.constFind(id);
    return vaga != m_porVaga.cend() ? vaga->desconhecida : 0;
}

void AlteracoesPendentes::adicionar(ParkingSpaceModel vaga, const ParkingSpaceModel* base) {
    // This must come before the hash entry is looked up below: descartar removes that entry, so a
    // reference taken earlier would dangle. The count then starts again from zero.
    if (m_recusas.contains(vaga.id())) {
        descartar(vaga.id());
    }
    PorVaga& porVaga = m_porVaga[vaga.id()];
    if (porVaga.quantas == 0 && base) {
        porVaga.base = *base;
    }
    ++porVaga.quantas;
    porVaga.ultima = m_proximo;
    mudou(vaga.id());
    // Moved only now, since the id is still read above.
    m_registros.append(std::move(vaga));
    m_numeros.append(m_proximo++);
    ++m_geracao;
}

// Leaves the generation alone, because aceitar works through here and an acceptance is not the
// administrator's change.
void AlteracoesPendentes::retirar(qsizetype posicao) {
    // Both are copied first, because the removals below shift the lists.
    const QString id = m_registros.at(posicao).id();
    const quint64 numero = m_numeros.at(posicao);
    m_registros.removeAt(posicao);
    m_numeros.removeAt(posicao);
    mudou(id);
    const auto vaga = m_porVaga.find(id);
    if (vaga == m_porVaga.end()) {
        return;
    }
    // With its only entry gone, the space loses its base, marks and refusal too. esquecer comes
    // before the erase, while the marks can still be read.
    if (--vaga->quantas <= 0) {
        esquecer(*vaga);
        m_porVaga.erase(vaga);
        m_recusas.remove(id);
    } else if (vaga->ultima == numero) {
        // Its last edit left before an older one (a save sends the oldest first, so rarely):
        // the last is now the newest of those that stay.
        for (qsizetype i = posicao - 1; i >= 0; --i) {
            // For a space with entries 2, 4 and 6, when 6 leaves the walk downward stops at 4.
            if (m_registros.at(i).id() == id) {
                vaga->ultima = m_numeros.at(i);
                break;
            }
        }
    }
}

const ParkingSpaceModel* AlteracoesPendentes::aceitar(quint64 numero) {
    const qsizetype posicao = posicaoDe(numero);
    if (posicao < 0) {
        return nullptr;
    }
    // Copied into a member before the removal, so the returned pointer does not lead into the
    // list; the next acceptance overwrites it.
    m_aceito = m_registros.at(posicao);
    retirar(posicao);
    // The space's later edits are now made on what the API accepted.
    if (const auto vaga = m_porVaga.find(m_aceito.id()); vaga != m_porVaga.end()) {
        vaga->base = m_aceito;
        // Only this entry's own mark is cleared; an unknown outcome of another entry of the space
        // stays.
        if (vaga->desconhecida == numero) {
            marcar(*vaga, vaga->conflito, 0);
        }
    }
    return &m_aceito;
}

// The entry stays in the list and its number becomes the mark, so that conciliar can find the very
// record that was sent. A space holds one such number: a newer one replaces it.
void AlteracoesPendentes::desconhecer(quint64 numero) {
    const qsizetype posicao = posicaoDe(numero);
    if (posicao < 0) {
        return;
    }
    const QString& id = m_registros.at(posicao).id();
    PorVaga& vaga = m_porVaga[id];
    marcar(vaga, vaga.conflito, numero);
    mudou(id);
}

// The totals count spaces, so each moves by the difference between the new and the old state:
// replacing one conflict by another adds 1 - 1 = 0, clearing it adds 0 - 1 = -1. The conflict
// comes by value, so a caller can pass vaga.conflito itself.
void AlteracoesPendentes::marcar(PorVaga& vaga, std::optional<ParkingSpaceModel> conflito, quint64 desconhecida) {
    m_conflitos += int(conflito.has_value()) - int(vaga.conflito.has_value());
    m_desconhecidas += int(desconhecida != 0) - int(vaga.desconhecida != 0);
    vaga.conflito = std::move(conflito);
    vaga.desconhecida = desconhecida;
}

// Takes the marks out of the totals but leaves them in the entry; the caller must then drop the
// entry, or they would be subtracted twice.
void AlteracoesPendentes::esquecer(const PorVaga& vaga) {
    m_conflitos -= int(vaga.conflito.has_value());
    m_desconhecidas -= int(vaga.desconhecida != 0);
}

// Every entry is compared with the old base, so the base is replaced only after that. With base
// floor 1 and name A, an edit to floor 2 and an API name B, the edit becomes floor 2 and name B,
// and the base floor 1 and name B.
void AlteracoesPendentes::levar(const QString& id, PorVaga& vaga, const ParkingSpaceModel& api) {
    // A single entry is found by its number, without walking the list.
    if (vaga.quantas == 1) {
        ParkingSpaceModel& unica = m_registros[posicaoDe(vaga.ultima)];
        unica = ConciliacaoDeVagas::levar(unica, *vaga.base, api);
    } else {
        for (ParkingSpaceModel& registro : m_registros) {
            if (registro.id() == id) {
                registro = ConciliacaoDeVagas::levar(registro, *vaga.base, api);
            }
        }
    }
    vaga.base = api;
    // The new base settles the conflict; an unknown outcome is a separate matter and is kept.
    marcar(vaga, std::nullopt, vaga.desconhecida);
    mudou(id);
}

// The unknown outcome is settled first, because an acceptance moves the base that the comparison
// further down uses.
bool AlteracoesPendentes::conciliar(const QString& id, const ParkingSpaceModel& api) {
    auto vaga = m_porVaga.find(id);
    if (vaga == m_porVaga.end()) {
        return false;
    }
    // This local hides the method of the same name, hence this->mudou below.
    bool mudou = false;
    if (const quint64 numero = vaga->desconhecida) {
        mudou = true;
        this->mudou(id);
        // The mark goes whatever the read shows: the entry either turns out applied and leaves, or
        // stays as an ordinary pending edit.
        marcar(*vaga, vaga->conflito, 0);
        const ParkingSpaceModel* enviada = registro(numero);
        if (enviada && ConciliacaoDeVagas::iguais(*enviada, api)) {
            // The request that got no answer was applied.
            aceitar(numero);
            // aceitar erases the hash entry when this was the space's only edit, so the earlier
            // iterator cannot be used again.
            vaga = m_porVaga.find(id);
            if (vaga == m_porVaga.end()) {
                return true;
            }
        }
    }
    if (!vaga->base) {
        // Edited while not shown: from now on, made on this value.
        vaga->base = api;
        this->mudou(id);
        // The new base is not reported in the result, which tells of entries and marks only, but
        // those who follow the changes still learn of it.
        return mudou;
    }
    // The newest edit holds the value the space would end up with, so it alone decides the
    // outcome; levar then carries the older ones too.
    const ParkingSpaceModel& ultima = m_registros.at(posicaoDe(vaga->ultima));
    // With floors: base 1, edit 2 and API 3 is a conflict; if a later read shows 1 again, the
    // first case lifts it.
    switch (ConciliacaoDeVagas::conciliar(*vaga->base, ultima, api)) {
    case ConciliacaoDeVagas::Desfecho::Igual:
        // Back to the value the edits were made on (or never left it).
        if (vaga->conflito) {
            marcar(*vaga, std::nullopt, vaga->desconhecida);
            mudou = true;
            this->mudou(id);
        }
        break;
    case ConciliacaoDeVagas::Desfecho::Mesclar:
        levar(id, *vaga, api);
        mudou = true;
        break;
    case ConciliacaoDeVagas::Desfecho::Conflito:
        // A read that repeats the known conflicting value is no news; a different one replaces it.
        if (!vaga->conflito || !ConciliacaoDeVagas::iguais(*vaga->conflito, api)) {
            marcar(*vaga, api, vaga->desconhecida);
            mudou = true;
            this->mudou(id);
        }
        break;
    }
    return mudou;
}

bool AlteracoesPendentes::manter(const QString& id) {
    const auto vaga = m_porVaga.find(id);
    if (vaga == m_porVaga.end() || !vaga->conflito) {
        return false;
    }
    // A copy, because levar resets the conflict this value comes from.
    const ParkingSpaceModel api = *vaga->conflito;
    // The API's value becomes the base, so reading that same value again finds no conflict.
    levar(id, *vaga, api);
    return true;
}

void AlteracoesPendentes::recusar(const QString& id, QString motivo) {
    // A refusal that arrives after the space's edits are gone leaves no message behind.
    if (pendente(id)) {
        m_recusas.insert(id, std::move(motivo));
        mudou(id);
    }
}

void AlteracoesPendentes::descartar() {
    // New lists rather than clear(), which would keep the allocated memory.
    m_registros = QList<ParkingSpaceModel>();
    m_numeros = QList<quint64>();
    m_porVaga.clear();
    m_recusas.clear();
    m_conflitos = 0;
    m_desconhecidas = 0;
    // m_proximo is not reset, so an answer still due for a dropped entry cannot match a new one.
    ++m_geracao;
    if (m_acompanhar) {
        // The flag stands for every space, so the ids are dropped and mudou adds none until the
        // changes are taken.
        m_mudancas = Mudancas{{}, true};
    }
}

void AlteracoesPendentes::descartar(const QString& id) {
    if (!pendente(id)) {
        return;
    }
    // Rebuilt in one pass, each record copied along with its number so that the lists stay
    // parallel.
    QList<ParkingSpaceModel> registros;
    QList<quint64> numeros;
    registros.reserve(m_registros.size());
    numeros.reserve(m_numeros.size());
    for (qsizetype i = 0; i < m_registros.size(); ++i) {
        if (m_registros.at(i).id() != id) {
            registros.append(m_registros.at(i));
            numeros.append(m_numeros.at(i));
        }
    }
    m_registros = std::move(registros);
    m_numeros = std::move(numeros);
    // The totals are corrected before the hash entry, the only holder of the marks, is removed.
    esquecer(m_porVaga.value(id));
    m_porVaga.remove(id);
    m_recusas.remove(id);
    ++m_geracao;
    mudou(id);
}

bool AlteracoesPendentes::restaurarConflito(const QString& id, const ParkingSpaceModel& api) {
    const auto vaga = m_porVaga.find(id);
    if (vaga == m_porVaga.end()) {
        return false;
    }
    marcar(*vaga, api, vaga->desconhecida);
    mudou(id);
    return true;
}

void AlteracoesPendentes::acompanharMudancas(bool acompanhar) {
    m_acompanhar = acompanhar;
    // Starts empty when switched either way, so changes noted before are not handed out later.
    m_mudancas = Mudancas();
}

AlteracoesPendentes::Mudancas AlteracoesPendentes::tomarMudancas() {
    return std::exchange(m_mudancas, Mudancas());
}

AlteracoesPendentes::Retrato AlteracoesPendentes::retratar(const QStringList& ids) const {
    // The list of ids is shared, not copied: a step over many spaces with no edits costs
    // next to nothing.
    Retrato retrato;
    retrato.ids = ids;
    if (m_porVaga.isEmpty() && m_recusas.isEmpty()) {
        return retrato;
    }
    // The numbers of the spaces' entries when each has one (the usual case), found without
    // walking the list; else the list is walked for the spaces with entries.
    std::vector<quint64> numeros;
    QSet<QString> comVarias;
    for (const QString& id : ids) {
        const auto porVaga = m_porVaga.constFind(id);
        const QString recusa = m_recusas.isEmpty() ? QString() : m_recusas.value(id);
        if (porVaga == m_porVaga.cend()) {
            if (!recusa.isNull()) {
                retrato.marcas.push_back({id, std::nullopt, std::nullopt, 0, recusa});
            }
            continue;
        }
        retrato.marcas.push_back({id, porVaga->base, porVaga->conflito, porVaga->desconhecida, recusa});
        if (porVaga->quantas == 1) {
            numeros.push_back(porVaga->ultima);
        } else {
            comVarias.insert(id);
        }
    }
    if (comVarias.isEmpty()) {
        // The ids may come in any order; sorting the numbers brings back the list's order, on
        // which the merge in restaurar relies.
        std::sort(numeros.begin(), numeros.end());
        retrato.registros.reserve(static_cast<qsizetype>(numeros.size()));
        retrato.numeros.reserve(static_cast<qsizetype>(numeros.size()));
        for (const quint64 numero : numeros) {
            retrato.registros.append(m_registros.at(posicaoDe(numero)));
            retrato.numeros.append(numero);
        }
        return retrato;
    }
    std::sort(numeros.begin(), numeros.end());
    for (qsizetype i = 0; i < m_registros.size(); ++i) {
        const quint64 numero = m_numeros.at(i);
        // Spaces with several entries are recognised by id, the others by number. If A has entries
        // 1 and 4 and B has entry 3, numeros holds only 3 and the walk takes 1, 3 and 4.
        if (comVarias.contains(m_registros.at(i).id()) || std::binary_search(numeros.cbegin(), numeros.cend(), numero)) {
            retrato.registros.append(m_registros.at(i));
            retrato.numeros.append(numero);
        }
    }
    return retrato;
}

// Works in three steps whose order matters: the marks at the end need the hash entries that the
// merge creates, and the merge needs the present entries gone.
void AlteracoesPendentes::restaurar(const Retrato& retrato, const std::set<quint64>& aceitas) {
    // The spaces' entries of now leave the list.
    QSet<QString> comEntradas;
    for (const QString& id : retrato.ids) {
        mudou(id);
        if (const auto porVaga = m_porVaga.constFind(id); porVaga != m_porVaga.cend()) {
            comEntradas.insert(id);
            // The present marks leave the totals here; marcar adds the snapshot's at the end, on
            // hash entries that start without marks.
            esquecer(*porVaga);
            m_porVaga.erase(porVaga);
        }
        if (!m_recusas.isEmpty()) {
            m_recusas.remove(id);
        }
    }
    if (!comEntradas.isEmpty()) {
        QList<ParkingSpaceModel> registros;
        QList<quint64> numeros;
        registros.reserve(m_registros.size());
        numeros.reserve(m_numeros.size());
        for (qsizetype i = 0; i < m_registros.size(); ++i) {
            if (!comEntradas.contains(m_registros.at(i).id())) {
                registros.append(m_registros.at(i));
                numeros.append(m_numeros.at(i));
            }
        }
        m_registros = std::move(registros);
        m_numeros = std::move(numeros);
    }

    // Those of then come back to their places, by number.
    if (!retrato.registros.isEmpty()) {
        QList<ParkingSpaceModel> registros;
        QList<quint64> numeros;
        registros.reserve(m_registros.size() + retrato.registros.size());
        numeros.reserve(m_numeros.size() + retrato.numeros.size());
        qsizetype agora = 0;
        for (qsizetype i = 0; i < retrato.registros.size(); ++i) {
            const quint64 numero = retrato.numeros.at(i);
            // Merges two increasing lists: 2 and 5 now, with 3 and 4 in the snapshot and 4
            // accepted, give 2, 3 and 5.
            while (agora < m_numeros.size() && m_numeros.at(agora) < numero) {
                registros.append(m_registros.at(agora));
                numeros.append(m_numeros.at(agora));
                ++agora;
            }
            if (aceitas.count(numero) != 0) {
                continue;  // sending is not undone
            }
            const ParkingSpaceModel& registro = retrato.registros.at(i);
            PorVaga& porVaga = m_porVaga[registro.id()];
            ++porVaga.quantas;
            // Starts from 0 in a new hash entry and ends at the space's highest restored number.
            porVaga.ultima = qMax(porVaga.ultima, numero);
            registros.append(registro);
            numeros.append(numero);
        }
        for (; agora < m_numeros.size(); ++agora) {
            registros.append(m_registros.at(agora));
            numeros.append(m_numeros.at(agora));
        }
        m_registros = std::move(registros);
        m_numeros = std::move(numeros);
    }

    // And each space's base and marks with them.
    for (const Retrato::Vaga& vaga : retrato.marcas) {
        const auto porVaga = m_porVaga.find(vaga.id);
        // All the space's entries were accepted meanwhile, or it had none: no mark or refusal
        // comes back without an edit.
        if (porVaga == m_porVaga.end()) {
            continue;
        }
        porVaga->base = vaga.base;
        // The unknown mark returns only if its entry did, otherwise it would name an entry that is
        // not in the list.
        const bool comDesconhecida = vaga.desconhecida != 0 && posicaoDe(vaga.desconhecida) >= 0;
        marcar(*porVaga, vaga.conflito, comDesconhecida ? vaga.desconhecida : 0);
        if (!vaga.recusa.isNull()) {
            m_recusas.insert(vaga.id, vaga.recusa);
        }
    }
    ++m_geracao;
}
