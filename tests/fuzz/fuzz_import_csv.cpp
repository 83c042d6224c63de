// The import of edits from a CSV file. Input: the file's bytes, read against a few fixed
// spaces; and the same bytes cut at byte 0x1F into ids, names and kinds of spaces, which
// exported by VagasCsv and imported again must change nothing.
#include "FuzzCheck.h"

#include "arquivos/ImportacaoDeVagas.h"
#include "arquivos/VagasCsv.h"

#include <QByteArray>
#include <QSet>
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

void conferir(const ImportacaoDeVagas::Resultado& r, const QList<ParkingSpaceModel>& vagas) {
    if (!r.lido()) {
        FUZZ_CHECK(r.edicoes.isEmpty() && r.recusas.isEmpty() && r.nomesIgnorados.isEmpty());
        FUZZ_CHECK(r.vagasQueMudam == 0 && r.linhasSemMudanca == 0 && r.linhasRecusadas == 0);
        return;
    }
    FUZZ_CHECK(r.vagasQueMudam == r.edicoes.size());
    FUZZ_CHECK(r.linhasRecusadas == r.recusas.size());
    for (const QString& recusa : r.recusas) {
        FUZZ_CHECK(recusa.startsWith(QStringLiteral("linha ")));
    }
    // Each edit is of a space of the list, once, keeps its name and changes something.
    QSet<QString> editadas;
    for (const ParkingSpaceModel& e : r.edicoes) {
        FUZZ_CHECK(!editadas.contains(e.id()));
        editadas.insert(e.id());
        bool achada = false;
        for (const ParkingSpaceModel& v : vagas) {
            if (v.id() == e.id()) {
                achada = true;
                FUZZ_CHECK(v.name() == e.name());
                FUZZ_CHECK(v.floor() != e.floor() || v.type() != e.type() ||
                           v.isOccupied() != e.isOccupied());
                break;
            }
        }
        FUZZ_CHECK(achada);
    }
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
    FUZZ_CHECK(volta.lido());
    FUZZ_CHECK(volta.edicoes.isEmpty() && volta.recusas.isEmpty() && volta.nomesIgnorados.isEmpty());
    FUZZ_CHECK(volta.linhasSemMudanca == vagas.size());
    return 0;
}
