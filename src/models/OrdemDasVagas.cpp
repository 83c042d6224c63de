#include "models/OrdemDasVagas.h"

#include "core/JsonReader.h"

#include <QStringView>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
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

SortKey sortKeyOf(QStringView name) {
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

// Sorts `words` by their upper 32 bits, keeping words with equal upper bits in their order:
// one counting pass per byte (least significant first), skipping a byte that every word shares.
// `other` (as long as `words`) takes every other pass; returns the one that holds the result.
std::span<quint64> sortByUpperHalf(std::span<quint64> words, std::span<quint64> other) {
    for (int shift = 32; shift < 64; shift += 8) {
        std::array<size_t, 256> counts{};
        for (const quint64 word : words) {
            ++counts[(word >> shift) & 0xFF];
        }
        if (words.empty() || counts[(words.front() >> shift) & 0xFF] == words.size()) {
            continue;
        }
        size_t at = 0;
        for (size_t& count : counts) {
            const size_t here = count;
            count = at;
            at += here;
        }
        for (const quint64 word : words) {
            other[counts[(word >> shift) & 0xFF]++] = word;
        }
        std::swap(words, other);
    }
    return words;
}

// Memory of the sort's own, `bytes` long; a large block in whole huge pages (fresh memory on
// every sort that gets its own).
std::unique_ptr<std::byte, decltype(&std::free)> ownMemory(size_t bytes) {
    constexpr size_t hugePage = JsonReader::hugePageBytes;
    const size_t alignment = bytes >= 2 * hugePage ? hugePage : alignof(std::max_align_t);
    std::unique_ptr<std::byte, decltype(&std::free)> memory(
        static_cast<std::byte*>(std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment)),
        &std::free);
    if (!memory) {
        throw std::bad_alloc();
    }
    JsonReader::adviseHugePages(memory.get(), bytes);
    return memory;
}

// Puts each record at its place in `ordem` (the position it comes from in the low half of each
// word). The records are relocatable (Q_RELOCATABLE_TYPE): each is copied as bytes once, in its
// new place, into `buffer` (room for all of them), which is then copied back over the list, so
// every record lands exactly once and none is built or destroyed. Reading the records in the
// new order is the one costly part, a cache miss each: the loads are asked for a few records
// ahead, and do not wait on one another as they would when following the permutation's cycles.
void placeRecords(QList<ParkingSpaceModel>& vagas, std::span<const quint64> ordem, std::byte* buffer) {
    const size_t count = ordem.size();
    constexpr size_t recordSize = sizeof(ParkingSpaceModel);
    ParkingSpaceModel* const records = vagas.data();
    constexpr size_t ahead = 8;
    for (size_t i = 0; i < count; ++i) {
        if (i + ahead < count) {
            __builtin_prefetch(records + (ordem[i + ahead] & 0xFFFFFFFFu));
        }
        std::memcpy(buffer + i * recordSize, static_cast<const void*>(records + (ordem[i] & 0xFFFFFFFFu)),
                    recordSize);
    }
    std::memcpy(static_cast<void*>(records), buffer, count * recordSize);
}

}  // namespace

quint32 OrdemDasVagas::chave(QStringView nome) {
    const SortKey key = sortKeyOf(nome);
    if (!key.hasNumber) {
        return semNumero;
    }
    if (key.number.size() > 9) {
        return numeroLongo;
    }
    quint32 value = 0;
    for (const QChar c : key.number) {
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

int OrdemDasVagas::compareParkingSpaces(const ParkingSpaceModel& a, const ParkingSpaceModel& b) {
    if (a.sortKey() != b.sortKey()) {
        return a.sortKey() < b.sortKey() ? -1 : 1;
    }
    return compareKeys(sortKeyOf(a.name()), sortKeyOf(b.name()));
}

void OrdemDasVagas::ordenar(QList<ParkingSpaceModel>& vagas, std::vector<int>* antes, std::span<std::byte> rascunho) {
    // One word per space: its key above its position, so that sorting the words by key keeps
    // the spaces of one key in their order. The keys were read with the records: no name is
    // read here unless two keys are equal.
    const auto count = static_cast<size_t>(vagas.size());
    if (count < 2) {
        if (antes) {
            antes->assign(count, 0);
        }
        return;
    }
    // The copy of the records, then two words per record, in the caller's memory when it has
    // room for them: a large load's fresh 4 KiB pages would cost more than the sort itself.
    std::unique_ptr<std::byte, decltype(&std::free)> own(nullptr, &std::free);
    if (rascunho.size() < rascunhoPara(vagas.size()) ||
        reinterpret_cast<std::uintptr_t>(rascunho.data()) % alignof(quint64) != 0) {
        own = ownMemory(rascunhoPara(vagas.size()));
        rascunho = {own.get(), rascunhoPara(vagas.size())};
    }
    std::byte* const copia = rascunho.data();
    auto* const palavras = reinterpret_cast<quint64*>(copia + count * sizeof(ParkingSpaceModel));
    const std::span<quint64> words(palavras, count);
    const std::span<quint64> other(palavras + count, count);
    for (size_t i = 0; i < count; ++i) {
        words[i] = (quint64(vagas.at(static_cast<qsizetype>(i)).sortKey()) << 32) | i;
    }
    const std::span<quint64> ordem = sortByUpperHalf(words, other);
    const auto posicao = [](quint64 word) { return static_cast<qsizetype>(word & 0xFFFFFFFFu); };
    // Equal keys (equal numbers, numbers of ten digits or more, names without one) go by the
    // whole comparison; equal names stay in their order.
    for (size_t inicio = 0; inicio < count;) {
        size_t fim = inicio + 1;
        while (fim < count && (ordem[fim] >> 32) == (ordem[inicio] >> 32)) {
            ++fim;
        }
        if (fim - inicio > 1) {
            std::stable_sort(ordem.begin() + static_cast<std::ptrdiff_t>(inicio),
                             ordem.begin() + static_cast<std::ptrdiff_t>(fim), [&](quint64 a, quint64 b) {
                                 return compareKeys(sortKeyOf(vagas.at(posicao(a)).name()),
                                                    sortKeyOf(vagas.at(posicao(b)).name())) < 0;
                             });
        }
        inicio = fim;
    }

    if (antes) {
        antes->resize(count);
        for (size_t i = 0; i < count; ++i) {
            (*antes)[i] = static_cast<int>(posicao(ordem[i]));
        }
    }
    placeRecords(vagas, ordem, copia);
}
