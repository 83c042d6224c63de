// The import of edits from a CSV file. Input: the file's bytes, read against a few fixed
// spaces; and the same bytes cut at byte 0x1F into ids, names and kinds of spaces, which
// exported by VagasCsv and imported again must change nothing.
#include "FuzzCheck.h"
#include "ResultadoConferido.h"

#include "arquivos/ImportacaoDeVagas.h"
#include "arquivos/VagasCsv.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

const QList<ParkingSpaceModel>& fixas() {
    static const QList<ParkingSpaceModel> vagas{
        ParkingSpaceModel(QStringLiteral("a"), 1, QStringLiteral("Vaga 1"), false,
                          QStringLiteral("Electric")),
        ParkingSpaceModel(QStringLiteral("b"), -1, QStringLiteral("=B"), true, QStringLiteral("Pcd")),
        ParkingSpaceModel(QStringLiteral("1"), 0, QString(), false, QString()),
    };
    return vagas;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    conferir(ImportacaoDeVagas::ler(bytes, fixas()), fixas());

    QList<ParkingSpaceModel> vagas;
    QSet<QString> ids;
    const QList<QByteArray> partes = bytes.split('\x1f');
    for (qsizetype i = 0; i + 2 < partes.size(); i += 3) {
        const QString id = QString::fromUtf8(partes[i]);
        if (id.isEmpty() || ids.contains(id)) {
            continue;
        }
        ids.insert(id);
        vagas.append(ParkingSpaceModel(id, partes[i + 1].size() - 3, QString::fromUtf8(partes[i + 1]),
                                       partes[i + 2].size() % 2 == 1, QString::fromUtf8(partes[i + 2])));
    }
    const ImportacaoDeVagas::Resultado volta =
        ImportacaoDeVagas::ler(VagasCsv::escrever(vagas, nullptr, {}), vagas);
    // No space: the file is only the header, which is refused as such.
    FUZZ_CHECK(volta.lido() == !vagas.isEmpty());
    FUZZ_CHECK(volta.edicoes.isEmpty() && volta.recusas.isEmpty() && volta.nomesIgnorados.isEmpty());
    FUZZ_CHECK(volta.linhasSemMudanca == vagas.size());
    return 0;
}
