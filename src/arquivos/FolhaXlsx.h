#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <vector>

// The first worksheet of an Excel workbook (.xlsx, .xlsm), read row by row as the texts that
// a spreadsheet shows: shared strings and inline strings (the runs of rich text joined, the
// "_xHHHH_" escapes of control characters decoded), numbers (a whole number within ±2^53 as
// digits, any other as stored), booleans as "VERDADEIRO" and "FALSO", errors and dates as
// stored, and the last value of a formula.
//
// The zip is read with libzip and the XML with expat. (QuaZip, Qt's wrapper of minizip,
// exports minizip's functions under their own names with another behaviour: libxlsxwriter,
// which the export loads and which uses Debian's minizip, would call QuaZip's copies and
// crash. QXmlStreamReader reads a sheet of 100,000 rows, 37 MB of XML, in 1.5 s; expat in a
// third of that.) The zip's directory is not trusted: each part is inflated a block at a time and counted as
// it comes, and a part that inflates past the limit, or past 100 times its compressed size,
// is refused. So are a damaged zip, a damaged or unreadable XML part (a document type
// declaration included), a missing part and a workbook without sheets; an OpenDocument
// spreadsheet (.ods, also a zip) is told apart. Rows are given one at a time, so a large
// sheet costs memory only for its shared strings.
class FolhaXlsx {
public:
    // How a workbook can fail to open or to be read, beside the reason's text.
    enum class Falha { Nenhuma, Ods, Parada, Recusada };

    // Reads the workbook whose bytes are `arquivo`, or the file `caminho`; no part may inflate
    // past `limite` bytes. `parar`, when set, is asked now and then: true stops the reading
    // (Falha::Parada).
    FolhaXlsx(const QByteArray& arquivo, qint64 limite, std::function<bool()> parar = {});
    FolhaXlsx(const QString& caminho, qint64 limite, std::function<bool()> parar = {});
    ~FolhaXlsx();
    FolhaXlsx(const FolhaXlsx&) = delete;
    FolhaXlsx& operator=(const FolhaXlsx&) = delete;

    // Finds the first worksheet and reads the shared strings; false when the file is not a
    // workbook that can be read (see falha() and recusa()).
    bool abrir();

    // The next row with a cell that is not blank: its first `guardar` columns in `campos`
    // (views valid until the next call; empty where a cell is missing), and in `quantos` the
    // number of its columns up to its last cell with a value. False at the end of the sheet,
    // or when it cannot be read further (falha() is not Nenhuma then).
    bool proxima(std::vector<QStringView>& campos, qsizetype& quantos, qsizetype guardar);

    // The number of the last row given, as a spreadsheet shows it (the first row is 1).
    qsizetype linha() const noexcept;
    Falha falha() const noexcept;
    // Why the file cannot be read, in Portuguese; empty while it can.
    const QString& recusa() const noexcept;
    // How much of the shared strings and the sheet has been read, 0 to 1000.
    int milesimos() const noexcept;

    // The most a part may inflate to, as a multiple of its compressed size.
    static constexpr qint64 razaoMaxima = 100;

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};
