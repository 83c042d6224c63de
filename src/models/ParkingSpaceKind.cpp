/*
 * Looks up a kind's colour, label and save code in one table, `kinds`. Calls that start from a
 * text search it with rowOf and fall back on a value for other kinds; calls that start from a Kind
 * use its number as the row's index. Both rely on the rows standing in the order of the enum.
 */
#include "models/ParkingSpaceKind.h"

namespace {

struct KindRow {
    QLatin1String type;
    quint32 argb;
    const char16_t* label;
    int saveCode;
};

// The text comes from apiTexts, which the inline `of` reads too, so the two cannot drift apart.
// Kind::Other has no element there and must not be passed.
constexpr QLatin1String apiText(ParkingSpaceKind::Kind kind) {
    const std::string_view text = ParkingSpaceKind::apiTexts[static_cast<int>(kind)];
    return QLatin1String(text.data(), qsizetype(text.size()));
}

// The table of kinds; a text that matches no row is an other kind.
constexpr KindRow kinds[] = {
    {apiText(ParkingSpaceKind::Kind::Electric), ParkingSpaceKind::electricArgb, u"Elétrico", 0},
    {apiText(ParkingSpaceKind::Kind::Combustion), ParkingSpaceKind::combustionArgb, u"Combustão", 1},
    {apiText(ParkingSpaceKind::Kind::Pcd), ParkingSpaceKind::pcdArgb, u"Outros", 2},
};

constexpr int otherSaveCode = 2;

const KindRow* rowOf(const QString& type) {
    for (const KindRow& row : kinds) {
        if (type == row.type) {  // exact, case-sensitive
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

ParkingSpaceKind::Kind ParkingSpaceKind::of(const QString& type) {
    const KindRow* row = rowOf(type);
    // The distance from the start of the table is the Kind: "Pcd" matches the third row, 2, which
    // is Kind::Pcd.
    return row ? static_cast<Kind>(row - kinds) : Kind::Other;
}

quint32 ParkingSpaceKind::argb(Kind kind) {
    // Other is 3, one past the last row, so it is tested before the table is indexed.
    return kind == Kind::Other ? otherArgb : kinds[static_cast<int>(kind)].argb;
}

QString ParkingSpaceKind::label(Kind kind) {
    return kind == Kind::Other ? QStringLiteral("Demais tipos") : QString::fromUtf16(kinds[static_cast<int>(kind)].label);
}

QString ParkingSpaceKind::listLabel(Kind kind) {
    return kind == Kind::Pcd ? label(kind) + QStringLiteral(" (") + type(kind) + u')' : label(kind);
}

quint32 ParkingSpaceKind::argb(const QString& type) {
    const KindRow* row = rowOf(type);
    return row ? row->argb : otherArgb;
}

QString ParkingSpaceKind::legendLabel(const QString& type) {
    const KindRow* row = rowOf(type);
    return row ? QString::fromUtf16(row->label) : QString();
}

int ParkingSpaceKind::saveCode(const QString& type) {
    const KindRow* row = rowOf(type);
    return row ? row->saveCode : otherSaveCode;
}

QStringList ParkingSpaceKind::choosableKinds() {
    QStringList result;
    for (const KindRow& row : kinds) {
        result.append(type(static_cast<Kind>(&row - kinds)));
    }
    return result;
}

QList<ParkingSpaceKind::LegendEntry> ParkingSpaceKind::legend() {
    QList<LegendEntry> result;
    for (const KindRow& row : kinds) {
        result.append(LegendEntry{row.argb, QString::fromUtf16(row.label)});
    }
    return result;
}
