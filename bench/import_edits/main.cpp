// Importing a spreadsheet of 100,000 spaces of which 10,000 change: from the file's bytes to
// the preview's counts and edits, as CSV and as the .xlsx export writes it. Prints the median
// and best of several runs beside the goal. Then a 64 MB CSV file read the way the window
// reads it (LeituraDePlanilha, off its thread) with the slowest step of the event loop
// meanwhile, and the peak memory of reading that file and the .xlsx beside 3 times their size.
#include "arquivos/ImportacaoDeVagas.h"
#include "arquivos/LeituraDePlanilha.h"
#include "arquivos/VagasCsv.h"
#include "arquivos/VagasPlanilha.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int vagasNoArquivo = 100000;
constexpr int vagasEditadas = 10000;
constexpr double metaMs = 500.0;
constexpr double metaXlsxMs = 1000.0;
constexpr double metaPassoMs = 50.0;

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

// The process's resident memory and its peak since the last reset, in bytes.
qint64 memoria(const char* campo) {
    std::ifstream status("/proc/self/status");
    std::string linha;
    const std::string nome = std::string(campo) + ":";
    while (std::getline(status, linha)) {
        if (linha.rfind(nome, 0) == 0) {
            return std::stoll(linha.substr(nome.size())) * 1024;
        }
    }
    return -1;
}

// Peak memory of one reading of `caminho` above what the process held before it.
qint64 picoDaLeitura(const QString& caminho, const QList<ParkingSpaceModel>& lista) {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const qint64 antes = memoria("VmRSS");
    const ImportacaoDeVagas::Resultado resultado = ImportacaoDeVagas::lerArquivo(caminho, lista);
    return memoria("VmHWM") - antes;
}

template <class Ler>
std::vector<double> medir(int rodadas, const Ler& ler) {
    std::vector<double> tempos;
    for (int r = 0; r < rodadas; ++r) {
        QElapsedTimer relogio;
        relogio.start();
        ler();
        tempos.push_back(static_cast<double>(relogio.nsecsElapsed()) / 1e6);
    }
    std::sort(tempos.begin(), tempos.end());
    return tempos;
}

bool certo(const ImportacaoDeVagas::Resultado& resultado) {
    return resultado.vagasQueMudam == vagasEditadas && resultado.linhasSemMudanca == vagasNoArquivo - vagasEditadas &&
           resultado.linhasRecusadas == 0;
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

    ImportacaoDeVagas::Resultado resultado;
    const std::vector<double> tempos = medir(rodadas, [&] { resultado = ImportacaoDeVagas::ler(arquivo, lista); });
    const double mediana = tempos[tempos.size() / 2];
    std::printf("import: %d rows (%.1f MB CSV), %d of them edited\n", vagasNoArquivo,
                static_cast<double>(arquivo.size()) / 1e6, vagasEditadas);
    std::printf("  result: %d spaces change, %d rows unchanged, %d refused\n", resultado.vagasQueMudam,
                resultado.linhasSemMudanca, resultado.linhasRecusadas);
    std::printf("  file bytes to preview: %.1f ms median of %d [best %.1f]   goal: at most %.0f ms  %s\n",
                mediana, rodadas, tempos.front(), metaMs, mediana <= metaMs ? "met" : "MISSED");
    if (!certo(resultado)) {
        std::printf("  the import did not find exactly the edits made\n");
        return 1;
    }

    // The same edits in an .xlsx workbook, as "Exportar planilha" writes it.
    QTemporaryDir pasta;
    const QString xlsx = pasta.filePath(QStringLiteral("vagas.xlsx"));
    {
        QList<ParkingSpaceModel> editadas;
        const ImportacaoDeVagas::Resultado csv = ImportacaoDeVagas::ler(arquivo, lista);
        QHash<QString, ParkingSpaceModel> porId;
        for (const ParkingSpaceModel& e : csv.edicoes) {
            porId.insert(e.id(), e);
        }
        for (const ParkingSpaceModel& v : lista) {
            editadas.append(porId.value(v.id(), v));
        }
        VagasPlanilha::escrever(xlsx, editadas, nullptr, {});
    }
    const qint64 tamanhoXlsx = QFile(xlsx).size();
    const std::vector<double> temposXlsx = medir(rodadas, [&] { resultado = ImportacaoDeVagas::lerArquivo(xlsx, lista); });
    const double medianaXlsx = temposXlsx[temposXlsx.size() / 2];
    std::printf("  the same as .xlsx (%.1f MB): %.1f ms median of %d [best %.1f]   goal: at most %.0f ms  %s\n",
                static_cast<double>(tamanhoXlsx) / 1e6, medianaXlsx, rodadas, temposXlsx.front(), metaXlsxMs,
                medianaXlsx <= metaXlsxMs ? "met" : "MISSED");
    if (!certo(resultado)) {
        std::printf("  the .xlsx import did not find exactly the edits made\n");
        return 1;
    }

    // A CSV file at the import's limit: the rows above again and again (ids already seen are
    // refused as repeated), read off the event loop's thread while a timer measures its steps.
    const QString grande = pasta.filePath(QStringLiteral("grande.csv"));
    {
        QFile saida(grande);
        saida.open(QIODevice::WriteOnly);
        saida.write(arquivo);
        const QByteArray linhas = arquivo.mid(arquivo.indexOf('\n') + 1);
        while (saida.size() + linhas.size() <= ImportacaoDeVagas::tamanhoMaximo) {
            saida.write(linhas);
        }
    }
    const qint64 tamanhoGrande = QFile(grande).size();
    LeituraDePlanilha leitura;
    QEventLoop laco;
    QTimer passo;
    passo.setInterval(1);
    QElapsedTimer entrePassos;
    double maiorPassoMs = 0;
    QObject::connect(&passo, &QTimer::timeout, &laco, [&] {
        maiorPassoMs = std::max(maiorPassoMs, static_cast<double>(entrePassos.nsecsElapsed()) / 1e6);
        entrePassos.restart();
    });
    QElapsedTimer relogioGrande;
    relogioGrande.start();
    entrePassos.start();
    passo.start();
    ImportacaoDeVagas::Resultado resultadoGrande;
    [&]() -> QCoro::Task<void> {
        resultadoGrande = co_await leitura.ler(grande, lista);
        laco.quit();
    }();
    if (leitura.lendo()) {
        laco.exec();
    }
    passo.stop();
    const double tempoGrande = static_cast<double>(relogioGrande.nsecsElapsed()) / 1e6;
    std::printf("64 MB CSV (%.1f MB, %d rows) read off the window's thread: %.0f ms; slowest event-loop step "
                "%.1f ms   goal: at most %.0f ms  %s\n",
                static_cast<double>(tamanhoGrande) / 1e6,
                resultadoGrande.vagasQueMudam + resultadoGrande.linhasSemMudanca + resultadoGrande.linhasRecusadas,
                tempoGrande, maiorPassoMs, metaPassoMs, maiorPassoMs <= metaPassoMs ? "met" : "MISSED");

    for (const auto& [nome, caminho, tamanho] :
         {std::tuple{"64 MB CSV", grande, tamanhoGrande}, std::tuple{".xlsx", xlsx, tamanhoXlsx}}) {
        const qint64 pico = picoDaLeitura(caminho, lista);
        std::printf("peak memory reading the %s: %.1f MB above the program's own; goal at most 3 x %.1f MB = "
                    "%.1f MB  %s\n",
                    nome, static_cast<double>(pico) / 1e6, static_cast<double>(tamanho) / 1e6,
                    3.0 * static_cast<double>(tamanho) / 1e6, pico <= 3 * tamanho ? "met" : "MISSED");
    }
    return 0;
}
