#pragma once

#include <QString>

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

    // `utf8` (valid UTF-8, as a JSON reader hands it over) as a text in the block.
    QString text(std::string_view utf8);

private:
    QTypedArrayData<char16_t>* m_block = nullptr;
    char16_t* m_next = nullptr;
    char16_t* m_end = nullptr;
    // References to the block counted ahead, when it was made, for the texts still to come:
    // each text then costs no atomic operation of its own.
    int m_countedAhead = 0;
};
