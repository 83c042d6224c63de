#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <string_view>

// The kinds of parking space, in one place for the grid, its edit dialog, the legend and the
// save request. A space's `type` is an open text: "Electric", "Combustion" and "Pcd" have a
// meaning, every other text (other letter case included) is an other kind. Comparisons are
// exact and case-sensitive.
//
// Colours are ARGB values (0xAARRGGBB); widgets turn them into QColor::fromRgba(argb).
class ParkingSpaceKind {
public:
    static constexpr quint32 electricArgb = 0xFF2196F3;    // blue
    static constexpr quint32 combustionArgb = 0xFF4CAF50;  // green
    static constexpr quint32 pcdArgb = 0xFFFFEB3B;         // yellow
    static constexpr quint32 otherArgb = 0xFF9E9E9E;       // grey

    // What a `type` text means; every text but the first three is Other.
    enum class Kind { Electric, Combustion, Pcd, Other };
    static constexpr int kindCount = 4;
    // The texts of the meaningful kinds as the API sends them, in the order of Kind.
    static constexpr std::string_view apiTexts[kindCount - 1] = {"Electric", "Combustion", "Pcd"};
    static Kind of(const QString& type);
    // The same for a kind text read from JSON (UTF-8). Inline: it runs for every space of a
    // reply.
    static Kind of(std::string_view type) {
        // The kinds' texts differ in length: one comparison, of a length known here, at most.
        const auto kindOf = [type](Kind kind) {
            return type == apiTexts[static_cast<int>(kind)] ? kind : Kind::Other;
        };
        switch (type.size()) {
        case apiTexts[static_cast<int>(Kind::Electric)].size():
            return kindOf(Kind::Electric);
        case apiTexts[static_cast<int>(Kind::Combustion)].size():
            return kindOf(Kind::Combustion);
        case apiTexts[static_cast<int>(Kind::Pcd)].size():
            return kindOf(Kind::Pcd);
        default:
            return Kind::Other;
        }
    }
    // The text of a kind as the API sends it ("Electric", "Combustion", "Pcd"), one shared text
    // that costs no memory per copy; a null QString for Other, which has no text of its own.
    static QString type(Kind kind) {
        switch (kind) {
        case Kind::Electric:
            return QStringLiteral("Electric");
        case Kind::Combustion:
            return QStringLiteral("Combustion");
        case Kind::Pcd:
            return QStringLiteral("Pcd");
        case Kind::Other:
            break;
        }
        return QString();
    }

    // Colour of a tile in the grid.
    static quint32 argb(const QString& type);
    static quint32 argb(Kind kind);

    // Label of the kind in the legend: "Elétrico", "Combustão", "Outros"; a null QString
    // for every other kind, which has no legend entry.
    static QString legendLabel(const QString& type);
    // The name of a kind in the program's words: the legend's label, "Demais tipos" for Other.
    static QString label(Kind kind);
    // The name of a kind where every kind is listed (the filter, the counts): label(), with
    // the API's word after "Outros" ("Outros (Pcd)"), which alone would read as every other
    // kind.
    static QString listLabel(Kind kind);

    // Code of "parkingSpaceType" in the save request: 0 "Electric", 1 "Combustion",
    // 2 for every other text ("Pcd" included).
    static int saveCode(const QString& type);

    // The three kinds that can be chosen in the edit dialog, in this order:
    // "Electric", "Combustion", "Pcd".
    static QStringList choosableKinds();

    struct LegendEntry {
        quint32 argb;
        QString label;
    };
    // The legend row, always these three entries in this order: blue "Elétrico",
    // green "Combustão", yellow "Outros".
    static QList<LegendEntry> legend();
};
