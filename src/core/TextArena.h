#pragma once

#include <QString>

#include <cstring>
#include <string_view>

// The texts of many records in one block of memory: a large location's hundreds of thousands
// of ids and names cost one allocation instead of one each, and lie one after the other in the
// order they were read. Each text is an ordinary QString that shares the block (the block's
// reference count counts its texts, and the block goes back when its last text does), so
// copying, comparing and hashing one work as for any other text, and changing one copies it out
// first, as for any shared text. Each text ends with a null character, as every QString does.
//
// A block is sized once, for all the texts it is to hold, and never moves or grows. A large
// block (4 MiB or more) starts at a huge-page boundary and is asked for huge pages: filled
// fresh on every load, it then costs a few page faults instead of one per 4 KiB.
//
// A text kept much longer than the others of its block keeps the whole block: what outlives
// the load that made it (a pending edit, a space read again) is copied out with
// ParkingSpaceModel::detached().
class TextArena {
public:
    // Room for texts whose UTF-8 sizes add up to `bytes`, `count` texts in all (each takes one
    // UTF-16 unit more, for its null). Texts beyond that room get blocks of their own.
    TextArena(qsizetype bytes, qsizetype count);
    ~TextArena();
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    // A block of this many UTF-16 units or more (4 MiB) is large: mapped on its own, it takes
    // memory only for the pages its texts reach, so room beyond them costs address space alone.
    static constexpr qsizetype largeBlockUnits = 2 * 1024 * 1024;

    // `utf8` (valid UTF-8, as a JSON reader hands it over) as a text in the block. Inline: a
    // reply's every id and name comes through here.
    QString text(std::string_view utf8) {
        const auto size = static_cast<qsizetype>(utf8.size());
        if (m_end - m_next < size + 1) {
            return QString::fromUtf8(utf8.data(), size);
        }
        char16_t* const out = m_next;
        // ASCII, by far the most common, is widened as it is; anything else is decoded by Qt,
        // as a text of its own would be (its UTF-16 is never longer than its UTF-8).
        const qsizetype units = widenAscii(utf8, out) ? size : decode(utf8, out);
        out[units] = u'\0';
        m_next = out + units + 1;
        if (m_countedAhead > 0) {
            --m_countedAhead;
        } else {
            m_block->ref();
        }
        return QString(QStringPrivate(m_block, out, units));
    }

private:
    // Writes each byte of `utf8` as a UTF-16 unit at `out`; false when one of them is not ASCII
    // (what was written is then to be written over).
    static bool widenAscii(std::string_view utf8, char16_t* out) {
        const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
        const size_t size = utf8.size();
        size_t i = 0;
        quint64 high = 0;
        // Eight bytes at a time: one test for all of them, and a loop the compiler turns into a
        // few vector instructions.
        for (; i + 8 <= size; i += 8) {
            quint64 word;
            std::memcpy(&word, in + i, sizeof word);
            high |= word;
            for (size_t j = 0; j < 8; ++j) {
                out[i + j] = in[i + j];
            }
        }
        for (; i < size; ++i) {
            high |= in[i];
            out[i] = in[i];
        }
        return (high & 0x8080808080808080u) == 0;
    }
    // Decodes `utf8` at `out` (room for utf8.size() units); the number of units.
    static qsizetype decode(std::string_view utf8, char16_t* out);

    QTypedArrayData<char16_t>* m_block = nullptr;
    char16_t* m_next = nullptr;
    char16_t* m_end = nullptr;
    // References to the block counted ahead, when it was made, for the texts still to come:
    // each text then costs no atomic operation of its own.
    int m_countedAhead = 0;
};
