/*
 * Writes spaces as CSV rows into one growing byte array. escrever() starts with the header and
 * passes the chosen records to escreverLinha(), which sends the free texts through campo() and
 * writes floors and flags directly, since those cannot hold a character that needs quoting.
 */
#include "models/VagasCsv.h"

namespace {

const QByteArray sim = QByteArrayLiteral("sim");
const QByteArray nao = QString(QStringLiteral("não")).toUtf8();

void escreverLinha(QByteArray& saida, const ParkingSpaceModel& vaga, bool pendente) {
    saida += VagasCsv::campo(vaga.id());
    saida += ',';
    saida += VagasCsv::campo(vaga.name());
    saida += ',';
    saida += QByteArray::number(vaga.floor());
    saida += ',';
    saida += VagasCsv::campo(vaga.type());
    saida += ',';
    saida += vaga.isOccupied() ? sim : nao;
    saida += ',';
    saida += pendente ? sim : nao;
    saida += "\r\n";
}

}  // namespace

QByteArray VagasCsv::cabecalho() {
    return QByteArrayLiteral("id,nome,andar,tipo,ocupada,pendente\r\n");
}

QByteArray VagasCsv::campo(const QString& texto) {
    QByteArray bytes = texto.toUtf8();
    if (!bytes.isEmpty()) {
        const char primeiro = bytes.front();
        if (primeiro == '=' || primeiro == '+' || primeiro == '-' || primeiro == '@' || primeiro == '\t' ||
            primeiro == '\r') {
            // Done before the test for quoting, so the apostrophe ends up inside the quotes:
            // =A1,B1 becomes "'=A1,B1".
            bytes.prepend('\'');
        }
    }
    bool aspas = false;
    for (const char c : bytes) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            aspas = true;
            break;
        }
    }
    if (!aspas) {
        return bytes;
    }
    // The doubling comes before the outer quotes are added, or those would be doubled too: a"b
    // becomes "a""b".
    bytes.replace("\"", "\"\"");
    bytes.prepend('"');
    bytes.append('"');
    return bytes;
}

QByteArray VagasCsv::escrever(const QList<ParkingSpaceModel>& vagas, const std::vector<int>* posicoes,
                              const std::function<bool(const QString& id)>& pendente) {
    QByteArray saida = cabecalho();
    const qsizetype linhas = posicoes ? static_cast<qsizetype>(posicoes->size()) : vagas.size();
    // An estimate of 80 bytes a row to spare repeated growing; it is no limit on a row's length.
    saida.reserve(saida.size() + linhas * 80);
    // An empty `pendente` function counts as no pending edits.
    auto linha = [&](const ParkingSpaceModel& vaga) { escreverLinha(saida, vaga, pendente && pendente(vaga.id())); };
    if (posicoes) {
        for (const int i : *posicoes) {
            linha(vagas.at(i));
        }
    } else {
        for (const ParkingSpaceModel& vaga : vagas) {
            linha(vaga);
        }
    }
    return saida;
}
