// Edits read back from a spreadsheet: round trips that change nothing, an edited file that
// becomes exactly its edits, and rows and files that are refused with their reasons.
#include "arquivos/ImportacaoDeVagas.h"
#include "arquivos/VagasCsv.h"
#include "arquivos/VagasPlanilha.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

// Takes the fields in a different order from the constructor, which wants the floor second and the
// type last.
ParkingSpaceModel vaga(const QString& id, const QString& name, const QString& type, bool occupied,
                       qint64 floor) {
    return ParkingSpaceModel(id, floor, name, occupied, type);
}

// Spaces as shown, texts that a spreadsheet could take for formulas or split included.
QList<ParkingSpaceModel> vagas() {
    // Each entry tries a different way for a round trip to go wrong: a formula as a name, an id
    // that starts with a minus or holds a comma, line breaks and both separators inside a name, a
    // NUL, a lone apostrophe, an empty type, and the smallest and largest 64-bit floors. Rows are
    // matched to spaces by id, so the ids must differ. The tests below spell out these values and
    // count these entries, so a change here has to be followed there.
    return {
        vaga(QStringLiteral("a"), QStringLiteral("Vaga 1"), QStringLiteral("Electric"), false, 1),
        vaga(QStringLiteral("b"), QStringLiteral("Vaga 2 São João"), QStringLiteral("Combustion"), true, -1),
        vaga(QStringLiteral("c"), QStringLiteral("=HYPERLINK(\"http://x\";\"y\")"), QStringLiteral("Pcd"),
             false, 0),
        vaga(QStringLiteral("-d"), QStringLiteral("Duas\r\nlinhas, e; vírgula"), QStringLiteral("@x"), true,
             3),
        vaga(QStringLiteral("e,1"), QStringLiteral("'=apóstrofo"), QStringLiteral("\n+1"), false,
             std::numeric_limits<qint64>::min()),
        vaga(QStringLiteral("f"), QString(QChar(0)) + QStringLiteral("nulo ＝"), QString(), true,
             std::numeric_limits<qint64>::max()),
        vaga(QStringLiteral("g"), QStringLiteral("'"), QStringLiteral("Moto"), false, 2),
        vaga(QStringLiteral("_x0041_"), QStringLiteral("\x01_x005F_ \t"), QStringLiteral("Pcd"), true, 5),
    };
}

// Debian's interpreter, which has openpyxl (python3-openpyxl), whatever else is on PATH.
QString python() {
    // Empty when /usr/bin has no python3; the tests that start it check for that first.
    return QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
}

// Compares every field, so that an edit is also checked for what it should have left as it was.
bool mesma(const ParkingSpaceModel& a, const ParkingSpaceModel& b) {
    return a.id() == b.id() && a.name() == b.name() && a.floor() == b.floor() && a.isOccupied() == b.isOccupied() &&
           a.type() == b.type();
}

// The list passed in is the reference: a row is matched to it by id, and what differs from it
// becomes an edit.
ImportacaoDeVagas::Resultado importar(const QString& csv) {
    return ImportacaoDeVagas::ler(csv.toUtf8(), vagas());
}


}  // namespace

// Contents go in through ler and paths through lerArquivo, and both give a Resultado to check. A
// file refused as a whole puts its reason in recusaDoArquivo. Otherwise the rows are sorted out:
// refused ones with a text in recusas, names that are not taken over in nomesIgnorados, and the
// changed spaces in edicoes. The workbooks in m_planilhas are written once, in initTestCase, and
// used by several tests.
class TstImportacaoDeVagas : public QObject {
    Q_OBJECT

    QTemporaryDir m_planilhas;

private slots:
    // If this fails, Qt Test runs none of the test functions, so they can rely on the workbooks
    // being there.
    void initTestCase() {
        QVERIFY2(!python().isEmpty(), "python3 is needed for this test");
        QVERIFY(m_planilhas.isValid());
        QProcess gerador;
        gerador.start(python(), {QStringLiteral(TUVIRA_PLANILHAS_PY), m_planilhas.path()});
        // A generous limit, since one of the workbooks has a part that unpacks to more than 64 MB.
        // The exit code means something only once the script has finished.
        QVERIFY(gerador.waitForFinished(120000));
        QVERIFY2(gerador.exitCode() == 0, gerador.readAllStandardError().constData());
    }

    // Our own .xlsx export read back changes nothing: control characters, line breaks, texts
    // that look like the escapes of control characters, floors beyond a number cell's exact
    // range, from the file and from its bytes.
    void planilhaExportadaNaoMudaNada() {
        const QList<ParkingSpaceModel> lista = vagas();
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString xlsx = pasta.filePath(QStringLiteral("vagas.xlsx"));
        // The function picks out space b; whatever the export writes for it must not come back as
        // an edit.
        VagasPlanilha::escrever(xlsx, lista, nullptr, [](const QString& id) { return id == u'b'; });
        QFile arquivo(xlsx);
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        for (const ImportacaoDeVagas::Resultado& resultado :
             {ImportacaoDeVagas::lerArquivo(xlsx, lista), ImportacaoDeVagas::ler(arquivo.readAll(), lista)}) {
            QCOMPARE(resultado.recusaDoArquivo, QString());
            QCOMPARE(resultado.recusas, QStringList());
            QCOMPARE(resultado.nomesIgnorados, QStringList());
            QCOMPARE(resultado.edicoes.size(), 0);
            // Accounts for every row: rows dropped in silence would also leave the lists above
            // empty.
            QCOMPARE(resultado.linhasSemMudanca, lista.size());
        }
    }

    // A workbook that openpyxl wrote (shared strings, whole numbers as decimals, booleans, a
    // missing cell) becomes exactly its edits, with rows numbered as the sheet numbers them.
    void planilhaDoOpenpyxlViraAsEdicoes() {
        const ImportacaoDeVagas::Resultado resultado =
            ImportacaoDeVagas::lerArquivo(m_planilhas.filePath(QStringLiteral("openpyxl.xlsx")), vagas());
        QCOMPARE(resultado.recusaDoArquivo, QString());
        QCOMPARE(resultado.recusas, (QStringList{QStringLiteral("linha 6: vaga \"zz\" não existe nesta localização"),
                                                 QStringLiteral("linha 7: tipo desconhecido: \"Caminhão\"")}));
        QCOMPARE(resultado.nomesIgnorados,
                 QStringList{QStringLiteral("linha 3: nome \"\" ignorado (a vaga continua \"Vaga 2 São João\")")});
        // Row 3 is the unchanged one, as the ignored name was its only difference. With the three
        // edits and the two refusals, that makes six rows.
        QCOMPARE(resultado.linhasSemMudanca, 1);
        QCOMPARE(resultado.vagasQueMudam, 3);
        const QList<ParkingSpaceModel>& e = resultado.edicoes;
        QCOMPARE(e.size(), 3);
        // The edits do not follow the order of vagas(), where g stands after "e,1". Each one is a
        // complete space, with the fields that did not change filled in.
        QVERIFY(mesma(e[0], ParkingSpaceModel(QStringLiteral("a"), 1, QStringLiteral("Vaga 1"), false, QStringLiteral("Moto"))));
        QVERIFY(mesma(e[1], ParkingSpaceModel(QStringLiteral("g"), 2, QStringLiteral("'"), false, QStringLiteral("Electric"))));
        QVERIFY(mesma(e[2], ParkingSpaceModel(QStringLiteral("e,1"), 7, QStringLiteral("'=apóstrofo"), true,
                                         QStringLiteral("\n+1"))));
    }

    // The text of motivo also selects the checks in planilhasRecusadas: one that starts with
    // "linha " is the refusal of a row, an empty one means that the file is accepted, and any
    // other refuses the whole file.
    void planilhasRecusadas_data() {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("motivo");
        const QString invalida = QStringLiteral("O arquivo não é uma planilha .xlsx válida: ");
        QTest::newRow("zip bomb by ratio")
            << QStringLiteral("bomba.xlsx")
            << QStringLiteral("A parte xl/sharedStrings.xml da planilha se descompacta em mais de 100 vezes o seu "
                              "tamanho no arquivo: é uma bomba de compactação, feita para esgotar a memória, e não "
                              "foi lida.");
        // The part has to stay under 100 times its packed size, or the message about the ratio
        // could come instead of this one.
        QTest::newRow("part over the limit")
            << QStringLiteral("acima_do_limite.xlsx")
            << QStringLiteral("A parte xl/worksheets/sheet1.xml da planilha passa de 64 MB quando descompactada, "
                              "mais que o limite de uma importação.");
        QTest::newRow("zip cut short") << QStringLiteral("cortada.xlsx")
                                       << invalida + QStringLiteral("o zip está danificado ou incompleto.");
        QTest::newRow("bad XML") << QStringLiteral("xml_invalido.xlsx")
                                 << invalida + QStringLiteral("a parte xl/worksheets/sheet1.xml não é um XML válido "
                                                              "(linha 1).");
        QTest::newRow("document type declaration")
            << QStringLiteral("dtd.xlsx")
            << invalida + QStringLiteral("a parte xl/worksheets/sheet1.xml declara um tipo de documento (DTD), o que "
                                         "uma planilha não faz.");
        // Sound as a package, so the message lacks the opening about an invalid file. In the next
        // row a sheet's part is absent, and that does make the file invalid.
        QTest::newRow("no sheet") << QStringLiteral("sem_folhas.xlsx") << QStringLiteral("A planilha não tem nenhuma folha.");
        QTest::newRow("sheet missing") << QStringLiteral("folha_ausente.xlsx")
                                       << invalida + QStringLiteral("falta a parte xl/worksheets/sheet1.xml.");
        QTest::newRow("too many columns")
            << QStringLiteral("colunas_demais.xlsx")
            << QStringLiteral("O cabeçalho tem 1.200 colunas, mais que o limite de 1.000: o arquivo não é uma "
                              "tabela de vagas.");
        QTest::newRow("only the header") << QStringLiteral("so_cabecalho.xlsx")
                                         << QStringLiteral("O arquivo tem só o cabeçalho: nenhuma linha de vaga depois dele.");
        // A cell may hold just an index into the workbook's table of shared texts. An index with
        // no entry there refuses the whole file, not only row 2.
        QTest::newRow("shared string missing")
            << QStringLiteral("texto_inexistente.xlsx")
            << invalida + QStringLiteral("uma célula da linha 2 aponta para um texto compartilhado que não existe.");
        QTest::newRow("ods") << QStringLiteral("planilha.ods")
                             << QStringLiteral("O arquivo é uma planilha (.ods), que o programa ainda não lê. No Excel "
                                               "ou no LibreOffice, salve-a como CSV UTF-8 (separado por vírgula ou "
                                               "ponto e vírgula) e importe o CSV.");
        // Refused per row: the kind, with the NUL that its cell escapes shown escaped.
        QTest::newRow("unknown kind with a NUL")
            << QStringLiteral("tipo_desconhecido.xlsx") << QStringLiteral("linha 2: tipo desconhecido: \"Ônibus\\0\"");
        // The counterpart of the refusals: a sound workbook from the same script must be accepted.
        QTest::newRow("a well-formed one") << QStringLiteral("certa.xlsx") << QString();
    }

    void planilhasRecusadas() {
        QFETCH(QString, arquivo);
        QFETCH(QString, motivo);
        QString caminho = m_planilhas.filePath(arquivo);
        if (arquivo.endsWith(QStringLiteral(".ods"))) {
            // Told apart by what it holds, whatever its name.
            QVERIFY(QFile::rename(caminho, caminho + QStringLiteral(".xlsx")));
            caminho += QStringLiteral(".xlsx");
        }
        const ImportacaoDeVagas::Resultado resultado = ImportacaoDeVagas::lerArquivo(caminho, vagas());
        // The file itself is accepted here. The sound workbook has one unchanged row, and the one
        // with the unknown kind has none, because its row is refused.
        if (motivo.startsWith(QStringLiteral("linha ")) || motivo.isEmpty()) {
            QCOMPARE(resultado.recusaDoArquivo, QString());
            QCOMPARE(resultado.recusas, motivo.isEmpty() ? QStringList() : QStringList{motivo});
            QCOMPARE(resultado.linhasSemMudanca, motivo.isEmpty() ? 1 : 0);
            return;
        }
        QCOMPARE(resultado.recusaDoArquivo, motivo);
        QCOMPARE(resultado.edicoes.size(), 0);
        // A refused file leaves no partial result, even if rows were read before the fault was
        // met. The counts cannot be negative, so a sum of zero means that all three are zero.
        QCOMPARE(resultado.linhasSemMudanca + resultado.linhasRecusadas + resultado.vagasQueMudam, 0);
    }

    // A stop asked for ends the reading as cancelled, for both kinds of file.
    void leituraParada() {
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString csv = pasta.filePath(QStringLiteral("vagas.csv"));
        QFile arquivo(csv);
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(VagasCsv::escrever(vagas(), nullptr, {}));
        // Closed so that the bytes are on disk before lerArquivo opens the same path.
        arquivo.close();
        for (const QString& caminho : {csv, m_planilhas.filePath(QStringLiteral("certa.xlsx"))}) {
            ImportacaoDeVagas::Acompanhamento acompanhamento;
            // Says stop from the first time it is asked, so the reader has to ask at least once
            // even for files as small as these.
            acompanhamento.parar = [] { return true; };
            const ImportacaoDeVagas::Resultado resultado = ImportacaoDeVagas::lerArquivo(caminho, vagas(), acompanhamento);
            QVERIFY(resultado.cancelado);
            // A cancelled reading also fills recusaDoArquivo, so code that looks only there does
            // not take it for a complete one; cancelado tells it from a real refusal.
            QCOMPARE(resultado.recusaDoArquivo, QStringLiteral("A leitura foi cancelada."));
        }
    }

    // The export holds kinds such as "@x" and the empty one of space f, which linhasRecusadas
    // shows to be refused when a row brings them in as a change. They pass here because they are
    // what the space already has.
    void csvExportadoNaoMudaNada() {
        const QList<ParkingSpaceModel> lista = vagas();
        const QByteArray csv =
            VagasCsv::escrever(lista, nullptr, [](const QString& id) { return id == u'a'; });
        const ImportacaoDeVagas::Resultado resultado = ImportacaoDeVagas::ler(csv, lista);
        QCOMPARE(resultado.recusaDoArquivo, QString());
        QCOMPARE(resultado.recusas, QStringList());
        QCOMPARE(resultado.nomesIgnorados, QStringList());
        QCOMPARE(resultado.edicoes.size(), 0);
        QCOMPARE(resultado.vagasQueMudam, 0);
        QCOMPARE(resultado.linhasSemMudanca, lista.size());
        QCOMPARE(resultado.linhasRecusadas, 0);
    }

    // The .xlsx export opened in a spreadsheet and saved as CSV the Brazilian way (semicolons,
    // a byte order mark, CR LF): importing that changes nothing either. Floors beyond what a
    // number cell holds exactly are text cells, so they come back whole too.
    void planilhaExportadaSalvaComoCsvNaoMudaNada() {
        QVERIFY2(!python().isEmpty(), "python3 is needed for this test");
        const QList<ParkingSpaceModel> lista = vagas();
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString xlsx = pasta.filePath(QStringLiteral("vagas.xlsx"));
        const QString csv = pasta.filePath(QStringLiteral("vagas.csv"));
        VagasPlanilha::escrever(xlsx, lista, nullptr, {});
        QProcess conversor;
        // With -c, Python numbers the arguments after the script from 1, so the workbook is
        // sys.argv[1] and the CSV to write is sys.argv[2].
        conversor.start(python(), {QStringLiteral("-c"), QStringLiteral(R"(
import csv, sys, openpyxl
from openpyxl.utils.escape import unescape
folha = openpyxl.load_workbook(sys.argv[1]).active
with open(sys.argv[2], 'w', newline='', encoding='utf-8-sig') as f:
    escritor = csv.writer(f, delimiter=';', lineterminator='\r\n')
    for linha in folha.iter_rows(values_only=True):
        # Control characters come as "_xHHHH_" escapes, which spreadsheets decode.
        escritor.writerow(['' if v is None else unescape(v) if isinstance(v, str) else v for v in linha])
)"),
                                   xlsx, csv});
        QVERIFY(conversor.waitForFinished(30000));
        QVERIFY2(conversor.exitCode() == 0, conversor.readAllStandardError().constData());
        const ImportacaoDeVagas::Resultado resultado = ImportacaoDeVagas::lerArquivo(csv, lista);
        QCOMPARE(resultado.recusaDoArquivo, QString());
        QCOMPARE(resultado.recusas, QStringList());
        QCOMPARE(resultado.nomesIgnorados, QStringList());
        QCOMPARE(resultado.edicoes.size(), 0);
        // All rows came back as unchanged, not merely without edits.
        QCOMPARE(resultado.linhasSemMudanca, lista.size());
    }

    void planilhaEditadaViraAsEdicoes() {
        // Columns in another order, one more column, semicolons, a BOM, LF endings, a blank
        // line, the other spellings of "ocupada".
        const QString csv = QStringLiteral(
            "\uFEFFtipo;Ocupada;ID;observação;andar;nome\n"
            "Pcd;não;a;nova;1;Vaga 1\n"                                   // linha 2: kind changed
            "Combustion;sim;b;;-1;Vaga 2 São João\n"                      // linha 3: nothing
            "\n"                                                          // linha 4: blank
            "Pcd;TRUE;c;;7;\"=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\"\n"  // linha 5: floor, occupancy
            "@x; Sim ;-d;;3;Outro nome\n"                                 // linha 6: name only, ignored
            "Electric;0;g;;+2;'\n"                                        // linha 7: kind
            "Electric;falso;zz;;1;X\n");                                  // linha 8: unknown space
        // Seven lines follow the header. The blank one takes a number but enters no count: 3
        // changes, 2 unchanged and 1 refused make six.
        const ImportacaoDeVagas::Resultado resultado = importar(csv);
        QCOMPARE(resultado.recusaDoArquivo, QString());
        QCOMPARE(resultado.vagasQueMudam, 3);
        QCOMPARE(resultado.linhasSemMudanca, 2);
        QCOMPARE(resultado.linhasRecusadas, 1);
        QCOMPARE(resultado.recusas,
                 QStringList{QStringLiteral("linha 8: vaga \"zz\" não existe nesta localização")});
        QCOMPARE(resultado.nomesIgnorados,
                 QStringList{QStringLiteral(
                     "linha 6: nome \"Outro nome\" ignorado (a vaga continua \"Duas\r\nlinhas, "
                     "e; vírgula\")")});
        const QList<ParkingSpaceModel>& e = resultado.edicoes;
        QCOMPARE(e.size(), 3);
        // Looks at the whole space, because an edit carries the unchanged fields as well as the
        // new ones.
        const auto confere = [](const ParkingSpaceModel& v, const QString& id, const QString& name,
                                qint64 floor, bool occupied, const QString& type) {
            return v.id() == id && v.name() == name && v.floor() == floor && v.isOccupied() == occupied &&
                   v.type() == type;
        };
        QVERIFY(
            confere(e[0], QStringLiteral("a"), QStringLiteral("Vaga 1"), 1, false, QStringLiteral("Pcd")));
        // Two changes in one row: the floor goes from 0 to 7, and TRUE occupies a space that was
        // free.
        QVERIFY(confere(e[1], QStringLiteral("c"), QStringLiteral("=HYPERLINK(\"http://x\";\"y\")"), 7, true,
                        QStringLiteral("Pcd")));
        // "+2" is read as 2, the floor that g already has, and "0" as not occupied, so only the
        // kind differs: Moto becomes Electric.
        QVERIFY(
            confere(e[2], QStringLiteral("g"), QStringLiteral("'"), 2, false, QStringLiteral("Electric")));
    }

    // Each linha is placed under a header of five columns, and motivo is the reason without its
    // "linha N: " opening, which linhasRecusadas adds.
    void linhasRecusadas_data() {
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("floor not a number")
            << QStringLiteral("a,Vaga 1,x,Pcd,sim") << QStringLiteral("andar \"x\" não é um número inteiro");
        QTest::newRow("floor with a fraction") << QStringLiteral("a,Vaga 1,2.5,Pcd,sim")
                                               << QStringLiteral("andar \"2.5\" não é um número inteiro");
        // An emptied floor is refused; it neither becomes 0 nor leaves the floor as it was.
        QTest::newRow("floor empty") << QStringLiteral("a,Vaga 1,,Pcd,sim")
                                     << QStringLiteral("andar \"\" não é um número inteiro");
        // One more than the largest signed 64-bit number, 9223372036854775807: it must be refused,
        // not wrap round to a negative floor.
        QTest::newRow("floor beyond 64 bits")
            << QStringLiteral("a,Vaga 1,9223372036854775808,Pcd,sim")
            << QStringLiteral("andar \"9223372036854775808\" não é um número inteiro");
        // Only decimal digits count. A conversion that works out the base from the prefix would
        // accept this as 16.
        QTest::newRow("floor in hexadecimal") << QStringLiteral("a,Vaga 1,0x10,Pcd,sim")
                                              << QStringLiteral("andar \"0x10\" não é um número inteiro");
        // The message quotes the first 40 characters and an ellipsis, so one long cell cannot
        // swell the report.
        QTest::newRow("long value cut in the message")
            << QStringLiteral("a,Vaga 1,") + QString(100, u'y') + QStringLiteral(",Pcd,sim")
            << QStringLiteral("andar \"") + QString(40, u'y') + QStringLiteral("…\" não é um número inteiro");
        QTest::newRow("unknown space")
            << QStringLiteral("zz,X,1,Pcd,sim") << QStringLiteral("vaga \"zz\" não existe nesta localização");
        // An empty id has its own reason, clearer than an unknown space with nothing between the
        // quotes.
        QTest::newRow("no id") << QStringLiteral(",X,1,Pcd,sim") << QStringLiteral("sem id");
        QTest::newRow("occupancy unreadable")
            << QStringLiteral("a,Vaga 1,1,Pcd,talvez")
            << QStringLiteral("ocupada \"talvez\" não é \"sim\" nem \"não\"");
        QTest::newRow("kind emptied") << QStringLiteral("a,Vaga 1,1,,sim") << QStringLiteral("tipo vazio");
        // Spaces alone count as empty, so the reason is the same as above and not an unknown kind.
        QTest::newRow("kind blank") << QStringLiteral("a,Vaga 1,1, ,sim") << QStringLiteral("tipo vazio");
        QTest::newRow("kind no dialog offers")
            << QStringLiteral("a,Vaga 1,1,Caminhão,sim") << QStringLiteral("tipo desconhecido: \"Caminhão\"");
        // Inside a quoted CSV field a quote is written twice. The message shows the value after
        // reading, with single quotes.
        QTest::newRow("formula as kind")
            << QStringLiteral("a,Vaga 1,1,\"=HYPERLINK(\"\"http://x\"\")\",sim")
            << QStringLiteral("tipo desconhecido: \"=HYPERLINK(\"http://x\")\"");
        // Case matters for kinds: "Pcd" is known and "pcd" is not. The words for occupancy and the
        // names in the header are looser, as " Sim " and "Ocupada" in planilhaEditadaViraAsEdicoes
        // show.
        QTest::newRow("kind of the wrong case") << QStringLiteral("a,Vaga 1,1,pcd,sim")
                                                << QStringLiteral("tipo desconhecido: \"pcd\"");
        // The value is a NUL, the digit 1, an escape character, a tab and U+202E, which reverses
        // the direction of text. In "\01" the NUL is the "\0" and the 1 is the plain digit. Left
        // raw, such characters could disturb the message that quotes them.
        QTest::newRow("control characters shown escaped")
            << QStringLiteral("a,Vaga 1,") + QChar(0) + QStringLiteral("1\x1b\t\u202e,Pcd,sim")
            << QStringLiteral("andar \"\\01\\x1B\\t\\u202E\" não é um número inteiro");
        QTest::newRow("too few columns")
            << QStringLiteral("a,Vaga 1,1") << QStringLiteral("tem 3 colunas, o cabeçalho tem 5");
        // One column takes the singular, while the five of the header stay plural.
        QTest::newRow("one column") << QStringLiteral("a")
                                    << QStringLiteral("tem 1 coluna, o cabeçalho tem 5");
        // Refused because the sixth field holds a value; colunasVaziasNoFim covers empty ones.
        QTest::newRow("a value past the header")
            << QStringLiteral("a,Vaga 1,1,Pcd,sim,x") << QStringLiteral("tem 6 colunas, o cabeçalho tem 5");
        // The first row for the space stands and only the repeat is refused. The message names
        // both lines, so the two can be compared.
        QTest::newRow("space twice") << QStringLiteral("a,Vaga 1,1,Pcd,sim\r\na,Vaga 1,2,Pcd,sim")
                                     << QStringLiteral("vaga \"a\" repetida (já está na linha 2)");
    }

    void linhasRecusadas() {
        QFETCH(QString, linha);
        QFETCH(QString, motivo);
        const ImportacaoDeVagas::Resultado resultado =
            importar(QStringLiteral("id,nome,andar,tipo,ocupada\r\n") + linha);
        QCOMPARE(resultado.recusaDoArquivo, QString());
        const qsizetype numero = linha.count(QStringLiteral("\r\n")) + 2;
        QCOMPARE(resultado.recusas, QStringList{QStringLiteral("linha %1: ").arg(numero) + motivo});
        QCOMPARE(resultado.linhasRecusadas, 1);
    }

    // Empty fields after the last column, as spreadsheets leave them, are no reason to refuse.
    void colunasVaziasNoFim() {
        // Header and row both end in three empty fields. The three empty names in the header must
        // not be taken for a column that appears twice.
        const ImportacaoDeVagas::Resultado resultado =
            importar(QStringLiteral("id;nome;andar;tipo;ocupada;;;\r\na;Vaga 1;4;Electric;não;;;\r\n"));
        QCOMPARE(resultado.recusas, QStringList());
        QCOMPARE(resultado.edicoes.size(), 1);
        // The floor is the only difference: it was 1 in vagas().
        QCOMPARE(resultado.edicoes[0].floor(), 4);
    }

    // A file that refuses millions of rows keeps the first texts and counts them all.
    void muitasRecusas() {
        QByteArray csv("id,nome,andar,tipo,ocupada\n");
        for (int i = 0; i < 1500; ++i) {
            csv += "zz,x,1,Pcd,sim\n";
        }
        // A good row placed after all the refusals: the limit is on the texts kept, not on the
        // rows read.
        csv += "a,Nome novo,1,Electric,sim\n";
        const ImportacaoDeVagas::Resultado resultado = ImportacaoDeVagas::ler(csv, vagas());
        QCOMPARE(resultado.linhasRecusadas, 1500);
        QCOMPARE(resultado.recusas.size(), ImportacaoDeVagas::textosGuardados);
        QCOMPARE(resultado.recusas.last(),
                 QStringLiteral("linha 1.001: vaga \"zz\" não existe nesta localização"));
        // Only the occupancy changes in that row. The new name is ignored and counted as such, and
        // the change still goes through.
        QCOMPARE(resultado.linhasComNomeIgnorado, 1);
        QCOMPARE(resultado.vagasQueMudam, 1);
    }

    // Lines are counted as a spreadsheet shows them: a quoted field with line breaks is one.
    void numeroDaLinhaComoNaPlanilha() {
        const ImportacaoDeVagas::Resultado resultado = importar(QStringLiteral(
            "id,nome,andar,tipo,ocupada\n-d,\"Duas\r\nlinhas, e; vírgula\",3,@x,sim\n\nzz,x,1,Pcd,sim\n"));
        QCOMPARE(resultado.recusas,
                 QStringList{QStringLiteral("linha 4: vaga \"zz\" não existe nesta localização")});
        QCOMPARE(resultado.linhasSemMudanca, 1);
    }

    void arquivosRecusados_data() {
        QTest::addColumn<QByteArray>("arquivo");
        QTest::addColumn<QString>("motivo");
        // The advice that ends several of the messages below, the same wherever saving as CSV
        // would help.
        const QString comoCsv = QStringLiteral(
            "No Excel ou no LibreOffice, salve-a como CSV UTF-8 (separado por vírgula "
            "ou ponto e vírgula) e importe o CSV.");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("O arquivo está vazio.");
        // A line that holds only spaces is as blank as an empty one.
        QTest::newRow("only blank lines")
            << QByteArray("\r\n\r\n  \n") << QStringLiteral("O arquivo está vazio.");
        // The length is given because the bytes include NULs, and a constructor that takes a C
        // string would stop at the first. The start is enough to treat the content as a workbook,
        // so the message speaks of a zip and not of a CSV.
        QTest::newRow("zip cut short")
            << QByteArray("PK\x03\x04\x14\x00\x06\x00", 8)
            << QStringLiteral("O arquivo não é uma planilha .xlsx válida: o zip está danificado ou incompleto.");
        // ler receives no file name, so these first bytes alone have to tell the format.
        QTest::newRow("old xls")
            << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")
            << QStringLiteral("O arquivo é uma planilha do Excel antigo (.xls), que o programa não lê. ") +
                   comoCsv;
        // The literal is split because the E of "ELF" would otherwise be read as one more
        // hexadecimal digit of \x7f. The length keeps the NULs in the middle.
        QTest::newRow("binary")
            << QByteArray(
                   "\x7f"
                   "ELF\x02\x01\x01\x00\x00\xff\xfe\x80",
                   12)
            << QStringLiteral(
                   "O arquivo não é um CSV em UTF-8 (pode ser um arquivo binário ou um CSV em outra "
                   "codificação). ") +
                   comoCsv;
        // In Latin-1 the ã is the single byte E3, which in UTF-8 opens a sequence of three bytes.
        // The text is therefore not valid UTF-8, and it is refused instead of being read with
        // wrong letters.
        QTest::newRow("Latin-1")
            << QByteArray("id;nome;andar;tipo;ocupada\r\na;Vaga S\xe3o;1;Pcd;n\xe3o\r\n")
            << QStringLiteral(
                   "O arquivo não é um CSV em UTF-8 (pode ser um arquivo binário ou um CSV em outra "
                   "codificação). ") +
                   comoCsv;
        // The %1 takes the part about the missing columns, in the singular or the plural.
        const QString colunas = QStringLiteral(
            "O arquivo não é uma tabela de vagas: a primeira linha deve nomear as colunas id, "
            "nome, andar, tipo e ocupada, como na exportação (%1).");
        QTest::newRow("another table")
            << QByteArray("nome,preço\r\nBola,10\r\n")
            << colunas.arg(QStringLiteral("faltam as colunas id, andar, tipo, ocupada"));
        QTest::newRow("one column missing") << QByteArray("id,nome,andar,tipo\r\na,Vaga 1,1,Pcd\r\n")
                                            << colunas.arg(QStringLiteral("falta a coluna ocupada"));
        // A tab is not a separator, so the whole header is read as one field and no column is
        // found. The message lists four and leaves out nome, the one column whose values are not
        // imported.
        QTest::newRow("tab separated")
            << QByteArray("id\tnome\tandar\ttipo\tocupada\r\n")
            << colunas.arg(QStringLiteral("faltam as colunas id, andar, tipo, ocupada"));
        // NULs are valid UTF-8, so this content passes the check of the encoding and fails at the
        // header.
        QTest::newRow("NULs") << QByteArray(4096, '\0')
                              << colunas.arg(QStringLiteral("faltam as colunas id, andar, tipo, ocupada"));
        // Header names are compared without regard to case, so "Andar" repeats "andar". The
        // message uses the spelling of the export.
        QTest::newRow("a column twice")
            << QByteArray("id,andar,tipo,ocupada,Andar\r\n")
            << QStringLiteral("A coluna \"andar\" aparece duas vezes no cabeçalho.");
        // Three commas between the names and 5000 after them separate 5.004 fields.
        QTest::newRow("too many columns")
            << QByteArray("id,andar,tipo,ocupada") + QByteArray(5000, ',') + "\r\na,1,Pcd,sim\r\n"
            << QStringLiteral("O cabeçalho tem 5.004 colunas, mais que o limite de 1.000: o arquivo não é uma "
                              "tabela de vagas.");
        // The five columns are all there, and the sixth name runs on for a million characters to
        // the end of the file. Only the missing line break is left to complain about.
        QTest::newRow("header without a line end")
            << QByteArray("id,nome,andar,tipo,ocupada,") + QByteArray(1000000, 'x')
            << QStringLiteral("O cabeçalho não termina com uma quebra de linha: o arquivo tem só a primeira "
                              "linha, sem nenhuma vaga.");
        // The blank line after the header is not a row of data.
        QTest::newRow("header and no row")
            << QByteArray("id,nome,andar,tipo,ocupada\r\n\r\n")
            << QStringLiteral("O arquivo tem só o cabeçalho: nenhuma linha de vaga depois dele.");
        // The open quote takes in everything after it, line breaks included. The message names the
        // line where it opened, since the end of the file would not help to find it.
        QTest::newRow("unbalanced quotes")
            << QByteArray("id,nome,andar,tipo,ocupada\r\na,\"Vaga 1,1,Pcd,sim\r\nb,x,1,Pcd,sim\r\n")
            << QStringLiteral(
                   "Aspas abertas na linha 2 não se fecham até o fim do arquivo: o "
                   "arquivo não é uma tabela CSV válida.");
        QTest::newRow("unbalanced quotes in the header")
            << QByteArray("\"id,nome,andar,tipo,ocupada\r\n")
            << QStringLiteral(
                   "Aspas abertas na linha 1 não se fecham até o fim do "
                   "arquivo: o arquivo não é uma tabela CSV válida.");
        QByteArray grande = QByteArray("id,nome,andar,tipo,ocupada\r\n");
        // The header makes the file 28 bytes larger than the limit. The size in the message is
        // rounded up to 65, as 64 MB would not read as more than the limit.
        grande.append(ImportacaoDeVagas::tamanhoMaximo, 'a');
        QTest::newRow("over 64 MB")
            << grande << QStringLiteral("O arquivo tem 65 MB, mais que o limite de 64 MB de uma importação.");
    }

    void arquivosRecusados() {
        QFETCH(QByteArray, arquivo);
        QFETCH(QString, motivo);
        const ImportacaoDeVagas::Resultado resultado = ImportacaoDeVagas::ler(arquivo, vagas());
        QCOMPARE(resultado.recusaDoArquivo, motivo);
        // The same rule as for workbooks: a file refused as a whole is not read, and it leaves no
        // edits, no refused rows and no counts.
        QVERIFY(!resultado.lido());
        QCOMPARE(resultado.edicoes.size(), 0);
        QCOMPARE(resultado.recusas, QStringList());
        QCOMPARE(resultado.linhasSemMudanca + resultado.linhasRecusadas + resultado.vagasQueMudam, 0);
    }

    void planilhaPeloNome() {
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        // The folder is still empty, so there is no content to look at: the extension alone
        // decides, in capitals too, before the file is opened.
        const ImportacaoDeVagas::Resultado ods =
            ImportacaoDeVagas::lerArquivo(pasta.filePath(QStringLiteral("Vagas.ODS")), vagas());
        QVERIFY(ods.recusaDoArquivo.startsWith(
            QStringLiteral("O arquivo é uma planilha (.ods), que o programa "
                           "ainda não lê. ")));
        // The other way round: CSV content under an .xlsx name is treated as the workbook it
        // claims to be and refused, not quietly read as CSV.
        QFile csv(pasta.filePath(QStringLiteral("vagas.xlsx")));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write(VagasCsv::escrever(vagas(), nullptr, {}));
        csv.close();
        QCOMPARE(ImportacaoDeVagas::lerArquivo(csv.fileName(), vagas()).recusaDoArquivo,
                 QStringLiteral("O arquivo não é uma planilha .xlsx válida: não é um arquivo zip."));
        const ImportacaoDeVagas::Resultado ausente =
            ImportacaoDeVagas::lerArquivo(pasta.filePath(QStringLiteral("nada.csv")), vagas());
        // Only the opening is compared, because what follows can vary with the temporary folder
        // and the system.
        QVERIFY2(ausente.recusaDoArquivo.startsWith(QStringLiteral("Não foi possível abrir ")),
                 qPrintable(ausente.recusaDoArquivo));
    }

    // Whatever the bytes, reading ends with a result: random bytes, random bytes behind our
    // header, and our own file cut at every length.
    void bytesQuaisquer() {
        // A fixed seed gives the same bytes on every run, so a failure can be repeated.
        QRandomGenerator aleatorio(22);
        const QByteArray csv = VagasCsv::escrever(vagas(), nullptr, {});
        for (int vez = 0; vez < 300; ++vez) {
            // From 0 to 1999 bytes, left uninitialised because the loop below fills each one.
            QByteArray bytes(static_cast<qsizetype>(aleatorio.bounded(2000)), Qt::Uninitialized);
            for (char& c : bytes) {
                // Mostly characters that mean something to a CSV reader. The two bytes of ã are
                // drawn separately, so they often form invalid UTF-8. The literal has twelve
                // characters, and the bound of 13 takes in its terminating NUL as well; a change
                // to the literal has to change the bound.
                c = "a,;\"\r\n'=\xc3\xa3 1"[aleatorio.bounded(13)];
            }
            const ImportacaoDeVagas::Resultado a = ImportacaoDeVagas::ler(bytes, vagas());
            // The cut moves from nothing to almost the whole export, so it can fall inside the
            // header, a quoted field or a character. The multiplication comes first: vez / 300
            // alone would be 0 in integers.
            const ImportacaoDeVagas::Resultado b =
                ImportacaoDeVagas::ler(csv.left(csv.size() * vez / 300) + bytes, vagas());
            // Either the content was read or there are no edits; a refusal with edits would be a
            // contradiction.
            QVERIFY(a.lido() || a.edicoes.isEmpty());
            QVERIFY(b.lido() || b.edicoes.isEmpty());
            // A space that appears twice is refused the second time, so there cannot be more edits
            // than spaces.
            QVERIFY(b.edicoes.size() <= vagas().size());
        }
    }
};

// No widgets are involved, so the test runs without a display.
QTEST_GUILESS_MAIN(TstImportacaoDeVagas)
#include "tst_importacao_de_vagas.moc"
