#include "arquivos/VagasPlanilha.h"

#include "arquivos/BibliotecaDePlanilhas.h"
#include "arquivos/ColunasDeVagas.h"
#include "core/Failure.h"
#include "core/Plural.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using enum ColunasDeVagas::Coluna;
constexpr lxw_col_t Colunas = ColunasDeVagas::Quantidade;

// The widest text of a column, in characters, between a floor and a ceiling.
struct Largura {
    double minima;
    double maxima;
    qsizetype maior = 0;
    void medir(const QString& texto) { maior = std::max(maior, texto.size()); }
    double valor() const { return std::clamp(static_cast<double>(maior) + 2.0, minima, maxima); }
};

// Frees the workbook when the writing stops early (workbook_close also frees it).
struct Pasta {
    const BibliotecaDePlanilhas& x;
    lxw_workbook* livro;
    ~Pasta() {
        if (livro) {
            x.workbook_close(livro);
        }
    }
};

// A text as the library takes it. Workbooks write control characters as "_xHHHH_" (the
// library does it for all but NUL), so a text that holds such a sequence itself gets its
// underscore written "_x005F_", the way spreadsheets read it back; and a NUL, which would
// end the C string, is written "_x0000_" here.
QByteArray textoDaCelula(const QString& valor) {
    QByteArray bytes = valor.toUtf8();
    const auto hexa = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    const auto escape = [&](qsizetype i) {
        return i + 6 < bytes.size() && bytes[i] == '_' && bytes[i + 1] == 'x' && hexa(bytes[i + 2]) &&
               hexa(bytes[i + 3]) && hexa(bytes[i + 4]) && hexa(bytes[i + 5]) && bytes[i + 6] == '_';
    };
    if (!bytes.contains('\0') && !bytes.contains("_x")) {
        return bytes;
    }
    QByteArray saida;
    saida.reserve(bytes.size() + 16);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') {
            saida += "_x0000_";
        } else if (escape(i)) {
            saida += "_x005F_";
        } else {
            saida += bytes[i];
        }
    }
    return saida;
}

QString motivo(const BibliotecaDePlanilhas& x, lxw_error erro) {
    return QString::fromUtf8(x.lxw_strerror(erro));
}

// The header row in bold, frozen and with a filter, over columns as wide as their widest
// text (in constant-memory mode the columns are set before any cell).
template <class Vaga>
void escreverCabecalho(const BibliotecaDePlanilhas& x, lxw_workbook* livro, lxw_worksheet* folha, qsizetype linhas,
                       const Vaga& vaga) {
    Largura larguras[Colunas] = {{6, 40}, {10, 50}, {7, 14}, {12, 30}, {9, 9}, {10, 10}};
    for (qsizetype i = 0; i < linhas; ++i) {
        const ParkingSpaceModel& v = vaga(i);
        larguras[Id].medir(v.id());
        larguras[Nome].medir(v.name());
        larguras[Tipo].medir(v.type());
    }
    for (lxw_col_t coluna = 0; coluna < Colunas; ++coluna) {
        x.worksheet_set_column(folha, coluna, coluna, larguras[coluna].valor(), nullptr);
    }
    lxw_format* negrito = x.workbook_add_format(livro);
    x.format_set_bold(negrito);
    for (lxw_col_t coluna = 0; coluna < Colunas; ++coluna) {
        x.worksheet_write_string(folha, 0, coluna, ColunasDeVagas::nomes[coluna].data(), negrito);
    }
    x.worksheet_freeze_panes(folha, 1, 0);
    x.worksheet_autofilter(folha, 0, 0, static_cast<lxw_row_t>(linhas), Colunas - 1);
}

// The cells of one space on row `linha`; the first error of the library, or none.
lxw_error escreverVaga(const BibliotecaDePlanilhas& x, lxw_worksheet* folha, lxw_row_t linha,
                       const ParkingSpaceModel& v, bool emEspera) {
    static const QByteArray sim = QByteArrayLiteral("sim");
    static const QByteArray nao = QStringLiteral("não").toUtf8();
    // Floors beyond 2^53 would be rounded in a number cell: they go as text.
    constexpr qint64 exato = qint64(1) << 53;
    lxw_error erro = x.worksheet_write_string(folha, linha, Id, textoDaCelula(v.id()).constData(), nullptr);
    if (!erro) {
        erro = x.worksheet_write_string(folha, linha, Nome, textoDaCelula(v.name()).constData(), nullptr);
    }
    if (!erro) {
        erro = v.floor() >= -exato && v.floor() <= exato
                   ? x.worksheet_write_number(folha, linha, Andar, static_cast<double>(v.floor()), nullptr)
                   : x.worksheet_write_string(folha, linha, Andar, QByteArray::number(v.floor()).constData(), nullptr);
    }
    if (!erro) {
        erro = x.worksheet_write_string(folha, linha, Tipo, textoDaCelula(v.type()).constData(), nullptr);
    }
    if (!erro) {
        erro = x.worksheet_write_string(folha, linha, Ocupada, (v.isOccupied() ? sim : nao).constData(), nullptr);
    }
    if (!erro) {
        erro = x.worksheet_write_string(folha, linha, Pendente, (emEspera ? sim : nao).constData(), nullptr);
    }
    return erro;
}

}  // namespace

void VagasPlanilha::escrever(const QString& caminho, const QList<ParkingSpaceModel>& vagas,
                             const std::vector<int>* posicoes,
                             const std::function<bool(const QString& id)>& pendente) {
    const QString mostrado = QDir::toNativeSeparators(caminho);
    const qsizetype linhas = posicoes ? static_cast<qsizetype>(posicoes->size()) : vagas.size();
    if (linhas > linhasMaximas) {
        throw Failure(
            QStringLiteral("Uma planilha comporta no máximo %1 vagas; há %2 para exportar. Use um filtro "
                           "ou exporte em CSV.")
                .arg(Plural::numero(linhasMaximas), Plural::numero(linhas)));
    }
    const auto vaga = [&](qsizetype linha) -> const ParkingSpaceModel& {
        return posicoes ? vagas.at((*posicoes)[static_cast<size_t>(linha)]) : vagas.at(linha);
    };

    const BibliotecaDePlanilhas& x = BibliotecaDePlanilhas::carregar();

    // Written beside the file and renamed over it at the end, so that a failure leaves an
    // older file as it was.
    const QFileInfo destino(caminho);
    QTemporaryFile temporario(destino.absoluteDir().filePath(destino.fileName() + QStringLiteral(".XXXXXX")));
    if (!temporario.open()) {
        throw Failure(
            QStringLiteral("Não foi possível gravar %1: %2").arg(mostrado, temporario.errorString()));
    }
    temporario.close();
    const QByteArray arquivoTemporario = QFile::encodeName(temporario.fileName());

    lxw_workbook_options opcoes{};
    // Rows go to the file as they are written: 100,000 spaces stay a few megabytes of memory.
    opcoes.constant_memory = LXW_TRUE;
    const QByteArray pastaTemporaria = QFile::encodeName(QDir::tempPath());
    opcoes.tmpdir = const_cast<char*>(pastaTemporaria.constData());
    Pasta pasta{x, x.workbook_new_opt(arquivoTemporario.constData(), &opcoes)};
    if (!pasta.livro) {
        throw Failure(QStringLiteral("Não foi possível criar a planilha %1").arg(mostrado));
    }
    lxw_worksheet* folha = x.workbook_add_worksheet(pasta.livro, "Vagas");
    escreverCabecalho(x, pasta.livro, folha, linhas, vaga);
    for (qsizetype i = 0; i < linhas; ++i) {
        const ParkingSpaceModel& v = vaga(i);
        if (const lxw_error erro = escreverVaga(x, folha, static_cast<lxw_row_t>(i + 1), v, pendente && pendente(v.id()))) {
            if (erro == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
                throw Failure(
                    QStringLiteral("A vaga \"%1\" tem um texto maior que os %2 caracteres que uma célula de "
                                   "planilha comporta; exporte em CSV.")
                        .arg(v.id(), Plural::numero(textoMaximo)));
            }
            throw Failure(QStringLiteral("Não foi possível escrever a planilha %1: %2").arg(mostrado, motivo(x, erro)));
        }
    }

    lxw_workbook* livro = pasta.livro;
    pasta.livro = nullptr;
    if (const lxw_error erro = x.workbook_close(livro)) {
        throw Failure(QStringLiteral("Não foi possível gravar %1: %2").arg(mostrado, motivo(x, erro)));
    }
    if (std::rename(arquivoTemporario.constData(),
                    QFile::encodeName(destino.absoluteFilePath()).constData()) != 0) {
        throw Failure(QStringLiteral("Não foi possível gravar %1: %2")
                          .arg(mostrado, QString::fromLocal8Bit(std::strerror(errno))));
    }
    temporario.setAutoRemove(false);
}
