#pragma once

#include "models/ParkingSpaceModel.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Edits of a location's spaces read from a CSV file, the way VagasCsv writes it or as a
// spreadsheet saves it: the header row names the columns (id, andar, tipo, ocupada; nome
// and pendente may be there too, other columns are left alone), the separator is a comma
// or a semicolon (whichever the header uses), UTF-8 with or without a byte order mark,
// lines ended by CR LF or LF, fields quoted as in RFC 4180, and the apostrophe that the
// export puts before formula-like texts taken off again (a value equal to the shown one
// with its apostrophe, as a spreadsheet's own CSV writes it, is that value too).
//
// Each row is matched by "id" with a space as it is shown (with its latest pending edit).
// A row whose "andar", "tipo" or "ocupada" differs from the shown value becomes an edit: a
// new record with the row's values and the space's id and name. "nome" is never changed:
// a different name is listed as ignored. "ocupada" reads "sim" or "não" as exported, and
// also "nao", "s"/"n", "true"/"false", "verdadeiro"/"falso", "1"/"0", "ocupada"/"ocupado"
// and "livre", in any case. A row that cannot be read is refused with its reason.
//
// An Excel workbook (.xlsx, .xlsm) is read the same way, from its first worksheet (FolhaXlsx):
// the first row with a value is the header, rows are numbered as the sheet numbers them, and
// a missing cell is an empty field. An .ods or an old .xls file is refused with a request to
// save it as CSV.
//
// A file is refused, with the reason, when its header has more than 1,000 columns, or does
// not end (a CSV file of one line), or is followed by no row.
//
// A kind ("tipo") other than the space's own must be one that the edit dialogs offer or
// that a space of the location already has; a blank one is refused. Values from the file
// are quoted in the messages with their control characters escaped ("\0", "\n", "\x1B").
class ImportacaoDeVagas {
public:
    struct Resultado {
        // Not empty when the file as a whole is not a table that can be read; then every
        // other member is empty or zero.
        QString recusaDoArquivo;
        // The edits, in the order of the file; at most one per space.
        QList<ParkingSpaceModel> edicoes;
        // Rows that change a space (the size of edicoes), rows that change nothing, rows
        // refused. Blank rows count nowhere.
        int vagasQueMudam = 0;
        int linhasSemMudanca = 0;
        int linhasRecusadas = 0;
        // One text per refused row, in file order, the first textosGuardados of them:
        // "linha 7: andar \"x\" não é um número inteiro". Lines are numbered as a spreadsheet
        // shows them: the header is linha 1, a row with line breaks inside quotes is one line.
        QStringList recusas;
        // One text per row whose name differs, in file order, the first textosGuardados of
        // them: "linha 4: nome \"Nova\" ignorado (a vaga continua \"Vaga 1\")".
        QStringList nomesIgnorados;
        // All the rows whose name differs.
        int linhasComNomeIgnorado = 0;

        // The reading was stopped before its end (recusaDoArquivo says so).
        bool cancelado = false;

        bool lido() const noexcept { return recusaDoArquivo.isEmpty(); }
    };

    // How a reading on another thread tells how far it got and learns that it must stop;
    // both are called on the reading's thread, now and then.
    struct Acompanhamento {
        // The part read so far, 0 to 1000.
        std::function<void(int milesimos)> andamento;
        // True stops the reading, which ends cancelled.
        std::function<bool()> parar;
    };

    // Texts kept of each list (a hostile file can refuse millions of rows); the counts
    // count them all.
    static constexpr qsizetype textosGuardados = 1000;
    // Files larger than this are refused unread.
    static constexpr qint64 tamanhoMaximo = qint64(64) * 1024 * 1024;

    // The edits that the file's bytes make to `vagas` (the shown location's spaces as shown).
    static Resultado ler(const QByteArray& arquivo, const QList<ParkingSpaceModel>& vagas);
    // The same for a file on disk, read a block at a time (a CSV file costs at most twice its
    // size in memory while it is read, an .xlsx file its shared strings); a file that cannot
    // be opened, or whose name ends in .xls or .ods, is refused.
    static Resultado lerArquivo(const QString& caminho, const QList<ParkingSpaceModel>& vagas,
                                const Acompanhamento& acompanhamento = {});
};
