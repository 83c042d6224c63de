#include "arquivos/ImportacaoDeVagas.h"

#include "arquivos/ColunasDeVagas.h"
#include "arquivos/FolhaXlsx.h"
#include "arquivos/VagasCsv.h"
#include "models/ParkingSpaceKind.h"
#include "core/Plural.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <optional>
#include <vector>

namespace {

using Resultado = ImportacaoDeVagas::Resultado;

const QString comoCsv = QStringLiteral(
    "No Excel ou no LibreOffice, salve-a como CSV UTF-8 (separado por vírgula ou ponto e vírgula) e importe "
    "o CSV.");

Resultado recusado(const QString& motivo) {
    Resultado resultado;
    resultado.recusaDoArquivo = motivo;
    return resultado;
}

const QString cancelada = QStringLiteral("A leitura foi cancelada.");
const QString soOCabecalho = QStringLiteral("O arquivo tem só o cabeçalho: nenhuma linha de vaga depois dele.");

// A value of the space as it is shown, quoted in a message, cut short when it is long.
QString citadoDaVaga(QStringView valor) {
    constexpr qsizetype limite = 40;
    if (valor.size() <= limite) {
        return u'"' + valor.toString() + u'"';
    }
    return u'"' + valor.left(limite).toString() + QStringLiteral("…\"");
}

// A value from the file quoted in a message: cut short when it is long (hostile files have
// long ones), and with its control characters (and those that turn the direction of text)
// escaped, so that the message shows them instead of doing what they do.
QString citado(QStringView valor) {
    constexpr qsizetype limite = 40;
    QString saida;
    saida.reserve(std::min(valor.size(), limite) + 4);
    saida += u'"';
    for (const QChar c : valor.left(limite)) {
        const char16_t u = c.unicode();
        switch (u) {
            case u'\0':
                saida += QStringLiteral("\\0");
                continue;
            case u'\t':
                saida += QStringLiteral("\\t");
                continue;
            case u'\n':
                saida += QStringLiteral("\\n");
                continue;
            case u'\r':
                saida += QStringLiteral("\\r");
                continue;
            default:
                break;
        }
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
            saida += QStringLiteral("\\x") + QString::number(u, 16).toUpper().rightJustified(2, u'0');
        } else if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F ||
                   u == 0x2028 || u == 0x2029) {
            saida += QStringLiteral("\\u") + QString::number(u, 16).toUpper();
        } else {
            saida += c;
        }
    }
    saida += valor.size() > limite ? QStringLiteral("…\"") : QStringLiteral("\"");
    return saida;
}

// The columns the import reads, in the order of the export.
using enum ColunasDeVagas::Coluna;
constexpr int ColunasLidas = ColunasDeVagas::lidas;
constexpr bool obrigatoria(int coluna) {
    return coluna != Nome;
}
// More columns than this in the header: not one of our tables.
constexpr qsizetype colunasMaximas = 1000;
// Empty fields kept after the header's last column (more of them refuse the row).
constexpr qsizetype sobrasAceitas = 16;

// Reads the text one record at a time, RFC 4180 with a few liberties that spreadsheets
// take: a quote inside an unquoted field is kept as it is, and so is what follows a closing
// quote before the next separator. Fields are views of the text, or of a copy for a quoted
// field, valid until the next record. Keeps only the first `guardar` fields of a record (a
// row of millions of separators costs no memory) and counts them all.
class Leitor {
public:
    Leitor(QStringView texto, char16_t separador) : m_texto(texto), m_separador(separador) {}

    bool fim() const noexcept { return m_pos >= m_texto.size(); }
    qsizetype linha() const noexcept { return m_linha; }
    // How far the reading got, 0 to 1000.
    int milesimos() const noexcept {
        return m_texto.isEmpty() ? 1000 : static_cast<int>(m_pos * 1000 / m_texto.size());
    }
    // Whether the last record ended with a line break (not with the end of the text).
    bool terminouALinha() const noexcept { return m_terminou; }

    // The next record into campos; false when a quote opened in it is never closed.
    bool proximo(std::vector<QStringView>& campos, qsizetype& quantos, qsizetype guardar) {
        campos.clear();
        m_citados.clear();
        quantos = 0;
        m_terminou = false;
        ++m_linha;
        for (;;) {
            QStringView campo;
            if (m_pos < m_texto.size() && m_texto[m_pos] == u'"') {
                ++m_pos;
                QString citado;
                for (;;) {
                    const qsizetype aspa = m_texto.indexOf(u'"', m_pos);
                    if (aspa < 0) {
                        return false;
                    }
                    citado += m_texto.mid(m_pos, aspa - m_pos);
                    m_pos = aspa + 1;
                    if (m_pos < m_texto.size() && m_texto[m_pos] == u'"') {
                        citado += u'"';
                        ++m_pos;
                        continue;
                    }
                    break;
                }
                const qsizetype resto = fimDoCampo();
                citado += m_texto.mid(m_pos, resto - m_pos);
                m_pos = resto;
                if (quantos < guardar) {
                    m_citados.push_back(std::move(citado));
                    campo = m_citados.back();
                }
            } else {
                const qsizetype fimCampo = fimDoCampo();
                campo = m_texto.mid(m_pos, fimCampo - m_pos);
                m_pos = fimCampo;
            }
            if (quantos < guardar) {
                campos.push_back(campo);
            }
            ++quantos;
            if (m_pos >= m_texto.size()) {
                return true;
            }
            const char16_t c = m_texto[m_pos].unicode();
            ++m_pos;
            if (c == m_separador) {
                continue;
            }
            if (c == u'\r' && m_pos < m_texto.size() && m_texto[m_pos] == u'\n') {
                ++m_pos;
            }
            m_terminou = true;
            return true;
        }
    }

private:
    qsizetype fimDoCampo() const {
        qsizetype i = m_pos;
        while (i < m_texto.size()) {
            const char16_t c = m_texto[i].unicode();
            if (c == m_separador || c == u'\n' || c == u'\r') {
                break;
            }
            ++i;
        }
        return i;
    }

    QStringView m_texto;
    char16_t m_separador;
    qsizetype m_pos = 0;
    qsizetype m_linha = 0;
    bool m_terminou = false;
    // The quoted fields of the current record; a deque keeps them in place as it grows.
    std::deque<QString> m_citados;
};

// The separator of the header line: the more frequent of comma and semicolon outside quotes.
char16_t separadorDoCabecalho(QStringView texto) {
    qsizetype virgulas = 0;
    qsizetype pontosEVirgulas = 0;
    bool entreAspas = false;
    for (const QChar c : texto) {
        if (c == u'"') {
            entreAspas = !entreAspas;
        } else if (!entreAspas) {
            if (c == u'\n' || c == u'\r') {
                break;
            }
            virgulas += c == u',';
            pontosEVirgulas += c == u';';
        }
    }
    return pontosEVirgulas > virgulas ? u';' : u',';
}

bool lerOcupada(QStringView texto, bool& ocupada) {
    const QString valor = texto.trimmed().toString().toLower();
    static const QStringList sim{QStringLiteral("sim"),        QStringLiteral("s"), QStringLiteral("true"),
                                 QStringLiteral("verdadeiro"), QStringLiteral("1"), QStringLiteral("ocupada"),
                                 QStringLiteral("ocupado")};
    static const QStringList nao{QStringLiteral("não"),   QStringLiteral("nao"),   QStringLiteral("n"),
                                 QStringLiteral("false"), QStringLiteral("falso"), QStringLiteral("0"),
                                 QStringLiteral("livre")};
    if (sim.contains(valor)) {
        ocupada = true;
        return true;
    }
    if (nao.contains(valor)) {
        ocupada = false;
        return true;
    }
    return false;
}

bool lerAndar(QStringView texto, qint64& andar) {
    const QStringView valor = texto.trimmed();
    // Digits with an optional sign only: no hexadecimal, no fraction, no grouping.
    qsizetype i = !valor.isEmpty() && (valor[0] == u'-' || valor[0] == u'+') ? 1 : 0;
    if (i == valor.size()) {
        return false;
    }
    for (; i < valor.size(); ++i) {
        if (valor[i] < u'0' || valor[i] > u'9') {
            return false;
        }
    }
    bool ok = false;
    andar = valor.toLongLong(&ok, 10);
    return ok;
}

QString grandeDemais(qint64 tamanho) {
    return QStringLiteral("O arquivo tem %1 MB, mais que o limite de 64 MB de uma importação.")
        .arg(Plural::numero((tamanho + 1024 * 1024 - 1) / (1024 * 1024)));
}

bool ehZip(QByteArrayView inicio) {
    return inicio.startsWith("PK\x03\x04");
}

bool ehXls(QByteArrayView inicio) {
    return inicio.startsWith("\xD0\xCF\x11\xE0");
}

const QString odsRecusado =
    QStringLiteral("O arquivo é uma planilha (.ods), que o programa ainda não lê. ") + comoCsv;
const QString xlsRecusado =
    QStringLiteral("O arquivo é uma planilha do Excel antigo (.xls), que o programa não lê. ") + comoCsv;
const QString naoEUtf8 = QStringLiteral(
                             "O arquivo não é um CSV em UTF-8 (pode ser um arquivo binário ou um CSV em "
                             "outra codificação). ") +
                         comoCsv;

// Whether the text read is no table at all: empty (with `recusa` set then).
bool vazio(const QString& texto, QString& recusa) {
    if (std::all_of(texto.cbegin(), texto.cend(), [](QChar c) { return c.isSpace(); })) {
        recusa = QStringLiteral("O arquivo está vazio.");
        return true;
    }
    return false;
}

// The file's text: UTF-8 (a byte order mark allowed) and not blank. Null, with `recusa` set,
// when the file is not such a text.
QString textoDoArquivo(QByteArrayView bytes, QString& recusa) {
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes = bytes.sliced(3);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    if (utf8.hasError()) {
        recusa = naoEUtf8;
        return QString();
    }
    if (vazio(texto, recusa)) {
        return QString();
    }
    return texto;
}

// The same read from a file a block at a time, into a text of its final size: the file's
// bytes are never all in memory beside it. Stops early, with a null text and no `recusa`,
// when asked to.
QString textoDoArquivo(QFile& arquivo, QString& recusa, const ImportacaoDeVagas::Acompanhamento& acompanhamento) {
    constexpr qint64 bloco = 1024 * 1024;
    const qint64 tamanho = arquivo.size();
    QString texto(static_cast<qsizetype>(tamanho), Qt::Uninitialized);
    QChar* fim = texto.data();
    QByteArray bytes;
    qsizetype sobra = 0;  // bytes of a character cut by the end of the block, kept for the next
    qint64 lidos = 0;
    bool primeiro = true;
    for (;;) {
        if (acompanhamento.parar && acompanhamento.parar()) {
            return QString();
        }
        bytes.resize(sobra + bloco);
        const qint64 lido = arquivo.read(bytes.data() + sobra, bloco);
        if (lido < 0) {
            recusa = QStringLiteral("Não foi possível ler %1: %2")
                         .arg(QDir::toNativeSeparators(arquivo.fileName()), arquivo.errorString());
            return QString();
        }
        lidos += lido;
        if (lidos > tamanho) {
            // The file grew while it was read.
            recusa = grandeDemais(lidos);
            return QString();
        }
        const qsizetype n = sobra + static_cast<qsizetype>(lido);
        qsizetype corte = n;
        if (lido > 0) {
            // Up to the last whole character: a UTF-8 sequence is never cut between blocks.
            qsizetype i = n - 1;
            while (i > 0 && i > n - 4 && (static_cast<uchar>(bytes[i]) & 0xC0) == 0x80) {
                --i;
            }
            const auto lider = static_cast<uchar>(bytes[i]);
            const qsizetype tamanhoDoCaractere = lider >= 0xF0 ? 4 : lider >= 0xE0 ? 3 : lider >= 0xC0 ? 2 : 1;
            if (i + tamanhoDoCaractere > n) {
                corte = i;
            }
        }
        QByteArrayView parte(bytes.constData(), corte);
        if (primeiro && parte.startsWith("\xEF\xBB\xBF")) {
            parte = parte.sliced(3);
        }
        // The byte order mark is taken off the first block only.
        QStringDecoder utf8(QStringConverter::Utf8, primeiro ? QStringConverter::Flag::Stateless
                                                             : QStringConverter::Flag::Stateless |
                                                                   QStringConverter::Flag::ConvertInitialBom);
        fim = utf8.appendToBuffer(fim, parte);
        if (utf8.hasError()) {
            recusa = naoEUtf8;
            return QString();
        }
        primeiro = false;
        if (lido == 0) {
            break;
        }
        sobra = n - corte;
        std::memmove(bytes.data(), bytes.constData() + corte, static_cast<size_t>(sobra));
        if (acompanhamento.andamento) {
            // The file's reading is the first tenth of the work.
            acompanhamento.andamento(static_cast<int>(lidos * 100 / std::max<qint64>(tamanho, 1)));
        }
    }
    texto.truncate(fim - texto.constData());
    if (vazio(texto, recusa)) {
        return QString();
    }
    return texto;
}

// Which field of a row holds which column, read from the header.
struct Cabecalho {
    std::array<qsizetype, ColunasLidas> posicao;
    qsizetype colunas = 0;  // fields of the header
    qsizetype guardar = 0;  // fields of a row that are read
};

// The header in `campos` (`quantos` fields in all): the columns it names, or the reason why
// it is not the header of a table of spaces.
std::optional<Cabecalho> lerCabecalho(const std::vector<QStringView>& campos, qsizetype quantos, QString& recusa) {
    Cabecalho cabecalho;
    cabecalho.posicao.fill(-1);
    cabecalho.colunas = quantos;
    if (quantos > colunasMaximas) {
        recusa = QStringLiteral("O cabeçalho tem %1 colunas, mais que o limite de %2: o arquivo não é uma tabela "
                                "de vagas.")
                     .arg(Plural::numero(quantos), Plural::numero(colunasMaximas));
        return std::nullopt;
    }
    {
        for (qsizetype i = 0; i < static_cast<qsizetype>(campos.size()); ++i) {
            const QString nome = campos[i].trimmed().toString().toLower();
            for (int coluna = 0; coluna < ColunasLidas; ++coluna) {
                if (nome == ColunasDeVagas::nomes[coluna]) {
                    if (cabecalho.posicao[coluna] >= 0) {
                        recusa = QStringLiteral("A coluna \"%1\" aparece duas vezes no cabeçalho.").arg(nome);
                        return std::nullopt;
                    }
                    cabecalho.posicao[coluna] = i;
                }
            }
        }
    }
    QStringList faltam;
    for (int coluna = 0; coluna < ColunasLidas; ++coluna) {
        if (obrigatoria(coluna) && cabecalho.posicao[coluna] < 0) {
            faltam.append(ColunasDeVagas::nomes[coluna]);
        }
    }
    if (!faltam.isEmpty()) {
        recusa = QStringLiteral("O arquivo não é uma tabela de vagas: a primeira linha deve nomear as colunas "
                                "id, nome, andar, tipo e ocupada, como na exportação (%1).")
                     .arg(Plural::frase(faltam.size(), QStringLiteral("falta a coluna "),
                                        QStringLiteral("faltam as colunas ")) +
                          faltam.join(QStringLiteral(", ")));
        return std::nullopt;
    }
    for (const qsizetype p : cabecalho.posicao) {
        cabecalho.guardar = std::max(cabecalho.guardar, p + 1);
    }
    return cabecalho;
}

// The rows of the table, one after the other, matched with the shown spaces; each row ends
// in the result as an edit, a row without change, or a refusal with its reason.
class Linhas {
public:
    Linhas(const Cabecalho& cabecalho, const QList<ParkingSpaceModel>& vagas, Resultado& resultado)
        : m_cabecalho(cabecalho), m_vagas(vagas), m_resultado(resultado),
          m_vistas(static_cast<size_t>(vagas.size()), 0) {
        m_porId.reserve(vagas.size());
        for (qsizetype i = 0; i < vagas.size(); ++i) {
            if (!m_porId.contains(vagas.at(i).id())) {
                m_porId.insert(vagas.at(i).id(), i);
            }
        }
    }

    // The row on `linha` of the file, `quantos` fields in all.
    void ler(const std::vector<QStringView>& campos, qsizetype quantos, qsizetype linha) {
        m_linha = linha;
        const auto& posicao = m_cabecalho.posicao;
        // Spreadsheets leave empty fields after the last column; a row may also end before
        // the columns that are not read.
        bool sobra = quantos > static_cast<qsizetype>(campos.size());
        for (qsizetype i = m_cabecalho.colunas; i < static_cast<qsizetype>(campos.size()); ++i) {
            sobra = sobra || !campos[i].trimmed().isEmpty();
        }
        if (quantos < m_cabecalho.guardar || sobra) {
            return recusar([&] {
                return Plural::frase(quantos, QStringLiteral("tem %n coluna, o cabeçalho tem %1"),
                                     QStringLiteral("tem %n colunas, o cabeçalho tem %1"))
                    .arg(Plural::numero(m_cabecalho.colunas));
            });
        }
        // Our export puts an apostrophe before formula-like texts, a spreadsheet's CSV does
        // not: a value is the shown one when it is equal without that apostrophe (first, so
        // that our own files always read back exactly) or with it.
        const QStringView id = campos[posicao[Id]];
        if (id.isEmpty()) {
            return recusar([&] { return QStringLiteral("sem id"); });
        }
        const QStringView semApostrofo = VagasCsv::semApostrofo(id);
        auto vaga = m_porId.constFind(semApostrofo.toString());
        if (vaga == m_porId.cend() && semApostrofo.size() != id.size()) {
            vaga = m_porId.constFind(id.toString());
        }
        if (vaga == m_porId.cend()) {
            return recusar(
                [&] { return QStringLiteral("vaga %1 não existe nesta localização").arg(citado(semApostrofo)); });
        }
        const ParkingSpaceModel& atual = m_vagas.at(*vaga);
        qsizetype& vista = m_vistas[static_cast<size_t>(*vaga)];
        if (vista > 0) {
            return recusar([&] {
                return QStringLiteral("vaga %1 repetida (já está na linha %2)")
                    .arg(citadoDaVaga(atual.id()), Plural::numero(vista));
            });
        }
        vista = linha;
        qint64 andar = 0;
        if (!lerAndar(campos[posicao[Andar]], andar)) {
            return recusar([&] {
                return QStringLiteral("andar %1 não é um número inteiro").arg(citado(campos[posicao[Andar]]));
            });
        }
        const QStringView tipoLido = campos[posicao[Tipo]];
        const QStringView tipo = tipoLido == atual.type() ? tipoLido : VagasCsv::semApostrofo(tipoLido);
        if (tipo != atual.type()) {
            if (tipo.trimmed().isEmpty()) {
                return recusar([&] { return QStringLiteral("tipo vazio"); });
            }
            if (!tipoConhecido(tipo)) {
                return recusar([&] { return QStringLiteral("tipo desconhecido: ") + citado(tipo); });
            }
        }
        bool ocupada = false;
        if (!lerOcupada(campos[posicao[Ocupada]], ocupada)) {
            return recusar([&] {
                return QStringLiteral("ocupada %1 não é \"sim\" nem \"não\"").arg(citado(campos[posicao[Ocupada]]));
            });
        }
        if (posicao[Nome] >= 0) {
            compararNome(campos[posicao[Nome]], atual);
        }
        if (andar == atual.floor() && tipo == atual.type() && ocupada == atual.isOccupied()) {
            ++m_resultado.linhasSemMudanca;
            return;
        }
        m_resultado.edicoes.append(ParkingSpaceModel(atual.id(), andar, atual.name(), ocupada,
                                                     tipo == atual.type() ? atual.type() : tipo.toString()));
    }

private:
    // A kind that the edit dialogs offer, or that a space of the location already has (the
    // kinds of the location are gathered the first time another one is asked for).
    bool tipoConhecido(QStringView tipo) {
        for (const QString& k : ParkingSpaceKind::choosableKinds()) {
            if (tipo == k) {
                return true;
            }
        }
        if (!m_tiposDaLocalizacao) {
            m_tiposDaLocalizacao.emplace();
            for (const ParkingSpaceModel& v : m_vagas) {
                m_tiposDaLocalizacao->insert(v.type());
            }
        }
        return m_tiposDaLocalizacao->contains(tipo.toString());
    }

    // Takes the reason as a function, so that no text is made past the ones kept.
    template <class Motivo>
    void recusar(const Motivo& motivo) {
        if (m_resultado.recusas.size() < ImportacaoDeVagas::textosGuardados) {
            m_resultado.recusas.append(QStringLiteral("linha %1: ").arg(Plural::numero(m_linha)) + motivo());
        }
        ++m_resultado.linhasRecusadas;
    }

    // A name is never changed: a different one is listed as ignored.
    void compararNome(QStringView nome, const ParkingSpaceModel& atual) {
        if (nome != atual.name() && VagasCsv::semApostrofo(nome) != atual.name() &&
            ++m_resultado.linhasComNomeIgnorado <= ImportacaoDeVagas::textosGuardados) {
            m_resultado.nomesIgnorados.append(QStringLiteral("linha %1: nome %2 ignorado (a vaga continua %3)")
                                                  .arg(Plural::numero(m_linha), citado(VagasCsv::semApostrofo(nome)),
                                                       citadoDaVaga(atual.name())));
        }
    }

    const Cabecalho& m_cabecalho;
    const QList<ParkingSpaceModel>& m_vagas;
    Resultado& m_resultado;
    QHash<QString, qsizetype> m_porId;
    // The line of the row that already named a space (0: none yet), by the space's place in
    // the list: a vector, a tenth of the memory of a hash of 100,000 spaces.
    std::vector<qsizetype> m_vistas;
    std::optional<QSet<QString>> m_tiposDaLocalizacao;
    qsizetype m_linha = 0;
};

// The edits of a CSV text.
Resultado lerTexto(const QString& texto, const QList<ParkingSpaceModel>& vagas,
                   const ImportacaoDeVagas::Acompanhamento& acompanhamento) {
    Leitor leitor(texto, separadorDoCabecalho(texto));
    std::vector<QStringView> campos;
    qsizetype quantos = 0;
    const auto aspasAbertas = [&leitor] {
        return recusado(
            QStringLiteral("Aspas abertas na linha %1 não se fecham até o fim do arquivo: o arquivo não "
                           "é uma tabela CSV válida.")
                .arg(Plural::numero(leitor.linha())));
    };

    if (!leitor.proximo(campos, quantos, colunasMaximas + 1)) {
        return aspasAbertas();
    }
    QString recusa;
    const std::optional<Cabecalho> cabecalho = lerCabecalho(campos, quantos, recusa);
    if (!cabecalho) {
        return recusado(recusa);
    }
    const bool cabecalhoTerminado = leitor.terminouALinha();
    Resultado resultado;
    Linhas linhas(*cabecalho, vagas, resultado);
    qsizetype lidas = 0;
    while (!leitor.fim()) {
        if (!leitor.proximo(campos, quantos, cabecalho->colunas + sobrasAceitas)) {
            return aspasAbertas();
        }
        if (quantos == 1 && campos.front().trimmed().isEmpty()) {
            continue;
        }
        linhas.ler(campos, quantos, leitor.linha());
        if (++lidas % 4096 == 0) {
            if (acompanhamento.parar && acompanhamento.parar()) {
                Resultado parado = recusado(cancelada);
                parado.cancelado = true;
                return parado;
            }
            if (acompanhamento.andamento) {
                acompanhamento.andamento(100 + leitor.milesimos() * 9 / 10);
            }
        }
    }
    if (lidas == 0) {
        return recusado(cabecalhoTerminado ? soOCabecalho
                                           : QStringLiteral("O cabeçalho não termina com uma quebra de linha: o "
                                                            "arquivo tem só a primeira linha, sem nenhuma vaga."));
    }
    resultado.vagasQueMudam = static_cast<int>(resultado.edicoes.size());
    return resultado;
}

// The edits of an .xlsx workbook's first sheet.
Resultado lerPlanilha(FolhaXlsx& folha, const QList<ParkingSpaceModel>& vagas,
                      const ImportacaoDeVagas::Acompanhamento& acompanhamento) {
    const auto falhou = [&folha] {
        switch (folha.falha()) {
            case FolhaXlsx::Falha::Ods:
                return recusado(odsRecusado);
            case FolhaXlsx::Falha::Parada: {
                Resultado parado = recusado(cancelada);
                parado.cancelado = true;
                return parado;
            }
            default:
                return recusado(folha.recusa());
        }
    };
    if (!folha.abrir()) {
        return falhou();
    }
    std::vector<QStringView> campos;
    qsizetype quantos = 0;
    if (!folha.proxima(campos, quantos, colunasMaximas + 1)) {
        return folha.falha() == FolhaXlsx::Falha::Nenhuma ? recusado(QStringLiteral("A planilha está vazia."))
                                                         : falhou();
    }
    QString recusa;
    const std::optional<Cabecalho> cabecalho = lerCabecalho(campos, quantos, recusa);
    if (!cabecalho) {
        return recusado(recusa);
    }
    Resultado resultado;
    Linhas linhas(*cabecalho, vagas, resultado);
    const qsizetype guardar = cabecalho->colunas + sobrasAceitas;
    qsizetype lidas = 0;
    while (folha.proxima(campos, quantos, guardar)) {
        // A sheet leaves out the cells without a value, the last ones of a row too.
        quantos = std::max(quantos, cabecalho->colunas);
        campos.resize(static_cast<size_t>(std::min(quantos, guardar)));
        linhas.ler(campos, quantos, folha.linha());
        if (++lidas % 4096 == 0 && acompanhamento.andamento) {
            acompanhamento.andamento(folha.milesimos());
        }
    }
    if (folha.falha() != FolhaXlsx::Falha::Nenhuma) {
        return falhou();
    }
    if (lidas == 0) {
        return recusado(soOCabecalho);
    }
    resultado.vagasQueMudam = static_cast<int>(resultado.edicoes.size());
    return resultado;
}

}  // namespace

ImportacaoDeVagas::Resultado ImportacaoDeVagas::ler(const QByteArray& arquivo,
                                                    const QList<ParkingSpaceModel>& vagas) {
    if (arquivo.size() > tamanhoMaximo) {
        return recusado(grandeDemais(arquivo.size()));
    }
    if (ehZip(arquivo)) {
        FolhaXlsx folha(arquivo, tamanhoMaximo);
        return lerPlanilha(folha, vagas, {});
    }
    if (ehXls(arquivo)) {
        return recusado(xlsRecusado);
    }
    QString recusa;
    const QString texto = textoDoArquivo(QByteArrayView(arquivo), recusa);
    if (texto.isNull()) {
        return recusado(recusa);
    }
    return lerTexto(texto, vagas, {});
}

ImportacaoDeVagas::Resultado ImportacaoDeVagas::lerArquivo(const QString& caminho,
                                                           const QList<ParkingSpaceModel>& vagas,
                                                           const Acompanhamento& acompanhamento) {
    const QString nome = caminho.toLower();
    if (nome.endsWith(QStringLiteral(".ods"))) {
        return recusado(odsRecusado);
    }
    if (nome.endsWith(QStringLiteral(".xls"))) {
        return recusado(xlsRecusado);
    }
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        return recusado(QStringLiteral("Não foi possível abrir %1: %2")
                            .arg(QDir::toNativeSeparators(caminho), arquivo.errorString()));
    }
    if (arquivo.size() > tamanhoMaximo) {
        return recusado(grandeDemais(arquivo.size()));
    }
    const QByteArray inicio = arquivo.peek(4);
    if (ehZip(inicio)) {
        FolhaXlsx folha(caminho, tamanhoMaximo, acompanhamento.parar);
        return lerPlanilha(folha, vagas, acompanhamento);
    }
    if (ehXls(inicio)) {
        return recusado(xlsRecusado);
    }
    if (nome.endsWith(QStringLiteral(".xlsx")) || nome.endsWith(QStringLiteral(".xlsm"))) {
        return recusado(QStringLiteral("O arquivo não é uma planilha .xlsx válida: não é um arquivo zip."));
    }
    QString recusa;
    const QString texto = textoDoArquivo(arquivo, recusa, acompanhamento);
    if (texto.isNull()) {
        if (recusa.isEmpty()) {
            Resultado parado = recusado(cancelada);
            parado.cancelado = true;
            return parado;
        }
        return recusado(recusa);
    }
    return lerTexto(texto, vagas, acompanhamento);
}
