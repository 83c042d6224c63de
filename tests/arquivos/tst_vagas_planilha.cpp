// The spreadsheet export, read back by openpyxl, and the CSV fields that could start a formula.
#include "arquivos/BibliotecaDoSistema.h"
#include "arquivos/VagasCsv.h"
#include "arquivos/VagasPlanilha.h"
#include "core/Failure.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

// The floor comes last here but second in the model's constructor, so the call reorders the
// arguments. Swapping `floor` and `occupied` by mistake would still compile, because both convert
// implicitly.
ParkingSpaceModel vaga(const QString& id, const QString& name, const QString& type, bool occupied,
                       qint64 floor) {
    return ParkingSpaceModel(id, floor, name, occupied, type);
}

// What openpyxl reads from the file: the cells of every row with their types, the header's
// boldness, the frozen pane, the filter range and the column widths.
QJsonObject lerComOpenpyxl(const QString& arquivo) {
    // Debian's interpreter, which has openpyxl (python3-openpyxl), whatever else is on PATH.
    const QString python =
        QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    // An empty object is how this helper reports failure. A successful run always prints six keys,
    // so the caller can tell the two apart with `isEmpty()`.
    if (python.isEmpty()) {
        return {};
    }
    QProcess leitor;
    // With `-c`, Python puts the arguments after the script in `sys.argv` from index 1, so
    // `arquivo` arrives as `sys.argv[1]`. The script's lines must stay at column zero inside the
    // raw string, since indentation is syntax in Python.
    leitor.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import json, sys, openpyxl
from openpyxl.utils.escape import unescape
livro = openpyxl.load_workbook(sys.argv[1])
folha = livro.active
# Control characters come as "_xHHHH_" escapes, which spreadsheets decode.
valor = lambda v: unescape(v) if isinstance(v, str) else v
linhas = [[{'valor': valor(c.value), 'tipo': c.data_type} for c in linha] for linha in folha.iter_rows()]
print(json.dumps({
    'folhas': livro.sheetnames,
    'linhas': linhas,
    'negrito': [c.font.b for c in folha[1]],
    'congelado': folha.freeze_panes,
    'filtro': folha.auto_filter.ref,
    'larguras': {k: v.width for k, v in folha.column_dimensions.items()},
}))
)"),
                          arquivo});
    // The exit code means something only once the process has ended, so the wait is tested first.
    // The wait is also false when Python could not start or is still running after 30 seconds. A
    // Python traceback goes to stderr and is shown in the warning.
    if (!leitor.waitForFinished(30000) || leitor.exitCode() != 0) {
        qWarning() << leitor.readAllStandardError();
        return {};
    }
    // `json.dumps` escapes everything outside ASCII by default, so accents and emoji survive
    // whatever encoding the locale gives Python's output. Output that is not valid JSON also ends
    // as an empty object.
    return QJsonDocument::fromJson(leitor.readAllStandardOutput()).object();
}

}  // namespace

// Qt Test runs each private slot as a test, except the `_data` one, which feeds rows to the slot
// of the same name. The tests share no state: those that write a file do so in their own temporary
// folder, removed when the slot returns.
class TstVagasPlanilha : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a raw text with the exact bytes expected in the CSV. In these rows, line
    // breaks before the formula sign do not hide it: the field still gets an apostrophe. A field
    // with a line break is also wrapped in quotes, and the apostrophe goes inside them.
    void camposQuePoderiamSerFormulas_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QByteArray>("campo");
        // The explicit length of 3 counts apostrophe, NUL and x. Without it the array would stop
        // at the NUL and hold the apostrophe alone.
        QTest::newRow("leading NUL") << QString(QChar(0)) + QStringLiteral("x") << QByteArray("'\0x", 3);
        QTest::newRow("LF then =") << QStringLiteral("\n=1+1") << QByteArray("\"'\n=1+1\"");
        QTest::newRow("LF LF then @") << QStringLiteral("\n\n@x") << QByteArray("\"'\n\n@x\"");
        QTest::newRow("CR LF then -") << QStringLiteral("\r\n-2") << QByteArray("\"'\r\n-2\"");
        // A leading line break alone earns quotes but no apostrophe, as no formula sign follows
        // it.
        QTest::newRow("LF then plain text") << QStringLiteral("\nVaga") << QByteArray("\"\nVaga\"");
        // The expected literal is split because a `\x` escape takes in every hex digit after it:
        // `\x9d1` would be read as one number. The fullwidth at row needs no split, since x is not
        // a hex digit.
        QTest::newRow("fullwidth equals") << QStringLiteral("＝1+1")
                                          << QByteArray(
                                                 "'\xef\xbc\x9d"
                                                 "1+1");
        QTest::newRow("fullwidth plus") << QStringLiteral("＋55")
                                        << QByteArray(
                                               "'\xef\xbc\x8b"
                                               "55");
        QTest::newRow("fullwidth minus") << QStringLiteral("－2")
                                         << QByteArray(
                                                "'\xef\xbc\x8d"
                                                "2");
        QTest::newRow("fullwidth at") << QStringLiteral("＠x") << QByteArray("'\xef\xbc\xa0x");
        QTest::newRow("LF then fullwidth equals") << QStringLiteral("\n＝1")
                                                  << QByteArray(
                                                         "\"'\n\xef\xbc\x9d"
                                                         "1\"");
        // An apostrophe of the data before a formula gets one more, so reading takes one away.
        QTest::newRow("apostrophe then =") << QStringLiteral("'=1") << QByteArray("''=1");
        // An apostrophe before plain text is neither doubled nor removed on reading.
        // `semApostrofo` therefore has to look at what follows the apostrophe before dropping it.
        QTest::newRow("apostrophe then text") << QStringLiteral("'Vaga") << QByteArray("'Vaga");
        QTest::newRow("apostrophe alone") << QStringLiteral("'") << QByteArray("'");
    }

    void camposQuePoderiamSerFormulas() {
        QFETCH(QString, texto);
        QFETCH(QByteArray, campo);
        QCOMPARE(VagasCsv::campo(texto), campo);
        // Read back without the quotes, the apostrophe goes and the text is whole again.
        QString lido = QString::fromUtf8(campo);
        // Undoes the CSV quoting as a reader would: outer quotes off, doubled quotes halved. For
        // "LF then =", the 8 characters lose 2, leaving the apostrophe, the line break and `=1+1`;
        // `semApostrofo` then drops the apostrophe.
        if (lido.startsWith(u'"')) {
            lido = lido.mid(1, lido.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        }
        QCOMPARE(VagasCsv::semApostrofo(lido), texto);
    }

    void planilhaLidaDeVolta() {
        // Each entry strains something different: accents; formula signs in id, name and type;
        // line breaks, separators and quotes; control characters, an emoji outside the 16-bit
        // range and a literal `_x0041_`, which must not come back as the letter A; and a
        // 66-character name with a floor of exactly 2^53.
        QList<ParkingSpaceModel> lista{
            vaga(QStringLiteral("a1"), QStringLiteral("Vaga 1 São João"), QStringLiteral("Electric"), true,
                 1),
            vaga(QStringLiteral("=1+1"), QStringLiteral("=HYPERLINK(\"http://x\";\"y\")"),
                 QStringLiteral("@SUM(A1)"), false, -2),
            vaga(QStringLiteral("b"), QStringLiteral("Duas\nlinhas; vírgula, \"aspas\""),
                 QStringLiteral("-1"), false, 0),
            vaga(QStringLiteral("c"), QString(QChar(0)) + QStringLiteral("Emoji \U0001F697\r\n_x0041_\x01"),
                 QString(), true, std::numeric_limits<qint64>::min()),
            vaga(QStringLiteral("d"), QStringLiteral("Longa ") + QString(60, u'x'), QStringLiteral("Pcd"),
                 false, 9007199254740992),
        };
        // Holds indexes into `lista` in the order the rows must appear. Sheet row 1 after the
        // header is `lista[4]`, row 2 is `lista[0]`, so an export that ignored the order would
        // fail the comparison.
        const std::vector<int> mostradas{4, 0, 1, 2, 3};
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(QStringLiteral("vagas.xlsx"));
        // The function passed last decides the "pendente" column by id. Just one vaga answers
        // true, so a column filled with a constant would be noticed.
        VagasPlanilha::escrever(arquivo, lista, &mostradas,
                                [](const QString& id) { return id == QStringLiteral("=1+1"); });

        const QJsonObject lido = lerComOpenpyxl(arquivo);
        QVERIFY2(!lido.isEmpty(), "python3 with openpyxl is needed for this test");
        QCOMPARE(lido.value(QStringLiteral("folhas")).toVariant().toStringList(),
                 QStringList{QStringLiteral("Vagas")});
        const QJsonArray linhas = lido.value(QStringLiteral("linhas")).toArray();
        QCOMPARE(linhas.size(), 6);
        // Turns a row into plain texts, whether the cell held a number or a string, so floors
        // compare the same way in both forms. An empty cell arrives as JSON null and becomes an
        // empty text.
        const auto valores = [&](int linha) {
            QStringList textos;
            for (const QJsonValue celula : linhas.at(linha).toArray()) {
                const QJsonValue valor = celula.toObject().value(QStringLiteral("valor"));
                textos.append(valor.isDouble() ? QString::number(valor.toInteger()) : valor.toString());
            }
            return textos;
        };
        // Joins the type letters of a row in column order. The vaga "a1" gives `ssnsss`; "c", with
        // its floor as text and no type, gives `sssnss`.
        const auto tipos = [&](int linha) {
            QString letras;
            for (const QJsonValue celula : linhas.at(linha).toArray()) {
                letras += celula.toObject().value(QStringLiteral("tipo")).toString();
            }
            return letras;
        };
        QCOMPARE(valores(0), (QStringList{QStringLiteral("id"), QStringLiteral("nome"),
                                          QStringLiteral("andar"), QStringLiteral("tipo"),
                                          QStringLiteral("ocupada"), QStringLiteral("pendente")}));
        for (int linha = 1; linha <= 5; ++linha) {
            const ParkingSpaceModel& v = lista.at(mostradas[linha - 1]);
            // Between -2^53 and 2^53 every integer has its own exact double, which is what a
            // number cell stores. The floor 9007199254740992 sits on the upper limit and stays a
            // number; the smallest `qint64` lies outside and is expected as text.
            const bool exato = v.floor() >= -(qint64(1) << 53) && v.floor() <= (qint64(1) << 53);
            QCOMPARE(valores(linha),
                     (QStringList{
                         v.id(), v.name(), QString::number(v.floor()), v.type(),
                         v.isOccupied() ? QStringLiteral("sim") : QStringLiteral("não"),
                         v.id() == QStringLiteral("=1+1") ? QStringLiteral("sim") : QStringLiteral("não")}));
            // Text cells everywhere (never "f", a formula), a number for the floor where a
            // number cell holds it exactly. An empty text is an empty cell.
            QCOMPARE(tipos(linha), QStringLiteral("ss") + (exato ? u'n' : u's') +
                                       (v.type().isEmpty() ? QStringLiteral("n") : QStringLiteral("s")) +
                                       QStringLiteral("ss"));
        }
        QCOMPARE(lido.value(QStringLiteral("negrito")).toVariant().toList(), QVariantList(6, true));
        // A pane frozen at A2 keeps everything above that cell in view, which is the header row.
        QCOMPARE(lido.value(QStringLiteral("congelado")).toString(), QStringLiteral("A2"));
        QCOMPARE(lido.value(QStringLiteral("filtro")).toString(), QStringLiteral("A1:F6"));
        const QJsonObject larguras = lido.value(QStringLiteral("larguras")).toObject();
        // The widest name (66 characters) is capped; the short floors get a narrow column.
        QCOMPARE(larguras.value(QStringLiteral("B")).toDouble(), 50.0 + 0.7109375);
        QVERIFY(larguras.value(QStringLiteral("C")).toDouble() < 16);
    }

    void arquivoQueNaoPodeSerGravado() {
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QList<ParkingSpaceModel> lista{
            vaga(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("Pcd"), false, 1)};
        // The parent folder does not exist, so the file cannot be created there.
        const QString arquivo = pasta.filePath(QStringLiteral("nao-existe/vagas.xlsx"));
        try {
            VagasPlanilha::escrever(arquivo, lista, nullptr, {});
            QFAIL("no failure");
        } catch (const Failure& falha) {
            // Only the start of the message is compared, because the reason after the colon is not
            // fixed by this test.
            QVERIFY2(falha.text().startsWith(QStringLiteral("Não foi possível gravar ") + arquivo +
                                             QStringLiteral(": ")),
                     qPrintable(falha.text()));
        }
        // Also fails if the export were to create the missing folder and write there.
        QVERIFY(!QFileInfo::exists(arquivo));
    }

    // A failed export leaves the file that was there.
    void arquivoAnteriorFicaQuandoFalha() {
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(QStringLiteral("vagas.xlsx"));
        QFile antigo(arquivo);
        QVERIFY(antigo.open(QIODevice::WriteOnly));
        antigo.write("antigo");
        // Closing flushes the text to disk before the export runs, and lets the same object be
        // opened again for reading below.
        antigo.close();
        const QList<ParkingSpaceModel> lista{
            vaga(QStringLiteral("a"), QString(40000, u'x'), QStringLiteral("Pcd"), false, 1)};
        try {
            VagasPlanilha::escrever(arquivo, lista, nullptr, {});
            QFAIL("no failure");
        } catch (const Failure& falha) {
            // The 40000-character name passes the 32,767 limit. This message depends on the input
            // alone, so it is compared whole, including the id that tells the user which vaga to
            // look at.
            QCOMPARE(falha.text(),
                     QStringLiteral("A vaga \"a\" tem um texto maior que os 32.767 caracteres que uma "
                                    "célula de planilha comporta; exporte em CSV."));
        }
        QVERIFY(antigo.open(QIODevice::ReadOnly));
        QCOMPARE(antigo.readAll(), QByteArray("antigo"));
        // The folder must list nothing but the old file, so a partial export left beside it under
        // a visible name would fail here.
        QCOMPARE(QDir(pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("vagas.xlsx")});
    }

    // The libraries loaded on first use (libxlsxwriter, libzip): one that is not installed, or
    // that lacks a function, is a failure that names it, never a crash at the first call.
    void bibliotecaAusenteOuIncompleta() {
        const QString descricao = QStringLiteral("biblioteca de teste (libzip)");
        try {
            // The failure has to come from the constructor itself, before any function is asked
            // for.
            BibliotecaDoSistema ausente(QStringLiteral("tuvira-nao-existe"), 1, descricao);
            QFAIL("no failure");
        } catch (const Failure& falha) {
            QVERIFY2(falha.text().startsWith(QStringLiteral("Não foi possível carregar a biblioteca de teste "
                                                            "(libzip): ")),
                     qPrintable(falha.text()));
        }
        BibliotecaDoSistema zip(QStringLiteral("zip"), 4, descricao);
        // The pointer is only checked, never called, so `void*` can stand for the library's own
        // handle type and its header is not needed.
        int (*existe)(void*) = nullptr;
        zip.resolver(existe, "zip_discard");
        QVERIFY(existe);
        int (*falta)(void*) = nullptr;
        try {
            zip.resolver(falta, "zip_tuvira_nao_existe");
            QFAIL("no failure");
        } catch (const Failure& falha) {
            QVERIFY2(falha.text().startsWith(QStringLiteral("A biblioteca de teste (libzip) não tem a função "
                                                            "zip_tuvira_nao_existe: ")),
                     qPrintable(falha.text()));
        }
        // The pointer started null and must still be null: a failed `resolver` may not leave a
        // value that a caller could take for a function.
        QVERIFY(!falta);
    }
};

// Runs the tests with a `QCoreApplication`, so no display is needed. The `.moc` include below is
// required because the `Q_OBJECT` class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstVagasPlanilha)
#include "tst_vagas_planilha.moc"
