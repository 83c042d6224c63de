/*
 * Turns spaces into CSV bytes, appending the header and then one row per space to a single buffer.
 * Text fields pass through campo(), which adds the apostrophe first and the quotes after;
 * semApostrofo() undoes only the apostrophe, on a field already unquoted. Both rely on
 * precisaDeApostrofo(), which keeps writing and reading back in step.
 */
#include "arquivos/VagasCsv.h"

#include "arquivos/ColunasDeVagas.h"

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
    QByteArray linha;
    for (const QLatin1StringView nome : ColunasDeVagas::nomes) {
        linha += (linha.isEmpty() ? "" : ",") + QByteArray(nome.data(), nome.size());
    }
    return linha + "\r\n";
}

bool VagasCsv::precisaDeApostrofo(QStringView texto) {
    qsizetype i = 0;
    // Apostrophes already there are skipped: '=1 is written as ''=1 and comes back as '=1. Were it
    // written unchanged, semApostrofo() would turn it into =1.
    while (i < texto.size() && texto.at(i) == u'\'') {
        ++i;
    }
    if (i == texto.size()) {
        return false;
    }
    const auto sinal = [](char16_t c) {
        return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\uFF1D' || c == u'\uFF0B' ||
               c == u'\uFF0D' || c == u'\uFF20';
    };
    const char16_t primeiro = texto.at(i).unicode();
    if (sinal(primeiro) || primeiro == u'\t' || primeiro == u'\r' || primeiro == u'\0') {
        return true;
    }
    if (primeiro != u'\n') {
        return false;
    }
    // A leading LF counts only when a sign follows the run of breaks: LF then =1 gives true, LF
    // then 1 gives false.
    while (i < texto.size() && (texto.at(i) == u'\n' || texto.at(i) == u'\r')) {
        ++i;
    }
    return i < texto.size() && sinal(texto.at(i).unicode());
}

QString VagasCsv::semApostrofo(const QString& lido) {
    return semApostrofo(QStringView(lido)).size() == lido.size() ? lido : lido.mid(1);
}

QStringView VagasCsv::semApostrofo(QStringView lido) {
    if (lido.startsWith(u'\'') && precisaDeApostrofo(lido.mid(1))) {
        return lido.mid(1);
    }
    return lido;
}

QByteArray VagasCsv::campo(const QString& texto) {
    QByteArray bytes = texto.toUtf8();
    // Tested on the raw text, before quoting: -1,5 gets its apostrophe, then its comma brings the
    // quotes, giving "'-1,5".
    if (precisaDeApostrofo(texto)) {
        bytes.prepend('\'');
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
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too.
    bytes.replace("\"", "\"\"");
    bytes.prepend('"');
    bytes.append('"');
    return bytes;
}

QByteArray VagasCsv::escrever(const QList<ParkingSpaceModel>& vagas, const std::vector<int>* posicoes,
                              const std::function<bool(const QString& id)>& pendente) {
    QByteArray saida = cabecalho();
    const qsizetype linhas = posicoes ? static_cast<qsizetype>(posicoes->size()) : vagas.size();
    saida.reserve(saida.size() + linhas * 80);
    auto linha = [&](const ParkingSpaceModel& vaga) {
        // An empty pendente function marks every row "não".
        escreverLinha(saida, vaga, pendente && pendente(vaga.id()));
    };
    if (posicoes) {
        for (const int i : *posicoes) {
            // Each position must be a valid index into vagas.
            linha(vagas.at(i));
        }
    } else {
        for (const ParkingSpaceModel& vaga : vagas) {
            linha(vaga);
        }
    }
    return saida;
}
