#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <simdjson.h>

#include <cstddef>
#include <functional>
#include <span>

class QTimer;

// The one path by which every reply is read: simdjson's DOM parser, plus the type checks
// that turn decoded JSON into records. Elements point into the reader: finish with them
// before the reader goes away or parses again.
class JsonReader {
public:
    // Parses UTF-8 bytes; raises a Failure with the JSON reader's text when they are not
    // one complete JSON document.
    simdjson::dom::element parse(const QByteArray& utf8);

    // Reads a large document that is an array of objects (a reply of many locations) one object
    // at a time: the parser's first pass runs once over the whole document, then each object is
    // built alone, from the start of a document's buffers, and handed to `read` on the calling
    // thread. Built alone, an object stays in the processor's cache, where the whole document
    // would be built in fresh memory about twice its size, written once and read once; the
    // first pass's findings go back as they are used up. The next object is built on a thread of
    // Qt's pool while `read` reads one, taking turns in two documents; where no thread is free,
    // each is built on the calling thread before it is read. An object is valid until `read`
    // returns.
    //
    // False, at any point, when the document is under oneObjectAtATimeBytes, has no room for
    // the parser's padding after it, is not an array of objects, or a part of it is refused: the
    // caller then drops what it has read and parses the document whole, which says what is wrong
    // with it. The last object comes with `last`: the whole document has then passed the parser,
    // so a failure that `read` raises for it is the document's first, and the text is not read
    // again (the caller may let it go).
    bool readArrayOfObjects(const QByteArray& utf8,
                            const std::function<void(simdjson::dom::object, bool last)>& read);
    // Below this size a document is read whole: reading it one object at a time gained nothing
    // measurable there, and the whole read's buffers, kept between loads, take a few tens of
    // megabytes at most.
    static constexpr size_t oneObjectAtATimeBytes = 16 * 1024 * 1024;

    // Type checks; each raises a Failure naming the member and what it holds instead.
    static simdjson::dom::object requireObject(simdjson::dom::element element, const char* what);
    static simdjson::dom::array requireArray(simdjson::dom::element element, const char* what);
    static QString requireString(simdjson::dom::object object, const char* key);
    static qint64 requireInt64(simdjson::dom::object object, const char* key);
    static double requireNumber(simdjson::dom::object object, const char* key);
    static bool requireBool(simdjson::dom::object object, const char* key);
    static simdjson::dom::array requireArrayMember(simdjson::dom::object object, const char* key);

    // The API's message in a refusal: the member "error" of the object, a string as is,
    // any other value as its JSON text; `fallback` when the member is absent or null.
    // Raises a Failure when the document is not an object.
    static QString refusalMessage(simdjson::dom::element root, const QString& fallback);

    static QString toQString(std::string_view text) {
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }

    // Name of a JSON value's type, for failure texts.
    static QString typeName(simdjson::dom::element element);

    // What becomes of a large document's buffers (a reply of more than 256 KiB; the parser
    // sizes them for the largest document it has read). Getting them anew costs a page fault
    // for every page written, more than the parse itself on some machines, so they are kept
    // for a reload that follows soon: on a thread with an event loop (the program's), their
    // memory goes back once no large document has come for keepMs; elsewhere (tools,
    // benchmarks) they stay until giveBackLargeBuffers. They are asked for huge pages where
    // the system offers them, so that getting them back costs a few faults instead of
    // thousands.
    static constexpr int keepMs = 3000;

    // The size of a transparent huge page on x86-64 and of the usual arm64 configuration.
    static constexpr size_t hugePageBytes = 2 * 1024 * 1024;

    // Asks for huge pages for a large block that is about to be filled from a document (a
    // location's list of spaces): a few faults instead of one per 4 KiB page. Blocks under
    // 4 MiB are left alone.
    static void adviseHugePages(const void* data, size_t bytes);

    // How many elements of `elementBytes` to allocate, at least `count`, so that the block,
    // with `headerBytes` of its owner's bookkeeping before them (a Qt container's header),
    // fills whole huge pages: glibc maps a large block on its own, and the kernel places a
    // mapping of whole huge pages at a huge-page boundary. Every page of the block can then be
    // a huge page, its first one too; a block that starts elsewhere takes up to 2 MiB of
    // small pages before its first boundary, each a fault that costs microseconds on a virtual
    // machine. The extra elements are address space only. Where the allocator or the kernel
    // places blocks otherwise, nothing is lost but that.
    static size_t hugePageCapacity(size_t count, size_t elementBytes, size_t headerBytes = 0);

    // Gives the memory of the buffers back to the system now, but for the head of each: the
    // page with the allocator's bookkeeping where a buffer starts at a huge-page boundary (its
    // first huge page is made whole again by the next large parse), else at most 2 MiB (the
    // part that could only come back in small pages). They stay reserved (address space only)
    // and the next large document fills them again. Every element of the last parse is invalid
    // afterwards. (The structural indexes, which no element reads, go back right after each
    // large parse, but for their first huge page.)
    void giveBackLargeBuffers();
    // Whether a large document was parsed since the memory was last given back.
    bool holdsLargeBuffers() const;

    // `bytes` of room in the buffers of the last large document, for a caller that has finished
    // with that document's elements (a large load's sort moves its records through it: memory
    // already there, instead of fresh pages). Valid until the next parse or until the memory is
    // given back; empty when the reader holds no such room.
    std::span<std::byte> spareRoom(size_t bytes);

    JsonReader() = default;
    JsonReader(const JsonReader&) = delete;
    JsonReader& operator=(const JsonReader&) = delete;
    ~JsonReader();

private:
    // Sizes the buffers for a large document of `capacity` bytes; true when they were taken
    // anew.
    bool reserveLarge(size_t capacity);
    // Readies the buffers for a large document of `length` bytes (and schedules their give-back).
    void prepareLarge(size_t length);
    // Gives back the memory of the structural indexes (the first pass's findings, which only the
    // second pass reads) but for their first huge page; with `used`, only the part of whole huge
    // pages before the first `used` indexes.
    void giveBackStructuralIndexes(size_t used = SIZE_MAX);
    // Sizes the second document for objects of a document of `capacity` bytes; false when it
    // cannot be had.
    bool reserveSecondDocument(size_t capacity);
    void giveBackLater();

    simdjson::dom::parser m_parser;
    // Where a large array's objects are built in turn with the parser's own (see
    // readArrayOfObjects).
    simdjson::dom::document m_secondDocument;
    bool m_pagesHeld = false;
    QPointer<QTimer> m_giveBack;
};
