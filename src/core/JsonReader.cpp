#include "core/JsonReader.h"

#include "core/Failure.h"
#include "core/HelperTask.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <new>

using simdjson::dom::element;
using simdjson::dom::element_type;

namespace {

[[noreturn]] void typeFailure(const char* key, const QString& found, const char* expected) {
    throw Failure(QStringLiteral("Tipo inválido em \"%1\": %2, esperado %3")
                      .arg(QString::fromUtf8(key), found, QString::fromUtf8(expected)));
}

element member(simdjson::dom::object object, const char* key, const char* expected) {
    element value;
    if (object.at_key(key).get(value) != simdjson::SUCCESS) {
        typeFailure(key, QStringLiteral("membro ausente"), expected);
    }
    return value;
}

// Room for the replies of everyday size (a sign-in, a refusal, a few locations) is kept.
constexpr size_t keptCapacity = 256 * 1024;

// Gives `advice` for the whole pages inside [data, data + bytes).
void adviseWholePages(const void* data, size_t bytes, int advice) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) / page * page;
    if (data && end > begin) {
        madvise(reinterpret_cast<void*>(begin), end - begin, advice);
    }
}

constexpr std::uintptr_t hugePage = JsonReader::hugePageBytes;

// Linux's MADV_COLLAPSE (6.1), which this C library's headers do not name yet.
#ifdef MADV_COLLAPSE
constexpr int madviseCollapse = MADV_COLLAPSE;
#else
constexpr int madviseCollapse = 25;
#endif

// Gives the memory of [data, data + bytes) back to the system, but for its head. With
// `keepFirstHugePage` (a buffer that every large parse fills again) the head is the part before
// the first huge-page boundary past the buffer's start: at most 2 MiB, its whole first huge page
// where the buffer starts at a boundary (see JsonReader::hugePageCapacity). Without it, a buffer
// that starts at a boundary keeps only the page with the allocator's bookkeeping, and its first
// huge page is made whole again when the next large parse comes (see JsonReader::parse); a
// buffer that starts elsewhere keeps the part before its first boundary, small pages that would
// each cost a fault to get back.
void giveBackPages(const void* data, size_t bytes, bool keepFirstHugePage) {
    const auto from = reinterpret_cast<std::uintptr_t>(data);
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto firstPage = from / page * page;
    auto begin = (from + hugePage - 1) / hugePage * hugePage;
    if (!keepFirstHugePage && firstPage % hugePage == 0) {
        begin = firstPage + page;
    }
    if (data && from + bytes > begin) {
        adviseWholePages(reinterpret_cast<const void*>(begin), from + bytes - begin, MADV_DONTNEED);
    }
}

// The two large buffers of a document sized for `capacity` input bytes, with lengths that are
// lower bounds of what simdjson allocates: a tape of capacity + 3 64-bit words, 5/3 string bytes
// per input byte.
template <class Apply>
void forEachBuffer(simdjson::dom::document& document, Apply apply) {
    if (document.capacity() > 0) {
        apply(document.tape.get(), (document.capacity() + 3) * sizeof(std::uint64_t));
        apply(document.string_buf.get(), 5 * document.capacity() / 3);
    }
}

// The large buffers of a parser (its document's, and one 32-bit structural index per input
// byte) and of a second document.
template <class Apply>
void forEachBuffer(simdjson::dom::parser& parser, simdjson::dom::document& second, Apply apply) {
    forEachBuffer(parser.doc, apply);
    if (parser.implementation) {
        apply(parser.implementation->structural_indexes.get(), parser.capacity() * sizeof(std::uint32_t));
    }
    forEachBuffer(second, apply);
}

}  // namespace

JsonReader::~JsonReader() {
    delete m_giveBack.data();
}

void JsonReader::adviseHugePages(const void* data, size_t bytes) {
    if (bytes < 2 * hugePage) {
        return;
    }
    // From the start of the page that holds the first byte, which the allocator's bookkeeping
    // before the block shares: the whole first huge page of the block takes the advice.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(data);
    const auto begin = from / page * page;
    adviseWholePages(reinterpret_cast<const void*>(begin), from + bytes - begin, MADV_HUGEPAGE);
    // A block that the allocator mapped at a huge-page boundary (see hugePageCapacity) has the
    // allocator's bookkeeping in its first small page, written before the advice: that page
    // would keep the rest of the first huge page in small pages too (about 500 faults). The
    // first huge page is made whole at once instead. Kernels before 6.1 do not know the call
    // and leave it as it was.
    if (begin % hugePage == 0 && from != begin) {
        madvise(reinterpret_cast<void*>(begin), hugePage, madviseCollapse);
    }
}

size_t JsonReader::hugePageCapacity(size_t count, size_t elementBytes, size_t headerBytes) {
    // glibc keeps 16 bytes of its own before a block and maps the block with them rounded up
    // to whole 4 KiB pages: a block of 16 bytes less than whole huge pages, and 16 more for
    // the rounding, is mapped as exactly that many.
    constexpr size_t allocatorBytes = 32;
    const size_t needed = headerBytes + count * elementBytes + allocatorBytes;
    const size_t pages = (needed + hugePageBytes - 1) / hugePageBytes;
    return (pages * hugePageBytes - allocatorBytes - headerBytes) / elementBytes;
}

namespace {

// Gives `buffer` a new block of the same type, of at least `elements` elements, that fills
// whole huge pages (see hugePageCapacity). What the parser wrote before is lost: only for
// buffers that the next parse writes from their start.
template <class T>
bool replaceWithHugePages(std::unique_ptr<T[]>& buffer, size_t elements) {
    buffer.reset(new (std::nothrow) T[JsonReader::hugePageCapacity(elements, sizeof(T))]);
    return buffer != nullptr;
}

// Sizes `document` for `capacity` input bytes by simdjson's rules, then takes its two buffers
// again as blocks of whole huge pages (see reserveLarge); false when memory is short.
bool allocateInHugePages(simdjson::dom::document& document, size_t capacity) {
    return document.allocate(capacity) == simdjson::SUCCESS &&
           replaceWithHugePages(document.tape, (capacity + 3 + 63) / 64 * 64) &&
           replaceWithHugePages(document.string_buf, (5 * capacity / 3 + simdjson::SIMDJSON_PADDING + 63) / 64 * 64);
}

}  // namespace

bool JsonReader::reserveLarge(size_t capacity) {
    const bool sized = m_parser.capacity() >= capacity && m_parser.doc.capacity() >= capacity;
    if (capacity <= keptCapacity || capacity > m_parser.max_capacity() || sized) {
        return false;  // a document beyond the parser's limit is refused by the parse itself
    }
    // Sized here rather than inside the parse, so that the buffers are advised before anything
    // is written to them: with transparent huge pages ("madvise" mode), a large reply's tens of
    // megabytes come in 2 MiB pages. On a virtual machine a fresh 4 KiB page costs
    // microseconds; a 2 MiB page costs little more than clearing it. Without huge pages the
    // advice changes nothing.
    //
    // The parser sizes its three buffers by its own rules; each is then taken again as a block
    // of whole huge pages (a few more elements than it had), which the parser fills as it
    // would its own: without that, the first up to 2 MiB of each came in about 500 small pages,
    // a thousand faults or more in the first large load of a process.
    if (m_parser.allocate(capacity, m_parser.max_depth()) != simdjson::SUCCESS ||
        !replaceWithHugePages(m_parser.implementation->structural_indexes, (capacity + 63) / 64 * 64 + 2 + 7) ||
        !allocateInHugePages(m_parser.doc, capacity)) {
        // No buffer may stay missing behind a capacity that claims it.
        m_parser.implementation.reset();
        [[maybe_unused]] const simdjson::error_code emptied = m_parser.doc.allocate(0);  // cannot fail
        throw Failure(QString::fromUtf8(simdjson::error_message(simdjson::MEMALLOC)));
    }
    forEachBuffer(m_parser, m_secondDocument, adviseHugePages);
    return true;
}

void JsonReader::prepareLarge(size_t length) {
    if (!reserveLarge(length) && !m_pagesHeld) {
        // Buffers whose memory was given back: their first huge pages are made whole again
        // before the parse writes to them.
        forEachBuffer(m_parser, m_secondDocument, adviseHugePages);
    }
    m_pagesHeld = true;
    giveBackLater();
}

bool JsonReader::reserveSecondDocument(size_t capacity) {
    if (m_secondDocument.capacity() >= capacity) {
        return true;
    }
    // Taken as the parser's own document is (see reserveLarge).
    if (!allocateInHugePages(m_secondDocument, capacity)) {
        [[maybe_unused]] const simdjson::error_code emptied = m_secondDocument.allocate(0);  // cannot fail
        return false;
    }
    forEachBuffer(m_secondDocument, adviseHugePages);
    return true;
}

void JsonReader::giveBackStructuralIndexes(size_t used) {
    // The elements never read them. Their memory goes back at once, which lowers the peak of a
    // large load while its records are built; in huge pages, getting it back on the next parse
    // costs a few faults.
    if (!m_parser.implementation) {
        return;
    }
    const std::uint32_t* indexes = m_parser.implementation->structural_indexes.get();
    const size_t all = m_parser.capacity();
    if (used >= all) {
        giveBackPages(indexes, all * sizeof(std::uint32_t), true);
        return;
    }
    // Whole huge pages only: the rest of the one in use is still to be read.
    const auto from = reinterpret_cast<std::uintptr_t>(indexes);
    const auto upTo = (from + used * sizeof(std::uint32_t)) / hugePage * hugePage;
    if (upTo > from) {
        giveBackPages(indexes, upTo - from, true);
    }
}

namespace {

// A buffer with room for the parser's padding after the text is parsed in place (data_ptr()
// only looks: it does not detach).
bool isPadded(const QByteArray& utf8) {
    return const_cast<QByteArray&>(utf8).data_ptr().freeSpaceAtEnd() >=
           static_cast<qsizetype>(simdjson::SIMDJSON_PADDING);
}

// While a large array is read one object at a time, the structural indexes go back 32 MiB
// at a time (each step costs the next large parse as many fresh pages).
constexpr std::uint32_t indexesGivenBackAtOnce = 32 * 1024 * 1024 / sizeof(std::uint32_t);

// Waits until `counter` holds a value that `ready` accepts, and returns it. The other thread
// moves a counter on every few tens of microseconds, about as long as waking a thread that
// sleeps takes on a virtual machine: so the waiting thread looks again and again for a while
// before it sleeps.
template <class Ready>
std::uint32_t waitUntil(const std::atomic<std::uint32_t>& counter, Ready ready) {
    constexpr auto spinFor = std::chrono::microseconds(200);
    std::uint32_t value = counter.load();
    if (ready(value)) {
        return value;
    }
    const auto until = std::chrono::steady_clock::now() + spinFor;
    for (int looks = 1;; ++looks) {
        value = counter.load();
        if (ready(value)) {
            return value;
        }
        if (looks % 64 == 0 && std::chrono::steady_clock::now() > until) {
            break;
        }
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    while (!ready(value)) {
        counter.wait(value);
        value = counter.load();
    }
    return value;
}

void raiseOn(simdjson::error_code error) {
    if (error != simdjson::SUCCESS) {
        throw Failure(QString::fromUtf8(simdjson::error_message(error)));
    }
}

}  // namespace

element JsonReader::parse(const QByteArray& utf8) {
    element root;
    const auto length = static_cast<size_t>(utf8.size());
    const bool large = length > keptCapacity;
    if (large) {
        prepareLarge(length);
    }
    const auto error = m_parser.parse(utf8.constData(), length, !isPadded(utf8)).get(root);
    if (large) {
        giveBackStructuralIndexes();
    }
    raiseOn(error);
    return root;
}

bool JsonReader::readArrayOfObjects(const QByteArray& utf8,
                                    const std::function<void(simdjson::dom::object, bool)>& read) {
    const auto length = static_cast<size_t>(utf8.size());
    if (length < oneObjectAtATimeBytes || length > m_parser.max_capacity() || !isPadded(utf8)) {
        return false;
    }
    prepareLarge(length);
    simdjson::internal::dom_parser_implementation& passes = *m_parser.implementation;
    // Inside the array an object is one level deeper than alone: it is built with one level less
    // to spare, so that it is refused exactly where the whole document would be. The parser gets
    // its own limit back, and the first pass's findings go back, however the reading ends.
    const size_t maxDepth = m_parser.max_depth();
    std::uint32_t givenBack = 0;  // indexes whose memory went back
    const auto restore = qScopeGuard([this, maxDepth, &givenBack] {
        if (givenBack != m_parser.implementation->n_structural_indexes) {
            giveBackStructuralIndexes();
        }
        if (m_parser.max_depth() != maxDepth) {
            [[maybe_unused]] const auto restored = m_parser.implementation->set_max_depth(maxDepth);
        }
    });
    if (maxDepth < 2 || passes.set_max_depth(maxDepth - 1) != simdjson::SUCCESS) {
        return false;
    }
    // The first pass finds every bracket, separator and value of the text, and checks the
    // UTF-8 and the strings. The document's first and last are the brackets of one array, as
    // the whole parse also checks before it reads further.
    const auto* text = reinterpret_cast<const std::uint8_t*>(utf8.constData());
    if (passes.stage1(text, length, simdjson::stage1_mode::regular) != simdjson::SUCCESS) {
        return false;
    }
    const std::uint32_t count = passes.n_structural_indexes;
    const std::uint32_t* index = passes.structural_indexes.get();
    if (count < 2 || text[index[0]] != '[' || text[index[count - 1]] != ']') {
        return false;
    }
    // Builds the next object into `document` with the second pass, from where it starts to
    // where it closes; it is followed by a comma or by the bracket that closes the array, at the
    // end. The indexes read so far go back in large steps, all of them before the last object is
    // read. A built object holds its own copy of every text: from the last one on, the text is
    // not read again.
    enum class Built { Refused, Object, Last };
    std::uint32_t next = 1;
    const auto build = [&](simdjson::dom::document& document) {
        if (text[index[next]] != '{') {
            return Built::Refused;
        }
        passes.next_structural_index = next;
        if (passes.stage2_next(document) != simdjson::SUCCESS) {
            return Built::Refused;
        }
        next = passes.next_structural_index;
        if (next >= count) {
            return Built::Refused;
        }
        const std::uint8_t separator = text[index[next++]];
        const bool last = separator == ']';
        if (last ? next != count : separator != ',') {
            return Built::Refused;
        }
        if (last) {
            giveBackStructuralIndexes();
            givenBack = count;
        } else if (next - givenBack >= indexesGivenBackAtOnce) {
            giveBackStructuralIndexes(next);
            givenBack = next;
        }
        return last ? Built::Last : Built::Object;
    };

    // The objects are built on a helper thread, one ahead of the one being read, taking turns
    // in two documents: the parser's own and a second one. The helper waits while both hold
    // objects not yet read; the caller waits for the object it reads next. Without a free thread
    // (or a second document), each object is built and then read on the calling thread.
    const auto oneAfterAnother = [&] {
        for (;;) {
            const Built built = build(m_parser.doc);
            if (built == Built::Refused) {
                return false;
            }
            read(simdjson::dom::object(m_parser.doc.root()), built == Built::Last);
            if (built == Built::Last) {
                return true;
            }
        }
    };
    if (!reserveSecondDocument(length)) {
        return oneAfterAnother();
    }
    simdjson::dom::document* const documents[2] = {&m_parser.doc, &m_secondDocument};
    Built outcomes[2] = {};
    std::atomic<std::uint32_t> builtCount = 0;  // objects built so far
    std::atomic<std::uint32_t> readCount = 0;   // objects read so far; all of them once the caller stops
    HelperTask builder(
        [&] {
            for (std::uint32_t object = 0;; ++object) {
                // The document of two objects back must have been read.
                const std::uint32_t readSoFar = waitUntil(
                    readCount, [object](std::uint32_t count) { return object - count < 2 || count == UINT32_MAX; });
                if (readSoFar == UINT32_MAX) {
                    return;
                }
                const Built built = build(*documents[object % 2]);
                outcomes[object % 2] = built;
                builtCount.store(object + 1);
                builtCount.notify_one();
                if (built != Built::Object) {
                    return;
                }
            }
        },
        HelperTask::WhereNoThreadIsFree::DoNot);
    if (!builder.running()) {
        return oneAfterAnother();
    }
    // However the reading ends, the helper stops before the reader's buffers are touched again.
    const auto stopBuilder = qScopeGuard([&readCount] {
        readCount.store(UINT32_MAX);
        readCount.notify_one();
    });
    for (std::uint32_t object = 0;; ++object) {
        waitUntil(builtCount, [object](std::uint32_t count) { return count > object; });
        const Built built = outcomes[object % 2];
        if (built == Built::Refused) {
            return false;
        }
        read(simdjson::dom::object(documents[object % 2]->root()), built == Built::Last);
        if (built == Built::Last) {
            return true;
        }
        readCount.store(object + 1);
        readCount.notify_one();
    }
}

void JsonReader::giveBackLater() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        return;  // no event loop to wait with: kept until giveBackLargeBuffers
    }
    if (!m_giveBack) {
        // The timer is the application's child, so it never outlives the event loop it runs
        // on; the reader deletes it when it goes first.
        m_giveBack = new QTimer(app);
        m_giveBack->setSingleShot(true);
        m_giveBack->setInterval(keepMs);
        QObject::connect(m_giveBack.data(), &QTimer::timeout, m_giveBack.data(),
                         [this] { giveBackLargeBuffers(); });
    }
    // Started while the caller still reads the elements: it fires only once control is back
    // in the event loop, after the caller has finished with them.
    m_giveBack->start();
}

bool JsonReader::holdsLargeBuffers() const {
    return m_pagesHeld;
}

std::span<std::byte> JsonReader::spareRoom(size_t bytes) {
    // The tape: the largest buffer, written from its start by every parse.
    const size_t tapeBytes = (m_parser.doc.capacity() + 3) * sizeof(std::uint64_t);
    if (!m_pagesHeld || !m_parser.doc.tape || bytes > tapeBytes) {
        return {};
    }
    return {reinterpret_cast<std::byte*>(m_parser.doc.tape.get()), bytes};
}

void JsonReader::giveBackLargeBuffers() {
    if (!m_pagesHeld) {
        return;
    }
    m_pagesHeld = false;
    if (m_giveBack) {
        m_giveBack->stop();
    }
    // The buffers stay allocated (address space only) with their advice; their memory goes
    // back, and the next large document is parsed into them again.
    forEachBuffer(m_parser, m_secondDocument, [](const void* data, size_t bytes) { giveBackPages(data, bytes, false); });
}

QString JsonReader::typeName(element value) {
    switch (value.type()) {
    case element_type::ARRAY:
        return QStringLiteral("array");
    case element_type::OBJECT:
        return QStringLiteral("objeto");
    case element_type::INT64:
        return QStringLiteral("inteiro");
    case element_type::UINT64:
        return QStringLiteral("inteiro fora do intervalo de 64 bits");
    case element_type::DOUBLE:
        return QStringLiteral("número decimal");
    case element_type::STRING:
        return QStringLiteral("texto");
    case element_type::BOOL:
        return QStringLiteral("booleano");
    case element_type::NULL_VALUE:
        return QStringLiteral("null");
    }
    return QStringLiteral("desconhecido");
}

simdjson::dom::object JsonReader::requireObject(element value, const char* what) {
    if (value.type() != element_type::OBJECT) {
        typeFailure(what, typeName(value), "objeto");
    }
    return simdjson::dom::object(value);
}

simdjson::dom::array JsonReader::requireArray(element value, const char* what) {
    if (value.type() != element_type::ARRAY) {
        typeFailure(what, typeName(value), "array");
    }
    return simdjson::dom::array(value);
}

QString JsonReader::requireString(simdjson::dom::object object, const char* key) {
    const element value = member(object, key, "texto");
    std::string_view text;
    if (value.get(text) != simdjson::SUCCESS) {
        typeFailure(key, typeName(value), "texto");
    }
    return toQString(text);
}

qint64 JsonReader::requireInt64(simdjson::dom::object object, const char* key) {
    const element value = member(object, key, "inteiro");
    if (value.type() != element_type::INT64) {
        typeFailure(key, typeName(value), "inteiro");
    }
    return value.get_int64().value_unsafe();
}

double JsonReader::requireNumber(simdjson::dom::object object, const char* key) {
    const element value = member(object, key, "número");
    switch (value.type()) {
    case element_type::INT64:
        return static_cast<double>(value.get_int64().value_unsafe());
    case element_type::UINT64:
        return static_cast<double>(value.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return value.get_double().value_unsafe();
    default:
        typeFailure(key, typeName(value), "número");
    }
}

bool JsonReader::requireBool(simdjson::dom::object object, const char* key) {
    const element value = member(object, key, "booleano");
    if (value.type() != element_type::BOOL) {
        typeFailure(key, typeName(value), "booleano");
    }
    return value.get_bool().value_unsafe();
}

simdjson::dom::array JsonReader::requireArrayMember(simdjson::dom::object object, const char* key) {
    return requireArray(member(object, key, "array"), key);
}

QString JsonReader::refusalMessage(element root, const QString& fallback) {
    if (root.type() != element_type::OBJECT) {
        throw Failure(QStringLiteral("Não foi possível ler \"error\": a resposta é %1, não um objeto")
                          .arg(typeName(root)));
    }
    element value;
    if (simdjson::dom::object(root).at_key("error").get(value) != simdjson::SUCCESS ||
        value.is_null()) {
        return fallback;
    }
    std::string_view text;
    if (value.get(text) == simdjson::SUCCESS) {
        return toQString(text);
    }
    return QString::fromStdString(simdjson::minify(value));
}
