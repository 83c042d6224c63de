// The import of edits from an .xlsx workbook. Input beginning with "PK": the file's bytes, a
// zip, read against a few fixed spaces (the seeds are whole workbooks). Any other input: the
// XML of a sheet and, after a byte 0x1F, of its shared strings, put into a workbook (a zip
// of stored parts with the usual relationships) and read the same way; so the fuzzer works
// on the XML itself, past the zip's checksums.
#include "FuzzCheck.h"
#include "ResultadoConferido.h"

#include "arquivos/FolhaXlsx.h"
#include "arquivos/ImportacaoDeVagas.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

const QList<ParkingSpaceModel>& fixas() {
    static const QList<ParkingSpaceModel> vagas{
        ParkingSpaceModel(QStringLiteral("a"), 1, QStringLiteral("Vaga 1"), false, QStringLiteral("Electric")),
        ParkingSpaceModel(QStringLiteral("b"), -1, QStringLiteral("=B"), true, QStringLiteral("Pcd")),
        ParkingSpaceModel(QStringLiteral("1"), 0, QString(), false, QStringLiteral("Moto")),
    };
    return vagas;
}

quint32 crc32(const QByteArray& dados) {
    static const std::array<quint32, 256> tabela = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k) {
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char b : dados) {
        c = tabela[(c ^ static_cast<quint8>(b)) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

void le16(QByteArray& saida, quint32 v) {
    saida.append(static_cast<char>(v & 0xFF)).append(static_cast<char>((v >> 8) & 0xFF));
}

void le32(QByteArray& saida, quint32 v) {
    le16(saida, v & 0xFFFF);
    le16(saida, v >> 16);
}

// A zip of stored (uncompressed) parts.
QByteArray zip(const QList<std::pair<QByteArray, QByteArray>>& partes) {
    QByteArray saida;
    QByteArray diretorio;
    for (const auto& [nome, dados] : partes) {
        const quint32 crc = crc32(dados);
        const auto tamanho = static_cast<quint32>(dados.size());
        const auto onde = static_cast<quint32>(saida.size());
        le32(saida, 0x04034b50);
        le16(saida, 20);
        le16(saida, 0);
        le16(saida, 0);  // stored
        le32(saida, 0);  // time and date
        le32(saida, crc);
        le32(saida, tamanho);
        le32(saida, tamanho);
        le16(saida, static_cast<quint32>(nome.size()));
        le16(saida, 0);
        saida += nome;
        saida += dados;
        le32(diretorio, 0x02014b50);
        le16(diretorio, 20);
        le16(diretorio, 20);
        le16(diretorio, 0);
        le16(diretorio, 0);
        le32(diretorio, 0);
        le32(diretorio, crc);
        le32(diretorio, tamanho);
        le32(diretorio, tamanho);
        le16(diretorio, static_cast<quint32>(nome.size()));
        le16(diretorio, 0);
        le16(diretorio, 0);
        le16(diretorio, 0);
        le16(diretorio, 0);
        le32(diretorio, 0);
        le32(diretorio, onde);
        diretorio += nome;
    }
    const auto inicio = static_cast<quint32>(saida.size());
    saida += diretorio;
    le32(saida, 0x06054b50);
    le16(saida, 0);
    le16(saida, 0);
    le16(saida, static_cast<quint32>(partes.size()));
    le16(saida, static_cast<quint32>(partes.size()));
    le32(saida, static_cast<quint32>(diretorio.size()));
    le32(saida, inicio);
    le16(saida, 0);
    return saida;
}

QByteArray pastaDeTrabalho(const QByteArray& folha, const QByteArray& textos) {
    return zip({
        {"_rels/.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
         "</Relationships>"},
        {"xl/workbook.xml",
         R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
         R"(<sheet name="Vagas" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
         R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
         "</Relationships>"},
        {"xl/worksheets/sheet1.xml", folha},
        {"xl/sharedStrings.xml", textos},
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QByteArray arquivo = bytes;
    if (!bytes.startsWith("PK")) {
        const qsizetype corte = bytes.indexOf('\x1f');
        arquivo = corte < 0 ? pastaDeTrabalho(bytes, QByteArray())
                            : pastaDeTrabalho(bytes.left(corte), bytes.mid(corte + 1));
    }
    conferir(ImportacaoDeVagas::ler(arquivo, fixas()), fixas());

    // The sheet read on its own: rows come numbered upwards from 1, with at most the columns
    // asked for, until the end or a refusal with its reason.
    FolhaXlsx folha(arquivo, ImportacaoDeVagas::tamanhoMaximo);
    if (!folha.abrir()) {
        FUZZ_CHECK(folha.falha() != FolhaXlsx::Falha::Nenhuma);
        FUZZ_CHECK(folha.falha() == FolhaXlsx::Falha::Ods || !folha.recusa().isEmpty());
        return 0;
    }
    std::vector<QStringView> campos;
    qsizetype quantos = 0;
    while (folha.proxima(campos, quantos, 8)) {
        FUZZ_CHECK(folha.linha() >= 1);
        FUZZ_CHECK(static_cast<qsizetype>(campos.size()) == std::min<qsizetype>(quantos, 8));
    }
    FUZZ_CHECK(folha.falha() == FolhaXlsx::Falha::Nenhuma || !folha.recusa().isEmpty());
    return 0;
}
