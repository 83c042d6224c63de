#include "models/HistoricoDeAlteracoes.h"
#include "models/VagasModel.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <optional>

// Undo and redo of the pending edits, as a table of steps against the spaces model. Four
// spaces, s1 to s4, all on floor 1; a step changes floors only. Each row's steps are words:
//   e1:5    edit s1 to floor 5        l123:9  one edit of s1, s2 and s3 to floor 9
//   d1      discard the edits of s1   D       discard every edit
//   m2, v2  for s2 in conflict: "Manter minha alteração", "Usar o valor da API"
//   c2:3    a read finds s2 on floor 3 (another person's change)
//   s       the oldest pending entry goes out to the API (its request is on its way)
//   a       the API accepts the entry on its way (else the oldest pending one)
//   n       the entry on its way got no answer (the API may hold it)
//   u, r    undo, redo
// A step is named by its word ("Desfazer: e1:5"). What the grid shows is written space by
// space: the floor, "*" when pending, "!" when in conflict.
namespace {

const QStringList ids{QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3"), QStringLiteral("s4")};

ParkingSpaceModel vaga(const QString& id, qint64 andar) {
    return ParkingSpaceModel(id, andar, QStringLiteral("Vaga ") + id.mid(1), false, QStringLiteral("Electric"));
}

QList<ParkingSpaceModel> naApi(const QList<qint64>& andares) {
    QList<ParkingSpaceModel> lista;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        lista.append(vaga(ids.at(i), andares.at(i)));
    }
    return lista;
}

QString mostra(const VagasModel& vagas) {
    QStringList partes;
    for (int linha = 0; linha < vagas.rowCount(); ++linha) {
        const QModelIndex celula = vagas.index(linha);
        QString parte = QString::number(celula.data(VagasModel::AndarRole).toLongLong());
        if (celula.data(VagasModel::PendenteRole).toBool()) {
            parte += u'*';
        }
        if (!celula.data(VagasModel::ConflitoRole).toString().isNull()) {
            parte += u'!';
        }
        partes.append(parte);
    }
    return partes.join(u' ');
}

}  // namespace

class TstHistoricoDeAlteracoes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void passos_data() {
        QTest::addColumn<QString>("passos");
        QTest::addColumn<QString>("mostra");
        QTest::addColumn<QString>("desfazer");
        QTest::addColumn<QString>("refazer");

        QTest::newRow("nothing done") << "" << "1 1 1 1" << "Nada a desfazer" << "Nada a refazer";
        QTest::newRow("an edit undone: no pending edit")
            << "e1:5 u" << "1 1 1 1" << "Nada a desfazer" << "Refazer: e1:5";
        QTest::newRow("and redone") << "e1:5 u r" << "5* 1 1 1" << "Desfazer: e1:5" << "Nada a refazer";
        QTest::newRow("undo gives back the previous pending value")
            << "e1:5 e1:6 u" << "5* 1 1 1" << "Desfazer: e1:5" << "Refazer: e1:6";
        QTest::newRow("a bulk edit is one step") << "e1:5 l123:9 u" << "5* 1 1 1" << "Desfazer: e1:5" << "Refazer: l123:9";
        QTest::newRow("a bulk edit redone") << "l123:9 u r" << "9* 9* 9* 1" << "Desfazer: l123:9" << "Nada a refazer";
        QTest::newRow("discarding one space undone")
            << "e1:5 e2:6 d1 u" << "5* 6* 1 1" << "Desfazer: e2:6" << "Refazer: d1";
        QTest::newRow("discarding all undone, edits in their order")
            << "e1:5 e2:6 e1:7 D u" << "7* 6* 1 1" << "Desfazer: e1:7" << "Refazer: D";
        QTest::newRow("discarding all redone") << "e1:5 e2:6 D u r" << "1 1 1 1" << "Desfazer: D" << "Nada a refazer";
        QTest::newRow("a new step drops what could be redone")
            << "e1:5 u e2:6" << "1 6* 1 1" << "Desfazer: e2:6" << "Nada a refazer";
        QTest::newRow("undo and redo with nothing to do change nothing")
            << "u r e1:5 r u u" << "1 1 1 1" << "Nada a desfazer" << "Refazer: e1:5";

        // Sending is not undone.
        QTest::newRow("an accepted edit cannot be undone") << "e1:5 s a" << "5 1 1 1" << "Nada a desfazer" << "Nada a refazer";
        QTest::newRow("nor one whose request got no answer")
            << "e1:5 s n" << "5* 1 1 1" << "Nada a desfazer" << "Nada a refazer";
        QTest::newRow("a step after the acceptance can")
            << "e1:5 s a e2:6 u" << "5 1 1 1" << "Nada a desfazer" << "Refazer: e2:6";
        QTest::newRow("a step made while an older edit was on its way stays open")
            << "e1:5 s e2:6 a u" << "5 1 1 1" << "Nada a desfazer" << "Refazer: e2:6";
        QTest::newRow("an accepted entry never comes back as pending")
            << "e1:5 s e1:6 a u" << "5 1 1 1" << "Nada a desfazer" << "Refazer: e1:6";
        QTest::newRow("nor after its discard is undone")
            << "e1:5 s d1 a u" << "5 1 1 1" << "Nada a desfazer" << "Refazer: d1";
        QTest::newRow("an edit undone while on its way and accepted stays in the API")
            << "e1:5 s u a r" << "5 1 1 1" << "Nada a desfazer" << "Nada a refazer";
        QTest::newRow("the steps before an acceptance are settled, later ones not")
            << "e1:5 e2:6 s a e3:7 u" << "5 6* 1 1" << "Desfazer: e2:6" << "Refazer: e3:7";
        QTest::newRow("a step undone while on its way and accepted is settled when redone")
            << "e1:5 e2:6 s u u a r r" << "5 6* 1 1" << "Desfazer: e2:6" << "Nada a refazer";

        // Conflicts.
        QTest::newRow("a conflict kept, undone") << "e2:5 c2:3 m2 u" << "1 5*! 1 1" << "Desfazer: e2:5" << "Refazer: m2";
        QTest::newRow("a conflict kept") << "e2:5 c2:3 m2" << "1 5* 1 1" << "Desfazer: m2" << "Nada a refazer";
        QTest::newRow("the API's value taken, undone")
            << "e2:5 c2:3 v2 u" << "1 5*! 1 1" << "Desfazer: e2:5" << "Refazer: v2";
        QTest::newRow("the API's value taken") << "e2:5 c2:3 v2" << "1 3 1 1" << "Desfazer: v2" << "Nada a refazer";
        QTest::newRow("a redone edit meets the read made since it was undone")
            << "e2:5 u c2:3 r" << "1 5*! 1 1" << "Desfazer: e2:5" << "Nada a refazer";
        QTest::newRow("an undone edit meets the read made since")
            << "e2:5 e2:6 c2:3 m2 u u" << "1 5*! 1 1" << "Desfazer: e2:5" << "Refazer: e2:6";
    }

    void passos() {
        QFETCH(QString, passos);
        VagasModel vagas;
        QAbstractItemModelTester tester(&vagas, QAbstractItemModelTester::FailureReportingMode::QtTest);
        HistoricoDeAlteracoes historico(&vagas);
        QList<qint64> andares{1, 1, 1, 1};
        vagas.carregar(naApi(andares));
        // The entry on its way, as it was sent (it may leave the list before its answer).
        std::optional<std::pair<quint64, ParkingSpaceModel>> aCaminho;
        const auto editar = [&](const QString& passo, const QString& quais, qint64 andar) {
            QStringList escolhidas;
            QList<ParkingSpaceModel> edicoes;
            for (const QChar c : quais) {
                escolhidas.append(QStringLiteral("s") + c);
                edicoes.append(vaga(escolhidas.last(), andar));
            }
            historico.fazer(passo, escolhidas, [&] { vagas.editar(edicoes); });
        };
        for (const QString& passo : passos.split(u' ', Qt::SkipEmptyParts)) {
            const QString id = QStringLiteral("s") + passo.mid(1, 1);
            const QStringList partes = passo.mid(1).split(u':');
            switch (passo.at(0).unicode()) {
            case 'e':
            case 'l':
                editar(passo, partes.at(0), partes.at(1).toLongLong());
                break;
            case 'd':
                historico.fazer(passo, {id}, [&] { vagas.descartar(id); });
                break;
            case 'D':
                historico.fazer(passo, vagas.pendentes().ids(), [&] { vagas.descartar(); });
                break;
            case 'm':
                historico.fazer(passo, {id}, [&] { vagas.manter({id}); });
                break;
            case 'v':
                historico.fazer(passo, {id}, [&] { vagas.usarValorDaApi({id}); });
                break;
            case 'c': {
                andares[ids.indexOf(id)] = partes.at(1).toLongLong();
                vagas.atualizar(naApi(andares), vagas.comecarCarga());
                break;
            }
            case 'n':
                vagas.desconhecer(aCaminho->first);
                break;
            case 's':
            case 'a':
                if (!aCaminho) {
                    aCaminho.emplace(vagas.pendentes().numeros().constFirst(), vagas.pendentes().registros().constFirst());
                }
                if (passo == QStringLiteral("a")) {
                    andares[ids.indexOf(aCaminho->second.id())] = aCaminho->second.floor();
                    vagas.aceitar(aCaminho->first, aCaminho->second);
                    aCaminho.reset();
                }
                break;
            case 'u':
                historico.desfazer();
                break;
            case 'r':
                historico.refazer();
                break;
            default:
                QFAIL(qPrintable(QStringLiteral("unknown step ") + passo));
            }
        }
        QTEST(mostra(vagas), "mostra");
        QTEST(historico.textoDesfazer(), "desfazer");
        QTEST(historico.textoRefazer(), "refazer");
        QCOMPARE(historico.podeDesfazer(), historico.textoDesfazer() != QStringLiteral("Nada a desfazer"));
        QCOMPARE(historico.podeRefazer(), historico.textoRefazer() != QStringLiteral("Nada a refazer"));
    }
};

QTEST_GUILESS_MAIN(TstHistoricoDeAlteracoes)
#include "tst_historico_de_alteracoes.moc"
