// Finding and filtering the spaces of a location, the occupancy counts, and the CSV export.
#include "arquivos/VagasCsv.h"
#include "models/FiltroDeVagas.h"
#include "models/ResumoDeOcupacao.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

using Kind = ParkingSpaceKind::Kind;
using Status = FiltroDeVagas::Status;
// Lies outside the casts from Kind used here, so a table row can carry "no kind" in the same int
// column as a real kind. criterios() turns it back into an unset tipo.
constexpr int todos = -1;  // every kind

// Takes the floor last, while the ParkingSpaceModel constructor takes it second. Keep the swap in
// step with that constructor.
ParkingSpaceModel vaga(const QString& id, const QString& name, const QString& type, bool occupied, qint64 floor) {
    return ParkingSpaceModel(id, floor, name, occupied, type);
}

// Ten spaces over three floors, in the grid's order.
QList<ParkingSpaceModel> vagas() {
    // The expected ids and counts in the tests below are worked out by hand from this table, so
    // changing a row or its order changes them. The pairs differ in one respect on purpose of the
    // folding: d and e by accent and case, g and h by tilde. The type "electric" of h, in lower
    // case, counts as Kind::Other, as does "Moto" of f. Indexes are used too: 1 is b, 5 is f and 6
    // is g.
    return {
        vaga(QStringLiteral("a"), QStringLiteral("A-1001"), QStringLiteral("Electric"), false, 1),
        vaga(QStringLiteral("b"), QStringLiteral("B-1042"), QStringLiteral("Combustion"), true, 1),
        vaga(QStringLiteral("c"), QStringLiteral("b-1043"), QStringLiteral("Pcd"), false, 1),
        vaga(QStringLiteral("d"), QStringLiteral("Vaga 2001 Elétrica"), QStringLiteral("Electric"), true, 2),
        vaga(QStringLiteral("e"), QStringLiteral("Vaga 2002 ELETRICA"), QStringLiteral("Electric"), false, 2),
        vaga(QStringLiteral("f"), QStringLiteral("Vaga 2003 Moto"), QStringLiteral("Moto"), false, 2),
        vaga(QStringLiteral("g"), QStringLiteral("Vaga 3001 São João"), QStringLiteral("Combustion"), true, -1),
        vaga(QStringLiteral("h"), QStringLiteral("Vaga 3002 Sao Joao"), QStringLiteral("electric"), false, -1),
        vaga(QStringLiteral("i"), QStringLiteral("Coberta"), QStringLiteral("Pcd"), true, -1),
        vaga(QStringLiteral("j"), QStringLiteral("Cobertura Çà"), QStringLiteral("Combustion"), false, -1),
    };
}

// The ids of the spaces of `list` that pass every criterion of `filtro`, in list order.
QString idsOf(const QList<ParkingSpaceModel>& list, const FiltroDeVagas& filtro) {
    QString ids;
    for (qsizetype i = 0; i < list.size(); ++i) {
        // The text is tested by position and the other criteria by value, so `list` must hold the
        // same spaces in the same order as the list last given to setNomes(). With a different
        // list, nomeAceito(i) would answer for another name.
        if (filtro.nomeAceito(i) && filtro.aceitaSemTexto(list.at(i))) {
            ids += list.at(i).id();
        }
    }
    return ids;
}

FiltroDeVagas::Criterios criterios(const QString& texto, int tipo = todos, Status status = Status::Todos,
                                   std::optional<qint64> andar = std::nullopt) {
    FiltroDeVagas::Criterios c;
    c.texto = texto;
    if (tipo != todos) {
        c.tipo = Kind(tipo);
    }
    c.status = status;
    c.andar = andar;
    return c;
}

// Names of every sort, ids "a" to "q": accents, case, empty names, combining marks, Greek,
// CJK, a character beyond the BMP.
QList<ParkingSpaceModel> nomesVariados() {
    // Both a null name (e) and an empty one (o) are here, and no search in buscasVariadas()
    // expects either. The name of l spells its accent as e plus a combining mark, while the search
    // "éu" uses the single character, so the two spellings have to fold alike.
    const QStringList nomes{QStringLiteral("A-1001"),
                            QStringLiteral("b-1043"),
                            QStringLiteral("Vaga 2001 Elétrica"),
                            QStringLiteral("VAGA 2002 ELETRICA"),
                            QString(),
                            QStringLiteral("São João"),
                            QStringLiteral("Sao Joao"),
                            QStringLiteral("Cobertura Çà"),
                            QStringLiteral("Straße 5"),
                            QStringLiteral("ΣΊΣΥΦΟΣ"),
                            QStringLiteral("σίσυφος"),
                            QStringLiteral("Ve\u0301u"),
                            QStringLiteral("駐車場 3"),
                            QStringLiteral("\U0001F697 Moto"),
                            QStringLiteral(""),
                            QStringLiteral("Ñandú"),
                            QStringLiteral("ÅNGSTRÖM 10")};
    QList<ParkingSpaceModel> list;
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        // The id follows from the position: index 0 gives "a" and index 16 gives "q". Past 26
        // names the ids would leave the letters. The spaces are all free, Pcd and on floor 0, so a
        // filter on Status::Livre drops none of them and only the text decides.
        list.append(vaga(QString(QChar(char16_t(u'a' + i))), nomes.at(i), QStringLiteral("Pcd"), false, 0));
    }
    return list;
}

// Texts searched among nomesVariados(), with the ids of the names that hold them.
const std::vector<std::pair<QString, QString>>& buscasVariadas() {
    // Ids are in list order, as idsOf() joins them. "ça" is expected in c and d as well as h,
    // because it folds to the "ca" that ends "Elétrica". "σίσυφος" ends in the final form of sigma
    // and must still find the capitals of j. "0" finds q through "10", but "1" leaves out d, whose
    // number is 2002.
    static const std::vector<std::pair<QString, QString>> buscas{
        {QStringLiteral("a"), QStringLiteral("acdfghipq")},
        {QStringLiteral("ELÉTRICA"), QStringLiteral("cd")},
        {QStringLiteral("são"), QStringLiteral("fg")},
        {QStringLiteral("ça"), QStringLiteral("cdh")},
        {QStringLiteral("σίσυφος"), QStringLiteral("jk")},
        {QStringLiteral("éu"), QStringLiteral("l")},
        {QStringLiteral("駐車"), QStringLiteral("m")},
        {QStringLiteral("\U0001F697"), QStringLiteral("n")},
        {QStringLiteral("NANDU"), QStringLiteral("p")},
        {QStringLiteral("ström 1"), QStringLiteral("q")},
        {QStringLiteral("0"), QStringLiteral("abcdq")},
        {QStringLiteral(" "), QStringLiteral("cdfghimnq")},
        {QStringLiteral("ß"), QStringLiteral("i")},
        {QStringLiteral("zzz"), QString()},
        {QStringLiteral("1"), QStringLiteral("abcq")},
    };
    return buscas;
}

// The ids of the spaces of `list` whose names hold `texto`, each name folded on its own.
QString idsQueContem(const QList<ParkingSpaceModel>& list, const QString& texto) {
    const QString agulha = FiltroDeVagas::dobrar(texto);
    QString ids;
    for (const ParkingSpaceModel& v : list) {
        if (FiltroDeVagas::dobrar(v.name()).contains(agulha)) {
            ids += v.id();
        }
    }
    return ids;
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name without the ending. The tests share no members: each builds its own lists
// and filters, so they can run alone or in any order.
class TstFiltroDeVagas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filter_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("andar");  // 99: any floor
        QTest::addColumn<QString>("ids");
        // Kind and Status travel as int because the columns are declared as int. QFETCH needs the
        // same names and types as addColumn, so both ends change together.
        auto row = [](const char* tag, const QString& texto, int tipo, Status status, int andar, const char* ids) {
            QTest::newRow(tag) << texto << int(tipo) << int(status) << andar << QString::fromLatin1(ids);
        };
        // A null text means no text criterion. The row with a single space shows the difference:
        // it is a search, and it leaves out a, b, c and i, whose names have no space.
        const QString nada;
        row("nothing set: all", nada, todos, Status::Todos, 99, "abcdefghij");
        row("exact name", QStringLiteral("B-1042"), todos, Status::Todos, 99, "b");
        row("part of names, any case", QStringLiteral("b-104"), todos, Status::Todos, 99, "bc");
        row("without accents finds accents", QStringLiteral("eletrica"), todos, Status::Todos, 99, "de");
        row("with accents finds without", QStringLiteral("ELÉTRICA"), todos, Status::Todos, 99, "de");
        row("tilde and cedilla", QStringLiteral("sao joão"), todos, Status::Todos, 99, "gh");
        row("cedilla and grave folded", QStringLiteral("URA CA"), todos, Status::Todos, 99, "j");
        row("no match", QStringLiteral("zzz"), todos, Status::Todos, 99, "");
        row("blank text is a text", QStringLiteral(" "), todos, Status::Todos, 99, "defghj");
        // h is left out here because its type is "electric", and it turns up under "other kinds"
        // with f.
        row("kind Electric (exact case)", nada, int(Kind::Electric), Status::Todos, 99, "ade");
        row("kind Combustion", nada, int(Kind::Combustion), Status::Todos, 99, "bgj");
        row("kind Pcd", nada, int(Kind::Pcd), Status::Todos, 99, "ci");
        row("other kinds", nada, int(Kind::Other), Status::Todos, 99, "fh");
        row("free", nada, todos, Status::Livre, 99, "acefhj");
        row("occupied", nada, todos, Status::Ocupada, 99, "bdgi");
        row("floor 2", nada, todos, Status::Todos, 2, "def");
        row("negative floor", nada, todos, Status::Todos, -1, "ghij");
        row("absent floor", nada, todos, Status::Todos, 7, "");
        row("text + kind", QStringLiteral("vaga"), int(Kind::Electric), Status::Todos, 99, "de");
        row("text + kind + status", QStringLiteral("vaga"), int(Kind::Electric), Status::Livre, 99, "e");
        row("kind + status + floor", nada, int(Kind::Combustion), Status::Ocupada, -1, "g");
        // Each criterion is met by i: "COBERT" leaves i and j, and Pcd then drops j, which is
        // Combustion.
        row("all four", QStringLiteral("COBERT"), int(Kind::Pcd), Status::Ocupada, -1, "i");
    }

    void filter() {
        QFETCH(QString, texto);
        QFETCH(int, tipo);
        QFETCH(int, status);
        QFETCH(int, andar);
        QFETCH(QString, ids);
        const QList<ParkingSpaceModel> list = vagas();
        FiltroDeVagas filtro;
        filtro.setNomes(&list);
        filtro.setCriterios(criterios(texto, tipo, Status(status),
                                      andar == 99 ? std::nullopt : std::optional<qint64>(andar)));
        QCOMPARE(filtro.ativo(), !(texto.isEmpty() && tipo == todos && status == 0 && andar == 99));
        QCOMPARE(idsOf(list, filtro), ids);
        for (qsizetype i = 0; i < list.size(); ++i) {
            // aceita() takes the space alone, without its position, and has to agree with the path
            // by index that idsOf() uses.
            QCOMPARE(filtro.aceita(list.at(i)), ids.contains(list.at(i).id()));
        }
        // Clearing the criteria must bring back the whole list without another setNomes(),
        // whatever the row had narrowed it to.
        filtro.setCriterios(FiltroDeVagas::Criterios());
        QVERIFY(!filtro.ativo());
        QCOMPARE(idsOf(list, filtro), QStringLiteral("abcdefghij"));
    }

    // Typing narrows from the previous result; deleting and changing other criteria widen
    // again; emptying the box and typing again starts over ("V", Backspace, "V"). Every step
    // equals a filtering from scratch.
    void typingAndDeletingGiveTheSameAsFromScratch() {
        const QList<ParkingSpaceModel> list = vagas();
        FiltroDeVagas filtro;
        filtro.setNomes(&list);
        // "v" to "va" extends the text and can only narrow. "vaga 30" to "vaga 3" shortens it, and
        // "aga" drops characters at both ends, so names outside the last result may match again:
        // "vaga 3" finds g and h, while "aga" finds d to h. "1" shares nothing with "aga" and
        // needs a new start.
        const QStringList steps{QStringLiteral("v"), QString(), QStringLiteral("v"), QStringLiteral("va"),
                                QStringLiteral("vaga 3"), QStringLiteral("vaga 30"), QStringLiteral("vaga 3"),
                                QStringLiteral("aga"), QStringLiteral("1"), QStringLiteral("10"),
                                QStringLiteral("104"), QString(), QStringLiteral("1")};
        Status status = Status::Todos;
        for (const QString& text : steps) {
            if (text == QStringLiteral("10")) {
                // The status changes in the same step in which the text grows from "1" to "10",
                // and stays for the steps after it. "10" is in the names of a, b and c, and b is
                // occupied, so a and c remain. The last "1" gives a and c too, since d and g are
                // occupied.
                status = Status::Livre;
            }
            filtro.setCriterios(criterios(text, todos, status));
            // A new filter has no earlier result to narrow from, so it shows what the long-lived
            // one should hold after this step.
            FiltroDeVagas fresh;
            fresh.setNomes(&list);
            fresh.setCriterios(criterios(text, todos, status));
            QCOMPARE(idsOf(list, filtro), idsOf(list, fresh));
        }
    }

    // The names folded a slice at a time, whatever the slice, find what they find folded at
    // once.
    void foldedInSlicesFindsTheSameAsAtOnce_data() {
        QTest::addColumn<int>("porVez");
        // The list has 17 names, so 16 leaves one name for a second slice, 17 fits exactly, and
        // 1000 asks for more than there is.
        for (const int porVez : {1, 2, 3, 7, 16, 17, 1000}) {
            QTest::addRow("%d a time", porVez) << porVez;
        }
    }

    void foldedInSlicesFindsTheSameAsAtOnce() {
        QFETCH(int, porVez);
        const QList<ParkingSpaceModel> list = nomesVariados();
        FiltroDeVagas filtro;
        filtro.setNomes(&list);
        // With no text set, setNomes() leaves the folding undone, which gives the slices something
        // to do.
        QVERIFY(!filtro.nomesDobrados());
        // Starts at 1 because the call that returns true ends the loop without passing through its
        // body.
        int fatias = 1;
        while (!filtro.dobrarMais(porVez)) {
            QVERIFY(!filtro.nomesDobrados());
            ++fatias;
        }
        // The division rounds up: 17 names at 7 a time give (17 + 6) / 7 = 3 slices, of 7, 7 and
        // 3.
        QCOMPARE(fatias, (int(list.size()) + porVez - 1) / porVez);
        QVERIFY(filtro.nomesDobrados());
        // Asking for more once everything is folded is harmless and still answers true.
        QVERIFY(filtro.dobrarMais(porVez));
        for (const auto& [texto, ids] : buscasVariadas()) {
            filtro.setCriterios(criterios(texto));
            QVERIFY2(idsOf(list, filtro) == ids, qPrintable(texto));
            FiltroDeVagas deUmaVez;
            deUmaVez.setNomes(&list);
            deUmaVez.setCriterios(criterios(texto));
            QCOMPARE(idsOf(list, deUmaVez), ids);
            // Three ways must agree on the ids written by hand: folded in slices, folded by the
            // search itself, and folded name by name.
            QCOMPARE(idsQueContem(list, texto), ids);
        }
    }

    // A search that comes before the last slice folds the rest at once: whatever was folded
    // before it, it finds what a search on names folded at once finds, and so do the texts
    // typed after it.
    void aSearchBeforeTheLastSliceFoldsTheRest() {
        const QList<ParkingSpaceModel> list = nomesVariados();
        // "ao" narrows "a" to f and g. "o" then has to find h, n and q again, which "ao" had
        // dropped. The empty text comes between two unrelated searches.
        const QStringList digitados{QStringLiteral("a"), QStringLiteral("ao"), QStringLiteral("o"), QString(),
                                    QStringLiteral("0"), QStringLiteral("10")};
        // Covers each possible state at the moment of the search, from nothing folded to all 17
        // names folded.
        for (qsizetype dobradas = 0; dobradas <= list.size(); ++dobradas) {
            FiltroDeVagas filtro;
            filtro.setNomes(&list);
            if (dobradas > 0) {
                // dobrarMais() answers true only when this slice reaches the end of the list, so
                // only in the last round.
                QCOMPARE(filtro.dobrarMais(dobradas), dobradas == list.size());
            }
            QCOMPARE(filtro.nomesDobrados(), dobradas == list.size());
            for (const QString& texto : digitados) {
                // Every space here is free, so Livre removes nothing, but it keeps a criterion set
                // even when the text is empty.
                filtro.setCriterios(criterios(texto, todos, Status::Livre));
                // A text forces the folding to finish inside setCriterios(). An empty text needs
                // no folded names, so it may leave the rest undone.
                QVERIFY(filtro.nomesDobrados() || texto.isEmpty());
                const QString esperados = texto.isEmpty() ? QStringLiteral("abcdefghijklmnopq") : idsQueContem(list, texto);
                QVERIFY2(idsOf(list, filtro) == esperados, qPrintable(QStringLiteral("%1 folded, then \"%2\"").arg(dobradas).arg(texto)));
            }
            // Nothing is left to fold after the searches, so the smallest slice already reports
            // the end.
            QVERIFY(filtro.dobrarMais(1));
        }
    }

    // A new list, while the last one is being folded or after, is folded from its start:
    // longer, shorter, far shorter (the buffers let go), none; with a text set, the new list
    // is searched at once.
    void aNewListIsFoldedFromItsStart() {
        const QList<ParkingSpaceModel> variados = nomesVariados();
        QList<ParkingSpaceModel> longa;
        for (int i = 0; i < 1000; ++i) {
            // The numbers run against the ids: L0 is "Vaga 999 Ç" and L999 is "Vaga 0 Ç". Folded
            // names left over from another list would therefore give wrong ids.
            longa.append(vaga(QStringLiteral("L%1").arg(i), QStringLiteral("Vaga %1 Ç").arg(999 - i), QStringLiteral("Pcd"), false, 0));
        }
        // L500 to L502, named with 499, 498 and 497. None holds a 5, so the searches with the text
        // "5" expect nothing here, and any hit would come from a previous list.
        const QList<ParkingSpaceModel> curta = longa.mid(500, 3);
        // The null pointer stands for no list at all. variados, longa and curta each come back
        // after a different list, so both growth and shrinkage are covered. They are passed by
        // address and live until the end of the test, longer than the filters.
        const std::vector<const QList<ParkingSpaceModel>*> listas{&variados, &longa, &variados, &curta, &longa, nullptr,
                                                                  &curta, &variados};
        const QStringList textos{QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("9 ç"), QStringLiteral("ΣΊ")};
        for (const bool comTexto : {false, true}) {
            FiltroDeVagas filtro;
            if (comTexto) {
                // Set before any list arrives, so this also covers criteria that come before the
                // names.
                filtro.setCriterios(criterios(QStringLiteral("5")));
            }
            for (size_t k = 0; k < listas.size(); ++k) {
                const QList<ParkingSpaceModel>* lista = listas[k];
                filtro.setNomes(lista);
                // Stands in for the null pointer, so that the loops and comparisons below run over
                // zero spaces. It must live as long as the reference `nomes`.
                const QList<ParkingSpaceModel> vazia;
                const QList<ParkingSpaceModel>& nomes = lista ? *lista : vazia;
                // A text makes setNomes() fold everything at once. Without one, only an empty or
                // missing list has nothing left to fold.
                QCOMPARE(filtro.nomesDobrados(), comTexto || nomes.isEmpty());
                if (comTexto) {
                    QCOMPARE(idsOf(nomes, filtro), idsQueContem(nomes, QStringLiteral("5")));
                }
                // Part of it folded, then the next list comes (or, for the last, a search).
                filtro.dobrarMais(qsizetype(k % 3 + 1));
                if (k + 1 < listas.size()) {
                    continue;
                }
                for (const QString& texto : textos) {
                    filtro.setCriterios(criterios(texto));
                    // On the last list, without a text set before, the first of these searches
                    // starts with 2 of the 17 names folded.
                    QCOMPARE(idsOf(nomes, filtro), idsQueContem(nomes, texto));
                }
            }
        }
        // Each list once more, folded to its end in slices before the search.
        FiltroDeVagas filtro;
        for (const QList<ParkingSpaceModel>* lista : listas) {
            if (!lista) {
                continue;
            }
            // Has to come before setNomes(): the previous round leaves "ΣΊ" as the text, and with
            // a text set the new list would be folded at once, leaving nothing for the slices.
            filtro.setCriterios(FiltroDeVagas::Criterios());
            filtro.setNomes(lista);
            // The work is in the condition. For longa it takes 143 calls, since 1000 / 7 rounds up
            // to 143; for curta a single one.
            while (!filtro.dobrarMais(7)) {
            }
            for (const QString& texto : textos) {
                filtro.setCriterios(criterios(texto));
                QCOMPARE(idsOf(*lista, filtro), idsQueContem(*lista, texto));
            }
        }
    }

    void occupancyCounts() {
        QList<ParkingSpaceModel> list = vagas();
        ResumoDeOcupacao resumo;
        for (const ParkingSpaceModel& v : std::as_const(list)) {
            resumo.adicionar(v);
        }
        // By hand: b, d, g and i are occupied. Other holds f and h, whose types are "Moto" and
        // "electric".
        QCOMPARE(resumo.total(), 10);
        QCOMPARE(resumo.ocupadas(), 4);
        QCOMPARE(resumo.livres(), 6);
        QCOMPARE(resumo.porTipo(Kind::Electric), 3);
        QCOMPARE(resumo.porTipo(Kind::Combustion), 3);
        QCOMPARE(resumo.porTipo(Kind::Pcd), 2);
        QCOMPARE(resumo.porTipo(Kind::Other), 2);
        // The keys come in ascending order, with the negative floor first, though the list starts
        // on floor 1.
        QCOMPARE(resumo.andares().keys(), (QList<qint64>{-1, 1, 2}));

        // The only space of a new floor, then it leaves it.
        const ParkingSpaceModel moved = vaga(QStringLiteral("f"), QStringLiteral("Vaga 2003 Moto"),
                                             QStringLiteral("Pcd"), true, 9);
        // The old space is taken out and the new one put in, so the first argument must be the
        // space as it was counted. Here f changes kind, status and floor at once, and each count
        // has to follow.
        resumo.substituir(list.at(5), moved);
        QCOMPARE(resumo.ocupadas(), 5);
        QCOMPARE(resumo.porTipo(Kind::Other), 1);
        QCOMPARE(resumo.porTipo(Kind::Pcd), 3);
        QCOMPARE(resumo.andares().keys(), (QList<qint64>{-1, 1, 2, 9}));
        resumo.substituir(moved, list.at(5));
        // Floor 9 loses its last space and its key must go, not stay with a count of zero.
        QCOMPARE(resumo.andares().keys(), (QList<qint64>{-1, 1, 2}));
        QCOMPARE(resumo.andares().value(2), 3);
    }

    void csvFields_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QByteArray>("campo");
        // The bytes are compared, not the text, so the encoding is part of what is tested.
        QTest::newRow("plain") << QStringLiteral("Vaga 1") << QByteArray("Vaga 1");
        QTest::newRow("accents in UTF-8") << QStringLiteral("São") << QByteArray("S\xc3\xa3o");
        QTest::newRow("comma") << QStringLiteral("A,B") << QByteArray("\"A,B\"");
        // Inner quotes are doubled and the field is wrapped in quotes: A "B" becomes "A ""B""".
        QTest::newRow("quote") << QStringLiteral("A \"B\"") << QByteArray("\"A \"\"B\"\"\"");
        QTest::newRow("line break") << QStringLiteral("A\nB") << QByteArray("\"A\nB\"");
        QTest::newRow("formula =") << QStringLiteral("=1+1") << QByteArray("'=1+1");
        QTest::newRow("formula +") << QStringLiteral("+55 11") << QByteArray("'+55 11");
        QTest::newRow("formula -") << QStringLiteral("-2+3") << QByteArray("'-2+3");
        QTest::newRow("formula @") << QStringLiteral("@SUM(A1)") << QByteArray("'@SUM(A1)");
        // The apostrophe goes in first and the quoting comes after, so it ends up inside the
        // quotes. The other way round, the field would not start with a quote and its comma would
        // split it.
        QTest::newRow("formula with comma") << QStringLiteral("=HYPERLINK(\"x\",1)")
                                            << QByteArray("\"'=HYPERLINK(\"\"x\"\",1)\"");
        // A tab at the start gets the apostrophe but no quotes.
        QTest::newRow("leading tab") << QStringLiteral("\tX") << QByteArray("'\tX");
        QTest::newRow("empty") << QString() << QByteArray();
        // Only the first character matters, so an equals sign further on changes nothing.
        QTest::newRow("sign inside") << QStringLiteral("A=1") << QByteArray("A=1");
    }

    void csvFields() {
        QFETCH(QString, texto);
        QFETCH(QByteArray, campo);
        QCOMPARE(VagasCsv::campo(texto), campo);
    }

    void csvFileWithTheShownSpaces() {
        const QList<ParkingSpaceModel> list = vagas();
        // Positions in the list, not ids: 1 is b and 6 is g.
        const std::vector<int> shown{1, 6};
        // The callback decides the last column by id, so only g is pending.
        const QByteArray csv = VagasCsv::escrever(list, &shown, [](const QString& id) { return id == QStringLiteral("g"); });
        // Pins the whole format: the header, CRLF after every row including the last, sim and não
        // in UTF-8, and no byte order mark. The floor -1 is a number and gets no apostrophe,
        // unlike a text that starts with a minus sign.
        QCOMPARE(csv, QByteArray("id,nome,andar,tipo,ocupada,pendente\r\n"
                                 "b,B-1042,1,Combustion,sim,n\xc3\xa3o\r\n"
                                 "g,Vaga 3001 S\xc3\xa3o Jo\xc3\xa3o,-1,Combustion,sim,sim\r\n"));
    }

    // Python's csv module, a standard reader, gives back every value as it was (names that
    // began like a formula with their leading apostrophe).
    void csvRoundTripWithAStandardReader() {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        // Without python3 the test fails; it isn't skipped.
        QVERIFY2(!python.isEmpty(), "python3 is needed for this test");
        QList<ParkingSpaceModel> list = vagas();
        // The added spaces put the awkward values in each text column: a comma in an id, quotes in
        // a type, a line break inside a name, an empty type, and the lowest floor a qint64 can
        // hold.
        list.append(vaga(QStringLiteral("k,1"), QStringLiteral("=HYPERLINK(\"http://x\";\"y\")"),
                         QStringLiteral("Tipo \"novo\""), true, -3));
        list.append(vaga(QStringLiteral("l"), QStringLiteral("Duas\r\nlinhas, e vírgula"), QStringLiteral("@x"), false,
                         0));
        list.append(vaga(QStringLiteral("m"), QStringLiteral("Emoji \U0001F697 e ñ"), QString(), false,
                         std::numeric_limits<qint64>::min()));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("vagas.csv")));
        // Opened without QIODevice::Text, so the CRLFs reach the disk as written on every
        // platform.
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A null pointer in place of the shown positions means every space is written.
        file.write(VagasCsv::escrever(list, nullptr, [](const QString& id) { return id == QStringLiteral("l"); }));
        // Closing flushes the buffered bytes before the other process opens the file.
        file.close();

        QProcess reader;
        reader.start(python, {QStringLiteral("-c"),
                              QStringLiteral("import csv, json, sys\n"
                                             "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                             "    print(json.dumps(list(csv.reader(f))))\n"),
                              file.fileName()});
        QVERIFY(reader.waitForFinished(20000));
        QCOMPARE(reader.exitCode(), 0);
        const QJsonArray rows = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
        // One row more than the spaces, for the header. A line break that split a row would show
        // here, and so would unreadable output, which gives an empty array.
        QCOMPARE(rows.size(), list.size() + 1);
        QCOMPARE(rows.at(0).toVariant().toStringList(),
                 (QStringList{QStringLiteral("id"), QStringLiteral("nome"), QStringLiteral("andar"), QStringLiteral("tipo"),
                              QStringLiteral("ocupada"), QStringLiteral("pendente")}));
        // Repeats the apostrophe rule on the expected side. It is applied to id, name and type but
        // not to the floor, so -3 is expected as "-3", while the type "@x" is expected as "'@x".
        auto neutral = [](const QString& text) {
            static const QString formula = QStringLiteral("=+-@\t\r");
            return !text.isEmpty() && formula.contains(text.at(0)) ? QStringLiteral("'") + text : text;
        };
        for (qsizetype i = 0; i < list.size(); ++i) {
            const ParkingSpaceModel& v = list.at(i);
            // Row 0 is the header, so space i is in row i + 1.
            const QStringList row = rows.at(i + 1).toVariant().toStringList();
            QCOMPARE(row, (QStringList{neutral(v.id()), neutral(v.name()), QString::number(v.floor()), neutral(v.type()),
                                       v.isOccupied() ? QStringLiteral("sim") : QStringLiteral("não"),
                                       v.id() == QStringLiteral("l") ? QStringLiteral("sim") : QStringLiteral("não")}));
        }
    }
};

// Supplies main(). The moc file is included after it because a class with Q_OBJECT declared in a
// .cpp needs its generated code in the same file.
QTEST_MAIN(TstFiltroDeVagas)
#include "tst_filtro_de_vagas.moc"
