#include "arquivos/FolhaXlsx.h"

#include "core/Plural.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <cmath>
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
    Parte(zip_t* zip, qint64 tamanhoDoArquivo, QString nome, qint64 limite, const std::function<bool()>& parar,
          Erro& erro)
        : m_zip(zip), m_tamanhoDoArquivo(tamanhoDoArquivo), m_nome(std::move(nome)), m_limite(limite),
          m_parar(parar), m_erro(erro) {}
    ~Parte() {
        if (m_arquivo) {
            zip_fclose(m_arquivo);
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
        const zip_int64_t indice = zip_name_locate(m_zip, m_nome.toUtf8().constData(), 0);
        if (indice < 0) {
            if (exigida) {
                return m_erro(Falha::Recusada, naoEPlanilha(QStringLiteral("falta a parte %1.").arg(m_nome)));
            }
            return false;
        }
        zip_stat_t info;
        zip_stat_init(&info);
        if (zip_stat_index(m_zip, static_cast<zip_uint64_t>(indice), 0, &info) != 0) {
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
        m_arquivo = zip_fopen_index(m_zip, static_cast<zip_uint64_t>(indice), 0);
        if (!m_arquivo) {
            const int codigo = zip_error_code_zip(zip_get_error(m_zip));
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
        const zip_int64_t lido = zip_fread(m_arquivo, bloco.data(), tamanhoDoBloco);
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

// The XML of a part, given to the reader a block at a time as the part inflates.
class XmlDaParte {
public:
    XmlDaParte(Parte& parte, Erro& erro) : m_parte(parte), m_erro(erro) {}

    QXmlStreamReader& xml() noexcept { return m_xml; }

    // The next token; Invalid when the part cannot be read (the error is set then).
    QXmlStreamReader::TokenType proximo() {
        for (;;) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::Invalid) {
                if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !m_fim) {
                    if (!m_parte.ler(m_bloco)) {
                        return QXmlStreamReader::Invalid;
                    }
                    m_fim = m_bloco.isEmpty();
                    if (!m_fim) {
                        m_xml.addData(m_bloco);
                    }
                    continue;
                }
                m_erro(Falha::Recusada,
                       naoEPlanilha(QStringLiteral("a parte %1 não é um XML válido (linha %2).")
                                        .arg(m_parte.nome(), Plural::numero(m_xml.lineNumber()))));
                return QXmlStreamReader::Invalid;
            }
            if (token == QXmlStreamReader::DTD) {
                m_erro(Falha::Recusada,
                       naoEPlanilha(QStringLiteral("a parte %1 declara um tipo de documento (DTD), o que uma "
                                                   "planilha não faz.")
                                        .arg(m_parte.nome())));
                return QXmlStreamReader::Invalid;
            }
            return token;
        }
    }

private:
    Parte& m_parte;
    Erro& m_erro;
    QXmlStreamReader m_xml;
    QByteArray m_bloco;
    bool m_fim = false;
};

QStringView atributo(const QXmlStreamReader& xml, QStringView nome) {
    for (const QXmlStreamAttribute& a : xml.attributes()) {
        if (a.name() == nome) {
            return a.value();
        }
    }
    return {};
}

// A relationship of a part to another ("_rels/*.rels").
struct Relacao {
    QString id;
    QString tipo;
    QString alvo;
};

// The part a relationship of a part in `pasta` points to.
QString resolver(const QString& pasta, QStringView alvo) {
    if (alvo.startsWith(u'/')) {
        return QDir::cleanPath(alvo.mid(1).toString());
    }
    return QDir::cleanPath(pasta.isEmpty() ? alvo.toString() : pasta + u'/' + alvo.toString());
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
int colunaDe(QStringView referencia) {
    int coluna = 0;
    qsizetype i = 0;
    for (; i < referencia.size(); ++i) {
        char16_t c = referencia[i].unicode();
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        }
        if (c < u'A' || c > u'Z') {
            break;
        }
        if (i == 3) {
            return -2;
        }
        coluna = coluna * 26 + (c - u'A' + 1);
    }
    if (i == 0) {
        return -1;
    }
    return coluna > colunasDaFolha ? -2 : coluna - 1;
}

enum class TipoDaCelula { Numero, Compartilhado, Texto, Logico, Outro };

TipoDaCelula tipoDaCelula(QStringView t) {
    if (t.isEmpty() || t == u"n") {
        return TipoDaCelula::Numero;
    }
    if (t == u"s") {
        return TipoDaCelula::Compartilhado;
    }
    if (t == u"inlineStr" || t == u"str") {
        return TipoDaCelula::Texto;
    }
    if (t == u"b") {
        return TipoDaCelula::Logico;
    }
    return TipoDaCelula::Outro;
}

}  // namespace

struct FolhaXlsx::Dados {
    Dados(qint64 limite, std::function<bool()> parar) : limite(limite), parar(std::move(parar)) {}
    ~Dados() {
        xml.reset();
        folha.reset();
        if (zip) {
            zip_discard(zip);
        }
    }

    qint64 limite;
    std::function<bool()> parar;
    // The file's bytes (read from memory) or its name (read from disk).
    QByteArray bytes;
    QString caminho;
    qint64 tamanhoDoArquivo = 0;
    zip_t* zip = nullptr;
    Erro erro;

    bool abrirZip();

    // The shared strings, one after the other, and where each begins (one more at the end).
    QString textos;
    std::vector<qsizetype> inicios;
    qint64 declaradosDosTextos = 0;
    qint64 lidosDosTextos = 0;

    std::optional<Parte> folha;
    std::optional<XmlDaParte> xml;
    bool fimDaFolha = false;
    qsizetype linha = 0;

    // The cells of the row being read: their texts, the values given (a view of the text, of
    // a shared string or of a constant), and the row that last set each.
    std::vector<QString> celulas;
    std::vector<QStringView> valores;
    std::vector<quint64> marcas;
    quint64 geracao = 0;
    QString atual;

    std::optional<std::vector<Relacao>> lerRelacoes(const QString& nome);
    bool lerTextos(const QString& nome);
    bool ods();
};

std::optional<std::vector<Relacao>> FolhaXlsx::Dados::lerRelacoes(const QString& nome) {
    Parte parte(zip, tamanhoDoArquivo, nome, limite, parar, erro);
    if (!parte.abrir(true)) {
        return std::nullopt;
    }
    XmlDaParte leitor(parte, erro);
    std::vector<Relacao> relacoes;
    for (;;) {
        const QXmlStreamReader::TokenType token = leitor.proximo();
        if (token == QXmlStreamReader::Invalid) {
            return std::nullopt;
        }
        if (token == QXmlStreamReader::EndDocument) {
            return relacoes;
        }
        const QXmlStreamReader& xml = leitor.xml();
        if (token == QXmlStreamReader::StartElement && xml.name() == u"Relationship" &&
            atributo(xml, u"TargetMode") != u"External") {
            relacoes.push_back({atributo(xml, u"Id").toString(), atributo(xml, u"Type").toString(),
                                atributo(xml, u"Target").toString()});
        }
    }
}

bool FolhaXlsx::Dados::ods() {
    Parte parte(zip, tamanhoDoArquivo, QStringLiteral("mimetype"), limite, parar, erro);
    QByteArray bloco;
    return parte.abrir(false) && parte.ler(bloco) &&
           bloco.startsWith("application/vnd.oasis.opendocument");
}

bool FolhaXlsx::Dados::lerTextos(const QString& nome) {
    Parte parte(zip, tamanhoDoArquivo, nome, limite, parar, erro);
    if (!parte.abrir(true)) {
        return false;
    }
    declaradosDosTextos = parte.declarados();
    XmlDaParte leitor(parte, erro);
    int foneticos = 0;
    bool capturar = false;
    bool noTexto = false;
    for (;;) {
        const QXmlStreamReader::TokenType token = leitor.proximo();
        lidosDosTextos = parte.lidos();
        const QXmlStreamReader& xml = leitor.xml();
        switch (token) {
            case QXmlStreamReader::Invalid:
                return false;
            case QXmlStreamReader::EndDocument:
                inicios.push_back(textos.size());
                return true;
            case QXmlStreamReader::StartElement:
                if (xml.name() == u"si") {
                    noTexto = true;
                    inicios.push_back(textos.size());
                } else if (xml.name() == u"rPh") {
                    ++foneticos;
                } else if (noTexto && xml.name() == u"t") {
                    capturar = foneticos == 0;
                }
                break;
            case QXmlStreamReader::EndElement:
                if (xml.name() == u"si") {
                    noTexto = false;
                    decodificarEscapes(textos, inicios.back());
                } else if (xml.name() == u"rPh") {
                    --foneticos;
                } else if (xml.name() == u"t") {
                    capturar = false;
                }
                break;
            case QXmlStreamReader::Characters:
                if (capturar) {
                    textos += xml.text();
                }
                break;
            default:
                break;
        }
    }
}

bool FolhaXlsx::Dados::abrirZip() {
    if (!caminho.isNull()) {
        tamanhoDoArquivo = QFile(caminho).size();
        int codigo = 0;
        zip = zip_open(QFile::encodeName(caminho).constData(), ZIP_RDONLY, &codigo);
    } else {
        tamanhoDoArquivo = bytes.size();
        zip_error_t erroDoZip;
        zip_error_init(&erroDoZip);
        zip_source_t* fonte =
            zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &erroDoZip);
        if (fonte) {
            zip = zip_open_from_source(fonte, ZIP_RDONLY, &erroDoZip);
            if (!zip) {
                zip_source_free(fonte);
            }
        }
        zip_error_fini(&erroDoZip);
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
    if (zip_name_locate(d->zip, "_rels/.rels", 0) >= 0) {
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
    QString idDaFolha;
    {
        Parte parte(d->zip, d->tamanhoDoArquivo, livro, d->limite, d->parar, d->erro);
        if (!parte.abrir(true)) {
            return false;
        }
        XmlDaParte leitor(parte, d->erro);
        for (;;) {
            const QXmlStreamReader::TokenType token = leitor.proximo();
            if (token == QXmlStreamReader::Invalid) {
                return false;
            }
            if (token == QXmlStreamReader::EndDocument) {
                break;
            }
            const QXmlStreamReader& xml = leitor.xml();
            if (token == QXmlStreamReader::StartElement && xml.name() == u"sheet") {
                for (const QXmlStreamAttribute& a : xml.attributes()) {
                    if (a.name() == u"id" && !a.namespaceUri().isEmpty()) {
                        idDaFolha = a.value().toString();
                    }
                }
                break;
            }
        }
    }
    if (idDaFolha.isEmpty()) {
        return d->erro(Falha::Recusada, QStringLiteral("A planilha não tem nenhuma folha."));
    }

    const qsizetype barra = livro.lastIndexOf(u'/');
    const QString pasta = barra < 0 ? QString() : livro.left(barra);
    const QString nomeDasRelacoes =
        (pasta.isEmpty() ? QString() : pasta + u'/') + QStringLiteral("_rels/") + livro.mid(barra + 1) + QStringLiteral(".rels");
    const std::optional<std::vector<Relacao>> relacoes = d->lerRelacoes(nomeDasRelacoes);
    if (!relacoes) {
        return false;
    }
    QString folha;
    QString textos;
    for (const Relacao& r : *relacoes) {
        if (r.id == idDaFolha) {
            folha = resolver(pasta, r.alvo);
        } else if (r.tipo.endsWith(QStringLiteral("/sharedStrings"))) {
            textos = resolver(pasta, r.alvo);
        }
    }
    if (folha.isEmpty()) {
        return d->erro(Falha::Recusada,
                       naoEPlanilha(QStringLiteral("a primeira folha não aponta para nenhuma parte do arquivo.")));
    }
    if (!textos.isEmpty() && !d->lerTextos(textos)) {
        return false;
    }
    d->folha.emplace(d->zip, d->tamanhoDoArquivo, folha, d->limite, d->parar, d->erro);
    if (!d->folha->abrir(true)) {
        return false;
    }
    d->xml.emplace(*d->folha, d->erro);
    return true;
}

bool FolhaXlsx::proxima(std::vector<QStringView>& campos, qsizetype& quantos, qsizetype guardar) {
    campos.clear();
    quantos = 0;
    if (!d->xml || d->fimDaFolha || d->erro.falha != Falha::Nenhuma) {
        return false;
    }
    static const QString verdadeiro = QStringLiteral("VERDADEIRO");
    static const QString falso = QStringLiteral("FALSO");
    const auto guardadas = static_cast<size_t>(guardar);
    if (d->celulas.size() < guardadas) {
        d->celulas.resize(guardadas);
        d->valores.resize(guardadas);
        d->marcas.resize(guardadas, 0);
    }
    XmlDaParte& leitor = *d->xml;
    const QXmlStreamReader& xml = leitor.xml();
    QString& atual = d->atual;
    qsizetype colunas = 0;
    bool naoVazia = false;
    int coluna = -1;
    TipoDaCelula tipo = TipoDaCelula::Numero;
    bool naCelula = false;
    bool capturar = false;
    int foneticos = 0;

    const auto fecharCelula = [&]() -> bool {
        QStringView valor;
        switch (tipo) {
            case TipoDaCelula::Compartilhado: {
                bool ok = false;
                const qint64 i = QStringView(atual).trimmed().toLongLong(&ok);
                if (!ok || i < 0 || i + 1 >= static_cast<qint64>(d->inicios.size())) {
                    return d->erro(Falha::Recusada,
                                   naoEPlanilha(QStringLiteral("uma célula da linha %1 aponta para um texto "
                                                               "compartilhado que não existe.")
                                                    .arg(Plural::numero(d->linha))));
                }
                const qsizetype inicio = d->inicios[static_cast<size_t>(i)];
                valor = QStringView(d->textos).mid(inicio, d->inicios[static_cast<size_t>(i) + 1] - inicio);
                break;
            }
            case TipoDaCelula::Logico:
                valor = atual == u"1" ? QStringView(verdadeiro) : atual == u"0" ? QStringView(falso) : QStringView(atual);
                break;
            case TipoDaCelula::Texto:
                decodificarEscapes(atual, 0);
                valor = atual;
                break;
            case TipoDaCelula::Numero:
                normalizarNumero(atual);
                valor = atual;
                break;
            case TipoDaCelula::Outro:
                valor = atual;
                break;
        }
        if (valor.isEmpty()) {
            return true;
        }
        colunas = std::max<qsizetype>(colunas, coluna + 1);
        naoVazia = naoVazia || !valor.trimmed().isEmpty();
        if (coluna < guardar) {
            const auto c = static_cast<size_t>(coluna);
            if (valor.data() == atual.constData()) {
                std::swap(d->celulas[c], atual);
                valor = d->celulas[c];
            }
            d->valores[c] = valor;
            d->marcas[c] = d->geracao;
        }
        return true;
    };

    for (;;) {
        switch (leitor.proximo()) {
            case QXmlStreamReader::Invalid:
                return false;
            case QXmlStreamReader::EndDocument:
                d->fimDaFolha = true;
                return false;
            case QXmlStreamReader::StartElement: {
                const QStringView nome = xml.name();
                if (nome == u"row") {
                    ++d->geracao;
                    colunas = 0;
                    naoVazia = false;
                    coluna = -1;
                    bool ok = false;
                    const qsizetype r = atributo(xml, u"r").toLongLong(&ok);
                    d->linha = ok && r > 0 ? r : d->linha + 1;
                } else if (nome == u"c") {
                    int c = -1;
                    QStringView t;
                    for (const QXmlStreamAttribute& a : xml.attributes()) {
                        if (a.name() == u"r") {
                            c = colunaDe(a.value());
                            if (c == -2) {
                                return d->erro(Falha::Recusada,
                                               naoEPlanilha(QStringLiteral("uma célula da linha %1 está além da "
                                                                           "última coluna de uma folha.")
                                                                .arg(Plural::numero(d->linha))));
                            }
                        } else if (a.name() == u"t") {
                            tipo = tipoDaCelula(a.value());
                            t = a.value();
                        }
                    }
                    if (t.isEmpty()) {
                        tipo = TipoDaCelula::Numero;
                    }
                    coluna = c >= 0 ? c : coluna + 1;
                    if (coluna >= colunasDaFolha) {
                        return d->erro(Falha::Recusada,
                                       naoEPlanilha(QStringLiteral("uma célula da linha %1 está além da última "
                                                                   "coluna de uma folha.")
                                                        .arg(Plural::numero(d->linha))));
                    }
                    atual.resize(0);
                    naCelula = true;
                } else if (nome == u"rPh") {
                    ++foneticos;
                } else if (naCelula && (nome == u"v" || nome == u"t")) {
                    capturar = foneticos == 0;
                }
                break;
            }
            case QXmlStreamReader::Characters:
                if (capturar) {
                    atual += xml.text();
                }
                break;
            case QXmlStreamReader::EndElement: {
                const QStringView nome = xml.name();
                if (nome == u"v" || nome == u"t") {
                    capturar = false;
                } else if (nome == u"rPh") {
                    --foneticos;
                } else if (nome == u"c") {
                    naCelula = false;
                    if (!fecharCelula()) {
                        return false;
                    }
                } else if (nome == u"row") {
                    if (naoVazia) {
                        const qsizetype dadas = std::min(colunas, guardar);
                        campos.reserve(static_cast<size_t>(dadas));
                        for (qsizetype i = 0; i < dadas; ++i) {
                            const auto c = static_cast<size_t>(i);
                            campos.push_back(d->marcas[c] == d->geracao ? d->valores[c] : QStringView());
                        }
                        quantos = colunas;
                        return true;
                    }
                } else if (nome == u"sheetData") {
                    d->fimDaFolha = true;
                    return false;
                }
                break;
            }
            default:
                break;
        }
    }
}

qsizetype FolhaXlsx::linha() const noexcept {
    return d->linha;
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
