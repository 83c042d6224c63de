#include "arquivos/FolhaXlsx.h"

#include "arquivos/BibliotecaDeArquivosZip.h"

#include "core/Failure.h"
#include "core/Plural.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <expat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

using Falha = FolhaXlsx::Falha;

// Inflated at a time: the limits and the stop are looked at between blocks.
constexpr qint64 tamanhoDoBloco = 64 * 1024;
// Columns of a sheet: A to XFD.
constexpr int colunasDaFolha = 16384;

QString naoEPlanilha(const QString& motivo) {
    return QStringLiteral("O arquivo não é uma planilha .xlsx válida: ") + motivo;
}

// Why the reading stopped, once it has.
struct Erro {
    Falha falha = Falha::Nenhuma;
    QString recusa;

    bool operator()(Falha f, const QString& texto) {
        falha = f;
        recusa = texto;
        return false;
    }
};

// One part of the zip, inflated a block at a time and counted as it comes: what the zip's
// directory says of its size bounds nothing.
class Parte {
public:
    Parte(const BibliotecaDeArquivosZip& libzip, zip_t* zip, qint64 tamanhoDoArquivo, QString nome, qint64 limite,
          const std::function<bool()>& parar, Erro& erro)
        : m_libzip(libzip), m_zip(zip), m_tamanhoDoArquivo(tamanhoDoArquivo), m_nome(std::move(nome)), m_limite(limite),
          m_parar(parar), m_erro(erro) {}
    ~Parte() {
        if (m_arquivo) {
            m_libzip.zip_fclose(m_arquivo);
        }
    }
    Parte(const Parte&) = delete;
    Parte& operator=(const Parte&) = delete;

    const QString& nome() const noexcept { return m_nome; }
    qint64 lidos() const noexcept { return m_lidos; }
    // The inflated size the directory gives (only to tell how far the reading got).
    qint64 declarados() const noexcept { return m_declarados; }

    // False when the part is not in the zip (with an error only when `exigida`), or cannot
    // be opened.
    bool abrir(bool exigida) {
        const zip_int64_t indice = m_libzip.zip_name_locate(m_zip, m_nome.toUtf8().constData(), 0);
        if (indice < 0) {
            if (exigida) {
                return m_erro(Falha::Recusada, naoEPlanilha(QStringLiteral("falta a parte %1.").arg(m_nome)));
            }
            return false;
        }
        zip_stat_t info;
        m_libzip.zip_stat_init(&info);
        if (m_libzip.zip_stat_index(m_zip, static_cast<zip_uint64_t>(indice), 0, &info) != 0) {
            return danificada();
        }
        if (info.valid & ZIP_STAT_SIZE) {
            m_declarados = static_cast<qint64>(std::min<zip_uint64_t>(info.size, zip_uint64_t(1) << 40));
        }
        // The compressed bytes can be no more than the file holds, whatever the directory says.
        m_comprimidos = m_tamanhoDoArquivo;
        if (info.valid & ZIP_STAT_COMP_SIZE) {
            m_comprimidos = static_cast<qint64>(std::min<zip_uint64_t>(info.comp_size, static_cast<zip_uint64_t>(m_tamanhoDoArquivo)));
        }
        m_arquivo = m_libzip.zip_fopen_index(m_zip, static_cast<zip_uint64_t>(indice), 0);
        if (!m_arquivo) {
            const int codigo = m_libzip.zip_error_code_zip(m_libzip.zip_get_error(m_zip));
            if (codigo == ZIP_ER_NOPASSWD || codigo == ZIP_ER_WRONGPASSWD || codigo == ZIP_ER_ENCRNOTSUPP ||
                codigo == ZIP_ER_COMPNOTSUPP) {
                return m_erro(Falha::Recusada,
                              naoEPlanilha(QStringLiteral("a parte %1 está protegida por senha ou compactada de "
                                                          "um modo que o programa não lê.")
                                               .arg(m_nome)));
            }
            return danificada();
        }
        return true;
    }

    // The next block into `bloco`, empty at the end of the part; false when the part cannot
    // be read further.
    bool ler(QByteArray& bloco) {
        if (m_parar && m_parar()) {
            return m_erro(Falha::Parada, QStringLiteral("A leitura foi cancelada."));
        }
        bloco.resize(tamanhoDoBloco);
        // libzip checks the part's CRC when it reaches its end.
        const zip_int64_t lido = m_libzip.zip_fread(m_arquivo, bloco.data(), tamanhoDoBloco);
        if (lido < 0) {
            return danificada();
        }
        bloco.resize(static_cast<qsizetype>(lido));
        m_lidos += lido;
        if (m_lidos > m_limite) {
            return m_erro(Falha::Recusada,
                          QStringLiteral("A parte %1 da planilha passa de %2 MB quando descompactada, mais que o "
                                         "limite de uma importação.")
                              .arg(m_nome, Plural::numero(m_limite / (1024 * 1024))));
        }
        if (m_lidos > FolhaXlsx::razaoMaxima * m_comprimidos) {
            return m_erro(Falha::Recusada,
                          QStringLiteral("A parte %1 da planilha se descompacta em mais de %2 vezes o seu tamanho "
                                         "no arquivo: é uma bomba de compactação, feita para esgotar a memória, e "
                                         "não foi lida.")
                              .arg(m_nome, Plural::numero(FolhaXlsx::razaoMaxima)));
        }
        return true;
    }

private:
    bool danificada() {
        return m_erro(Falha::Recusada, naoEPlanilha(QStringLiteral("a parte %1 está danificada.").arg(m_nome)));
    }

    const BibliotecaDeArquivosZip& m_libzip;
    zip_t* m_zip;
    qint64 m_tamanhoDoArquivo;
    QString m_nome;
    qint64 m_limite;
    const std::function<bool()>& m_parar;
    Erro& m_erro;
    zip_file_t* m_arquivo = nullptr;
    qint64 m_lidos = 0;
    qint64 m_declarados = 0;
    qint64 m_comprimidos = 0;
};

// The XML of a part, parsed by expat as the part inflates, block by block. The handlers are
// the reader's; one of them may pause the parsing (pausar()), which continuar() then resumes.
// A document type declaration stops it: a workbook has none, and entities are how XML is
// made to grow without end.
class XmlDaParte {
public:
    // What the reader does with the XML; names come without their prefix (a workbook's parts
    // name their namespaces plainly: the prefix is enough, and skipping the namespace
    // processing makes the parsing quicker).
    class Tratador {
    public:
        virtual void inicio(const char* nome, const char** atributos) = 0;
        virtual void fim(const char* nome) = 0;
        virtual void texto(const char* texto, int tamanho) = 0;

    protected:
        ~Tratador() = default;
    };

    enum class Passo { Pausa, Fim, Falha };

    XmlDaParte(Parte& parte, Erro& erro, Tratador& tratador)
        : m_parte(parte), m_erro(erro), m_tratador(tratador), m_xml(XML_ParserCreate(nullptr)) {
        XML_SetUserData(m_xml, this);
        XML_SetElementHandler(
            m_xml,
            [](void* eu, const XML_Char* nome, const XML_Char** atributos) {
                static_cast<XmlDaParte*>(eu)->m_tratador.inicio(local(nome), atributos);
            },
            [](void* eu, const XML_Char* nome) { static_cast<XmlDaParte*>(eu)->m_tratador.fim(local(nome)); });
        XML_SetCharacterDataHandler(m_xml, [](void* eu, const XML_Char* texto, int tamanho) {
            static_cast<XmlDaParte*>(eu)->m_tratador.texto(texto, tamanho);
        });
        XML_SetStartDoctypeDeclHandler(m_xml, [](void* eu, const XML_Char*, const XML_Char*, const XML_Char*, int) {
            auto* xml = static_cast<XmlDaParte*>(eu);
            xml->m_erro(Falha::Recusada,
                        naoEPlanilha(QStringLiteral("a parte %1 declara um tipo de documento (DTD), o que uma "
                                                    "planilha não faz.")
                                         .arg(xml->m_parte.nome())));
            XML_StopParser(xml->m_xml, XML_FALSE);
        });
    }
    ~XmlDaParte() { XML_ParserFree(m_xml); }
    XmlDaParte(const XmlDaParte&) = delete;
    XmlDaParte& operator=(const XmlDaParte&) = delete;

    // Called by a handler: the parsing stops after the current event, until continuar().
    void pausar() { XML_StopParser(m_xml, XML_TRUE); }
    // Called by a handler that found the part wrong (with the error set).
    void parar() { XML_StopParser(m_xml, XML_FALSE); }

    Passo continuar() {
        for (;;) {
            XML_Status estado;
            if (m_pausado) {
                m_pausado = false;
                estado = XML_ResumeParser(m_xml);
            } else {
                if (m_fim) {
                    return Passo::Fim;
                }
                if (!m_parte.ler(m_bloco)) {
                    return Passo::Falha;
                }
                m_fim = m_bloco.isEmpty();
                estado = XML_Parse(m_xml, m_bloco.constData(), static_cast<int>(m_bloco.size()), m_fim);
            }
            if (estado == XML_STATUS_SUSPENDED) {
                m_pausado = true;
                return Passo::Pausa;
            }
            if (estado == XML_STATUS_ERROR) {
                if (XML_GetErrorCode(m_xml) == XML_ERROR_ABORTED && m_erro.falha == Falha::Nenhuma) {
                    // Stopped by a handler that has read all it wanted.
                    return Passo::Fim;
                }
                if (m_erro.falha == Falha::Nenhuma) {
                    m_erro(Falha::Recusada,
                           naoEPlanilha(QStringLiteral("a parte %1 não é um XML válido (linha %2).")
                                            .arg(m_parte.nome(),
                                                 Plural::numero(static_cast<qint64>(XML_GetCurrentLineNumber(m_xml))))));
                }
                return Passo::Falha;
            }
        }
    }

    // Parses the whole part; false when it cannot be read.
    bool ate0Fim() {
        for (;;) {
            switch (continuar()) {
                case Passo::Fim:
                    return true;
                case Passo::Falha:
                    return false;
                case Passo::Pausa:
                    break;
            }
        }
    }

    // A name without its prefix ("x:row": "row").
    static const char* local(const char* nome) {
        const char* separado = std::strrchr(nome, separador);
        return separado ? separado + 1 : nome;
    }
    static constexpr char separador = ':';

private:
    Parte& m_parte;
    Erro& m_erro;
    Tratador& m_tratador;
    XML_Parser m_xml;
    QByteArray m_bloco;
    bool m_fim = false;
    bool m_pausado = false;
};

bool igual(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

// The value of the attribute `nome` (without a prefix, or only with one when `comPrefixo`:
// "r:id"), or null.
const char* atributo(const char** atributos, const char* nome, bool comPrefixo = false) {
    for (; *atributos; atributos += 2) {
        const char* local = XmlDaParte::local(*atributos);
        if (igual(local, nome) && (local != *atributos) == comPrefixo) {
            return atributos[1];
        }
    }
    return nullptr;
}

// UTF-8 from the parser appended to a text.
void acrescentar(QString& texto, QByteArrayView utf8) {
    const qsizetype antes = texto.size();
    texto.resize(antes + utf8.size());
    QStringDecoder decodificador(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                           QStringConverter::Flag::ConvertInitialBom);
    const QChar* fim = decodificador.appendToBuffer(texto.data() + antes, utf8);
    texto.truncate(fim - texto.constData());
}

// A relationship of a part to another ("_rels/*.rels").
struct Relacao {
    QString id;
    QString tipo;
    QString alvo;
};

// The part a relationship of a part in `pasta` points to.
QString resolver(const QString& pasta, const QString& alvo) {
    if (alvo.startsWith(u'/')) {
        return QDir::cleanPath(alvo.mid(1));
    }
    return QDir::cleanPath(pasta.isEmpty() ? alvo : pasta + u'/' + alvo);
}

// "_xHHHH_", with which workbooks write characters that XML cannot hold (control characters,
// and the underscore of a text that is such a sequence itself), turned back into the
// characters, from `desde` on.
void decodificarEscapes(QString& texto, qsizetype desde) {
    qsizetype i = texto.indexOf(QStringLiteral("_x"), desde);
    if (i < 0) {
        return;
    }
    const auto hexa = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            return u - u'0';
        }
        if (u >= u'a' && u <= u'f') {
            return u - u'a' + 10;
        }
        if (u >= u'A' && u <= u'F') {
            return u - u'A' + 10;
        }
        return -1;
    };
    QChar* p = texto.data();
    const qsizetype n = texto.size();
    qsizetype saida = i;
    while (i < n) {
        if (p[i] == u'_' && i + 6 < n && p[i + 1] == u'x' && p[i + 6] == u'_') {
            const int a = hexa(p[i + 2]), b = hexa(p[i + 3]), c = hexa(p[i + 4]), e = hexa(p[i + 5]);
            if (a >= 0 && b >= 0 && c >= 0 && e >= 0) {
                p[saida++] = QChar(static_cast<char16_t>((a << 12) | (b << 8) | (c << 4) | e));
                i += 7;
                continue;
            }
        }
        p[saida++] = p[i++];
    }
    texto.truncate(saida);
}

// A number cell's text: a whole number within ±2^53 as plain digits ("3.0", "1E+3"), any
// other as stored.
void normalizarNumero(QString& texto) {
    qsizetype i = texto.startsWith(u'-') ? 1 : 0;
    if (i < texto.size() && std::all_of(texto.cbegin() + i, texto.cend(), [](QChar c) { return c.isDigit() && c.unicode() < 128; })) {
        return;
    }
    bool ok = false;
    const double x = texto.toDouble(&ok);
    constexpr double exato = 9007199254740992.0;  // 2^53
    if (ok && std::isfinite(x) && x == std::trunc(x) && std::fabs(x) <= exato) {
        texto = QString::number(static_cast<qint64>(x));
    }
}

// The column of a cell reference ("AB12": 27); -1 without letters, -2 beyond the sheet.
int colunaDe(const char* referencia) {
    int coluna = 0;
    int i = 0;
    for (; referencia[i]; ++i) {
        char c = referencia[i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c < 'A' || c > 'Z') {
            break;
        }
        if (i == 3) {
            return -2;
        }
        coluna = coluna * 26 + (c - 'A' + 1);
    }
    if (i == 0) {
        return -1;
    }
    return coluna > colunasDaFolha ? -2 : coluna - 1;
}

enum class TipoDaCelula { Numero, Compartilhado, Texto, Logico, Outro };

TipoDaCelula tipoDaCelula(const char* t) {
    if (!t || !*t || igual(t, "n")) {
        return TipoDaCelula::Numero;
    }
    if (igual(t, "s")) {
        return TipoDaCelula::Compartilhado;
    }
    if (igual(t, "inlineStr") || igual(t, "str")) {
        return TipoDaCelula::Texto;
    }
    if (igual(t, "b")) {
        return TipoDaCelula::Logico;
    }
    return TipoDaCelula::Outro;
}

// The relationships of a part ("_rels/*.rels").
class Relacoes final : public XmlDaParte::Tratador {
public:
    std::vector<Relacao> lista;

    void inicio(const char* nome, const char** atributos) override {
        const char* modo = atributo(atributos, "TargetMode");
        if (igual(nome, "Relationship") && !(modo && igual(modo, "External"))) {
            const auto texto = [&](const char* a) { return QString::fromUtf8(atributo(atributos, a)); };
            lista.push_back({texto("Id"), texto("Type"), texto("Target")});
        }
    }
    void fim(const char*) override {}
    void texto(const char*, int) override {}
};

// The id of the relationship of a workbook's first sheet.
class PrimeiraFolha final : public XmlDaParte::Tratador {
public:
    QString id;
    bool achada = false;

    void inicio(const char* nome, const char** atributos) override {
        if (!achada && igual(nome, "sheet")) {
            achada = true;
            id = QString::fromUtf8(atributo(atributos, "id", true));
        }
    }
    void fim(const char*) override {}
    void texto(const char*, int) override {}
};

// The shared strings, one after the other in UTF-8 (half the memory of UTF-16 for most
// texts; a cell's is turned into its text when the cell is read), and where each begins (one
// more at the end); the runs of rich text joined, their phonetic readings left out.
class TextosCompartilhados final : public XmlDaParte::Tratador {
public:
    QByteArray textos;
    std::vector<quint32> inicios;

    qsizetype quantos() const noexcept { return static_cast<qsizetype>(inicios.size()) - 1; }
    QByteArrayView texto(qsizetype i) const {
        const auto n = static_cast<size_t>(i);
        return QByteArrayView(textos).sliced(inicios[n], inicios[n + 1] - inicios[n]);
    }

    void inicio(const char* nome, const char**) override {
        if (igual(nome, "si")) {
            noTexto = true;
            inicios.push_back(static_cast<quint32>(textos.size()));
        } else if (igual(nome, "rPh")) {
            ++foneticos;
        } else if (noTexto && igual(nome, "t")) {
            capturar = foneticos == 0;
        }
    }
    void fim(const char* nome) override {
        if (igual(nome, "si")) {
            noTexto = false;
        } else if (igual(nome, "rPh")) {
            --foneticos;
        } else if (igual(nome, "t")) {
            capturar = false;
        }
    }
    void texto(const char* texto, int tamanho) override {
        if (capturar) {
            textos.append(texto, tamanho);
        }
    }

private:
    int foneticos = 0;
    bool capturar = false;
    bool noTexto = false;
};

// The rows of a sheet, one at a time: the parsing pauses at the end of each row with a value.
class LeituraDaFolha final : public XmlDaParte::Tratador {
public:
    LeituraDaFolha(const TextosCompartilhados& compartilhados, Erro& erro)
        : compartilhados(compartilhados), erro(erro) {}

    const TextosCompartilhados& compartilhados;
    Erro& erro;
    XmlDaParte* xml = nullptr;
    qsizetype linha = 0;

    // The row being read: its cells' texts, the values given (a view of a text, of a shared
    // string or of a constant), and the row that last set each.
    qsizetype guardar = 0;
    std::vector<QString> celulas;
    std::vector<QStringView> valores;
    std::vector<quint64> marcas;
    quint64 geracao = 0;
    qsizetype colunas = 0;
    bool naoVazia = false;
    bool linhaPronta = false;

    void inicio(const char* nome, const char** atributos) override;
    void fim(const char* nome) override;
    void texto(const char* texto, int tamanho) override {
        if (capturar) {
            utf8.append(texto, tamanho);
        }
    }

private:
    bool recusar(const QString& motivo) {
        erro(Falha::Recusada, naoEPlanilha(motivo));
        xml->parar();
        return false;
    }
    bool fecharCelula();

    QByteArray utf8;
    QString atual;
    int coluna = -1;
    TipoDaCelula tipo = TipoDaCelula::Numero;
    bool naCelula = false;
    bool capturar = false;
    int foneticos = 0;
};

void LeituraDaFolha::inicio(const char* nome, const char** atributos) {
    if (igual(nome, "row")) {
        ++geracao;
        colunas = 0;
        naoVazia = false;
        coluna = -1;
        // A row inside a cell (no sheet is written so) leaves that cell without a value: it has
        // no column in the new row.
        naCelula = false;
        capturar = false;
        const char* r = atributo(atributos, "r");
        bool ok = false;
        const qint64 numero = r ? QByteArrayView(r).toLongLong(&ok) : 0;
        linha = ok && numero > 0 ? numero : linha + 1;
    } else if (igual(nome, "c")) {
        const char* r = atributo(atributos, "r");
        const int c = r ? colunaDe(r) : -1;
        coluna = c >= 0 ? c : coluna + 1;
        if (c == -2 || coluna >= colunasDaFolha) {
            recusar(QStringLiteral("uma célula da linha %1 está além da última coluna de uma folha.")
                        .arg(Plural::numero(linha)));
            return;
        }
        tipo = tipoDaCelula(atributo(atributos, "t"));
        utf8.resize(0);
        naCelula = true;
    } else if (igual(nome, "rPh")) {
        ++foneticos;
    } else if (naCelula && (igual(nome, "v") || igual(nome, "t"))) {
        capturar = foneticos == 0;
    }
}

void LeituraDaFolha::fim(const char* nome) {
    if (igual(nome, "v") || igual(nome, "t")) {
        capturar = false;
    } else if (igual(nome, "rPh")) {
        --foneticos;
    } else if (igual(nome, "c") && naCelula) {
        naCelula = false;
        fecharCelula();
    } else if (igual(nome, "row")) {
        if (naoVazia) {
            linhaPronta = true;
            xml->pausar();
        }
    } else if (igual(nome, "sheetData")) {
        // What follows the rows is not read.
        xml->parar();
    }
}

bool LeituraDaFolha::fecharCelula() {
    static const QString verdadeiro = QStringLiteral("VERDADEIRO");
    static const QString falso = QStringLiteral("FALSO");
    QStringView valor;
    if (tipo == TipoDaCelula::Compartilhado) {
        bool ok = false;
        const qint64 i = QByteArrayView(utf8).trimmed().toLongLong(&ok);
        if (!ok || i < 0 || i >= compartilhados.quantos()) {
            return recusar(QStringLiteral("uma célula da linha %1 aponta para um texto compartilhado que não "
                                          "existe.")
                               .arg(Plural::numero(linha)));
        }
        atual.resize(0);
        acrescentar(atual, compartilhados.texto(i));
        decodificarEscapes(atual, 0);
        valor = atual;
    } else if (tipo == TipoDaCelula::Logico && (utf8 == "1" || utf8 == "0")) {
        valor = utf8 == "1" ? verdadeiro : falso;
    } else {
        atual.resize(0);
        acrescentar(atual, utf8);
        if (tipo == TipoDaCelula::Texto) {
            decodificarEscapes(atual, 0);
        } else if (tipo == TipoDaCelula::Numero) {
            normalizarNumero(atual);
        }
        valor = atual;
    }
    if (valor.isEmpty()) {
        return true;
    }
    colunas = std::max<qsizetype>(colunas, coluna + 1);
    naoVazia = naoVazia || !valor.trimmed().isEmpty();
    if (coluna < guardar) {
        const auto c = static_cast<size_t>(coluna);
        if (valor.data() == atual.constData()) {
            std::swap(celulas[c], atual);
            valor = celulas[c];
        }
        valores[c] = valor;
        marcas[c] = geracao;
    }
    return true;
}

}  // namespace

struct FolhaXlsx::Dados {
    Dados(qint64 limite, std::function<bool()> parar) : limite(limite), parar(std::move(parar)) {}
    ~Dados() {
        xml.reset();
        folha.reset();
        if (zip) {
            libzip->zip_discard(zip);
        }
    }

    qint64 limite;
    std::function<bool()> parar;
    // The file's bytes (read from memory) or its name (read from disk).
    QByteArray bytes;
    QString caminho;
    qint64 tamanhoDoArquivo = 0;
    // Loaded when the first workbook is opened.
    const BibliotecaDeArquivosZip* libzip = nullptr;
    zip_t* zip = nullptr;
    Erro erro;

    TextosCompartilhados compartilhados;
    qint64 declaradosDosTextos = 0;
    qint64 lidosDosTextos = 0;

    LeituraDaFolha leitura{compartilhados, erro};
    std::optional<Parte> folha;
    std::optional<XmlDaParte> xml;
    bool fimDaFolha = false;

    bool abrirZip();
    std::optional<std::vector<Relacao>> lerRelacoes(const QString& nome);
    bool ods();
};

std::optional<std::vector<Relacao>> FolhaXlsx::Dados::lerRelacoes(const QString& nome) {
    Parte parte(*libzip, zip, tamanhoDoArquivo, nome, limite, parar, erro);
    if (!parte.abrir(true)) {
        return std::nullopt;
    }
    Relacoes relacoes;
    XmlDaParte leitor(parte, erro, relacoes);
    if (!leitor.ate0Fim()) {
        return std::nullopt;
    }
    return std::move(relacoes.lista);
}

bool FolhaXlsx::Dados::ods() {
    Parte parte(*libzip, zip, tamanhoDoArquivo, QStringLiteral("mimetype"), limite, parar, erro);
    QByteArray bloco;
    return parte.abrir(false) && parte.ler(bloco) && bloco.startsWith("application/vnd.oasis.opendocument");
}

bool FolhaXlsx::Dados::abrirZip() {
    if (!caminho.isNull()) {
        tamanhoDoArquivo = QFile(caminho).size();
        int codigo = 0;
        zip = libzip->zip_open(QFile::encodeName(caminho).constData(), ZIP_RDONLY, &codigo);
    } else {
        tamanhoDoArquivo = bytes.size();
        zip_error_t erroDoZip;
        libzip->zip_error_init(&erroDoZip);
        zip_source_t* fonte = libzip->zip_source_buffer_create(bytes.constData(),
                                                               static_cast<zip_uint64_t>(bytes.size()), 0, &erroDoZip);
        if (fonte) {
            zip = libzip->zip_open_from_source(fonte, ZIP_RDONLY, &erroDoZip);
            if (!zip) {
                libzip->zip_source_free(fonte);
            }
        }
        libzip->zip_error_fini(&erroDoZip);
    }
    return zip != nullptr;
}

FolhaXlsx::FolhaXlsx(const QByteArray& arquivo, qint64 limite, std::function<bool()> parar)
    : d(std::make_unique<Dados>(limite, std::move(parar))) {
    d->bytes = arquivo;
}

FolhaXlsx::FolhaXlsx(const QString& caminho, qint64 limite, std::function<bool()> parar)
    : d(std::make_unique<Dados>(limite, std::move(parar))) {
    d->caminho = caminho.isNull() ? QStringLiteral("") : caminho;
}

FolhaXlsx::~FolhaXlsx() = default;

bool FolhaXlsx::abrir() {
    try {
        d->libzip = &BibliotecaDeArquivosZip::carregar();
    } catch (const Failure& falha) {
        return d->erro(Falha::Recusada, falha.text());
    }
    if (!d->abrirZip()) {
        return d->erro(Falha::Recusada, naoEPlanilha(QStringLiteral("o zip está danificado ou incompleto.")));
    }
    if (d->ods()) {
        return d->erro(Falha::Ods, QString());
    }
    if (d->erro.falha != Falha::Nenhuma) {
        return false;
    }
    // The package's relationships name the workbook; without them, where workbooks keep it.
    QString livro = QStringLiteral("xl/workbook.xml");
    if (d->libzip->zip_name_locate(d->zip, "_rels/.rels", 0) >= 0) {
        const std::optional<std::vector<Relacao>> pacote = d->lerRelacoes(QStringLiteral("_rels/.rels"));
        if (!pacote) {
            return false;
        }
        for (const Relacao& r : *pacote) {
            if (r.tipo.endsWith(QStringLiteral("/officeDocument"))) {
                livro = resolver(QString(), r.alvo);
                break;
            }
        }
    }

    // The first sheet of the workbook, by the id of its relationship.
    PrimeiraFolha primeira;
    {
        Parte parte(*d->libzip, d->zip, d->tamanhoDoArquivo, livro, d->limite, d->parar, d->erro);
        if (!parte.abrir(true)) {
            return false;
        }
        XmlDaParte leitor(parte, d->erro, primeira);
        if (!leitor.ate0Fim()) {
            return false;
        }
    }
    if (primeira.id.isEmpty()) {
        return d->erro(Falha::Recusada, QStringLiteral("A planilha não tem nenhuma folha."));
    }

    const qsizetype barra = livro.lastIndexOf(u'/');
    const QString pasta = barra < 0 ? QString() : livro.left(barra);
    const QString nomeDasRelacoes = (pasta.isEmpty() ? QString() : pasta + u'/') + QStringLiteral("_rels/") +
                                    livro.mid(barra + 1) + QStringLiteral(".rels");
    const std::optional<std::vector<Relacao>> relacoes = d->lerRelacoes(nomeDasRelacoes);
    if (!relacoes) {
        return false;
    }
    QString folha;
    QString textos;
    for (const Relacao& r : *relacoes) {
        if (r.id == primeira.id) {
            folha = resolver(pasta, r.alvo);
        } else if (r.tipo.endsWith(QStringLiteral("/sharedStrings"))) {
            textos = resolver(pasta, r.alvo);
        }
    }
    if (folha.isEmpty()) {
        return d->erro(Falha::Recusada,
                       naoEPlanilha(QStringLiteral("a primeira folha não aponta para nenhuma parte do arquivo.")));
    }
    if (!textos.isEmpty()) {
        Parte parte(*d->libzip, d->zip, d->tamanhoDoArquivo, textos, d->limite, d->parar, d->erro);
        if (!parte.abrir(true)) {
            return false;
        }
        d->declaradosDosTextos = parte.declarados();
        XmlDaParte leitor(parte, d->erro, d->compartilhados);
        const bool lidos = leitor.ate0Fim();
        d->lidosDosTextos = parte.lidos();
        if (!lidos) {
            return false;
        }
        // Offsets of 32 bits: the part is at most the limit, and its texts are less.
        d->compartilhados.inicios.push_back(static_cast<quint32>(d->compartilhados.textos.size()));
    }
    d->folha.emplace(*d->libzip, d->zip, d->tamanhoDoArquivo, folha, d->limite, d->parar, d->erro);
    if (!d->folha->abrir(true)) {
        return false;
    }
    d->xml.emplace(*d->folha, d->erro, d->leitura);
    d->leitura.xml = &*d->xml;
    return true;
}

bool FolhaXlsx::proxima(std::vector<QStringView>& campos, qsizetype& quantos, qsizetype guardar) {
    campos.clear();
    quantos = 0;
    if (!d->xml || d->fimDaFolha || d->erro.falha != Falha::Nenhuma) {
        return false;
    }
    LeituraDaFolha& l = d->leitura;
    l.guardar = guardar;
    const auto guardadas = static_cast<size_t>(guardar);
    if (l.celulas.size() < guardadas) {
        l.celulas.resize(guardadas);
        l.valores.resize(guardadas);
        l.marcas.resize(guardadas, 0);
    }
    l.linhaPronta = false;
    while (!l.linhaPronta) {
        if (d->xml->continuar() != XmlDaParte::Passo::Pausa || d->erro.falha != Falha::Nenhuma) {
            // At the end of the rows (what follows them is not read), or where the sheet
            // cannot be read further.
            d->fimDaFolha = true;
            return false;
        }
    }
    const qsizetype dadas = std::min(l.colunas, guardar);
    campos.reserve(static_cast<size_t>(dadas));
    for (qsizetype i = 0; i < dadas; ++i) {
        const auto c = static_cast<size_t>(i);
        campos.push_back(l.marcas[c] == l.geracao ? l.valores[c] : QStringView());
    }
    quantos = l.colunas;
    return true;
}

qsizetype FolhaXlsx::linha() const noexcept {
    return d->leitura.linha;
}

FolhaXlsx::Falha FolhaXlsx::falha() const noexcept {
    return d->erro.falha;
}

const QString& FolhaXlsx::recusa() const noexcept {
    return d->erro.recusa;
}

int FolhaXlsx::milesimos() const noexcept {
    const qint64 lidos = d->lidosDosTextos + (d->folha ? d->folha->lidos() : 0);
    const qint64 total = std::max<qint64>(d->declaradosDosTextos + (d->folha ? d->folha->declarados() : 0), 1);
    return static_cast<int>(std::clamp<qint64>(lidos * 1000 / total, 0, 1000));
}
