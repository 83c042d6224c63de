#include "models/OrdemDasVagas.h"

#include <QStringView>

#include <algorithm>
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

}  // namespace

int OrdemDasVagas::compareParkingSpaces(const ParkingSpaceModel& a, const ParkingSpaceModel& b) {
    return compareKeys(sortKeyOf(a.name()), sortKeyOf(b.name()));
}

void OrdemDasVagas::ordenar(QList<ParkingSpaceModel>& vagas, std::vector<int>* antes) {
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

    if (antes) {
        antes->resize(static_cast<size_t>(count));
        for (size_t i = 0; i < entries.size(); ++i) {
            (*antes)[i] = static_cast<int>(entries[i].index);
        }
    }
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
