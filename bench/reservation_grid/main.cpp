// Speed and memory of the reservation screen's grid, under the offscreen platform.
//
// 1. Reply bytes to painted grid: a locations reply with one location of 100,000 spaces
//    (names "Vaga N" in shuffled order, uuid-like ids, every kind) is decoded as the
//    reservation client decodes it, the spaces are sorted with the screen's sort, handed to
//    a ListaDeVagas of the size it has in the screen (model reset) and painted. Before each
//    run the grid lets its list go, as the screen does when a load starts. Median of the
//    runs, with each phase, wall-clock and processor time of the GUI thread; the sort's median
//    on its own. Then the first load of a fresh process: this program started again with a
//    hidden option (--one-fresh-load), which builds the same reply and grid and makes one load
//    as the first run here does, with the same code; only that load is timed, not the
//    process's start. Median over 5 such processes (--fresh-runs N) beside the median of the
//    loads after the first one here.
// 2. Scrolling: the grid scrolls one row per step from the top to the end; each step is
//    the scroll plus a full paint of the visible cells. Median, percentiles and slowest
//    step, and the slowest step in processor time (a wall-clock step far beyond it is time
//    when another process had the processor).
// 3. Memory given back: the resident memory that the first load added (after it, minus
//    before it, with the reply bytes gone), beside what the shown records themselves take
//    on the heap: at once, once the program has been left alone for 3.5 seconds (it keeps
//    the parser's buffers for 3 seconds, for a reload that follows soon), and after the
//    last run. The second run's load is the one that gets those buffers anew.
//    Peak memory of the whole process (VmHWM) after 1 and 2.
// 4. Memory per reservation screen: 200 GerenciamentoDeReserva screens pushed on the stack
//    of an application root, with no token stored (the first load fails before anything is
//    sent); resident memory and heap in use before and after, divided by 200.
//
// 5. Working with the large location on a real reservation screen (its state loads the
//    same reply from a scripted API on loopback): the first keystroke of a search typed at
//    once after the load's paint; the location loaded again, the event loop left to run for
//    300 ms (a hand reaching the search box; its slowest step apart), then a search typed
//    character by character ("Vaga 4242", then erased), each keystroke from the text change
//    to the repainted grid;
//    Ctrl+A over the 100,000 shown spaces; a bulk edit of 10,000 selected spaces (selection,
//    "Editar selecionadas" applied, grid repainted); the CSV export of the 100,000 spaces to
//    a file.
//
// 6. The yardstick: the same reply decoded into the same records by nlohmann/json, after the
//    peak above was read (its tree alone takes more than the whole load).
//
// 7. One edit with a filter on: the 100,000 spaces in the screen's model and its filter proxy
//    with "Livre" chosen (half of them shown); 200 edits of one space each, every one making
//    its space leave the filter or enter it again, timed from the edit to the proxy's rows
//    being right.
//
// 8. Reading the location again: the same 100,000 spaces, unchanged, read again 50 times into
//    the model shown by the grid (decode, then VagasModel::atualizar, then a paint; the first
//    after a load, and the slowest idle step the load leaves, apart), beside
//    section 1's bytes to painted grid; the part after the decode alone (what a read on its own
//    adds to the window's wait beyond the decode), the rows shown again and the resets (none
//    for an unchanged reply), and the resident memory after the 50th read beside after the
//    first. Then one read in which 100 spaces changed.
//
// Goals: bytes to painted grid at most 0.12 times nlohmann/json's decode of the same reply,
// the sort of 100,000 spaces at most 5 ms, the first load of a fresh process at most 1.5 times
// the loads after the first, no scroll step over 16 ms of processor time, the memory a load
// leaves once settled at most 1.5 times what its records take, the load after that memory was
// given back at most 1.3 times a load that finds it kept, at most 80 MB peak after the grid,
// at most 100 KB per screen; a
// keystroke in the search box under 16 ms, selecting all and a bulk edit of 10,000 spaces
// under 100 ms, the export of 100,000 spaces under 300 ms; one edit with a filter on at most
// 1 ms; the first keystroke after that pause at most 8 ms, and no step of the event loop in
// the pause over 16 ms; a read of the unchanged location again at most 0.7 times a load's bytes to painted
// grid, with no row shown again, the part after the decode at most 16 ms, and the memory
// after 50 reads within 5 % of after the first.
#include "app/AllocatorTuning.h"
#include "app/AppRoot.h"
#include "app/Locator.h"
#include "app/MessageBar.h"
#include "app/NavigationStack.h"
#include "core/JsonReader.h"
#include "models/LocationModel.h"
#include "models/OrdemDasVagas.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReserva.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReservaState.h"
#include "net/LocationsReply.h"
#include "services/SecureStore.h"
#include "services/StorageService.h"
#include "widgets/ListaDeVagas.h"
#include "models/FiltroDeVagas.h"
#include "models/HistoricoDeAlteracoes.h"
#include "models/VagasFiltradas.h"
#include "models/VagasModel.h"
#include "widgets/GradeDeVagas.h"

#include "NlohmannLocations.h"
#include "ScriptedServer.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProcess>
#include <QSaveFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <cstdio>
#include <functional>
#include <unordered_map>
#include <vector>

namespace {

constexpr int spaceCount = 100000;
constexpr int screenCount = 200;
const QSize gridSize(476, 396);  // what the 500 x 500 box leaves for the grid

QByteArray uuidLike(unsigned a) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-b%03x-%012x", 0x3fa85f64u + a, (a * 7u) & 0xffffu,
                  a & 0xfffu, (a * 13u) & 0xfffu, 0x2c963f66u + a * 131u);
    return QByteArray(text);
}

QByteArray buildReply() {
    static const char* const kinds[] = {"Electric", "Combustion", "Pcd", "Combustion", "Other"};
    std::vector<int> numbers(spaceCount);
    for (int i = 0; i < spaceCount; ++i) {
        numbers[size_t(i)] = i + 1;
    }
    // A fixed shuffle, so that every run sorts the same order.
    unsigned seed = 12345;
    for (int i = spaceCount - 1; i > 0; --i) {
        seed = seed * 1103515245u + 12345u;
        std::swap(numbers[size_t(i)], numbers[size_t((seed >> 8) % unsigned(i + 1))]);
    }
    QByteArray out;
    out.reserve(spaceCount * 120 + 1024);
    out += R"([{"id":"loc-1","name":"Estacionamento Central","address":"Avenida Paulista, 1000",)"
           R"("reservationGraceInMinutes":15,"cancellationFeeRate":2,"reservationFeeRate":3,)"
           R"("hourlyParkingRate":12,"parkingSpaces":[)";
    for (int s = 0; s < spaceCount; ++s) {
        if (s) {
            out += ',';
        }
        const int n = numbers[size_t(s)];
        out += R"({"id":")" + uuidLike(unsigned(s)) + R"(","floor":)" + QByteArray::number(n % 7 - 2) +
               R"(,"name":"Vaga )" + QByteArray::number(n) + R"(","isOccupied":)" + (n % 3 == 0 ? "true" : "false") +
               R"(,"type":")" + kinds[n % 5] + "\"}";
    }
    out += "]}]";
    return out;
}

double ms(qint64 ns) {
    return double(ns) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

long statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

// Page faults served without reading a file (fresh memory mapped in), this thread so far.
long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Processor time of this thread in user and in kernel mode.
struct ThreadTimes {
    double userMs = 0;
    double systemMs = 0;
};

ThreadTimes threadTimes() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto msOf = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return {msOf(usage.ru_utime), msOf(usage.ru_stime)};
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

size_t heapInUse() {
    return mallinfo2().uordblks;
}

// Heap bytes that a list of records holds: its array and every text it owns. A text with a
// block of its own counts that block as the allocator hands it out, with its bookkeeping word;
// texts that share a block (a location's block of texts, TextArena) count the pages their
// texts span in it, in huge pages for a block large enough to be asked for them, and one page
// for the block's header. Texts shared by several records (the kinds) count once; static texts
// not at all.
double recordsMb(const QList<ParkingSpaceModel>& spaces) {
    // The texts, gathered by the block they live in: the decoded texts of a location share one
    // block, so the count holds a handful of entries, where a list of every text (7 MB at
    // 100,000 spaces) would be counted by the peak read after the grid as the program's own.
    struct Span {
        const char16_t* first;  // the first text seen in the block
        const char16_t* begin;
        const char16_t* end;  // with its null
        bool several;         // texts other than the first live in the block
    };
    std::unordered_map<const void*, Span> blocks;
    for (const ParkingSpaceModel& space : spaces) {
        for (const QString* text : {&space.id(), &space.name(), &space.type()}) {
            QString::DataPointer& data = const_cast<QString*>(text)->data_ptr();
            const void* block = data.d_ptr();
            if (!block) {
                continue;
            }
            const char16_t* begin = data.data();
            const char16_t* end = begin + data.size + 1;
            const auto [found, added] = blocks.try_emplace(block, Span{begin, begin, end, false});
            if (!added) {
                Span& span = found->second;
                span.begin = std::min(span.begin, begin);
                span.end = std::max(span.end, end);
                span.several = span.several || begin != span.first;
            }
        }
    }
    constexpr uintptr_t smallPage = 4096;
    constexpr uintptr_t hugePage = 2 * 1024 * 1024;
    size_t bytes = 0;
    for (const auto& [block, span] : blocks) {
        const size_t usable = malloc_usable_size(const_cast<void*>(block));
        if (!span.several) {
            bytes += usable + sizeof(size_t);
        } else {
            const uintptr_t page = usable >= 2 * hugePage ? hugePage : smallPage;
            const uintptr_t first = uintptr_t(span.begin) / page * page;
            bytes += (uintptr_t(span.end) + page - 1) / page * page - first + smallPage;
        }
    }
    // The array and its header, at the records' count: room reserved beyond it is memory the
    // load leaves, not memory the records need.
    bytes += size_t(spaces.size()) * sizeof(ParkingSpaceModel) + 32;
    return double(bytes) / (1024.0 * 1024.0);
}

// A store that holds a token only while `withToken` is set: without one, the screens'
// loads fail before any request.
bool withToken = false;
class BenchStore : public SecureStore {
public:
    QCoro::Task<void> write(QString, QString) override { co_return; }
    QCoro::Task<std::optional<QString>> read(QString) override {
        co_return withToken ? std::optional<QString>(QStringLiteral("bench")) : std::nullopt;
    }
    QCoro::Task<void> remove(QString) override { co_return; }
};

// The reply waits in a file; each load gets its bytes afresh, as from the network, in one
// buffer with room for the reader's padding (as the HTTP client hands a body over), and
// hands them to the decoder, which lets them go once parsed.
class ReplyFile {
public:
    bool write(const QByteArray& reply) {
        m_size = reply.size();
        return m_file.open() && m_file.write(reply) == m_size && m_file.flush();
    }
    qint64 size() const { return m_size; }

    QByteArray receive() {
        // As the HTTP client fills a body: the socket's data lands in the network layer's own
        // buffers, and is copied from there, as it arrives, into one buffer sized from the
        // Content-Length. (Read by the kernel straight into a fresh buffer instead, the bytes
        // cost the decoder's first pass over them a stall per page on some virtual machines,
        // which the program never sees.)
        QByteArray bytes;
        bytes.reserve(m_size + 64);
        bytes.resize(m_size);
        QByteArray socketBuffer(64 * 1024, Qt::Uninitialized);
        m_file.seek(0);
        for (qint64 at = 0; at < m_size;) {
            const qint64 got = m_file.read(socketBuffer.data(), std::min<qint64>(socketBuffer.size(), m_size - at));
            if (got <= 0) {
                break;
            }
            std::memcpy(bytes.data() + at, socketBuffer.constData(), size_t(got));
            at += got;
        }
        return bytes;
    }

private:
    QTemporaryFile m_file;
    qint64 m_size = 0;
};

// The grid of the reservation screen at its size in the screen, shown and painted once.
struct ShownGrid {
    VagasModel vagas;
    ListaDeVagas grid{&vagas, [](ParkingSpaceModel) {}};

    ShownGrid() {
        grid.resize(gridSize);
        grid.show();
        QApplication::processEvents();
        grid.viewport()->repaint();
    }

    // As the screen does when a load starts: the grid goes out of sight and lets its list go.
    void startLoad() {
        vagas.carregar({});
        grid.verticalScrollBar()->setValue(0);
    }
};

// The moments of one load, from the start of its decode.
struct LoadTimes {
    qint64 decodedNs = 0;
    qint64 sortedNs = 0;
    qint64 paintedNs = 0;
    double cpuMs = 0;       // processor time of the GUI thread over the load
    long decodeFaults = 0;  // minor page faults while decoding
};

// One load from the reply's bytes to the painted grid, as the screen makes it: decode, the
// screen's sort, the model reset and the paint. `afterDecode` runs right after the decode
// (inside the timed span, so it must be quick); `shown` gets the shown records (shared).
LoadTimes loadIntoGrid(QByteArray reply, ShownGrid& shownGrid, const std::function<void()>& afterDecode = {},
                       QList<ParkingSpaceModel>* shown = nullptr) {
    LoadTimes times;
    QElapsedTimer timer;
    const double cpuAtStart = threadCpuMs();
    const long faultsAtStart = minorFaults();
    timer.start();
    QList<LocationModel> locations =
        LocationsReply::decode(std::move(reply), QByteArray("application/json; charset=utf-8"));
    times.decodedNs = timer.nsecsElapsed();
    times.decodeFaults = minorFaults() - faultsAtStart;
    if (afterDecode) {
        afterDecode();
    }
    QList<ParkingSpaceModel> spaces = std::move(locations.first().parkingSpaces());
    // As the screen sorts: through the memory of the reply's document, which is done with.
    OrdemDasVagas::ordenar(spaces, nullptr,
                           LocationsReply::reader().spareRoom(OrdemDasVagas::rascunhoPara(spaces.size())));
    times.sortedNs = timer.nsecsElapsed();
    if (shown) {
        *shown = spaces;  // shares the records, for the figures
    }
    shownGrid.vagas.carregar(std::move(spaces));
    QApplication::processEvents();  // the view lays its items out
    shownGrid.grid.viewport()->repaint();
    times.paintedNs = timer.nsecsElapsed();
    times.cpuMs = threadCpuMs() - cpuAtStart;
    return times;  // what is left of the decoded locations goes after the span
}

const QString oneFreshLoadOption = QStringLiteral("--one-fresh-load");

// The child's part of the fresh-process case: the first load of this process, set up as the
// first run of the main loop is, its time printed for the parent as "fresh-load <ms>".
int oneFreshLoad() {
    ReplyFile replies;
    if (!replies.write(buildReply())) {
        std::fprintf(stderr, "cannot write the reply to a temporary file\n");
        return 1;
    }
    ShownGrid shownGrid;
    shownGrid.startLoad();
    QApplication::processEvents();
    const LoadTimes times = loadIntoGrid(replies.receive(), shownGrid);
    if (shownGrid.vagas.rowCount() != spaceCount) {
        std::fprintf(stderr, "the load did not show the spaces\n");
        return 1;
    }
    std::printf("fresh-load %.3f\n", ms(times.paintedNs));
    return 0;
}

// The first load of `runs` fresh processes (this program again, with the hidden option), in ms.
std::vector<double> freshProcessLoads(int runs) {
    std::vector<double> loads;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {oneFreshLoadOption});
        const bool finished = child.waitForFinished(120000);
        const QByteArray out = child.readAllStandardOutput();
        const qsizetype at = out.indexOf("fresh-load ");
        if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || at < 0) {
            std::fprintf(stderr, "a fresh process failed: %s\n", out.constData());
            continue;
        }
        loads.push_back(out.mid(at + 11).trimmed().toDouble());
    }
    return loads;
}

// Section 7: single edits through the model and its filter proxy, with a filter on.
void benchEditUnderFilter(const QByteArray& reply) {
    QList<LocationModel> locations = LocationsReply::decode(reply, QByteArray("application/json; charset=utf-8"));
    QList<ParkingSpaceModel> spaces = std::move(locations.first().parkingSpaces());
    locations.clear();
    OrdemDasVagas::ordenar(spaces);
    VagasModel model;
    VagasFiltradas filtered(&model);
    model.carregar(spaces);
    FiltroDeVagas::Criterios livres;
    livres.status = FiltroDeVagas::Status::Livre;
    filtered.setCriterios(livres);
    const int shownBefore = filtered.rowCount();
    std::vector<double> edits;
    QElapsedTimer timer;
    for (int i = 0; i < 200; ++i) {
        // Spaces spread over the list; each edit turns its space's occupancy over, so it
        // leaves the filter (free -> occupied) or comes back.
        const ParkingSpaceModel& shown = model.mostrada((i % 100) * (spaceCount / 100) + 7);
        ParkingSpaceModel edited(shown.id(), shown.floor(), shown.name(), !shown.isOccupied(), shown.type());
        timer.start();
        model.editar(std::move(edited));
        edits.push_back(ms(timer.nsecsElapsed()));
    }
    // The model finds a space by id through an index that it makes on the first look-up after
    // a load: the first edit pays for it, whatever the filter.
    const double first = edits.front();
    edits.erase(edits.begin());
    std::printf("one edit with a filter on, at %d spaces (%d shown): median %.3f ms, slowest %.3f ms over %d "
                "edits after the first, each entering or leaving the filter [goal: at most 1 ms]; the first "
                "%.1f ms (the model's index of ids, made once per load)\n",
                spaceCount, shownBefore, median(edits), *std::max_element(edits.begin(), edits.end()),
                int(edits.size()), first);
}

// Section 8: the location read again into the shown model, unchanged and then with changes.
template <typename Receive>
void benchReadAgain(const Receive& receiveReply, double loadMs) {
    const QByteArray contentType("application/json; charset=utf-8");
    VagasModel model;
    VagasFiltradas filtered(&model);
    ListaDeVagas grid(&filtered, [](ParkingSpaceModel) {});
    grid.resize(gridSize);
    grid.show();
    {
        QList<LocationModel> locations = LocationsReply::decode(receiveReply(), contentType);
        QList<ParkingSpaceModel> spaces = std::move(locations.first().parkingSpaces());
        locations.clear();
        std::vector<int> positions;
        OrdemDasVagas::ordenar(spaces, &positions,
                               LocationsReply::reader().spareRoom(OrdemDasVagas::rascunhoPara(spaces.size())));
        model.carregar(std::move(spaces));
        model.lembrarOrdemDaResposta(std::move(positions));
        QApplication::processEvents();
        grid.viewport()->repaint();
    }
    // What the load leaves for idle moments, step by step, as the event loop runs it.
    {
        std::vector<double> idleSteps;
        QElapsedTimer idle;
        for (int step = 0; step < 1000; ++step) {
            idle.start();
            QApplication::processEvents();
            idleSteps.push_back(ms(idle.nsecsElapsed()));
        }
        std::printf("after a load, the event loop's idle steps: slowest %.2f ms [goal: at most 16 ms]\n",
                    *std::max_element(idleSteps.begin(), idleSteps.end()));
    }
    int rowsShownAgain = 0;
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                     [&](const QModelIndex& a, const QModelIndex& b) { rowsShownAgain += b.row() - a.row() + 1; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [&] { ++resets; });
    const auto readAgain = [&](QByteArray bytes, double* decodeMs, double* applyMs) {
        QElapsedTimer timer;
        timer.start();
        const quint64 mark = model.comecarCarga();
        QList<LocationModel> locations = LocationsReply::decode(std::move(bytes), contentType);
        QList<ParkingSpaceModel> spaces = std::move(locations.first().parkingSpaces());
        locations.clear();
        const qint64 decoded = timer.nsecsElapsed();
        model.atualizar(std::move(spaces), mark);
        QApplication::processEvents();
        grid.viewport()->repaint();
        const qint64 done = timer.nsecsElapsed();
        *decodeMs = ms(decoded);
        *applyMs = ms(done - decoded);
        return ms(done);
    };
    std::vector<double> totals, decodes, applies;
    long rssAfterFirst = 0;
    for (int read = 0; read < 50; ++read) {
        double decodeMs = 0;
        double applyMs = 0;
        totals.push_back(readAgain(receiveReply(), &decodeMs, &applyMs));
        decodes.push_back(decodeMs);
        applies.push_back(applyMs);
        if (read == 0) {
            rssAfterFirst = statusKb("VmRSS:");
        }
    }
    const long rssAfterLast = statusKb("VmRSS:");
    // The first read after a load finds the records at their place in the reply from what the
    // load left in idle moments; the later ones from what the read before found.
    const double firstRead = totals.front();
    const double firstApply = applies.front();
    totals.erase(totals.begin());
    decodes.erase(decodes.begin());
    applies.erase(applies.begin());
    std::printf("read again of the unchanged %d spaces, the first after a load: %.1f ms (the rest after the decode "
                "%.1f ms)\n",
                spaceCount, firstRead, firstApply);
    std::printf("read again of the unchanged %d spaces: median %.1f ms (decode %.1f, the rest %.1f), %.2fx a load's "
                "bytes -> painted grid (%.1f ms) [goal: at most 0.7x]; rows shown again %d, resets %d over 50 reads "
                "[goal: none]\n",
                spaceCount, median(totals), median(decodes), median(applies), median(totals) / loadMs, loadMs,
                rowsShownAgain, resets);
    std::printf("read again, the part after the decode (a read on its own blocks the window this long beyond the "
                "decode): median %.1f ms, slowest %.1f ms [goal: at most 16 ms]\n",
                median(applies), *std::max_element(applies.begin(), applies.end()));
    std::printf("memory after 50 reads again: %.1f MB, after the first: %.1f MB, %.3fx [goal: within 5%%]\n",
                rssAfterLast / 1024.0, rssAfterFirst / 1024.0, double(rssAfterLast) / double(rssAfterFirst));

    // 100 spaces changed on the API, spread over the list: their occupancy turned over.
    QByteArray changed = receiveReply();
    int turned = 0;
    for (qsizetype at = changed.indexOf("\"isOccupied\":"); at >= 0 && turned < 100;
         at = changed.indexOf("\"isOccupied\":", at + 1000 * 107)) {
        const qsizetype value = at + 13;
        if (changed.mid(value, 4) == "true") {
            changed.replace(value, 4, "false");
        } else {
            changed.replace(value, 5, "true");
        }
        ++turned;
    }
    rowsShownAgain = 0;
    double decodeMs = 0;
    double applyMs = 0;
    const double took = readAgain(changed, &decodeMs, &applyMs);
    std::printf("read again with %d spaces changed: %.1f ms (decode %.1f, the rest %.1f); %d marked changed, rows "
                "shown again %d, resets %d\n",
                turned, took, decodeMs, applyMs, model.alteradas(), rowsShownAgain, resets);
}

// Section 5: the real screen against a scripted API that answers every list with `reply`.
void benchLargeLocation(const QByteArray& reply) {
    ScriptedServer api;
    api.setDefault(ScriptedResponse::json(200, reply));
    qputenv("TUVIRA_API_URL", api.baseUrl().toUtf8());
    withToken = true;
    AppRoot root([] { return new GerenciamentoDeReserva; });
    root.resize(1120, 760);
    root.show();
    auto* screen = qobject_cast<GerenciamentoDeReserva*>(root.stack()->top());
    auto* state = screen->findChild<GerenciamentoDeReservaState*>();
    testsupport::spinUntil([state] { return !state->isLoading(); });
    auto* grid = screen->findChild<ListaDeVagas*>();
    // The location loaded, up to its painted grid: one pass of the event loop at a time, so
    // that nothing the load leaves for idle moments runs before the paint.
    const auto load = [&] {
        state->selecionarEstabelecimento(0);
        QDeadlineTimer deadline(60000);
        while (!(!state->isLoading() && state->vagas()->rowCount() > 0) && !deadline.hasExpired()) {
            QApplication::processEvents();
            if (!(!state->isLoading() && state->vagas()->rowCount() > 0)) {
                QThread::msleep(1);
            }
        }
        QApplication::processEvents();
        if (!grid || state->vagas()->rowCount() != spaceCount) {
            return false;
        }
        grid->viewport()->repaint();
        return true;
    };
    if (!load()) {
        std::fprintf(stderr, "the large location did not load\n");
        return;
    }

    auto* busca = screen->findChild<QLineEdit*>(QStringLiteral("buscaVagaInput"));
    const QString typed = QStringLiteral("Vaga 4242");
    std::vector<double> keystrokes;
    std::vector<double> keystrokesCpu;
    double firstKeystroke = 0;
    QElapsedTimer timer;
    auto keystroke = [&](const QString& text) {
        const double cpu = threadCpuMs();
        timer.start();
        busca->setText(text);
        QApplication::processEvents();
        grid->viewport()->repaint();
        keystrokesCpu.push_back(threadCpuMs() - cpu);
        return ms(timer.nsecsElapsed());
    };

    // The first keystroke typed at once after the load's paint: it folds whatever names the
    // idle moments have not folded yet.
    const double atOnce = keystroke(typed.left(1));
    keystroke(QString());
    keystrokesCpu.clear();
    std::printf("search keystroke at %d spaces typed at once after the load's paint (no pause): first %.1f ms\n",
                spaceCount, atOnce);

    // The location loaded again, and the event loop left to run for a while before the first
    // keystroke, as while a hand reaches the search box.
    if (!load()) {
        std::fprintf(stderr, "the large location did not load again\n");
        return;
    }
    constexpr int pauseMs = 300;
    double slowestPauseStep = 0;
    int pauseSteps = 0;
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < pauseMs) {
        timer.start();
        QApplication::processEvents();
        slowestPauseStep = std::max(slowestPauseStep, ms(timer.nsecsElapsed()));
        ++pauseSteps;
        QThread::msleep(1);
    }
    std::printf("the event loop in the %d ms between the load's paint and the first keystroke: slowest step %.2f ms "
                "over %d steps [goal: at most 16 ms]\n",
                pauseMs, slowestPauseStep, pauseSteps);

    // Typing and erasing a search.
    for (qsizetype i = 1; i <= typed.size(); ++i) {
        const double took = keystroke(typed.left(i));
        if (i == 1) {
            firstKeystroke = took;
        } else {
            keystrokes.push_back(took);
        }
    }
    const int shownAfterTyping = state->visiveis()->rowCount();
    for (qsizetype i = typed.size() - 1; i >= 0; --i) {
        keystrokes.push_back(keystroke(typed.left(i)));
    }
    const double slowest = *std::max_element(keystrokes.begin(), keystrokes.end());
    const double firstCpu = keystrokesCpu.front();
    keystrokesCpu.erase(keystrokesCpu.begin());
    std::printf("search keystroke at %d spaces: first %.1f ms (%d ms after the load's paint), then median %.2f ms, "
                "slowest %.2f ms over %d keystrokes (\"%s\" typed: %d shown, then erased) [goal: first at most 8 ms, "
                "each under 16 ms]\n",
                spaceCount, firstKeystroke, pauseMs, median(keystrokes), slowest, int(keystrokes.size()) + 1,
                qPrintable(typed), shownAfterTyping);
    std::printf("search keystroke, processor time of the GUI thread: first %.1f ms, then median %.2f ms, "
                "slowest %.2f ms\n",
                firstCpu, median(keystrokesCpu), *std::max_element(keystrokesCpu.begin(), keystrokesCpu.end()));

    // Ctrl+A over every space.
    grid->setFocus();
    double cpu = threadCpuMs();
    timer.start();
    grid->selectAll();
    QApplication::processEvents();
    grid->viewport()->repaint();
    const double selectAll = ms(timer.nsecsElapsed());
    const double selectAllCpu = threadCpuMs() - cpu;
    const int selectedAll = static_cast<int>(grid->vagasSelecionadas().size());
    grid->clearSelection();

    // A bulk edit of the first 10,000 spaces: select them, apply, repaint.
    constexpr int bulkCount = 10000;
    GradeDeVagas* model = grid->grade();
    cpu = threadCpuMs();
    timer.start();
    grid->selectionModel()->select(QItemSelection(model->index(0, 0), model->index(bulkCount / GradeDeVagas::colunas - 1,
                                                                                    GradeDeVagas::colunas - 1)),
                                   QItemSelectionModel::ClearAndSelect);
    QStringList positions;
    for (const QModelIndex& cell : grid->vagasSelecionadas()) {
        positions.append(cell.data(VagasModel::IdRole).toString());
    }
    EdicaoEmLote edicao;
    edicao.ocupada = true;
    edicao.tipo = QStringLiteral("Electric");
    state->editarEmLote(positions, edicao);
    QApplication::processEvents();
    grid->viewport()->repaint();
    const double bulk = ms(timer.nsecsElapsed());
    const double bulkCpu = threadCpuMs() - cpu;
    std::printf("select all %d spaces: %.1f ms (processor %.1f ms); select %d and apply a bulk edit: %.1f ms "
                "(processor %.1f ms; %d pending) [goal: under 100 ms]\n",
                selectedAll, selectAll, selectAllCpu, int(positions.size()), bulk, bulkCpu,
                state->quantidadePendente());

    // The same bulk edit undone and done again (Ctrl+Z, Ctrl+Shift+Z), each with its repaint.
    const auto passo = [&](void (HistoricoDeAlteracoes::*acao)(), double& processador) {
        const double antes = threadCpuMs();
        timer.start();
        (state->historico()->*acao)();
        QApplication::processEvents();
        grid->viewport()->repaint();
        processador = threadCpuMs() - antes;
        return ms(timer.nsecsElapsed());
    };
    double undoCpu = 0;
    double redoCpu = 0;
    const double undo = passo(&HistoricoDeAlteracoes::desfazer, undoCpu);
    const int pendingAfterUndo = state->quantidadePendente();
    const double redo = passo(&HistoricoDeAlteracoes::refazer, redoCpu);
    std::printf("that bulk edit undone: %.1f ms (processor %.1f ms; %d pending), done again: %.1f ms (processor "
                "%.1f ms; %d pending) [goal: under 100 ms each]\n",
                undo, undoCpu, pendingAfterUndo, redo, redoCpu, state->quantidadePendente());

    // The export of every space.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("vagas.csv"));
    std::vector<double> exports;
    std::vector<double> exportsCpu;
    for (int run = 0; run < 5; ++run) {
        cpu = threadCpuMs();
        timer.start();
        // What "Exportar CSV" does once its file dialog has answered.
        QSaveFile saida(file);
        const QByteArray csv = state->exportarCsv();
        if (!saida.open(QIODevice::WriteOnly) || saida.write(csv) != csv.size() || !saida.commit()) {
            std::fprintf(stderr, "the export could not be written\n");
        }
        exports.push_back(ms(timer.nsecsElapsed()));
        exportsCpu.push_back(threadCpuMs() - cpu);
    }
    std::printf("export of %d spaces to CSV: median %.1f ms (processor %.1f ms), %.1f MB [goal: under 300 ms]\n",
                spaceCount, median(exports), median(exportsCpu), double(QFile(file).size()) / 1e6);
    state->descartarAlteracoes();
    withToken = false;
}

}  // namespace

int main(int argc, char* argv[]) {
    // The allocator settings of the program itself.
    tuneAllocator();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    int runs = 7;
    int freshRuns = 5;
    const QStringList args = QApplication::arguments();
    if (args.contains(oneFreshLoadOption)) {
        return oneFreshLoad();
    }
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < args.size()) {
        runs = std::max(1, args.at(at + 1).toInt());
    }
    if (const qsizetype at = args.indexOf(QStringLiteral("--fresh-runs")); at >= 0 && at + 1 < args.size()) {
        freshRuns = std::max(1, args.at(at + 1).toInt());
    }

    const long rssAtStart = statusKb("VmRSS:");
    ReplyFile replyFile;
    if (!replyFile.write(buildReply())) {
        std::fprintf(stderr, "cannot write the reply to a temporary file\n");
        return 1;
    }
    const qint64 replySize = replyFile.size();
    const auto receiveReply = [&replyFile] { return replyFile.receive(); };
    std::printf("reply: %d spaces, %.1f MB\n", spaceCount, double(replySize) / 1e6);

    ShownGrid shownGrid;
    VagasModel& vagas = shownGrid.vagas;
    ListaDeVagas& grid = shownGrid.grid;

    std::vector<double> total, totalCpu, decode, sort, show, steps;
    double slowestStep = 0;
    double slowestCpu = 0;
    ThreadTimes slowestCpuSplit;
    int slowestCpuRow = -1;
    int slowestCpuRun = -1;
    int slowestRow = -1;
    long rssBeforeDecode = 0;
    long rssAfterDecode = 0;
    long rssBeforeLoad = 0;
    long rssAfterFirstLoad = 0;
    long rssSettled = 0;
    double firstRecordsMb = 0;
    std::vector<long> decodeFaults;
    double lastRecordsMb = 0;
    for (int run = 0; run < runs; ++run) {
        shownGrid.startLoad();
        if (run == 0) {
            QApplication::processEvents();
            rssBeforeLoad = statusKb("VmRSS:");
        }
        QByteArray reply = receiveReply();
        if (run == 0) {
            rssBeforeDecode = statusKb("VmRSS:");
        }
        QList<ParkingSpaceModel> shown;
        const LoadTimes times = loadIntoGrid(
            std::move(reply), shownGrid,
            [&] {
                if (run == 0) {
                    rssAfterDecode = statusKb("VmRSS:");
                }
            },
            &shown);
        const qint64 decoded = times.decodedNs;
        const qint64 sorted = times.sortedNs;
        const qint64 painted = times.paintedNs;
        totalCpu.push_back(times.cpuMs);
        decodeFaults.push_back(times.decodeFaults);
        if (run == 0) {
            QApplication::processEvents();
            rssAfterFirstLoad = statusKb("VmRSS:");
            firstRecordsMb = recordsMb(shown);
        }
        if (run == runs - 1) {
            lastRecordsMb = recordsMb(shown);
            QElapsedTimer idle;
            idle.start();
            while (idle.elapsed() < 3500) {
                QApplication::processEvents(QEventLoop::AllEvents, 50);
                QThread::msleep(20);
            }
            rssSettled = statusKb("VmRSS:");
        }
        total.push_back(ms(painted));
        decode.push_back(ms(decoded));
        sort.push_back(ms(sorted - decoded));
        show.push_back(ms(painted - sorted));

        // Read without detaching: `shown` shares the model's records, which first() would copy.
        if (run == 0 && (shown.constFirst().name() != QStringLiteral("Vaga 1") ||
                         shown.constLast().name() != QStringLiteral("Vaga %1").arg(spaceCount))) {
            std::fprintf(stderr, "unexpected order\n");
            return 1;
        }

        // Row by row to the end.
        QScrollBar* bar = grid.verticalScrollBar();
        const int step = grid.tamanhoDaCelula();
        int row = 0;
        QElapsedTimer timer;
        while (bar->value() < bar->maximum()) {
            const ThreadTimes timesBefore = threadTimes();
            const double cpuBefore = threadCpuMs();
            timer.restart();
            bar->setValue(bar->value() + step);
            grid.viewport()->repaint();
            const double took = ms(timer.nsecsElapsed());
            if (const double cpu = threadCpuMs() - cpuBefore; cpu > slowestCpu) {
                slowestCpu = cpu;
                const ThreadTimes timesAfter = threadTimes();
                slowestCpuSplit = {timesAfter.userMs - timesBefore.userMs, timesAfter.systemMs - timesBefore.systemMs};
                slowestCpuRow = row;
                slowestCpuRun = run;
            }
            steps.push_back(took);
            if (took > slowestStep) {
                slowestStep = took;
                slowestRow = row;
            }
            ++row;
        }
        if (run == 0) {
            std::printf("scroll: %d steps of %d px per run\n", row, step);
        }
    }
    std::printf("bytes -> painted grid: median %.1f ms (decode %.1f, sort %.1f, reset + first paint %.1f), "
                "first run %.1f ms, %d runs; processor time of the GUI thread: median %.1f ms\n",
                median(total), median(decode), median(sort), median(show), total.front(), runs, median(totalCpu));
    std::printf("sort of %d spaces: median %.2f ms [goal: at most 5 ms]\n", spaceCount, median(sort));
    if (runs > 1) {
        std::vector<double> later(total.begin() + 1, total.end());
        std::vector<double> laterCpu(totalCpu.begin() + 1, totalCpu.end());
        // From the third run on, each load finds the buffers that the one before it filled.
        std::vector<double> kept(runs > 2 ? total.begin() + 2 : total.begin() + 1, total.end());
        std::printf("bytes -> painted grid, loads after the first: median %.1f ms, processor time %.1f ms; the "
                    "second run (buffers got anew): %.1f ms (decode %.1f, sort %.1f, reset + first paint %.1f), "
                    "processor time %.1f ms; page faults while decoding: %ld in the second run, %ld in the "
                    "last; the second run to the loads with the buffers kept: %.2fx [goal: at most 1.3x]\n",
                    median(later), median(laterCpu), total[1], decode[1], sort[1], show[1], totalCpu[1],
                    decodeFaults[1], decodeFaults.back(), total[1] / median(kept));
    }
    std::vector<double> ordered = steps;
    std::sort(ordered.begin(), ordered.end());
    const auto percentile = [&ordered](double p) { return ordered[size_t(p * double(ordered.size() - 1))]; };
    const auto over = std::count_if(ordered.begin(), ordered.end(), [](double t) { return t > 8.0; });
    std::printf("scroll step (one row + paint): median %.3f ms, p99 %.3f ms, p99.9 %.3f ms, slowest %.3f ms "
                "(row %d), %d of %d steps over 8 ms\n",
                median(steps), percentile(0.99), percentile(0.999), slowestStep, slowestRow, int(over),
                int(ordered.size()));
    std::printf("scroll step, processor time of the GUI thread: slowest %.3f ms (run %d, row %d; user %.0f ms, "
                "kernel %.0f ms at the kernel's tick resolution; wall-clock outliers beyond it are time the thread "
                "was not running; goal: none over 16 ms)\n",
                slowestCpu, slowestCpuRun + 1, slowestCpuRow, slowestCpuSplit.userMs, slowestCpuSplit.systemMs);
    QApplication::processEvents();
    const long rssAfterLastLoad = statusKb("VmRSS:");
    const double addedFirst = double(rssAfterFirstLoad - rssBeforeLoad) / 1024.0;
    const double addedSettled = double(rssSettled - rssBeforeLoad) / 1024.0;
    const double addedLast = double(rssAfterLastLoad - rssBeforeLoad) / 1024.0;
    std::printf("memory the load added (resident after it minus before it, reply bytes gone): %.1f MB at once, "
                "%.1f MB settled, %.1f MB after the last load; the shown records take %.1f MB of heap; settled "
                "%.2fx [goal: at most 1.5x], at once %.2fx, after the last %.2fx\n",
                addedFirst, addedSettled, addedLast, firstRecordsMb, addedSettled / firstRecordsMb,
                addedFirst / firstRecordsMb, addedLast / lastRecordsMb);
    std::printf("resident memory: %.1f MB at start, %.1f MB with the reply bytes, %.1f MB after the first decode\n",
                rssAtStart / 1024.0, rssBeforeDecode / 1024.0, rssAfterDecode / 1024.0);
    std::printf("peak memory (VmHWM) after the grid: %.1f MB [goal: at most 80 MB]\n",
                double(statusKb("VmHWM:")) / 1024);

    // The yardstick, once the peak above has been read.
    std::vector<double> nlohmann;
    for (int run = 0; run < 3; ++run) {
        const QByteArray reply = receiveReply();
        QElapsedTimer timer;
        timer.start();
        const QList<LocationModel> locations = NlohmannLocations::decode(reply);
        nlohmann.push_back(ms(timer.nsecsElapsed()));
    }
    malloc_trim(0);
    std::printf("bytes -> painted grid against nlohmann/json's decode of the same reply (median of 3, %.1f ms): "
                "%.2fx [goal: at most 0.12x]\n",
                median(nlohmann), median(total) / median(nlohmann));

    // The first load of a fresh process, beside the loads after the first one here.
    std::fflush(stdout);
    if (const std::vector<double> fresh = freshProcessLoads(freshRuns); !fresh.empty()) {
        QStringList each;
        for (const double load : fresh) {
            each.append(QString::number(load, 'f', 1));
        }
        const double later = median(runs > 1 ? std::vector<double>(total.begin() + 1, total.end()) : total);
        std::printf("first load of a fresh process: median %.1f ms over %d processes (each: %s), %.2fx the median "
                    "of later loads (%.1f ms) [goal: at most 1.5x]\n",
                    median(fresh), int(fresh.size()), qPrintable(each.join(QStringLiteral(", "))),
                    median(fresh) / later, later);
    }

    vagas.carregar({});
    grid.hide();
    locator().registerLazySingleton<StorageService>(
        [] { return std::make_unique<StorageService>(std::make_unique<BenchStore>()); });
    MessageBar::durationMs = 1;
    {
        QByteArray reply = receiveReply();
        benchLargeLocation(reply);
    }
    malloc_trim(0);
    benchEditUnderFilter(receiveReply());
    malloc_trim(0);
    benchReadAgain(receiveReply, median(total));
    malloc_trim(0);

    // Memory per screen.
    qputenv("TUVIRA_API_URL", testsupport::closedPortUrl().toUtf8());
    {
        AppRoot root([] { return new QWidget; });
        root.resize(1120, 760);
        root.show();
        auto settle = [] {
            for (int i = 0; i < 20; ++i) {
                QApplication::processEvents();
            }
            malloc_trim(0);
        };
        for (int i = 0; i < 10; ++i) {  // the first screens load styles, fonts and icons
            root.stack()->push(new GerenciamentoDeReserva);
        }
        settle();
        const long rssBefore = statusKb("VmRSS:");
        const size_t heapBefore = heapInUse();
        for (int i = 0; i < screenCount; ++i) {
            root.stack()->push(new GerenciamentoDeReserva);
            QApplication::processEvents();
        }
        settle();
        const long rssAfter = statusKb("VmRSS:");
        const size_t heapAfter = heapInUse();
        std::printf("per reservation screen (no location loaded, %d screens): %.1f KB resident [goal: at most "
                    "100 KB], %.1f KB heap\n",
                    screenCount, double(rssAfter - rssBefore) / screenCount,
                    double(heapAfter - heapBefore) / 1024 / screenCount);
    }
    std::printf("peak memory (VmHWM) of the whole process: %.1f MB\n", double(statusKb("VmHWM:")) / 1024);
    return 0;
}
