#include "pages/gerenciamentoDeReservas/GerenciamentoDeReservaState.h"

#include "app/Diagnostics.h"
#include "app/Locator.h"
#include "app/Settings.h"
#include "models/VagasCsv.h"
#include "net/Failure.h"
#include "repositories/ReservaRepository.h"
#include "services/StorageService.h"
#include "services/TokenRead.h"

#include <QMetaObject>
#include <QPointer>
#include <QStringView>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// What the order of a space depends on, read once from its name: the first run of ASCII
// digits with its leading zeros removed (so "007" and "7" read the same; "0" leaves an
// empty run, the smallest number), and whether the name has such a run at all.
struct SortKey {
    QStringView name;
    QStringView number;
    bool hasNumber = false;
};

SortKey sortKeyOf(const QString& name) {
    SortKey key;
    key.name = name;
    const QChar* text = name.constData();
    const qsizetype size = name.size();
    auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype begin = 0;
    while (begin < size && !isDigit(text[begin])) {
        ++begin;
    }
    if (begin == size) {
        return key;
    }
    qsizetype end = begin;
    while (end < size && isDigit(text[end])) {
        ++end;
    }
    while (begin < end && text[begin] == u'0') {
        ++begin;
    }
    key.hasNumber = true;
    key.number = key.name.sliced(begin, end - begin);
    return key;
}

int sign(int value) {
    return (value > 0) - (value < 0);
}

// Numbers of any length, by value: without leading zeros the longer run is the larger
// number, and runs of the same length compare digit by digit.
int compareNumbers(QStringView a, QStringView b) {
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return sign(a.compare(b, Qt::CaseSensitive));
}

// The order of the grid, on keys read beforehand:
// - two names with a number: the smaller number first; equal numbers ("A01", "A1") go by
//   the whole names;
// - two names without a number: by the whole names;
// - a name with a number and one without: the one with a number comes first. This keeps
//   the order consistent (a strict weak ordering) for any mix of names; the spaces of a
//   location read as numbered spaces followed by the named ones ("Vaga 2", "Vaga 10",
//   "Coberta", "Entrada").
// Whole names compare code unit by code unit (UTF-16); a prefix comes first.
int compareKeys(const SortKey& a, const SortKey& b) {
    if (a.hasNumber != b.hasNumber) {
        return a.hasNumber ? -1 : 1;
    }
    if (a.hasNumber) {
        if (const int byNumber = compareNumbers(a.number, b.number); byNumber != 0) {
            return byNumber;
        }
    }
    return sign(a.name.compare(b.name, Qt::CaseSensitive));
}

// One load of every location with a new client; a failure comes back as its text.
struct LocationsOutcome {
    QList<LocationModel> locations;
    bool failed = false;
    QString failure;
};

QCoro::Task<LocationsOutcome> fetchLocations(StorageService& storage) {
    LocationsOutcome outcome;
    try {
        ReservaRepository repository(storage, Settings::apiBaseUrl());
        QCoro::Task<QList<LocationModel>> request = repository.getLocations();
        outcome.locations = co_await std::move(request);
    } catch (const std::exception& error) {
        outcome.failed = true;
        outcome.failure = failureText(error);
    } catch (...) {
        outcome.failed = true;
        outcome.failure = QStringLiteral("falha desconhecida");
    }
    co_return outcome;
}

}  // namespace

GerenciamentoDeReservaState::GerenciamentoDeReservaState(QObject* parent)
    : QObject(parent), storageService(locator().get<StorageService>()) {
    loadEstabelecimentos();
}

QString GerenciamentoDeReservaState::listaAlteradaDuranteEnvio() {
    return QStringLiteral("A lista de alterações pendentes mudou durante o envio");
}

int GerenciamentoDeReservaState::compareParkingSpaces(const ParkingSpaceModel& a, const ParkingSpaceModel& b) {
    return compareKeys(sortKeyOf(a.name()), sortKeyOf(b.name()));
}

void GerenciamentoDeReservaState::sortParkingSpaces(QList<ParkingSpaceModel>& vagas) {
    // One compact entry per space, read from its name once. A number of up to 19 digits is
    // held as its value, so most comparisons never touch the texts; longer numbers and
    // equal numbers fall back to the texts, with the same result as compareKeys.
    struct Entry {
        quint64 value;     // the number, when it has at most 19 digits
        quint32 digits;    // digits of the number without leading zeros; noNumber when none
        quint32 index;     // position in `vagas`
    };
    constexpr quint32 noNumber = 0xFFFFFFFFu;
    constexpr quint32 maxValueDigits = 19;
    const qsizetype count = vagas.size();
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        const SortKey key = sortKeyOf(vagas.at(i).name());
        Entry entry{0, noNumber, static_cast<quint32>(i)};
        if (key.hasNumber) {
            entry.digits = static_cast<quint32>(std::min<qsizetype>(key.number.size(), noNumber - 1));
            if (entry.digits <= maxValueDigits) {
                for (const QChar c : key.number) {
                    entry.value = entry.value * 10 + (c.unicode() - u'0');
                }
            }
        }
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(), [&vagas](const Entry& a, const Entry& b) {
        // Names with a number before names without; then fewer digits (a smaller number)
        // first. noNumber is larger than every digit count, so one comparison does both.
        if (a.digits != b.digits) {
            return a.digits < b.digits;
        }
        if (a.digits != noNumber && a.digits <= maxValueDigits && a.value != b.value) {
            return a.value < b.value;
        }
        return compareKeys(sortKeyOf(vagas.at(a.index).name()), sortKeyOf(vagas.at(b.index).name())) < 0;
    });

    // Put the records in their places by following the cycles of the permutation: every
    // record moves once, and no second list is needed.
    std::vector<bool> placed(static_cast<size_t>(count), false);
    for (qsizetype start = 0; start < count; ++start) {
        if (placed[static_cast<size_t>(start)]) {
            continue;
        }
        ParkingSpaceModel held = std::move(vagas[start]);
        qsizetype at = start;
        for (;;) {
            placed[static_cast<size_t>(at)] = true;
            const qsizetype from = entries[static_cast<size_t>(at)].index;
            if (from == start) {
                vagas[at] = std::move(held);
                break;
            }
            vagas[at] = std::move(vagas[from]);
            at = from;
        }
    }
}

void GerenciamentoDeReservaState::selecionarEstabelecimento(int index) {
    if (index < 0 || index >= m_estabelecimentos.size()) {
        return;
    }
    m_estabelecimentoSelecionado = index;
    Q_EMIT changed();
    loadVagas();
}

void GerenciamentoDeReservaState::editarVaga(ParkingSpaceModel vaga) {
    onVagaEditada(std::move(vaga));
}

void GerenciamentoDeReservaState::salvarAlteracoes() {
    saveChanges();
}

QCoro::Task<void> GerenciamentoDeReservaState::loadEstabelecimentos() {
    const QPointer<GerenciamentoDeReservaState> self(this);
    LocationsOutcome outcome = co_await fetchLocations(storageService);
    if (!self) {
        co_return;
    }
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
    m_isLoading = false;
    Q_EMIT changed();
}

QCoro::Task<void> GerenciamentoDeReservaState::loadVagas() {
    const QPointer<GerenciamentoDeReservaState> self(this);
    // The grid is out of sight until a load succeeds, and a success replaces the list: the
    // shown spaces are let go now, so that a large location is not held twice while the
    // fresh reply is decoded.
    if (!m_vagas.isEmpty()) {
        m_vagas = QList<ParkingSpaceModel>();
        m_visiveis = std::vector<int>();
        m_filtro.listaNova();
        Q_EMIT vagasReset();
    }
    setLoading(true);
    LocationsOutcome outcome = co_await fetchLocations(storageService);
    if (!self) {
        co_return;
    }
    if (outcome.failed) {
        reportLoadFailure(outcome.failure);
        co_return;
    }
    QList<LocationModel> locations = std::move(outcome.locations);
    // The location chosen now, which is not necessarily the one chosen when this load began:
    // of overlapping loads, the last to end decides what the grid shows. A location that the
    // fresh reply no longer has shows an empty grid.
    QList<ParkingSpaceModel> spaces;
    if (m_estabelecimentoSelecionado >= 0) {
        const QString& id = m_estabelecimentos.at(m_estabelecimentoSelecionado).id();
        for (LocationModel& location : locations) {
            if (location.id() == id) {
                spaces = std::move(location.parkingSpaces());
                break;
            }
        }
    }
    sortParkingSpaces(spaces);
    m_vagas = std::move(spaces);
    m_isLoading = false;
    // Spaces with edits still pending: what this load shows of them is their loaded record.
    if (!m_pendentes.isEmpty()) {
        for (const ParkingSpaceModel& vaga : std::as_const(m_vagas)) {
            m_pendentes.carregado(vaga);
        }
    }
    m_resumo = ResumoDeOcupacao::de(m_vagas);
    m_filtro.listaNova();
    refiltrar(true);
    Q_EMIT vagasReset();
    Q_EMIT resumoAlterado();
    Q_EMIT filtroAlterado();
    Q_EMIT changed();
}

void GerenciamentoDeReservaState::onVagaEditada(ParkingSpaceModel vaga) {
    const ParkingSpaceModel* mostrada = nullptr;
    qsizetype posicao = -1;
    for (qsizetype i = 0; i < m_vagas.size(); ++i) {
        if (m_vagas.at(i).id() == vaga.id()) {
            mostrada = &m_vagas.at(i);
            posicao = i;
            break;
        }
    }
    const bool eraPendente = m_pendentes.pendente(vaga.id());
    m_pendentes.adicionar(vaga, mostrada);
    if (posicao >= 0) {
        m_resumo.substituir(m_vagas.at(posicao), vaga);
        m_vagas[posicao] = std::move(vaga);
        Q_EMIT vagaSubstituida(static_cast<int>(posicao));
        reavaliar(posicao);
        Q_EMIT resumoAlterado();
    }
    if (!eraPendente) {
        Q_EMIT pendentesAlterados();
    }
    Q_EMIT changed();
}

QCoro::Task<void> GerenciamentoDeReservaState::saveChanges() {
    const QPointer<GerenciamentoDeReservaState> self(this);
    // What this save sends: the entries pending now. Another save may remove its own entries
    // meanwhile; only an edit or a discard by the administrator stops this one.
    const QList<ParkingSpaceModel> envio = m_pendentes.registros();
    const QList<quint64> numeros = m_pendentes.numeros();
    const quint64 geracao = m_pendentes.geracao();
    QString failure;
    bool failed = false;
    ++m_salvamentos;
    Q_EMIT pendentesAlterados();
    try {
        // Each request carries the token read from the store for it; the read for the next
        // space runs while this one is on its way, instead of adding a round trip to the
        // store between two requests (a sign-in or "Sair" meanwhile makes it read again).
        std::optional<TokenRead> proximaLeitura;
        for (qsizetype i = 0; i < envio.size(); ++i) {
            // An edit made while the list is being sent stops the save; it and every other
            // pending edit stay queued for the next one.
            if (m_pendentes.geracao() != geracao) {
                throw Failure(listaAlteradaDuranteEnvio());
            }
            TokenRead leitura = proximaLeitura ? std::move(*proximaLeitura) : TokenRead(storageService);
            proximaLeitura.reset();
            ReservaRepository repository(storageService, Settings::apiBaseUrl());
            QCoro::Task<void> request = repository.salvarAlteracoes(envio.at(i), std::move(leitura));
            if (i + 1 < envio.size()) {
                proximaLeitura.emplace(storageService);
            }
            co_await std::move(request);
            if (!self) {
                co_return;
            }
        }
        if (m_pendentes.geracao() != geracao) {
            throw Failure(listaAlteradaDuranteEnvio());
        }
    } catch (const std::exception& error) {
        failed = true;
        failure = failureText(error);
    } catch (...) {
        failed = true;
        failure = QStringLiteral("falha desconhecida");
    }
    if (!self) {
        co_return;
    }
    --m_salvamentos;
    if (failed) {
        Q_EMIT pendentesAlterados();
        const QString text = QStringLiteral("Erro ao salvar alterações: ") + failure;
        Diagnostics::line(text);
        Q_EMIT messageRequested(text);
        co_return;
    }
    m_pendentes.removerEnviados(numeros);
    Q_EMIT pendentesAlterados();
    Q_EMIT changed();
    Q_EMIT messageRequested(QStringLiteral("Alterações salvas com sucesso!"));
}

void GerenciamentoDeReservaState::setLoading(bool loading) {
    m_isLoading = loading;
    Q_EMIT changed();
}

void GerenciamentoDeReservaState::reportLoadFailure(const QString& failure) {
    // The first load may fail before the screen has connected to this state (a store that
    // answers at once): the message goes out from the event loop.
    const QString text = QStringLiteral("Erro ao carregar localizações: ") + failure;
    QMetaObject::invokeMethod(
        this, [this, text] { Q_EMIT messageRequested(text); }, Qt::QueuedConnection);
}

int GerenciamentoDeReservaState::quantidadeVisivel() const {
    return m_filtro.ativo() ? static_cast<int>(m_visiveis.size()) : static_cast<int>(m_vagas.size());
}

void GerenciamentoDeReservaState::setTextoDaBusca(const QString& texto) {
    if (texto == m_filtro.texto()) {
        return;
    }
    m_filtro.setTexto(texto);
    refiltrar(false);
    Q_EMIT filtroAlterado();
}

void GerenciamentoDeReservaState::setFiltroTipo(FiltroDeVagas::Tipo tipo) {
    if (tipo == m_filtro.tipo()) {
        return;
    }
    m_filtro.setTipo(tipo);
    refiltrar(false);
    Q_EMIT filtroAlterado();
}

void GerenciamentoDeReservaState::setFiltroStatus(FiltroDeVagas::Status status) {
    if (status == m_filtro.status()) {
        return;
    }
    m_filtro.setStatus(status);
    refiltrar(false);
    Q_EMIT filtroAlterado();
}

void GerenciamentoDeReservaState::setFiltroAndar(std::optional<qint64> andar) {
    if (andar == m_filtro.andar()) {
        return;
    }
    m_filtro.setAndar(andar);
    refiltrar(false);
    Q_EMIT filtroAlterado();
}

void GerenciamentoDeReservaState::limparFiltros() {
    if (!m_filtro.ativo()) {
        return;
    }
    m_filtro.limpar();
    refiltrar(false);
    Q_EMIT filtroAlterado();
}

void GerenciamentoDeReservaState::refiltrar(bool dadosMudaram) {
    if (dadosMudaram) {
        m_filtro.dadosMudaram();
    }
    if (!m_filtro.ativo()) {
        m_visiveis = std::vector<int>();
        return;
    }
    m_visiveis = m_filtro.filtrar(m_vagas, m_visiveis);
}

void GerenciamentoDeReservaState::reavaliar(qsizetype posicao) {
    if (!m_filtro.ativo()) {
        return;
    }
    const int p = static_cast<int>(posicao);
    const auto at = std::lower_bound(m_visiveis.begin(), m_visiveis.end(), p);
    const bool mostrada = at != m_visiveis.end() && *at == p;
    const bool passa = m_filtro.aceita(m_vagas.at(posicao));
    if (mostrada == passa) {
        return;
    }
    if (passa) {
        m_visiveis.insert(at, p);
    } else {
        m_visiveis.erase(at);
    }
    Q_EMIT filtroAlterado();
}

void GerenciamentoDeReservaState::descartarAlteracoes() {
    if (m_pendentes.isEmpty() || salvando()) {
        return;
    }
    bool restaurou = false;
    for (qsizetype i = 0; i < m_vagas.size(); ++i) {
        const QString& id = m_vagas.at(i).id();
        if (!m_pendentes.pendente(id)) {
            continue;
        }
        if (const ParkingSpaceModel* original = m_pendentes.original(id)) {
            m_resumo.substituir(m_vagas.at(i), *original);
            m_vagas[i] = *original;
            restaurou = true;
        }
    }
    m_pendentes.descartar();
    if (restaurou) {
        refiltrar(true);
        Q_EMIT vagasSubstituidas();
        Q_EMIT resumoAlterado();
        Q_EMIT filtroAlterado();
    }
    Q_EMIT pendentesAlterados();
    Q_EMIT changed();
}

void GerenciamentoDeReservaState::editarEmLote(QList<int> posicoes, const EdicaoEmLote& edicao) {
    std::sort(posicoes.begin(), posicoes.end());
    posicoes.erase(std::unique(posicoes.begin(), posicoes.end()), posicoes.end());
    bool editou = false;
    for (const int p : std::as_const(posicoes)) {
        if (p < 0 || p >= m_vagas.size()) {
            continue;
        }
        const ParkingSpaceModel& antes = m_vagas.at(p);
        ParkingSpaceModel depois = edicao.aplicar(antes);
        m_pendentes.adicionar(depois, &antes);
        m_resumo.substituir(antes, depois);
        m_vagas[p] = std::move(depois);
        editou = true;
    }
    if (!editou) {
        return;
    }
    if (m_filtro.ativo()) {
        refiltrar(true);
    }
    Q_EMIT vagasSubstituidas();
    Q_EMIT resumoAlterado();
    if (m_filtro.ativo()) {
        Q_EMIT filtroAlterado();
    }
    Q_EMIT pendentesAlterados();
    Q_EMIT changed();
}

QByteArray GerenciamentoDeReservaState::exportarCsv() const {
    return VagasCsv::escrever(m_vagas, m_filtro.ativo() ? &m_visiveis : nullptr,
                              [this](const QString& id) { return m_pendentes.pendente(id); });
}
