#include "core/TextArena.h"

#include "core/JsonReader.h"

#include <algorithm>
#include <limits>

static_assert(TextArena::largeBlockUnits * sizeof(char16_t) == 2 * JsonReader::hugePageBytes);

namespace {

constexpr quintptr alignedUp(quintptr address) {
    constexpr quintptr page = JsonReader::hugePageBytes;
    return (address + page - 1) / page * page;
}

}  // namespace

TextArena::TextArena(qsizetype bytes, qsizetype count) {
    const qsizetype units = bytes + count;
    if (units <= 0) {
        return;
    }
    const bool large = units >= largeBlockUnits;
    // A large block gets two huge pages more than its texts need: its texts then start at the
    // first huge-page boundary inside it and end before the last boundary, so that every page
    // they touch is a whole huge page.
    const qsizetype extra = large ? qsizetype(2 * JsonReader::hugePageBytes / sizeof(char16_t)) : 0;
    const auto [block, data] = QTypedArrayData<char16_t>::allocate(units + extra);
    if (!block) {
        return;  // every text gets a block of its own
    }
    m_block = block;
    m_next = data;
    if (large) {
        const quintptr start = alignedUp(reinterpret_cast<quintptr>(data));
        m_next = reinterpret_cast<char16_t*>(start);
        JsonReader::adviseHugePages(m_next, alignedUp(start + quintptr(units) * sizeof(char16_t)) - start);
    }
    m_end = m_next + units;
    // The block is not shared yet: one store counts a reference for each of the texts to come,
    // and the destructor takes back those that did not come.
    if (count < std::numeric_limits<int>::max()) {
        m_countedAhead = int(count);
        m_block->ref_.storeRelaxed(m_countedAhead + 1);
    }
}

TextArena::~TextArena() {
    if (!m_block) {
        return;
    }
    // Its own reference and those counted for texts that did not come; the texts that came may
    // already have gone.
    const int mine = m_countedAhead + 1;
    if (m_block->ref_.fetchAndSubOrdered(mine) == mine) {
        QTypedArrayData<char16_t>::deallocate(m_block);
    }
}

qsizetype TextArena::decode(std::string_view utf8, char16_t* out) {
    const QString decoded = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    std::copy_n(decoded.constData(), decoded.size(), reinterpret_cast<QChar*>(out));
    return decoded.size();
}
