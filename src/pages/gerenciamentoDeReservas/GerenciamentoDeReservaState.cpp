/*
 * Loads the locations and the chosen one's spaces, turns the administrator's actions into steps on
 * the shared model, and keeps the pending edits in a journal. Edits go through m_historico, which
 * runs the change on m_vagas; the model's pendentesAlterados signal then leads to guardarNoDiario.
 * The loads are coroutines that check, after waiting, whether the object still exists, and hand
 * the model the mark they took before asking. loadVagas replaces the list, while lerDeNovo renews
 * it in place and gives way to any newer loadVagas. The journal accepts writes once abrirDiario
 * found nothing kept or the recovery question was answered.
 */
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReservaState.h"

#include "app/Locator.h"
#include "app/Settings.h"
#include "arquivos/VagasCsv.h"
#include "arquivos/VagasPlanilha.h"
#include "core/Failure.h"
#include "core/JsonReader.h"
#include "core/Plural.h"
#include "models/HistoricoDeAlteracoes.h"
#include "models/OrdemDasVagas.h"
#include "models/VagasFiltradas.h"
#include "models/VagasModel.h"
#include "net/LocationsReply.h"
#include "pages/gerenciamentoDeReservas/EnvioDeAlteracoes.h"
#include "repositories/ReservaRepository.h"
#include "services/AuthService.h"
#include "services/DiarioDeAlteracoes.h"
#include "services/FalhaDoDiario.h"
#include "services/StorageService.h"

#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// One load of every location with a new client; a failure comes back as its text.
struct LocationsOutcome {
    // Stays empty when the load failed, so callers look at failed before using it.
    QList<LocationModel> locations;
    bool failed = false;
    QString failure;
};

// Exceptions end here and become an outcome, so the coroutines that await this need no try of
// their own. The storage is held by reference across the wait and must outlive it.
QCoro::Task<LocationsOutcome> fetchLocations(StorageService& storage) {
    LocationsOutcome outcome;
    try {
        // A local of the coroutine, so the repository lives until the request awaited below has
        // ended.
        ReservaRepository repository(storage, Settings::apiBaseUrl());
        QCoro::Task<QList<LocationModel>> request = repository.getLocations();
        outcome.locations = co_await std::move(request);
    } catch (...) {
        outcome.failed = true;
        outcome.failure = caughtFailureText();
    }
    co_return outcome;
}

// The spaces of the location `id` of a reply, taken out of it; none when the reply has no
// such location.
QList<ParkingSpaceModel> tirarEspacos(QList<LocationModel>& locations, const QString& id) {
    // The first location with the id gives up its list by move, without copying the records; its
    // own list is not to be read afterwards.
    for (LocationModel& location : locations) {
        if (location.id() == id) {
            return std::move(location.parkingSpaces());
        }
    }
    return {};
}

}  // namespace

// m_vagas comes first because the proxy, the queue and the history are each built on it.
GerenciamentoDeReservaState::GerenciamentoDeReservaState(QObject* parent)
    : QObject(parent),
      storageService(locator().get<StorageService>()),
      m_vagas(new VagasModel(this)),
      m_visiveis(new VagasFiltradas(m_vagas, this)),
      m_envio(new EnvioDeAlteracoes(storageService, m_vagas, this)),
      m_historico(new HistoricoDeAlteracoes(m_vagas, this)) {
    // The journal of the administrator signed in, against this API. Connected before anyone
    // else hears of a change of the pending list, so that it is written before it shows.
    const QString email = locator().isRegistered<AuthService>() ? locator().get<AuthService>().email() : QString();
    // Without an e-mail m_diario and its timer stay null; the journal methods test m_diario and
    // return, so edits then live in memory alone.
    if (!email.isEmpty()) {
        m_diario = std::make_unique<DiarioDeAlteracoes>(
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), Settings::apiBaseUrl(), email);
        m_vagas->acompanharMudancas(true);
        connect(m_vagas, &VagasModel::pendentesAlterados, this, [this] { guardarNoDiario(); });
        m_pausaDoDiario = new QTimer(this);
        m_pausaDoDiario->setSingleShot(true);
        // Each successful write restarts this single-shot timer, so the tidying waits for two
        // seconds without one: writes at 0 and 1500 ms lead to one call of arrumar at about 3500
        // ms.
        m_pausaDoDiario->setInterval(2000);
        connect(m_pausaDoDiario, &QTimer::timeout, this, [this] { m_diario->arrumar(); });
    }
    connect(m_envio, &EnvioDeAlteracoes::messageRequested, this, &GerenciamentoDeReservaState::messageRequested);
    // A request that got no answer may have been applied: what the API holds is read again
    // once the pass has ended.
    connect(m_envio, &EnvioDeAlteracoes::enviandoAlterado, this, [this](bool enviando) {
        // The pass has to be over first: while requests are still going out, the answer could be
        // outdated again. atualizar may still decline, for instance when a load is running.
        if (!enviando && m_vagas->pendentes().temDesconhecidas()) {
            atualizar();
        }
    });
    // Comes last because the coroutine runs at once up to its first wait, and may even finish
    // here, so the members and connections must be ready. Nobody awaits the task; it continues by
    // itself.
    loadEstabelecimentos();
}

const QList<ParkingSpaceModel>& GerenciamentoDeReservaState::vagasEditadas() const {
    return m_vagas->pendentes().registros();
}

int GerenciamentoDeReservaState::quantidadePendente() const {
    return static_cast<int>(m_vagas->pendentes().size());
}

bool GerenciamentoDeReservaState::salvando() const {
    return m_envio->enviando();
}

void GerenciamentoDeReservaState::selecionarEstabelecimento(int index) {
    // An index of -1, which a drop-down list reports when it has no current entry, is ignored here
    // too, so it does not clear the choice.
    if (index < 0 || index >= m_estabelecimentos.size()) {
        return;
    }
    // Stored before the signal and the load, since both listeners and loadVagas read the choice
    // from the field.
    m_estabelecimentoSelecionado = index;
    Q_EMIT estabelecimentoSelecionadoChanged(index);
    loadVagas();
}

void GerenciamentoDeReservaState::tentarNovamente() {
    // No flag records which load failed: an empty list means the locations themselves are still
    // lacking, otherwise it was the spaces of the chosen one.
    if (m_estabelecimentos.isEmpty()) {
        loadEstabelecimentos();
    } else if (m_estabelecimentoSelecionado >= 0) {
        loadVagas();
    }
}

void GerenciamentoDeReservaState::editarVaga(ParkingSpaceModel vaga) {
    onVagaEditada(std::move(vaga));
}

void GerenciamentoDeReservaState::onVagaEditada(ParkingSpaceModel vaga) {
    // Copied first because the record is moved away inside the step. The step's text is also built
    // before the edit runs, so a renaming is listed under the name shown until then.
    const QString id = vaga.id();
    m_historico->fazer(QStringLiteral("editar ") + nomeDaVaga(id), {id},
                       [&] { m_vagas->editar(std::move(vaga)); });
}

QString GerenciamentoDeReservaState::nomeDaVaga(const QString& id) const {
    if (const int linha = m_vagas->linhaDe(id); linha >= 0) {
        return m_vagas->mostrada(linha).name();
    }
    // Reached when the space is not among the shown rows, for example an edit made in another
    // location. The bare id is the last resort, when no pending edit names it either.
    const ParkingSpaceModel* ultima = m_vagas->pendentes().ultima(id);
    return ultima ? ultima->name() : id;
}

QString GerenciamentoDeReservaState::passoSobre(const QString& verbo, const QStringList& ids) const {
    // One space is named, several are counted: "editar" over three ids gives "editar 3 vagas". An
    // empty list also takes the counting branch.
    if (ids.size() == 1) {
        return verbo + u' ' + nomeDaVaga(ids.constFirst());
    }
    return Plural::frase(ids.size(), verbo + QStringLiteral(" %n vaga"), verbo + QStringLiteral(" %n vagas"));
}

void GerenciamentoDeReservaState::salvarAlteracoes() {
    m_envio->salvar();
}

QCoro::Task<void> GerenciamentoDeReservaState::loadEstabelecimentos() {
    // Taken before the wait: it turns null if the screen is destroyed meanwhile, and after that no
    // member may be touched.
    const QPointer<GerenciamentoDeReservaState> self(this);
    // False on the first run, where isLoading already starts as true. On a retry the old failure
    // is cleared before the signal, so that listeners reading falhaDaCarga find none.
    if (!m_falhaDaCarga.isNull()) {
        m_falhaDaCarga = QString();
        setLoading(true);
    }
    LocationsOutcome outcome = co_await fetchLocations(storageService);
    if (!self) {
        co_return;
    }
    // m_isLoading stays true after a failure; setLoading(false) is reached by success alone. This
    // also makes atualizar decline until a load has succeeded.
    if (outcome.failed) {
        reportLoadFailure(outcome.failure);
        co_return;
    }
    QList<LocationModel> locations = std::move(outcome.locations);
    // The drop-down list needs each location's id and name only; the spaces of this first
    // reply are never shown (choosing a location loads them afresh), so they are not kept.
    for (LocationModel& location : locations) {
        location.parkingSpaces() = QList<ParkingSpaceModel>();
    }
    m_estabelecimentos = std::move(locations);
    // The list is announced before the loading ends, so the drop-down can be filled by the time
    // the progress indicator goes.
    Q_EMIT estabelecimentosChanged();
    setLoading(false);
    // Waits for the locations because recovering edits may have to choose one of them by its id.
    abrirDiario();
}

// Defined here, where DiarioDeAlteracoes is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
GerenciamentoDeReservaState::~GerenciamentoDeReservaState() = default;

void GerenciamentoDeReservaState::abrirDiario() {
    if (!m_diario || m_diarioPronto) {
        return;
    }
    try {
        m_diario->abrir();
    } catch (const FalhaDoDiario& falha) {
        Q_EMIT messageRequested(QStringLiteral("Não foi possível ler as alterações guardadas: ") + falha.text());
    }
    const DiarioDeAlteracoes::Guardadas& guardadas = m_diario->guardadas();
    if (guardadas.vazias()) {
        // Set before the call, which would otherwise return at once. The write takes in the
        // changes made while the locations were loading.
        m_diarioPronto = true;
        guardarNoDiario();
        return;
    }
    // m_diarioPronto stays false until one of the two answers arrives, so edits made while the
    // question is open wait in the model.
    Q_EMIT recuperacaoOferecida(static_cast<int>(guardadas.pendentes.edicoes.size()),
                                QDateTime::fromMSecsSinceEpoch(guardadas.maisRecente()));
}

QString GerenciamentoDeReservaState::textoDaRecuperacao(int quantas, const QDateTime& maisRecente) {
    return Plural::frase(quantas, QStringLiteral("Há %n alteração não salva de %1. Recuperar?"),
                         QStringLiteral("Há %n alterações não salvas de %1. Recuperar?"))
        .arg(maisRecente.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
}

void GerenciamentoDeReservaState::recuperarAlteracoes() {
    if (!m_diario || m_diarioPronto) {
        return;
    }
    const DiarioDeAlteracoes::Guardadas& guardadas = m_diario->guardadas();
    const QString local = guardadas.localMaisRecente();
    const qsizetype quantas = guardadas.pendentes.edicoes.size();
    // The journal is not ready yet, so a change signal raised by this call writes nothing; the
    // full write below covers it all.
    m_vagas->recuperar(guardadas.pendentes);
    const QList<quint64>& numeros = m_vagas->pendentes().numeros();
    // The recovered edits are taken to be the last ones of the pending list. With 5 numbers and 3
    // kept edits, mid(2) hands over the last three; with fewer numbers than kept edits, qMax holds
    // the start at 0 and the whole list goes.
    m_diario->assumirGuardadas(numeros.mid(qMax<qsizetype>(0, numeros.size() - quantas)));
    // Numbered anew: every space is written again.
    m_diarioPronto = true;
    guardarNoDiario(true);
    // A location already chosen is left alone. Otherwise selecting one starts loadVagas, which
    // clears the shown rows but not the edits just recovered.
    if (m_estabelecimentoSelecionado < 0 && !local.isNull()) {
        for (int i = 0; i < m_estabelecimentos.size(); ++i) {
            if (m_estabelecimentos.at(i).id() == local) {
                selecionarEstabelecimento(i);
                break;
            }
        }
    }
}

void GerenciamentoDeReservaState::descartarAlteracoesGuardadas() {
    if (!m_diario || m_diarioPronto) {
        return;
    }
    // An empty list tells the journal that none of the kept edits was taken over. The full write
    // that follows holds only what is pending now, including edits made before the answer.
    m_diario->assumirGuardadas({});
    m_diarioPronto = true;
    guardarNoDiario(true);
}

void GerenciamentoDeReservaState::guardarNoDiario(bool tudo) {
    if (!m_diario || !m_diarioPronto) {
        return;  // the changes wait, kept by the model
    }
    // Taken only after the readiness test, so that changes are not collected from the model while
    // they cannot be written.
    AlteracoesPendentes::Mudancas mudancas = m_vagas->tomarMudancas();
    mudancas.todas = mudancas.todas || tudo;
    try {
        m_diario->guardar(m_vagas->pendentes(), mudancas, [this](const QString& id) {
            // The shown location can be vouched for only when the space is among its rows; for any
            // other space the answer is a null string.
            return m_vagas->linhaDe(id) >= 0 ? m_localMostrado : QString();
        });
        m_falhaDeEscritaDita = false;
        m_pausaDoDiario->start();
    } catch (const FalhaDoDiario& falha) {
        // The edits stay pending on screen; said once, until a write succeeds again.
        if (!m_falhaDeEscritaDita) {
            m_falhaDeEscritaDita = true;
            Q_EMIT messageRequested(QStringLiteral("As alterações não estão sendo guardadas: ") + falha.text());
        }
    }
}

QCoro::Task<void> GerenciamentoDeReservaState::loadVagas() {
    const QPointer<GerenciamentoDeReservaState> self(this);
    // The grid is out of sight until a load succeeds, and a success replaces the list: the
    // shown spaces are let go now, so that a large location is not held twice while the
    // fresh reply is decoded. The pending edits stay.
    m_vagas->limpar();
    m_falhaDaCarga = QString();
    // Makes any lerDeNovo still waiting stale: it compares this count with the one it saw at its
    // start.
    ++m_cargasDeVagas;
    setLoading(true);
    // Saves the API accepts while the reply is on its way may be newer than what it holds.
    const quint64 marca = m_vagas->comecarCarga();
    LocationsOutcome outcome = co_await fetchLocations(storageService);
    if (!self) {
        co_return;
    }
    if (outcome.failed) {
        // The mark from comecarCarga is closed on this path as well; a load that delivers no list
        // has to tell the model so.
        m_vagas->cargaSemLista(marca);
        reportLoadFailure(outcome.failure);
        co_return;
    }
    QList<LocationModel> locations = std::move(outcome.locations);
    // The location chosen now, which is not necessarily the one chosen when this load began:
    // of overlapping loads, the last to end decides what the grid shows. A location that the
    // fresh reply no longer has shows an empty grid.
    QList<ParkingSpaceModel> spaces;
    // The choice can be -1 even here: a read that was under way may have found the chosen location
    // gone from the reply.
    if (m_estabelecimentoSelecionado >= 0) {
        spaces = tirarEspacos(locations, m_estabelecimentos.at(m_estabelecimentoSelecionado).id());
    }
    locations = QList<LocationModel>();
    std::vector<int> posicoes;
    // The reply's document is done with: the sort moves the records through its memory.
    OrdemDasVagas::ordenar(spaces, &posicoes,
                           LocationsReply::reader().spareRoom(OrdemDasVagas::rascunhoPara(spaces.size())));
    // Set before carregar, so that a journal write caused by it would attribute the rows to the
    // new location.
    m_localMostrado =
        m_estabelecimentoSelecionado >= 0 ? m_estabelecimentos.at(m_estabelecimentoSelecionado).id() : QString();
    // Spaces with edits still pending show their last edit; the others what the API holds.
    m_vagas->carregar(std::move(spaces), marca);
    m_vagas->lembrarOrdemDaResposta(std::move(posicoes));
    m_falhaDaCarga = QString();
    setLoading(false);
    // Comes after setLoading(false), because atualizar declines while a load is marked as running.
    lerDeNovoSeEsperam(marca);
}

void GerenciamentoDeReservaState::atualizar(bool automatica) {
    if (m_lendo || m_isLoading || m_estabelecimentoSelecionado < 0 || !m_vagas->carregado()) {
        return;
    }
    lerDeNovo(automatica);
}

QCoro::Task<void> GerenciamentoDeReservaState::lerDeNovo(bool automatica) {
    const QPointer<GerenciamentoDeReservaState> self(this);
    // The count and the id are fixed before the wait. If the count goes from 4 to 5 meanwhile, a
    // newer load has begun and this reply is thrown away.
    const quint64 carga = m_cargasDeVagas;
    const QString id = m_estabelecimentos.at(m_estabelecimentoSelecionado).id();
    // Set before the first wait, so a second atualizar cannot start another read beside this one.
    m_lendo = true;
    Q_EMIT lendoChanged(true);
    const quint64 marca = m_vagas->comecarCarga();
    LocationsOutcome outcome = co_await fetchLocations(storageService);
    if (!self) {
        co_return;
    }
    // Cleared before the outcome is judged, so stale and failed reads also leave the way open for
    // the next one.
    m_lendo = false;
    Q_EMIT lendoChanged(false);
    // Another location chosen, or the same one loaded afresh, meanwhile: that load decides.
    if (carga != m_cargasDeVagas) {
        m_vagas->cargaSemLista(marca);
        co_return;
    }
    if (outcome.failed) {
        m_vagas->cargaSemLista(marca);
        const QString text = QStringLiteral("Erro ao carregar localizações: ") + outcome.failure;
        if (automatica) {
            // Of several automatic failures in a row the first alone is signalled. A later
            // success, manual or automatic, resets the flag and sends the null text.
            if (!m_falhaAutomatica) {
                m_falhaAutomatica = true;
                Q_EMIT leituraAutomaticaFalhou(text);
            }
        } else {
            Q_EMIT messageRequested(text);
        }
        co_return;
    }
    if (m_falhaAutomatica) {
        m_falhaAutomatica = false;
        Q_EMIT leituraAutomaticaFalhou(QString());
    }
    // The spaces are moved out before the names are compared, so the list handed on to the model
    // is not copied. A location missing from the reply gives an empty list.
    QList<ParkingSpaceModel> spaces = tirarEspacos(outcome.locations, id);
    renovarEstabelecimentos(outcome.locations);
    outcome.locations = QList<LocationModel>();
    m_vagas->atualizar(std::move(spaces), marca);
    lerDeNovoSeEsperam(marca);
}

void GerenciamentoDeReservaState::lerDeNovoSeEsperam(quint64 marca) {
    if (m_vagas->esperaLeitura(marca)) {
        // Queued instead of called directly, so that the present load or read returns before the
        // next begins. With this as context, the call is dropped if the object is destroyed first.
        QMetaObject::invokeMethod(this, [this] { atualizar(); }, Qt::QueuedConnection);
    }
}

void GerenciamentoDeReservaState::renovarEstabelecimentos(const QList<LocationModel>& locations) {
    // Compares ids and names position by position, so a mere reordering counts as a change. When
    // nothing differs no signal goes out and the drop-down is left undisturbed by periodic reads.
    const auto mesmos = [&] {
        if (locations.size() != m_estabelecimentos.size()) {
            return false;
        }
        for (qsizetype i = 0; i < locations.size(); ++i) {
            if (locations.at(i).id() != m_estabelecimentos.at(i).id() ||
                locations.at(i).name() != m_estabelecimentos.at(i).name()) {
                return false;
            }
        }
        return true;
    };
    if (mesmos()) {
        return;
    }
    // Read before the list is replaced, because the old index means nothing in the new one. If the
    // choice was index 2 and the first location vanished, it becomes 1; if the chosen one
    // vanished, -1.
    const QString escolhido =
        m_estabelecimentoSelecionado >= 0 ? m_estabelecimentos.at(m_estabelecimentoSelecionado).id() : QString();
    QList<LocationModel> lista;
    lista.reserve(locations.size());
    int selecionado = -1;
    for (const LocationModel& location : locations) {
        if (location.id() == escolhido) {
            selecionado = static_cast<int>(lista.size());
        }
        lista.append(location);
        lista.last().parkingSpaces() = QList<ParkingSpaceModel>();
    }
    // List and index are both updated before either signal, so a slot never sees an old index with
    // the new list. The choice is merely renumbered: loadVagas is not started, and the caller
    // updates the rows itself.
    m_estabelecimentos = std::move(lista);
    m_estabelecimentoSelecionado = selecionado;
    Q_EMIT estabelecimentosChanged();
    Q_EMIT estabelecimentoSelecionadoChanged(selecionado);
}

namespace {

// Those of the spaces `ids` in conflict, each once.
QStringList emConflito(const AlteracoesPendentes& pendentes, const QStringList& ids) {
    // Keeps the order of first appearance: for A, B, A with A alone in conflict the result is A
    // once.
    QStringList lista;
    QSet<QString> vistas;
    for (const QString& id : ids) {
        if (pendentes.conflito(id) && !vistas.contains(id)) {
            vistas.insert(id);
            lista.append(id);
        }
    }
    return lista;
}

}  // namespace

void GerenciamentoDeReservaState::manterMinhaAlteracao(const QStringList& ids) {
    // Filtered before the step is named, so its text counts the spaces really affected: five ids
    // with two in conflict give "manter minha alteração em 2 vagas".
    const QStringList conflitos = emConflito(m_vagas->pendentes(), ids);
    m_historico->fazer(passoSobre(QStringLiteral("manter minha alteração em"), conflitos), conflitos,
                       [&] { m_vagas->manter(conflitos); });
}

void GerenciamentoDeReservaState::usarValorDaApi(const QStringList& ids) {
    const QStringList conflitos = emConflito(m_vagas->pendentes(), ids);
    m_historico->fazer(passoSobre(QStringLiteral("usar o valor da API em"), conflitos), conflitos,
                       [&] { m_vagas->usarValorDaApi(conflitos); });
}

void GerenciamentoDeReservaState::setLoading(bool loading) {
    // The field changes before the signal, so slots that call isLoading() get the new value.
    m_isLoading = loading;
    Q_EMIT loadingChanged(loading);
}

void GerenciamentoDeReservaState::reportLoadFailure(const QString& failure) {
    // The screen shows the failure in place of the progress indicator, with "Tentar
    // novamente"; the message bar says it too. The first load may fail before the screen has
    // connected to this state (a store that answers at once): the signals go out from the
    // event loop.
    const QString text = QStringLiteral("Erro ao carregar localizações: ") + failure;
    m_falhaDaCarga = text;
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            // A retry may have cleared or replaced the text before this queued call runs. The
            // screen is then not sent back to the failure, but the message is still delivered.
            if (m_falhaDaCarga == text) {
                Q_EMIT loadingChanged(m_isLoading);
            }
            Q_EMIT messageRequested(text);
        },
        Qt::QueuedConnection);
}

void GerenciamentoDeReservaState::descartarAlteracoes() {
    if (salvando()) {
        return;
    }
    // The ids are collected as an argument, before the step runs and empties the pending list.
    m_historico->fazer(QStringLiteral("descartar alterações"), m_vagas->pendentes().ids(), [this] { m_vagas->descartar(); });
}

void GerenciamentoDeReservaState::descartarAlteracao(const QString& id) {
    m_historico->fazer(QStringLiteral("descartar alteração de ") + nomeDaVaga(id), {id},
                       [&] { m_vagas->descartar(id); });
}

void GerenciamentoDeReservaState::abandonarAlteracoes() {
    // The queue is stopped before its edits are taken away. The dropping bypasses m_historico, and
    // the history is emptied last, so no earlier step can bring the edits back.
    m_envio->parar();
    m_vagas->descartar();
    m_historico->esvaziar();
}

void GerenciamentoDeReservaState::editarEmLote(const QStringList& ids, const EdicaoEmLote& edicao) {
    if (edicao.vazia()) {
        return;
    }
    // Works on row numbers: sorting gives the order of the grid and unique removes repeats, so
    // rows 7, 2, 7 become 2, 7 and each space is edited once.
    std::vector<int> linhas;
    linhas.reserve(static_cast<size_t>(ids.size()));
    for (const QString& id : ids) {
        if (const int linha = m_vagas->linhaDe(id); linha >= 0) {
            linhas.push_back(linha);
        }
    }
    std::sort(linhas.begin(), linhas.end());
    linhas.erase(std::unique(linhas.begin(), linhas.end()), linhas.end());
    QList<ParkingSpaceModel> editadas;
    QStringList editados;
    editadas.reserve(static_cast<qsizetype>(linhas.size()));
    editados.reserve(static_cast<qsizetype>(linhas.size()));
    for (const int linha : linhas) {
        // Applied to the record as shown, so an edit already pending is built upon and not
        // replaced by the API's values.
        editadas.append(edicao.aplicar(m_vagas->mostrada(linha)));
        editados.append(editadas.constLast().id());
    }
    m_historico->fazer(passoSobre(QStringLiteral("editar"), editados), editados, [&] { m_vagas->editar(editadas); });
}

std::optional<std::vector<int>> GerenciamentoDeReservaState::posicoesVisiveis() const {
    // No filter and a filter that matches nothing are different answers: nullopt leaves the export
    // unrestricted, an empty vector means no rows.
    if (!m_visiveis->ativo()) {
        return std::nullopt;
    }
    std::vector<int> posicoes;
    const int linhas = m_visiveis->rowCount();
    posicoes.reserve(static_cast<size_t>(linhas));
    for (int i = 0; i < linhas; ++i) {
        // Translates the proxy's row into the model's, since the exports index the model's full
        // list.
        posicoes.push_back(m_visiveis->linhaNaOrigem(i));
    }
    return posicoes;
}

QByteArray GerenciamentoDeReservaState::exportarCsv() const {
    const std::optional<std::vector<int>> posicoes = posicoesVisiveis();
    const AlteracoesPendentes& pendentes = m_vagas->pendentes();
    // The pointer leads into the local optional, so it is valid for the duration of this call
    // only; null stands for no restriction. The callback tells the writer which spaces have
    // pending edits.
    return VagasCsv::escrever(m_vagas->mostradas(), posicoes ? &*posicoes : nullptr,
                              [&pendentes](const QString& id) { return pendentes.pendente(id); });
}

void GerenciamentoDeReservaState::exportarPlanilha(const QString& caminho) const {
    const std::optional<std::vector<int>> posicoes = posicoesVisiveis();
    const AlteracoesPendentes& pendentes = m_vagas->pendentes();
    VagasPlanilha::escrever(caminho, m_vagas->mostradas(), posicoes ? &*posicoes : nullptr,
                            [&pendentes](const QString& id) { return pendentes.pendente(id); });
}

void GerenciamentoDeReservaState::aplicarImportacao(const QList<ParkingSpaceModel>& edicoes) {
    QStringList ids;
    ids.reserve(edicoes.size());
    for (const ParkingSpaceModel& edicao : edicoes) {
        ids.append(edicao.id());
    }
    // Only the ids are made unique, not the edits: three rows over two spaces give the step
    // "importar 2 vagas", while all three edits go to the model in their order, as one step to
    // undo.
    ids.removeDuplicates();
    m_historico->fazer(passoSobre(QStringLiteral("importar"), ids), ids, [&] { m_vagas->editar(edicoes); });
}
