// Importing a spreadsheet of 100,000 spaces of which 10,000 change: from the file's bytes to
// the preview's counts and edits. Prints the median and best of several runs beside the goal.
#include "arquivos/ImportacaoDeVagas.h"
#include "arquivos/VagasCsv.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int vagasNoArquivo = 100000;
constexpr int vagasEditadas = 10000;
constexpr double metaMs = 500.0;

const QString tipos[] = {QStringLiteral("Electric"), QStringLiteral("Combustion"), QStringLiteral("Pcd")};

QList<ParkingSpaceModel> vagas() {
    QList<ParkingSpaceModel> lista;
    lista.reserve(vagasNoArquivo);
    for (int i = 0; i < vagasNoArquivo; ++i) {
        lista.append(ParkingSpaceModel(
            QStringLiteral("3fa85f64-5717-4562-b3fc-%1").arg(i, 12, 10, QLatin1Char('0')), i % 12 - 2,
            QStringLiteral("Vaga %1 São João").arg(i + 1), i % 3 == 0, tipos[i % 3]));
    }
    return lista;
}

// The same spaces, every tenth one with another floor, kind or occupancy, as the export writes them.
QByteArray arquivoEditado(const QList<ParkingSpaceModel>& lista) {
    QList<ParkingSpaceModel> editadas;
    editadas.reserve(lista.size());
    for (int i = 0; i < lista.size(); ++i) {
        const ParkingSpaceModel& v = lista.at(i);
        if (i % (vagasNoArquivo / vagasEditadas) != 0) {
            editadas.append(v);
            continue;
        }
        switch ((i / 10) % 3) {
            case 0:
                editadas.append(ParkingSpaceModel(v.id(), v.floor() + 1, v.name(), v.isOccupied(), v.type()));
                break;
            case 1:
                editadas.append(ParkingSpaceModel(v.id(), v.floor(), v.name(), !v.isOccupied(), v.type()));
                break;
            default:
                editadas.append(
                    ParkingSpaceModel(v.id(), v.floor(), v.name(), v.isOccupied(), tipos[(i + 1) % 3]));
        }
    }
    return VagasCsv::escrever(editadas, nullptr, [](const QString&) { return false; });
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int rodadas = 7;
    const QStringList args = QCoreApplication::arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--runs")); i >= 0 && i + 1 < args.size()) {
        rodadas = std::max(1, args.at(i + 1).toInt());
    }
    const QList<ParkingSpaceModel> lista = vagas();
    const QByteArray arquivo = arquivoEditado(lista);

    std::vector<double> tempos;
    ImportacaoDeVagas::Resultado resultado;
    for (int r = 0; r < rodadas; ++r) {
        QElapsedTimer relogio;
        relogio.start();
        resultado = ImportacaoDeVagas::ler(arquivo, lista);
        tempos.push_back(static_cast<double>(relogio.nsecsElapsed()) / 1e6);
    }
    std::sort(tempos.begin(), tempos.end());
    const double mediana = tempos[tempos.size() / 2];
    std::printf("import: %d rows (%.1f MB CSV), %d of them edited\n", vagasNoArquivo,
                static_cast<double>(arquivo.size()) / 1e6, vagasEditadas);
    std::printf("  result: %d spaces change, %d rows unchanged, %d refused\n", resultado.vagasQueMudam,
                resultado.linhasSemMudanca, resultado.linhasRecusadas);
    std::printf("  file bytes to preview: %.1f ms median of %d [best %.1f]   goal: at most %.0f ms  %s\n",
                mediana, rodadas, tempos.front(), metaMs, mediana <= metaMs ? "met" : "MISSED");
    const bool certo = resultado.vagasQueMudam == vagasEditadas &&
                       resultado.linhasSemMudanca == vagasNoArquivo - vagasEditadas &&
                       resultado.linhasRecusadas == 0;
    if (!certo) {
        std::printf("  the import did not find exactly the edits made\n");
        return 1;
    }
    return 0;
}
