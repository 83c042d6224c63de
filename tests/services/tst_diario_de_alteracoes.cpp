#include "models/AlteracoesPendentes.h"
#include "services/DiarioDeAlteracoes.h"
#include "services/FalhaDoDiario.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

const QString api = QStringLiteral("http://127.0.0.1:8080");
const QString email = QStringLiteral("Gestora@Tuvira.test");

ParkingSpaceModel vaga(const QString& id, qint64 andar = 1, bool ocupada = false, const QString& tipo = QStringLiteral("Electric")) {
    return ParkingSpaceModel(id, andar, QStringLiteral("Vaga ") + id, ocupada, tipo);
}

// Every space of the list is in the location "loc-1".
QString noLocal1(const QString&) {
    return QStringLiteral("loc-1");
}

// Pending edits followed for the journal, with `quantas` edits of spaces "<prefixo>0"... on
// their bases.
struct Pendentes {
    AlteracoesPendentes lista;
    Pendentes() { lista.acompanharMudancas(true); }
    void editar(const QString& prefixo, int quantas, int primeira = 0) {
        for (int i = primeira; i < primeira + quantas; ++i) {
            const QString id = prefixo + QString::number(i);
            const ParkingSpaceModel base = vaga(id, 1);
            lista.adicionar(vaga(id, 2 + i % 7, i % 2 == 0), &base);
        }
    }
    void guardar(DiarioDeAlteracoes& diario) { diario.guardar(lista, lista.tomarMudancas(), noLocal1); }
};

// What a journal holds, read by a new one as the next run reads it.
DiarioDeAlteracoes::Guardadas reler(const QString& pasta, const QString& oEmail = email) {
    DiarioDeAlteracoes diario(pasta, api, oEmail);
    diario.abrir();
    return diario.guardadas();
}

QString descrever(const ParkingSpaceModel& v) {
    return QStringLiteral("%1/%2/%3/%4/%5").arg(v.id(), QString::number(v.floor()), v.name()).arg(v.isOccupied()).arg(v.type());
}

QStringList descrever(const DiarioDeAlteracoes::Guardadas& g) {
    QStringList linhas;
    for (const auto& e : g.pendentes.edicoes) {
        linhas.append(descrever(e.vaga) + (e.semResposta ? QStringLiteral(" sem resposta") : QString()));
    }
    return linhas;
}

int modo(const QString& caminho) {
    struct stat info {};
    return ::stat(QFile::encodeName(caminho).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// The journals moved aside (without their -wal and -shm companions).
QStringList deLado(const QString& pasta) {
    QStringList nomes = QDir(pasta).entryList({QStringLiteral("*.ilegivel-*")}, QDir::Files, QDir::Name);
    nomes.removeIf([](const QString& nome) { return nome.endsWith(QLatin1String("-wal")) || nome.endsWith(QLatin1String("-shm")); });
    return nomes;
}

void executar(const QString& caminho, const char* sql) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(caminho).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The child of the interrupted-write case: in a journal of `pasta`, five edits written, then
// a bulk edit of `quantas` written in one go; it says "lote" before that write and "gravado"
// after it, and waits to be killed.
int escreverLote(const QString& pasta, int quantas) {
    DiarioDeAlteracoes diario(pasta, api, email);
    diario.abrir();
    Pendentes p;
    p.editar(QStringLiteral("antes-"), 5);
    p.guardar(diario);
    p.editar(QStringLiteral("lote-"), quantas);
    std::fputs("lote\n", stdout);
    std::fflush(stdout);
    p.guardar(diario);
    std::fputs("gravado\n", stdout);
    std::fflush(stdout);
    QThread::sleep(60);
    return 0;
}

}  // namespace

class TstDiarioDeAlteracoes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void guardaOEstadoPendenteDeCadaVaga() {
        QTemporaryDir pasta;
        DiarioDeAlteracoes diario(pasta.path(), api, email);
        diario.abrir();
        QVERIFY(diario.guardadas().vazias());
        // Made on the first write only.
        QVERIFY(!QFile::exists(diario.caminho()));

        Pendentes p;
        const ParkingSpaceModel baseA = vaga(QStringLiteral("a"), 1);
        const ParkingSpaceModel baseB = vaga(QStringLiteral("b"), 3, true);
        p.lista.adicionar(vaga(QStringLiteral("a"), 4), &baseA);
        p.lista.adicionar(vaga(QStringLiteral("b"), 5), &baseB);
        p.lista.adicionar(vaga(QStringLiteral("a"), 6, true), &baseA);
        p.lista.adicionar(vaga(QStringLiteral("c"), 7));  // edited while not shown: no base
        p.lista.adicionar(vaga(QStringLiteral("d"), 8), &baseA);
        // b: another person changed the floor too; c: refused; d: its request got no answer.
        QVERIFY(p.lista.conciliar(QStringLiteral("b"), vaga(QStringLiteral("b"), 9, true)));
        p.lista.recusar(QStringLiteral("c"), QStringLiteral("Vaga não encontrada"));
        p.lista.desconhecer(p.lista.numeros().last());
        QVERIFY(p.lista.conflito(QStringLiteral("b")));
        const qint64 antes = QDateTime::currentMSecsSinceEpoch();
        p.guardar(diario);

        // The owner's alone, the journal and its companions; the e-mail is not in the name.
        QCOMPARE(modo(diario.caminho()), 0600);
        QCOMPARE(modo(diario.caminho() + QStringLiteral("-wal")), 0600);
        QCOMPARE(modo(diario.caminho() + QStringLiteral("-shm")), 0600);
        QVERIFY(!diario.caminho().contains(QStringLiteral("tuvira"), Qt::CaseInsensitive));
        QCOMPARE(diario.caminho(), QDir(pasta.path()).filePath(DiarioDeAlteracoes::nomeDoArquivo(api, email)));

        const DiarioDeAlteracoes::Guardadas lidas = reler(pasta.path());
        QCOMPARE(descrever(lidas), (QStringList{
                                       QStringLiteral("a/4/Vaga a/0/Electric"),
                                       QStringLiteral("b/5/Vaga b/0/Electric"),
                                       QStringLiteral("a/6/Vaga a/1/Electric"),
                                       QStringLiteral("c/7/Vaga c/0/Electric"),
                                       QStringLiteral("d/8/Vaga d/0/Electric sem resposta"),
                                   }));
        const auto& vagas = lidas.pendentes.vagas;
        QCOMPARE(vagas.size(), 4);
        QCOMPARE(descrever(*vagas.value(QStringLiteral("a")).base), descrever(baseA));
        QVERIFY(!vagas.value(QStringLiteral("a")).conflito);
        QVERIFY(vagas.value(QStringLiteral("a")).recusa.isNull());
        QCOMPARE(descrever(*vagas.value(QStringLiteral("b")).base), descrever(baseB));
        QCOMPARE(descrever(*vagas.value(QStringLiteral("b")).conflito), descrever(vaga(QStringLiteral("b"), 9, true)));
        QVERIFY(!vagas.value(QStringLiteral("c")).base);
        QCOMPARE(vagas.value(QStringLiteral("c")).recusa, QStringLiteral("Vaga não encontrada"));
        QCOMPARE(lidas.locais.value(QStringLiteral("d")), QStringLiteral("loc-1"));
        QVERIFY(lidas.maisRecente() >= antes && lidas.maisRecente() <= QDateTime::currentMSecsSinceEpoch());
        QCOMPARE(lidas.localMaisRecente(), QStringLiteral("loc-1"));

        // An acceptance, a discard of one space: only those spaces are written again.
        QVERIFY(p.lista.aceitar(p.lista.numeros().first()));
        p.lista.descartar(QStringLiteral("c"));
        p.guardar(diario);
        QCOMPARE(descrever(reler(pasta.path())), (QStringList{
                                                     QStringLiteral("b/5/Vaga b/0/Electric"),
                                                     QStringLiteral("a/6/Vaga a/1/Electric"),
                                                     QStringLiteral("d/8/Vaga d/0/Electric sem resposta"),
                                                 }));
        // The accepted value is the base of a's later edit.
        QCOMPARE(descrever(*reler(pasta.path()).pendentes.vagas.value(QStringLiteral("a")).base),
                 descrever(vaga(QStringLiteral("a"), 4)));
        // Discarding every edit empties it.
        p.lista.descartar();
        p.guardar(diario);
        QVERIFY(reler(pasta.path()).vazias());
    }

    void umDiarioPorAdministradorEApi() {
        QTemporaryDir pasta;
        DiarioDeAlteracoes diario(pasta.path(), api, email);
        diario.abrir();
        Pendentes p;
        p.editar(QStringLiteral("v"), 3);
        p.guardar(diario);

        // The e-mail as signed in, lower-cased: the same administrator.
        QCOMPARE(reler(pasta.path(), email.toUpper()).pendentes.edicoes.size(), 3);
        // Another administrator, or the same against another API: a journal of their own.
        QVERIFY(reler(pasta.path(), QStringLiteral("outra@tuvira.test")).vazias());
        DiarioDeAlteracoes outraApi(pasta.path(), QStringLiteral("https://api.tuvira.com.br"), email);
        outraApi.abrir();
        QVERIFY(outraApi.guardadas().vazias());
        QVERIFY(outraApi.caminho() != diario.caminho());
        // Their files were not touched.
        QCOMPARE(reler(pasta.path()).pendentes.edicoes.size(), 3);
        QVERIFY(deLado(pasta.path()).isEmpty());
    }

    void diarioIlegivel_data() {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("cortado") << "cortado" << "o arquivo está danificado";
        QTest::newRow("não é SQLite") << "texto" << "o arquivo não é um banco de dados SQLite";
        QTest::newRow("outro esquema") << "esquema" << "o arquivo não é um diário de alterações deste programa";
        QTest::newRow("de outro administrador") << "dono" << "o arquivo pertence a outro acesso";
        QTest::newRow("bloqueado") << "bloqueado" << "o arquivo está bloqueado por outro programa";
    }

    // A journal that cannot be read is said, moved aside as it was, and a new one started.
    void diarioIlegivel() {
        QFETCH(QString, caso);
        QFETCH(QString, motivo);
        QTemporaryDir pasta;
        const QString caminho = QDir(pasta.path()).filePath(DiarioDeAlteracoes::nomeDoArquivo(api, email));
        sqlite3* outraConexao = nullptr;
        if (caso == QLatin1String("cortado")) {
            {
                DiarioDeAlteracoes diario(pasta.path(), api, email);
                diario.abrir();
                Pendentes p;
                p.editar(QStringLiteral("v"), 3000);
                p.guardar(diario);
            }
            QFile arquivo(caminho);
            QVERIFY(arquivo.size() > 64 * 1024);
            QVERIFY(arquivo.resize(arquivo.size() / 2));
        } else if (caso == QLatin1String("texto")) {
            QFile arquivo(caminho);
            QVERIFY(arquivo.open(QIODevice::WriteOnly));
            arquivo.write(QByteArray("vaga;andar\n").repeated(500));
        } else if (caso == QLatin1String("esquema")) {
            executar(caminho, "CREATE TABLE reservas (id TEXT, inicio INTEGER); INSERT INTO reservas VALUES ('r1', 1)");
        } else if (caso == QLatin1String("dono")) {
            QString doOutro;
            {
                DiarioDeAlteracoes outro(pasta.path(), api, QStringLiteral("outra@tuvira.test"));
                outro.abrir();
                Pendentes p;
                p.editar(QStringLiteral("v"), 2);
                p.guardar(outro);
                doOutro = outro.caminho();
            }
            QVERIFY(QFile::copy(doOutro, caminho));
        } else {
            {
                DiarioDeAlteracoes diario(pasta.path(), api, email);
                diario.abrir();
                Pendentes p;
                p.editar(QStringLiteral("v"), 2);
                p.guardar(diario);
            }
            // Another program holds the file for itself.
            QCOMPARE(sqlite3_open(QFile::encodeName(caminho).constData(), &outraConexao), SQLITE_OK);
            QCOMPARE(sqlite3_exec(outraConexao, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;"
                                                "INSERT INTO diario VALUES ('outro', 'programa')",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
        }
        QFile original(caminho);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        original.close();

        DiarioDeAlteracoes diario(pasta.path(), api, email);
        try {
            diario.abrir();
            QFAIL("the journal was read");
        } catch (const FalhaDoDiario& falha) {
            QCOMPARE(falha.etapa(), FalhaDoDiario::Etapa::Leitura);
            const QStringList aParte = deLado(pasta.path());
            QCOMPARE(aParte.size(), 1);
            QCOMPARE(falha.text(), motivo + QStringLiteral("; o arquivo foi guardado como ") +
                                       QDir(pasta.path()).filePath(aParte.first()));
            // Moved as it was, never deleted.
            QFile movido(QDir(pasta.path()).filePath(aParte.first()));
            QVERIFY(movido.open(QIODevice::ReadOnly));
            QCOMPARE(movido.readAll(), bytes);
        }
        QVERIFY(diario.guardadas().vazias());
        if (outraConexao) {
            sqlite3_close(outraConexao);
        }
        // A new journal from the next write on.
        Pendentes p;
        p.editar(QStringLiteral("nova-"), 2);
        p.guardar(diario);
        QCOMPARE(reler(pasta.path()).pendentes.edicoes.size(), 2);
        QCOMPARE(modo(caminho), 0600);
    }

    // A write that finds no room fails whole: the journal holds what it held, and the next
    // write that succeeds brings every space up to date. The room is cut with the file size
    // limit of this process (RLIMIT_FSIZE), which holds for root too, unlike a read-only folder.
    void escritaSemEspaco() {
        QTemporaryDir pasta;
        DiarioDeAlteracoes diario(pasta.path(), api, email);
        diario.abrir();
        Pendentes p;
        p.editar(QStringLiteral("v"), 3);
        p.guardar(diario);

        struct rlimit antes {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &antes), 0);
        const auto sinal = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limite = antes;
        limite.rlim_cur = 48 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limite), 0);
        p.editar(QStringLiteral("lote-"), 5000);
        QString motivo;
        try {
            p.guardar(diario);
        } catch (const FalhaDoDiario& falha) {
            QCOMPARE(falha.etapa(), FalhaDoDiario::Etapa::Escrita);
            motivo = falha.text();
        }
        setrlimit(RLIMIT_FSIZE, &antes);
        std::signal(SIGXFSZ, sinal);
        QCOMPARE(motivo, QStringLiteral("erro de leitura ou gravação no disco"));
        QCOMPARE(reler(pasta.path()).pendentes.edicoes.size(), 3);

        // One more edit: the 5,000 are written with it.
        p.editar(QStringLiteral("depois-"), 1);
        p.guardar(diario);
        QCOMPARE(reler(pasta.path()).pendentes.edicoes.size(), 5004);
    }

    // A process killed while it writes a large bulk edit leaves all of it or none of it.
    void loteInterrompidoFicaInteiroOuDeFora() {
        constexpr int quantas = 20000;
        int cortados = 0;
        int inteiros = 0;
        for (const int espera : {0, 5, 15, 30, 60, 120, 250, 3000}) {
            QTemporaryDir pasta;
            QProcess filho;
            filho.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--escrever-lote"), pasta.path(), QString::number(quantas)});
            QVERIFY(filho.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(filho.canReadLine() || filho.waitForReadyRead(50), 20000);
            QCOMPARE(filho.readLine(), QByteArray("lote\n"));
            QThread::msleep(static_cast<unsigned long>(espera));
            ::kill(static_cast<pid_t>(filho.processId()), SIGKILL);
            QVERIFY(filho.waitForFinished(10000));
            const bool gravado = filho.readAll().contains("gravado");
            const qsizetype lidas = reler(pasta.path()).pendentes.edicoes.size();
            QVERIFY2(lidas == 5 || lidas == 5 + quantas, qPrintable(QStringLiteral("%1 edits read back").arg(lidas)));
            QVERIFY(!gravado || lidas == 5 + quantas);
            (lidas == 5 ? cortados : inteiros) += 1;
        }
        qInfo("killed before the bulk edit was written: %d; after: %d", cortados, inteiros);
        QVERIFY(cortados > 0);
        QVERIFY(inteiros > 0);
    }
};

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--escrever-lote") == 0) {
        return escreverLote(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    TstDiarioDeAlteracoes teste;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_diario_de_alteracoes.moc"
