// The pending edits of the reservation screen: saves that overlap, the marks of pending
// spaces across a reload, discarding, editing many spaces at once, the filters kept across
// loads, and the question before closing the window with unsaved edits.
#include "app/AppRoot.h"
#include "app/Locator.h"
#include "app/MessageBar.h"
#include "app/NavigationStack.h"
#include "app/SetupLocator.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReserva.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReservaState.h"
#include "services/StorageService.h"
#include "widgets/EditarSelecionadasDialog.h"
#include "widgets/EditarVagaDialog.h"
#include "widgets/ListaDeVagas.h"
#include "models/VagasFiltradas.h"
#include "models/VagasModel.h"
#include "pages/gerenciamentoDeReservas/EnvioDeAlteracoes.h"
#include "widgets/GradeDeVagas.h"
#include "widgets/MenuLateral.h"
#include "widgets/AppBarPersonalizado.h"

#include "ScriptedServer.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

QByteArray space(const char* id, const char* name, const char* type, bool occupied, int floor) {
    return QByteArray(R"({"id":")") + id + R"(","floor":)" + QByteArray::number(floor) + R"(,"name":")" + name +
           R"(","isOccupied":)" + (occupied ? "true" : "false") + R"(,"type":")" + type + "\"}";
}

// The six spaces of the location, on two floors.
QList<QByteArray> seis() {
    return {space("s1", "Vaga 1", "Electric", false, 1), space("s2", "Vaga 2", "Combustion", true, 1),
            space("s3", "Vaga 3", "Pcd", false, 1),      space("s4", "Vaga 4", "Moto", false, 2),
            space("s5", "Vaga 5", "Electric", true, 2),  space("s6", "Vaga 6", "Combustion", false, 2)};
}

// The reply of one location with `spaces`.
QByteArray locationOf(const QList<QByteArray>& spaces) {
    return QByteArray(R"([{"id":"loc-1","name":"Centro","address":"Rua A, 1","reservationGraceInMinutes":15,)"
                      R"("cancellationFeeRate":2,"reservationFeeRate":1,"hourlyParkingRate":8,"parkingSpaces":[)") +
           spaces.join(',') + "]}]";
}

QByteArray locations() {
    return locationOf(seis());
}

ParkingSpaceModel edited(const QString& id, qint64 floor = 7) {
    return ParkingSpaceModel(id, floor, QStringLiteral("Editada ") + id, true, QStringLiteral("Pcd"));
}

QStringList ids(const QList<ParkingSpaceModel>& list) {
    QStringList result;
    for (const ParkingSpaceModel& v : list) {
        result.append(v.id());
    }
    return result;
}

// A control of `janela` by its object name.
template <typename T>
T* controle(const QWidget* janela, const char* nome) {
    return janela->findChild<T*>(QString::fromLatin1(nome));
}

// Answers the next file dialog over `janela` as the administrator does: `arquivo` written as
// the file name in the real dialog, then its "Salvar" or "Abrir" button clicked.
void responderArquivo(QWidget* janela, const QString& arquivo) {
    auto* espera = new QTimer(janela);
    QObject::connect(espera, &QTimer::timeout, espera, [janela, espera, arquivo] {
        auto* dialogo = janela->findChild<QFileDialog*>();
        if (!dialogo || !dialogo->isVisible()) {
            return;
        }
        espera->stop();
        espera->deleteLater();
        auto* nome = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* botoes = dialogo->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!nome || !botoes) {
            qWarning("the file dialog has no file name box or no buttons");
            dialogo->reject();
            return;
        }
        nome->setText(arquivo);
        const bool gravar = dialogo->acceptMode() == QFileDialog::AcceptSave;
        QTest::mouseClick(botoes->button(gravar ? QDialogButtonBox::Save : QDialogButtonBox::Open), Qt::LeftButton);
    });
    espera->start(10);
}

struct Janela {
    std::unique_ptr<AppRoot> root;
    std::shared_ptr<QStringList> mensagens = std::make_shared<QStringList>();

    Janela() {
        root = std::make_unique<AppRoot>([] { return new GerenciamentoDeReserva; });
        root->resize(1120, 760);
        root->show();
        auto lista = mensagens;
        QObject::connect(root->messageBar(), &MessageBar::shown, root.get(),
                         [lista](const QString& text) { lista->append(text); });
        QTRY_VERIFY_WITH_TIMEOUT(!state()->isLoading(), 10000);
        escolher();
    }

    GerenciamentoDeReserva* tela() const { return qobject_cast<GerenciamentoDeReserva*>(root->stack()->widget(0)); }
    GerenciamentoDeReservaState* state() const { return tela()->findChild<GerenciamentoDeReservaState*>(); }
    void escolher() const {
        state()->selecionarEstabelecimento(0);
        QTRY_VERIFY_WITH_TIMEOUT(!state()->isLoading(), 10000);
    }
    void salvar() const { QTest::mouseClick(controle<QPushButton>(tela(), "salvarAlteracoesButton"), Qt::LeftButton); }
    ListaDeVagas* grade() const { return root->findChild<ListaDeVagas*>(QStringLiteral("listaDeVagas")); }
    // A control of the screen by its object name.
    template <typename T>
    T* achar(const char* nome) const {
        return controle<T>(tela(), nome);
    }
    // "Descartar alterações" and the question's `resposta` ("manterAlteracoesButton" or
    // "confirmarDescarteButton").
    void descartar(const char* resposta) const {
        QTest::mouseClick(achar<QPushButton>("descartarAlteracoesButton"), Qt::LeftButton);
        QMessageBox* pergunta = nullptr;
        QTRY_VERIFY((pergunta = root->findChild<QMessageBox*>(QStringLiteral("descartarPergunta"))));
        QTest::mouseClick(pergunta->findChild<QPushButton*>(QString::fromLatin1(resposta)), Qt::LeftButton);
        QTRY_VERIFY(!root->findChild<QMessageBox*>(QStringLiteral("descartarPergunta")));
    }
    // A click on the panel's button `botao` and the file dialog it opens answered with `arquivo`.
    void escolherArquivo(const char* botao, const QString& arquivo) const {
        responderArquivo(root.get(), arquivo);
        QTest::mouseClick(achar<QPushButton>(botao), Qt::LeftButton);
    }
    const ParkingSpaceModel& vaga(const QString& id) const {
        const int linha = state()->vagas()->linhaDe(id);
        if (linha < 0) {
            qFatal("no such space");
        }
        return state()->vagas()->mostrada(linha);
    }
    // The grid's cell of the space `id`; invalid when the filters hide it.
    QModelIndex celula(const QString& id) const {
        VagasModel* vagas = state()->vagas();
        const QModelIndex fonte = vagas->index(vagas->linhaDe(id));
        return grade()->grade()->mapFromSource(state()->visiveis()->mapFromSource(fonte));
    }
    bool marcada(const QString& id) const { return celula(id).data(VagasModel::PendenteRole).toBool(); }
    void clicar(const QString& id, Qt::KeyboardModifiers mods) const {
        QTest::mouseClick(grade()->viewport(), Qt::LeftButton, mods, grade()->visualRect(celula(id)).center());
    }
    // The grid positions of the spaces that the grid's selection model holds, increasing.
    QList<int> selecionadas() const {
        QList<int> posicoes;
        for (const QModelIndex& celula : grade()->selectionModel()->selectedIndexes()) {
            posicoes.append(grade()->grade()->posicao(celula));
        }
        std::sort(posicoes.begin(), posicoes.end());
        return posicoes;
    }
};

// Chooses `texto` in a closed drop-down list with the arrow keys, as the keyboard does.
void escolherNaLista(QComboBox* lista, const QString& texto) {
    const int alvo = lista->findText(texto);
    for (int passos = lista->count(); passos > 0 && lista->currentIndex() < alvo; --passos) {
        QTest::keyClick(lista, Qt::Key_Down);
    }
    for (int passos = lista->count(); passos > 0 && lista->currentIndex() > alvo; --passos) {
        QTest::keyClick(lista, Qt::Key_Up);
    }
}

// Replaces the text of `caixa` as the keyboard does: all of it selected, then typed over.
void digitar(QLineEdit* caixa, const QString& texto) {
    QTest::keyClick(caixa, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(caixa, texto);
}

QString texto(const QWidget* w) {
    return qobject_cast<const QLabel*>(w)->text();
}

const QString sucesso = QStringLiteral("Alterações salvas com sucesso!");

}  // namespace

class TstAlteracoesPendentes : public QObject {
    Q_OBJECT
    ScriptedServer server;
    qsizetype requestsBefore = 0;

    QList<QByteArray> newTargets() const {
        QList<QByteArray> targets;
        for (const RecordedRequest& r : server.requests().mid(requestsBefore)) {
            targets.append(r.target);
        }
        return targets;
    }

private Q_SLOTS:
    void initTestCase() {
        qputenv("TUVIRA_API_URL", server.baseUrl().toUtf8());
        MessageBar::durationMs = 5;
        setupLocator();
    }

    void init() {
        server.setDefault(ScriptedResponse::json(200, locations()));
        QVERIFY(!runTask(locator().get<StorageService>().saveToken(QStringLiteral("tok"))).failed);
    }

    void cleanupTestCase() { locator().reset(); }

    // "Salvar Alterações" during a pass queues one more pass instead of a second one beside
    // it: requests never overlap, and the queued pass sends what is pending when the first
    // ends, so the API ends with the last value confirmed for each space.
    void aPressDuringAPassQueuesTheNext() {
        Janela janela;
        janela.state()->editarVaga(edited(QStringLiteral("s1")));
        janela.state()->editarVaga(edited(QStringLiteral("s2")));
        requestsBefore = server.requests().size();
        server.enqueue(ScriptedResponse::json(201, "").held());
        for (int i = 0; i < 2; ++i) {
            server.enqueue(ScriptedResponse::json(201, ""));
        }
        DiagnosticsCapture capture;
        janela.salvar();
        QTRY_COMPARE(server.heldCount(), 1);
        janela.state()->editarVaga(edited(QStringLiteral("s1"), 9));  // newer than the one on its way
        janela.salvar();
        QTest::qWait(50);
        QCOMPARE(newTargets().size(), 1);  // nothing beside the request on its way
        server.releaseHeld();

        // The first pass stops at the edit; the queued one sends what is pending then, so the
        // stop is no error: only the end is said.
        QTRY_COMPARE(*janela.mensagens, QStringList{sucesso});
        QTest::qWait(50);
        QCOMPARE(*janela.mensagens, QStringList{sucesso});
        QCOMPARE(capture.lines, QStringList());
        QCOMPARE(newTargets(), (QList<QByteArray>{"/ParkingSpace?id=s1", "/ParkingSpace?id=s2", "/ParkingSpace?id=s1"}));
        QCOMPARE(server.requests().last().body,
                 QByteArray(R"({"floor":9,"parkingSpaceName":"Editada s1","parkingSpaceType":2,"isOccupied":true})"));
        QVERIFY(janela.state()->vagasEditadas().isEmpty());
        QVERIFY(!janela.state()->salvando());
        QCOMPARE(janela.vaga(QStringLiteral("s1")).floor(), 9);
        QCOMPARE(janela.state()->vagas()->confirmada(janela.state()->vagas()->linhaDe(QStringLiteral("s1"))).floor(), 9);
    }

    // One save, an edit while its first request runs: it stops at its next check; what the
    // API accepted leaves the list, the rest and the new edit stay for the next save.
    void anEditDuringASingleSaveStopsItAndKeepsTheRest() {
        Janela janela;
        janela.state()->editarVaga(edited(QStringLiteral("s1")));
        janela.state()->editarVaga(edited(QStringLiteral("s2")));
        requestsBefore = server.requests().size();
        server.enqueue(ScriptedResponse::json(201, "").held());
        janela.salvar();
        QTRY_COMPARE(server.heldCount(), 1);
        janela.state()->editarVaga(edited(QStringLiteral("s4")));
        server.releaseHeld();
        QTRY_COMPARE(janela.mensagens->size(), 1);
        QVERIFY(janela.mensagens->first().endsWith(EnvioDeAlteracoes::listaAlteradaDuranteEnvio()));
        QCOMPARE(newTargets(), QList<QByteArray>{"/ParkingSpace?id=s1"});
        QCOMPARE(ids(janela.state()->vagasEditadas()), (QStringList{QStringLiteral("s2"), QStringLiteral("s4")}));
        QVERIFY(!janela.marcada(QStringLiteral("s1")));

        for (int i = 0; i < 2; ++i) {
            server.enqueue(ScriptedResponse::json(201, ""));
        }
        janela.salvar();
        QTRY_COMPARE(janela.mensagens->size(), 2);
        QCOMPARE(janela.mensagens->last(), sucesso);
        QCOMPARE(newTargets().mid(1), (QList<QByteArray>{"/ParkingSpace?id=s2", "/ParkingSpace?id=s4"}));
        QVERIFY(janela.state()->vagasEditadas().isEmpty());
    }

    // "Vaga 1" edited to occupied, the location loaded again (the API still holds it free),
    // then saved: the grid shows what the API accepted, and the next edit in the dialog
    // starts from it, so changing only the kind keeps the occupancy.
    void aReloadNeverHidesOrRevertsAnEdit() {
        Janela janela;
        janela.state()->editarVaga(ParkingSpaceModel(QStringLiteral("s1"), 1, QStringLiteral("Vaga 1"), true,
                                                     QStringLiteral("Electric")));
        janela.escolher();
        QVERIFY(janela.vaga(QStringLiteral("s1")).isOccupied());
        QCOMPARE(janela.celula(QStringLiteral("s1")).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Vaga 1, Ocupado, alteração pendente"));
        server.enqueue(ScriptedResponse::json(201, ""));
        janela.salvar();
        QTRY_COMPARE(*janela.mensagens, QStringList{sucesso});
        QCOMPARE(janela.celula(QStringLiteral("s1")).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Vaga 1, Ocupado"));

        requestsBefore = server.requests().size();
        janela.clicar(QStringLiteral("s1"), Qt::NoModifier);
        auto* dialog = janela.root->findChild<EditarVagaDialog*>();
        QVERIFY(dialog);
        QVERIFY(dialog->ocupada()->isChecked());
        QVERIFY(!dialog->descartar());  // nothing pending for it
        dialog->tipo()->setCurrentIndex(1);  // "Combustion"
        QTest::mouseClick(dialog->salvar(), Qt::LeftButton);
        server.enqueue(ScriptedResponse::json(201, ""));
        janela.salvar();
        QTRY_COMPARE(janela.mensagens->size(), 2);
        QCOMPARE(server.requests().last().body,
                 QByteArray(R"({"floor":1,"parkingSpaceName":"Vaga 1","parkingSpaceType":1,"isOccupied":true})"));
    }

    // An acceptance counts whatever crosses it. A load whose request left before the API
    // accepted a save brings the value the API held then: the accepted one wins. A space
    // discarded while its request was on its way shows the value the API accepted.
    void anAcceptanceCountsWhateverCrossesIt() {
        Janela janela;
        janela.state()->editarVaga(edited(QStringLiteral("s1"), 4));
        server.enqueue(ScriptedResponse::json(201, "").held());
        janela.salvar();
        QTRY_COMPARE(server.heldCount(), 1);
        server.enqueue(ScriptedResponse::json(200, locations()).held());
        janela.state()->selecionarEstabelecimento(0);
        QTRY_COMPARE(server.heldCount(), 2);
        server.releaseFirstHeld();  // the 201
        QTRY_COMPARE(*janela.mensagens, QStringList{sucesso});
        server.releaseHeld();  // the load's reply, older than the 201
        QTRY_VERIFY(!janela.state()->isLoading());
        QCOMPARE(janela.vaga(QStringLiteral("s1")).floor(), 4);
        QVERIFY(janela.vaga(QStringLiteral("s1")).isOccupied());
        QVERIFY(!janela.marcada(QStringLiteral("s1")));
        QCOMPARE(janela.state()->quantidadePendente(), 0);
        // A load whose request leaves after the acceptance shows what the API holds then.
        janela.escolher();
        QCOMPARE(janela.vaga(QStringLiteral("s1")).floor(), 1);

        janela.state()->editarVaga(edited(QStringLiteral("s2"), 5));
        server.enqueue(ScriptedResponse::json(201, "").held());
        janela.salvar();
        QTRY_COMPARE(server.heldCount(), 1);
        janela.state()->descartarAlteracao(QStringLiteral("s2"));
        QCOMPARE(janela.vaga(QStringLiteral("s2")).floor(), 1);  // what the API is known to hold, until it answers
        server.releaseHeld();
        QTRY_COMPARE(janela.vaga(QStringLiteral("s2")).floor(), 5);
        QVERIFY(!janela.marcada(QStringLiteral("s2")));
        QCOMPARE(janela.state()->quantidadePendente(), 0);
    }

    // After a pass of which some requests were accepted, discarding shows what the API holds
    // now, not the last load; one space's edits can be dropped alone, from the dialog or the
    // grid's context menu.
    void discardShowsWhatTheApiHolds() {
        Janela janela;
        janela.state()->editarVaga(edited(QStringLiteral("s1"), 4));
        janela.state()->editarVaga(edited(QStringLiteral("s2"), 5));
        janela.state()->editarVaga(edited(QStringLiteral("s3"), 6));
        server.enqueue(ScriptedResponse::json(201, ""));
        server.enqueue(ScriptedResponse::json(400, R"({"error":"Andar inexistente"})"));
        janela.salvar();
        QTRY_COMPARE(janela.mensagens->size(), 1);
        QCOMPARE(ids(janela.state()->vagasEditadas()), (QStringList{QStringLiteral("s2"), QStringLiteral("s3")}));

        // The refused space: its dialog offers to drop its edit.
        janela.clicar(QStringLiteral("s2"), Qt::NoModifier);
        auto* dialog = janela.root->findChild<EditarVagaDialog*>();
        QVERIFY(dialog && dialog->descartar());
        QCOMPARE(dialog->descartar()->text(), QStringLiteral("Descartar alteração desta vaga"));
        QTest::mouseClick(dialog->descartar(), Qt::LeftButton);
        QTRY_VERIFY(!janela.root->findChild<EditarVagaDialog*>());
        QCOMPARE(ids(janela.state()->vagasEditadas()), QStringList{QStringLiteral("s3")});
        QCOMPARE(janela.vaga(QStringLiteral("s2")).floor(), 1);
        QVERIFY(!janela.marcada(QStringLiteral("s2")));

        // The context menu of the grid, from the keyboard (the menu key).
        ListaDeVagas* grade = janela.grade();
        grade->setFocus();
        grade->setCurrentIndex(janela.celula(QStringLiteral("s3")));
        QTimer::singleShot(0, this, [] {
            QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QAction* descartar = menu->findChild<QAction*>(QStringLiteral("descartarAlteracaoDaVagaAction"));
            QVERIFY(descartar && descartar->isEnabled());
            QCOMPARE(descartar->text(), QStringLiteral("Descartar alteração desta vaga"));
            descartar->trigger();
            menu->close();
        });
        QContextMenuEvent menuDoTeclado(QContextMenuEvent::Keyboard, QPoint(), grade->mapToGlobal(QPoint()));
        QApplication::sendEvent(grade, &menuDoTeclado);
        QTRY_VERIFY(janela.state()->vagasEditadas().isEmpty());
        QCOMPARE(janela.vaga(QStringLiteral("s3")).floor(), 1);

        // "Descartar alterações" brings back the accepted value of s1, not the last load's.
        janela.state()->editarVaga(edited(QStringLiteral("s1"), 8));
        janela.descartar("confirmarDescarteButton");
        QCOMPARE(janela.vaga(QStringLiteral("s1")).floor(), 4);
        QVERIFY(janela.vaga(QStringLiteral("s1")).isOccupied());
    }

    // "Parar envio" stops the pass after the request on its way; what was not sent stays
    // pending, and the bar says how many were sent. The progress shows while it sends.
    void aSaveCanBeWatchedAndStopped() {
        Janela janela;
        for (const char* id : {"s1", "s2", "s3"}) {
            janela.state()->editarVaga(edited(QString::fromLatin1(id)));
        }
        requestsBefore = server.requests().size();
        server.enqueue(ScriptedResponse::json(201, ""));
        server.enqueue(ScriptedResponse::json(201, "").held());
        janela.salvar();
        QTRY_COMPARE(server.heldCount(), 1);
        auto* texto = janela.tela()->findChild<QLabel*>(QStringLiteral("textoDoEnvio"));
        auto* barra = janela.tela()->findChild<QProgressBar*>(QStringLiteral("barraDoEnvio"));
        auto* parar = janela.tela()->findChild<QPushButton*>(QStringLiteral("pararEnvioButton"));
        QVERIFY(texto && barra && parar);
        QVERIFY(parar->isVisible());
        QCOMPARE(texto->text(), QStringLiteral("Enviando 1 de 3"));
        QCOMPARE(barra->value(), 1);
        QCOMPARE(barra->maximum(), 3);
        QTest::mouseClick(parar, Qt::LeftButton);
        server.releaseHeld();
        QTRY_COMPARE(*janela.mensagens, QStringList{QStringLiteral("Envio interrompido: 2 de 3 alterações enviadas")});
        QTRY_VERIFY(!parar->isVisible());
        QCOMPARE(newTargets(), (QList<QByteArray>{"/ParkingSpace?id=s1", "/ParkingSpace?id=s2"}));
        QCOMPARE(ids(janela.state()->vagasEditadas()), QStringList{QStringLiteral("s3")});
    }

    // An export that cannot be written says so once, naming the file, for both formats; one
    // that can says how many spaces went.
    void exportsSayWhereTheyWentOrWhyNot() {
        Janela janela;
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("falta/vagas.csv"));
        const QString xlsx = dir.filePath(QStringLiteral("falta/vagas.xlsx"));
        janela.escolherArquivo("exportarCsvButton", csv);
        janela.escolherArquivo("exportarPlanilhaButton", xlsx);
        janela.escolherArquivo("exportarPlanilhaButton", dir.filePath(QStringLiteral("vagas.xlsx")));
        QTRY_COMPARE(janela.mensagens->size(), 3);
        const QString prefixo = QStringLiteral("Não foi possível gravar ");
        for (const auto& [mensagem, arquivo] : {std::pair{janela.mensagens->at(0), csv}, std::pair{janela.mensagens->at(1), xlsx}}) {
            QVERIFY2(mensagem.startsWith(prefixo + QDir::toNativeSeparators(arquivo) + QStringLiteral(": ")), qPrintable(mensagem));
            QCOMPARE(mensagem.count(prefixo), 1);
        }
        QCOMPARE(janela.mensagens->at(2),
                 QStringLiteral("6 vagas exportadas para ") + dir.filePath(QStringLiteral("vagas.xlsx")));
        // What the messages say is what is on disk: nothing where the folder is missing.
        QVERIFY(!QFile::exists(csv));
        QVERIFY(!QFile::exists(xlsx));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("vagas.xlsx"))).size() > 0);
    }

    // A file read back as edits: the preview first, nothing changes until "Aplicar", and then
    // the rows that differ become exactly these pending edits; the CSV export read back
    // changes nothing.
    void importedEditsArePreviewedThenQueued() {
        Janela janela;
        requestsBefore = server.requests().size();
        QTemporaryDir dir;
        const QString exportado = dir.filePath(QStringLiteral("vagas.csv"));
        janela.escolherArquivo("exportarCsvButton", exportado);
        QTRY_COMPARE(*janela.mensagens, QStringList{QStringLiteral("6 vagas exportadas para ") + exportado});
        QVERIFY(QFileInfo(exportado).size() > 0);
        auto abrirPrevia = [&](const QString& arquivo) {
            janela.escolherArquivo("importarPlanilhaButton", arquivo);
            QDialog* previa = nullptr;
            [&] { QTRY_VERIFY((previa = janela.root->findChild<QDialog*>(QStringLiteral("previaDeImportacaoDialog")))); }();
            return previa;
        };
        QDialog* previa = abrirPrevia(exportado);
        QVERIFY(previa);
        QCOMPARE(previa->findChild<QLabel*>(QStringLiteral("resumoDaImportacao"))->text(),
                 QStringLiteral("0 vagas mudam, 6 linhas sem mudança, 0 recusadas"));
        previa->reject();
        QTRY_VERIFY(!janela.root->findChild<QDialog*>(QStringLiteral("previaDeImportacaoDialog")));

        const QString editado = dir.filePath(QStringLiteral("editado.csv"));
        QFile arquivo(editado);
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("id;nome;andar;tipo;ocupada\r\n"
                      "s1;Vaga 1;1;Electric;sim\r\n"
                      "s4;Outro nome;2;Moto;n\xc3\xa3o\r\n"
                      "s5;Vaga 5;x;Electric;sim\r\n"
                      "s6;Vaga 6;-3;Pcd;n\xc3\xa3o\r\n");
        arquivo.close();
        previa = abrirPrevia(editado);
        QVERIFY(previa);
        QCOMPARE(previa->findChild<QLabel*>(QStringLiteral("resumoDaImportacao"))->text(),
                 QStringLiteral("2 vagas mudam, 1 linha sem mudança, 1 recusada"));
        QVERIFY(janela.state()->vagasEditadas().isEmpty());
        QTest::mouseClick(previa->findChild<QPushButton*>(QStringLiteral("aplicarImportacaoButton")), Qt::LeftButton);
        QTRY_VERIFY(!janela.root->findChild<QDialog*>(QStringLiteral("previaDeImportacaoDialog")));
        const QList<ParkingSpaceModel>& fila = janela.state()->vagasEditadas();
        QCOMPARE(ids(fila), (QStringList{QStringLiteral("s1"), QStringLiteral("s6")}));
        QVERIFY(fila.at(0).isOccupied());
        QCOMPARE(fila.at(1).floor(), -3);
        QCOMPARE(fila.at(1).type(), QStringLiteral("Pcd"));
        QCOMPARE(fila.at(1).name(), QStringLiteral("Vaga 6"));
        QVERIFY(janela.marcada(QStringLiteral("s6")));
        QVERIFY(newTargets().isEmpty());  // nothing is sent until "Salvar Alterações"
    }

    // "Importar planilha" with the screen's own .xlsx export: read off the window's thread,
    // then its preview, which finds nothing to change. A large file shows "Lendo planilha…"
    // with its progress; "Cancelar" stops the reading, and no preview opens.
    void anXlsxIsImportedAndALargeReadingCanBeCancelled() {
        Janela janela;
        QTemporaryDir dir;
        const QString xlsx = dir.filePath(QStringLiteral("vagas.xlsx"));
        janela.escolherArquivo("exportarPlanilhaButton", xlsx);
        QTRY_COMPARE(*janela.mensagens, QStringList{QStringLiteral("6 vagas exportadas para ") + xlsx});
        janela.escolherArquivo("importarPlanilhaButton", xlsx);
        QDialog* previa = nullptr;
        QTRY_VERIFY((previa = janela.root->findChild<QDialog*>(QStringLiteral("previaDeImportacaoDialog"))));
        QCOMPARE(previa->findChild<QLabel*>(QStringLiteral("resumoDaImportacao"))->text(),
                 QStringLiteral("0 vagas mudam, 6 linhas sem mudança, 0 recusadas"));
        QTest::mouseClick(previa->findChild<QPushButton*>(QStringLiteral("cancelarImportacaoButton")), Qt::LeftButton);
        QTRY_VERIFY(!janela.root->findChild<QDialog*>(QStringLiteral("previaDeImportacaoDialog")));

        // 60 MB of rows: long enough to read that "Cancelar" comes first.
        const QString grande = dir.filePath(QStringLiteral("grande.csv"));
        QVERIFY(testsupport::escreverCsvGrande(grande, 60 * 1000 * 1000));
        auto* importar = janela.achar<QPushButton>("importarPlanilhaButton");
        auto* cancelar = janela.achar<QPushButton>("cancelarLeituraButton");
        auto* texto = janela.achar<QLabel>("textoDaLeitura");
        auto* barra = janela.achar<QProgressBar>("barraDaLeitura");
        QVERIFY(importar && cancelar && texto && barra);
        QVERIFY(!cancelar->isVisible());
        janela.escolherArquivo("importarPlanilhaButton", grande);
        QTRY_VERIFY(cancelar->isVisible());
        QCOMPARE(texto->text(), QStringLiteral("Lendo planilha…"));
        QVERIFY(barra->isVisible());
        QCOMPARE(barra->maximum(), 1000);
        QVERIFY(!importar->isEnabled());
        QTest::mouseClick(cancelar, Qt::LeftButton);
        QTRY_VERIFY(!cancelar->isVisible());
        QVERIFY(importar->isEnabled());
        // The reading's thread has ended, and what it read went nowhere.
        QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
        QCoreApplication::processEvents();
        QVERIFY(!janela.root->findChild<QDialog*>(QStringLiteral("previaDeImportacaoDialog")));
        QVERIFY(janela.state()->vagasEditadas().isEmpty());
    }

    // "Aplicar" of "Editar selecionadas" stays off while every field keeps the spaces' values.
    void bulkEditWithNothingToChangeQueuesNothing() {
        Janela janela;
        janela.clicar(QStringLiteral("s1"), Qt::ControlModifier);
        QTest::mouseClick(janela.achar<QPushButton>("editarSelecionadasButton"), Qt::LeftButton);
        auto* dialog = janela.root->findChild<EditarSelecionadasDialog*>();
        QVERIFY(dialog);
        auto* ocupacao = controle<QComboBox>(dialog, "ocupacaoEmLoteCombo");
        auto* alterarAndar = controle<QCheckBox>(dialog, "alterarAndarCheck");
        auto* andar = controle<QLineEdit>(dialog, "andarEmLoteInput");
        auto* aplicar = controle<QPushButton>(dialog, "aplicarEmLoteButton");
        auto* cancelar = controle<QPushButton>(dialog, "cancelarEmLoteButton");
        QVERIFY(ocupacao && alterarAndar && andar && aplicar && cancelar);
        QVERIFY(!aplicar->isEnabled());
        QTest::keyClick(dialog, Qt::Key_Return);
        QVERIFY(janela.state()->vagasEditadas().isEmpty());
        escolherNaLista(ocupacao, QStringLiteral("Livre"));
        QVERIFY(aplicar->isEnabled());
        escolherNaLista(ocupacao, QStringLiteral("Manter"));
        QVERIFY(!aplicar->isEnabled());
        QTest::keyClick(alterarAndar, Qt::Key_Space);
        digitar(andar, QStringLiteral("3"));
        QVERIFY(aplicar->isEnabled());
        QTest::mouseClick(cancelar, Qt::LeftButton);
        QVERIFY(janela.state()->vagasEditadas().isEmpty());
    }

    // The token for the next request is read while the current one is on its way. A "Sair"
    // or a new sign-in in that time must still decide the next request: none after "Sair",
    // and none under another sign-in (the pass stops; the rest stays pending).
    void theNextRequestCarriesTheTokenStoredWhenItIsSent_data() {
        QTest::addColumn<QString>("novoToken");  // empty: the token is removed
        QTest::addColumn<QList<QByteArray>>("autorizacoes");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("Sair") << QString() << QList<QByteArray>{"Bearer tok"}
                              << QStringLiteral("Erro ao salvar alterações: Exception: Usuário não autenticado");
        QTest::newRow("new sign-in") << QStringLiteral("novo") << QList<QByteArray>{"Bearer tok"}
                                     << QStringLiteral("Erro ao salvar alterações: ") +
                                            EnvioDeAlteracoes::sessaoAlteradaDuranteEnvio();
    }
    void theNextRequestCarriesTheTokenStoredWhenItIsSent() {
        QFETCH(QString, novoToken);
        QFETCH(QList<QByteArray>, autorizacoes);
        QFETCH(QString, mensagem);
        Janela janela;
        janela.state()->editarVaga(edited(QStringLiteral("s1")));
        janela.state()->editarVaga(edited(QStringLiteral("s2")));
        requestsBefore = server.requests().size();
        server.enqueue(ScriptedResponse::json(201, "").held());
        if (autorizacoes.size() > 1) {
            server.enqueue(ScriptedResponse::json(201, ""));
        }
        janela.salvar();
        QTRY_COMPARE(server.heldCount(), 1);
        QTest::qWait(50);  // the read for the second space has ended by now
        StorageService& storage = locator().get<StorageService>();
        QVERIFY(!runTask(novoToken.isNull() ? storage.deleteToken() : storage.saveToken(novoToken)).failed);
        server.releaseHeld();
        QTRY_COMPARE(janela.mensagens->size(), 1);
        QCOMPARE(janela.mensagens->first(), mensagem);
        QList<QByteArray> sent;
        for (const RecordedRequest& r : server.requests().mid(requestsBefore)) {
            sent.append(r.header("Authorization"));
        }
        QCOMPARE(sent, autorizacoes);
        QCOMPARE(ids(janela.state()->vagasEditadas()), QStringList{QStringLiteral("s2")});
    }

    // A space edited and not saved keeps showing its edit, marked, after a reload;
    // discarding (after the question) sends nothing and shows what the API holds.
    void pendingMarksAcrossAReloadAndDiscard() {
        Janela janela;
        QCOMPARE(texto(janela.achar<QLabel>("quantidadePendentes")), QStringLiteral("Nenhuma alteração pendente"));
        QVERIFY(!janela.achar<QPushButton>("descartarAlteracoesButton")->isEnabled());
        QVERIFY(!janela.marcada(QStringLiteral("s2")));

        janela.state()->editarVaga(ParkingSpaceModel(QStringLiteral("s2"), 4, QStringLiteral("Vaga 2"), false,
                                                     QStringLiteral("Electric")));
        QVERIFY(janela.marcada(QStringLiteral("s2")));
        QVERIFY(janela.celula(QStringLiteral("s2")).data(Qt::AccessibleTextRole).toString().endsWith(
            QStringLiteral("alteração pendente")));
        QCOMPARE(texto(janela.achar<QLabel>("quantidadePendentes")), QStringLiteral("1 alteração pendente"));
        QCOMPARE(janela.state()->vagas()->resumo().ocupadas(), 1);

        janela.escolher();  // the edit still shows, with its mark
        QCOMPARE(janela.vaga(QStringLiteral("s2")).type(), QStringLiteral("Electric"));
        QVERIFY(janela.marcada(QStringLiteral("s2")));
        QVERIFY(!janela.marcada(QStringLiteral("s1")));
        QCOMPARE(janela.state()->vagas()->resumo().ocupadas(), 1);

        janela.state()->editarVaga(ParkingSpaceModel(QStringLiteral("s3"), -5, QStringLiteral("Vaga 3"), true,
                                                     QStringLiteral("Combustion")));
        janela.state()->editarVaga(ParkingSpaceModel(QStringLiteral("s3"), -6, QStringLiteral("Vaga 3"), true,
                                                     QStringLiteral("Electric")));
        QCOMPARE(texto(janela.achar<QLabel>("quantidadePendentes")), QStringLiteral("3 alterações pendentes"));
        requestsBefore = server.requests().size();

        // "Manter" keeps everything; "Descartar" empties the list.
        for (const char* answer : {"manterAlteracoesButton", "confirmarDescarteButton"}) {
            janela.descartar(answer);
        }
        QVERIFY(janela.state()->vagasEditadas().isEmpty());
        const ParkingSpaceModel& s3 = janela.vaga(QStringLiteral("s3"));
        QCOMPARE(s3.type(), QStringLiteral("Pcd"));
        QCOMPARE(s3.floor(), 1);
        QVERIFY(!s3.isOccupied());
        QCOMPARE(ListaDeVagas::vagaEm(janela.celula(QStringLiteral("s3")))->type(), QStringLiteral("Pcd"));
        QCOMPARE(janela.vaga(QStringLiteral("s2")).type(), QStringLiteral("Combustion"));
        QVERIFY(!janela.marcada(QStringLiteral("s2")));
        QVERIFY(!janela.marcada(QStringLiteral("s3")));
        QCOMPARE(janela.state()->vagas()->resumo().ocupadas(), 2);
        QCOMPARE(texto(janela.achar<QLabel>("quantidadePendentes")), QStringLiteral("Nenhuma alteração pendente"));
        QCOMPARE(server.requests().size(), requestsBefore);
    }

    // While a save sends, discarding is off: what the save already sent is on the API, and
    // the grid would show values the API no longer holds. It comes back when the save ends.
    void noDiscardWhileASaveSends() {
        Janela janela;
        janela.state()->editarVaga(edited(QStringLiteral("s1")));
        janela.state()->editarVaga(edited(QStringLiteral("s2")));
        QVERIFY(janela.achar<QPushButton>("descartarAlteracoesButton")->isEnabled());
        server.enqueue(ScriptedResponse::json(201, "").held());
        server.enqueue(ScriptedResponse::json(500, R"({"error":"falhou"})"));
        janela.salvar();
        QTRY_COMPARE(server.heldCount(), 1);
        QVERIFY(!janela.achar<QPushButton>("descartarAlteracoesButton")->isEnabled());
        janela.state()->descartarAlteracoes();
        QCOMPARE(ids(janela.state()->vagasEditadas()), (QStringList{QStringLiteral("s1"), QStringLiteral("s2")}));
        server.releaseHeld();
        QTRY_COMPARE(janela.mensagens->size(), 1);
        QVERIFY(janela.mensagens->first().startsWith(QStringLiteral("Erro ao salvar alterações: ")));
        QVERIFY(janela.achar<QPushButton>("descartarAlteracoesButton")->isEnabled());
        QCOMPARE(ids(janela.state()->vagasEditadas()), QStringList{QStringLiteral("s2")});
    }

    // Ctrl+click and Shift+click select without opening the dialog; "Editar selecionadas"
    // queues one record per selected space, in the grid's order, keeping what was left as
    // "Manter"; "Salvar Alterações" sends them as single edits.
    void bulkEditOfASelection() {
        Janela janela;
        QVERIFY(!janela.achar<QPushButton>("editarSelecionadasButton")->isEnabled());
        janela.clicar(QStringLiteral("s5"), Qt::ControlModifier);
        janela.clicar(QStringLiteral("s1"), Qt::ControlModifier);
        janela.clicar(QStringLiteral("s3"), Qt::ShiftModifier);  // s1 to s3, instead of the rest
        janela.clicar(QStringLiteral("s5"), Qt::ControlModifier);
        QVERIFY(!janela.root->findChild<EditarVagaDialog*>());
        QCOMPARE(janela.selecionadas(), (QList<int>{0, 1, 2, 4}));
        QCOMPARE(texto(janela.achar<QLabel>("quantidadeSelecionadas")), QStringLiteral("4 vagas selecionadas"));
        QVERIFY(janela.achar<QPushButton>("editarSelecionadasButton")->isEnabled());

        QTest::mouseClick(janela.achar<QPushButton>("editarSelecionadasButton"), Qt::LeftButton);
        auto* dialog = janela.root->findChild<EditarSelecionadasDialog*>();
        QVERIFY(dialog);
        auto* ocupacao = controle<QComboBox>(dialog, "ocupacaoEmLoteCombo");
        QVERIFY(ocupacao);
        escolherNaLista(ocupacao, QStringLiteral("Ocupada"));  // kind and floor kept
        QTest::mouseClick(controle<QPushButton>(dialog, "aplicarEmLoteButton"), Qt::LeftButton);
        QTRY_VERIFY(!janela.root->findChild<EditarSelecionadasDialog*>());
        const QList<ParkingSpaceModel>& queued = janela.state()->vagasEditadas();
        QCOMPARE(ids(queued), (QStringList{QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3"),
                                           QStringLiteral("s5")}));
        const QStringList kinds{QStringLiteral("Electric"), QStringLiteral("Combustion"), QStringLiteral("Pcd"),
                                QStringLiteral("Electric")};
        const QList<qint64> floors{1, 1, 1, 2};
        for (qsizetype i = 0; i < queued.size(); ++i) {
            QVERIFY(queued.at(i).isOccupied());
            QCOMPARE(queued.at(i).type(), kinds.at(i));
            QCOMPARE(queued.at(i).floor(), floors.at(i));
            QCOMPARE(queued.at(i).name(), QStringLiteral("Vaga ") + queued.at(i).id().mid(1));
            QVERIFY(janela.marcada(queued.at(i).id()));
        }
        QCOMPARE(janela.state()->vagas()->resumo().ocupadas(), 4);

        // Kind and floor for every space, the occupancy kept.
        janela.grade()->setFocus();
        QTest::keyClick(janela.grade(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(janela.selecionadas(), (QList<int>{0, 1, 2, 3, 4, 5}));
        QCOMPARE(texto(janela.achar<QLabel>("quantidadeSelecionadas")), QStringLiteral("6 vagas selecionadas"));
        QTest::mouseClick(janela.achar<QPushButton>("editarSelecionadasButton"), Qt::LeftButton);
        dialog = janela.root->findChild<EditarSelecionadasDialog*>();
        QVERIFY(dialog);
        auto* tipo = controle<QComboBox>(dialog, "tipoEmLoteCombo");
        auto* alterarAndar = controle<QCheckBox>(dialog, "alterarAndarCheck");
        auto* andar = controle<QLineEdit>(dialog, "andarEmLoteInput");
        auto* aplicar = controle<QPushButton>(dialog, "aplicarEmLoteButton");
        QVERIFY(tipo && alterarAndar && andar && aplicar);
        escolherNaLista(tipo, QStringLiteral("Pcd"));
        QTest::keyClick(alterarAndar, Qt::Key_Space);
        digitar(andar, QStringLiteral("x"));
        QVERIFY(!aplicar->isEnabled());
        digitar(andar, QStringLiteral("-2"));
        QTest::mouseClick(aplicar, Qt::LeftButton);
        QCOMPARE(queued.size(), 10);
        const QList<bool> occupied{true, true, true, false, true, false};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(queued.at(4 + i).id(), QStringLiteral("s%1").arg(i + 1));
            QCOMPARE(queued.at(4 + i).type(), QStringLiteral("Pcd"));
            QCOMPARE(queued.at(4 + i).floor(), -2);
            QCOMPARE(queued.at(4 + i).isOccupied(), occupied.at(i));
        }
        QTest::keyClick(janela.grade(), Qt::Key_Escape);
        QCOMPARE(janela.selecionadas(), QList<int>{});
        QCOMPARE(texto(janela.achar<QLabel>("quantidadeSelecionadas")),
                 QStringLiteral("Nenhuma vaga selecionada (Ctrl+clique, Shift+clique)"));
        QVERIFY(!janela.achar<QPushButton>("editarSelecionadasButton")->isEnabled());

        requestsBefore = server.requests().size();
        for (int i = 0; i < 10; ++i) {
            server.enqueue(ScriptedResponse::json(201, ""));
        }
        janela.salvar();
        QTRY_COMPARE(*janela.mensagens, QStringList{sucesso});
        const QList<RecordedRequest> sent = server.requests().mid(requestsBefore);
        QCOMPARE(sent.size(), 10);
        QCOMPARE(sent.at(3).target, QByteArray("/ParkingSpace?id=s5"));
        QCOMPARE(sent.at(3).body,
                 QByteArray(R"({"floor":2,"parkingSpaceName":"Vaga 5","parkingSpaceType":0,"isOccupied":true})"));
        QCOMPARE(sent.at(9).body,
                 QByteArray(R"({"floor":-2,"parkingSpaceName":"Vaga 6","parkingSpaceType":2,"isOccupied":false})"));
        QVERIFY(!janela.marcada(QStringLiteral("s5")));
    }

    // "Desfazer" and "Refazer" beside the pending count, and their keys: each step named in
    // the tooltip and the description; a text box undoes its own typing; nothing under a
    // dialog; what the API accepted cannot be undone.
    void undoAndRedo() {
        Janela janela;
        auto* desfazer = janela.achar<QPushButton>("desfazerButton");
        auto* refazer = janela.achar<QPushButton>("refazerButton");
        auto* pendentes = janela.achar<QLabel>("quantidadePendentes");
        QVERIFY(desfazer && refazer && pendentes);
        QCOMPARE(desfazer->accessibleName(), QStringLiteral("Desfazer"));
        QCOMPARE(refazer->accessibleName(), QStringLiteral("Refazer"));
        const auto dizem = [&](const QString& d, const QString& r) {
            const QString textoD = d + QStringLiteral(" (Ctrl+Z)");
            const QString textoR = r + QStringLiteral(" (Ctrl+Shift+Z ou Ctrl+Y)");
            QCOMPARE(desfazer->toolTip(), textoD);
            QCOMPARE(desfazer->accessibleDescription(), textoD);
            QCOMPARE(refazer->toolTip(), textoR);
            QCOMPARE(refazer->accessibleDescription(), textoR);
            QCOMPARE(desfazer->isEnabled(), d != QStringLiteral("Nada a desfazer"));
            QCOMPARE(refazer->isEnabled(), r != QStringLiteral("Nada a refazer"));
        };
        // Keys from the grid, the window active again (a closed dialog leaves none active here).
        const auto teclas = [&](Qt::Key tecla, Qt::KeyboardModifiers mods) {
            janela.root->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(janela.root.get()));
            QTest::keyClick(janela.grade(), tecla, mods);
        };
        dizem(QStringLiteral("Nada a desfazer"), QStringLiteral("Nada a refazer"));

        // An edit in "Editar Vaga".
        janela.clicar(QStringLiteral("s3"), Qt::NoModifier);
        auto* dialog = janela.root->findChild<EditarVagaDialog*>();
        QVERIFY(dialog);
        dialog->tipo()->setCurrentIndex(1);  // "Combustion"
        QTest::keyClick(dialog->tipo(), Qt::Key_Z, Qt::ControlModifier);  // not under the dialog
        QTest::mouseClick(dialog->salvar(), Qt::LeftButton);
        QTRY_VERIFY(!janela.root->findChild<EditarVagaDialog*>());
        dizem(QStringLiteral("Desfazer: editar Vaga 3"), QStringLiteral("Nada a refazer"));

        // A bulk edit of every space, undone and redone with the keys from the grid.
        janela.grade()->setFocus();
        QTest::keyClick(janela.grade(), Qt::Key_A, Qt::ControlModifier);
        QTest::mouseClick(janela.achar<QPushButton>("editarSelecionadasButton"), Qt::LeftButton);
        auto* lote = janela.root->findChild<EditarSelecionadasDialog*>();
        QVERIFY(lote);
        escolherNaLista(controle<QComboBox>(lote, "ocupacaoEmLoteCombo"), QStringLiteral("Ocupada"));
        QTest::mouseClick(controle<QPushButton>(lote, "aplicarEmLoteButton"), Qt::LeftButton);
        QTRY_VERIFY(!janela.root->findChild<EditarSelecionadasDialog*>());
        QCOMPARE(texto(pendentes), QStringLiteral("7 alterações pendentes"));
        dizem(QStringLiteral("Desfazer: editar 6 vagas"), QStringLiteral("Nada a refazer"));
        teclas(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(texto(pendentes), QStringLiteral("1 alteração pendente"));
        QVERIFY(!janela.vaga(QStringLiteral("s1")).isOccupied());
        QCOMPARE(janela.vaga(QStringLiteral("s3")).type(), QStringLiteral("Combustion"));
        dizem(QStringLiteral("Desfazer: editar Vaga 3"), QStringLiteral("Refazer: editar 6 vagas"));
        teclas(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(texto(pendentes), QStringLiteral("7 alterações pendentes"));
        QVERIFY(janela.vaga(QStringLiteral("s1")).isOccupied());
        teclas(Qt::Key_Z, Qt::ControlModifier);
        teclas(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(texto(pendentes), QStringLiteral("7 alterações pendentes"));

        // The search box undoes its own typing.
        auto* busca = janela.tela()->findChild<QLineEdit*>(QStringLiteral("buscaVagaInput"));
        QVERIFY(busca);
        busca->setFocus();
        QTest::keyClicks(busca, QStringLiteral("Vaga"));
        QTest::keyClick(busca, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(busca->text(), QString());
        QCOMPARE(texto(pendentes), QStringLiteral("7 alterações pendentes"));

        // Discarding one space, and all, each a step.
        janela.clicar(QStringLiteral("s3"), Qt::NoModifier);
        dialog = janela.root->findChild<EditarVagaDialog*>();
        QVERIFY(dialog && dialog->descartar());
        QTest::mouseClick(dialog->descartar(), Qt::LeftButton);
        QTRY_VERIFY(!janela.root->findChild<EditarVagaDialog*>());
        QCOMPARE(texto(pendentes), QStringLiteral("5 alterações pendentes"));
        dizem(QStringLiteral("Desfazer: descartar alteração de Vaga 3"), QStringLiteral("Nada a refazer"));
        QTest::mouseClick(desfazer, Qt::LeftButton);
        QCOMPARE(texto(pendentes), QStringLiteral("7 alterações pendentes"));
        QCOMPARE(janela.vaga(QStringLiteral("s3")).type(), QStringLiteral("Combustion"));
        QVERIFY(janela.vaga(QStringLiteral("s3")).isOccupied());
        janela.descartar("confirmarDescarteButton");
        QCOMPARE(texto(pendentes), QStringLiteral("Nenhuma alteração pendente"));
        QTest::mouseClick(desfazer, Qt::LeftButton);
        QCOMPARE(texto(pendentes), QStringLiteral("7 alterações pendentes"));
        QVERIFY(janela.marcada(QStringLiteral("s6")));
        dizem(QStringLiteral("Desfazer: editar 6 vagas"), QStringLiteral("Refazer: descartar alterações"));

        // Saved: the API holds the last values, and nothing is left to undo.
        requestsBefore = server.requests().size();
        for (int i = 0; i < 7; ++i) {
            server.enqueue(ScriptedResponse::json(201, ""));
        }
        teclas(Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(*janela.mensagens, QStringList{sucesso});
        QCOMPARE(server.requests().size() - requestsBefore, 7);
        QCOMPARE(server.requests().last().body,
                 QByteArray(R"({"floor":2,"parkingSpaceName":"Vaga 6","parkingSpaceType":1,"isOccupied":true})"));
        // What was undone before the save can still be done again.
        dizem(QStringLiteral("Nada a desfazer"), QStringLiteral("Refazer: descartar alterações"));
        teclas(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(texto(pendentes), QStringLiteral("Nenhuma alteração pendente"));
        QVERIFY(janela.vaga(QStringLiteral("s1")).isOccupied());
    }

    // The filters belong to the screen: a reload keeps them, the count line follows them,
    // another filter starts the selection over, an edit that makes a space fail them takes it
    // out of the grid.
    void filtersStayAcrossLoads() {
        Janela janela;
        auto* busca = janela.achar<QLineEdit>("buscaVagaInput");
        auto* status = janela.achar<QComboBox>("filtroStatusCombo");
        auto* andar = janela.achar<QComboBox>("filtroAndarCombo");
        QVERIFY(busca && status && andar);
        const auto contagem = [&janela] { return texto(janela.achar<QLabel>("contagemDeVagas")); };
        QCOMPARE(contagem(), QStringLiteral("Mostrando 6 de 6 vagas"));
        janela.clicar(QStringLiteral("s3"), Qt::ControlModifier);
        QCOMPARE(texto(janela.achar<QLabel>("quantidadeSelecionadas")), QStringLiteral("1 vaga selecionada"));
        QTest::keyClicks(busca, QStringLiteral("VAGA"));
        escolherNaLista(status, QStringLiteral("Livres"));
        QCOMPARE(contagem(), QStringLiteral("Mostrando 4 de 6 vagas"));
        QCOMPARE(janela.grade()->grade()->quantidade(), 4);
        // Another filter, another list: the selection starts over.
        QCOMPARE(janela.selecionadas(), QList<int>{});
        QCOMPARE(texto(janela.achar<QLabel>("quantidadeSelecionadas")),
                 QStringLiteral("Nenhuma vaga selecionada (Ctrl+clique, Shift+clique)"));
        QCOMPARE(ListaDeVagas::vagaEm(janela.grade()->grade()->index(0, 3))->id(), QStringLiteral("s6"));
        janela.escolher();
        QCOMPARE(busca->text(), QStringLiteral("VAGA"));
        QCOMPARE(contagem(), QStringLiteral("Mostrando 4 de 6 vagas"));
        QCOMPARE(janela.grade()->grade()->quantidade(), 4);

        // Emptying the search and typing it again finds the same spaces.
        escolherNaLista(status, QStringLiteral("Livres e ocupadas"));
        QTest::keyClick(busca, Qt::Key_End);
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(busca, Qt::Key_Backspace);
        }
        QCOMPARE(contagem(), QStringLiteral("Mostrando 6 de 6 vagas"));
        QTest::keyClicks(busca, QStringLiteral("V"));
        QCOMPARE(contagem(), QStringLiteral("Mostrando 6 de 6 vagas"));
        QTest::keyClick(busca, Qt::Key_Backspace);
        QTest::keyClicks(busca, QStringLiteral("VAGA"));
        escolherNaLista(status, QStringLiteral("Livres"));
        QCOMPARE(contagem(), QStringLiteral("Mostrando 4 de 6 vagas"));

        janela.state()->editarVaga(ParkingSpaceModel(QStringLiteral("s1"), 1, QStringLiteral("Vaga 1"), true,
                                                     QStringLiteral("Electric")));
        QCOMPARE(contagem(), QStringLiteral("Mostrando 3 de 6 vagas"));
        QVERIFY(!janela.celula(QStringLiteral("s1")).isValid());

        escolherNaLista(andar, QStringLiteral("Andar 2"));
        QCOMPARE(contagem(), QStringLiteral("Mostrando 2 de 6 vagas"));
        QTest::mouseClick(janela.achar<QPushButton>("limparFiltrosButton"), Qt::LeftButton);
        QCOMPARE(contagem(), QStringLiteral("Mostrando 6 de 6 vagas"));
        QVERIFY(busca->text().isEmpty());
        QVERIFY(!janela.state()->visiveis()->ativo());
    }

    // "Sair" with unsaved edits asks; staying keeps everything, leaving drops the edits of
    // every screen beneath, so closing the window no longer asks about them.
    void signingOutWithUnsavedEditsAsks() {
        Janela janela;
        janela.state()->editarVaga(edited(QStringLiteral("s1")));
        AdminScaffold* tela = janela.tela();
        auto perguntar = [&]() -> QMessageBox* {
            QTest::mouseClick(tela->appBar()->menuButton(), Qt::LeftButton);
            QTest::mouseClick(tela->menu()->findChild<QPushButton*>(QStringLiteral("menuEntry2")), Qt::LeftButton);
            QMessageBox* pergunta = nullptr;
            [&] { QTRY_VERIFY((pergunta = janela.root->findChild<QMessageBox*>(QStringLiteral("perguntaDeSaida")))); }();
            return pergunta;
        };
        QMessageBox* pergunta = perguntar();
        QVERIFY(pergunta);
        QCOMPARE(pergunta->text(), QStringLiteral("Há 1 alteração não salva. Sair mesmo assim?"));
        QTest::mouseClick(pergunta->findChild<QPushButton*>(QStringLiteral("continuarEditandoButton")), Qt::LeftButton);
        QTRY_VERIFY(!janela.root->findChild<QMessageBox*>(QStringLiteral("perguntaDeSaida")));
        QCOMPARE(janela.root->stack()->depth(), 1);
        QVERIFY(runTask(locator().get<StorageService>().getToken()).value->has_value());

        janela.state()->editarVaga(edited(QStringLiteral("s2")));
        pergunta = perguntar();
        QVERIFY(pergunta);
        QCOMPARE(pergunta->text(), QStringLiteral("Há 2 alterações não salvas. Sair mesmo assim?"));
        QTest::mouseClick(pergunta->findChild<QPushButton*>(QStringLiteral("sairMesmoAssimButton")), Qt::LeftButton);
        QTRY_COMPARE(janela.root->stack()->depth(), 2);
        QCOMPARE(QString::fromLatin1(janela.root->stack()->top()->metaObject()->className()), QStringLiteral("Login"));
        QVERIFY(janela.state()->vagasEditadas().isEmpty());
        QCOMPARE(janela.root->alteracoesNaoSalvas(), 0);
        QVERIFY(!runTask(locator().get<StorageService>().getToken()).value->has_value());
        QVERIFY(!janela.achar<QPushButton>("desfazerButton")->isEnabled());  // nothing left to undo
        int questions = 0;
        connect(janela.root.get(), &AppRoot::perguntaDeFechamento, this, [&] { ++questions; });
        QVERIFY(janela.root->close());
        QCOMPARE(questions, 0);
    }

    // Closing the window asks while a screen holds unsaved edits, and stays when asked to.
    void closingWithUnsavedEditsAsks() {
        Janela janela;
        int questions = 0;
        QString asked;
        const char* answer = "continuarEditandoButton";
        connect(janela.root.get(), &AppRoot::perguntaDeFechamento, this, [&](QWidget* question) {
            ++questions;
            asked = qobject_cast<QMessageBox*>(question)->text();
            QTest::mouseClick(question->findChild<QPushButton*>(QString::fromLatin1(answer)), Qt::LeftButton);
        });
        janela.state()->editarVaga(edited(QStringLiteral("s1")));
        janela.state()->editarVaga(edited(QStringLiteral("s1")));
        // A second screen on the stack, with one edit of its own.
        auto* segunda = new GerenciamentoDeReserva;
        janela.root->stack()->push(segunda);
        auto* estadoDaSegunda = segunda->findChild<GerenciamentoDeReservaState*>();
        QTRY_VERIFY(!estadoDaSegunda->isLoading());
        estadoDaSegunda->editarVaga(edited(QStringLiteral("s2")));

        QVERIFY(!janela.root->close());
        QCOMPARE(questions, 1);
        QCOMPARE(asked, QStringLiteral("Há 3 alterações não salvas. Fechar mesmo assim?"));
        QVERIFY(janela.root->isVisible());

        // One edit reads in the singular.
        Janela outra;
        outra.state()->editarVaga(edited(QStringLiteral("s4")));
        connect(outra.root.get(), &AppRoot::perguntaDeFechamento, this, [&](QWidget* question) {
            asked = qobject_cast<QMessageBox*>(question)->text();
            QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("continuarEditandoButton")),
                              Qt::LeftButton);
        });
        QVERIFY(!outra.root->close());
        QCOMPARE(asked, QStringLiteral("Há 1 alteração não salva. Fechar mesmo assim?"));

        answer = "fecharMesmoAssimButton";
        QVERIFY(janela.root->close());
        QCOMPARE(questions, 2);
        QVERIFY(!janela.root->isVisible());

        Janela semAlteracoes;
        connect(semAlteracoes.root.get(), &AppRoot::perguntaDeFechamento, this, [&] { ++questions; });
        QVERIFY(semAlteracoes.root->close());
        QCOMPARE(questions, 2);
    }

    // "Atualizar" (and F5) reads the location again without starting the screen over: the
    // selection and the pending edits stay, what changed on the API is marked until the next
    // read, new spaces come in, gone ones leave, and the grid is never shown afresh.
    void aReadAgainKeepsThePlaceAndMarksWhatChanged() {
        Janela janela;
        janela.state()->editarVaga(edited(QStringLiteral("s3")));
        janela.clicar(QStringLiteral("s1"), Qt::ControlModifier);
        janela.clicar(QStringLiteral("s5"), Qt::ControlModifier);
        QSignalSpy resets(janela.grade()->model(), &QAbstractItemModel::modelReset);
        QList<QByteArray> espacos = seis();
        espacos[1] = space("s2", "Vaga 2", "Combustion", false, 1);  // a driver left
        espacos.removeLast();                                        // s6 taken out
        espacos.append(space("s7", "Vaga 7", "Pcd", false, 2));      // and a new one
        server.setDefault(ScriptedResponse::json(200, locationOf(espacos)));
        QTest::mouseClick(janela.achar<QPushButton>("atualizarButton"), Qt::LeftButton);

        auto* mudancas = janela.achar<QLabel>("mudancasLidas");
        QTRY_COMPARE(mudancas->text(), QStringLiteral("2 vagas mudaram desde a última leitura"));
        QVERIFY(mudancas->isVisible());
        QCOMPARE(resets.size(), 0);
        QCOMPARE(janela.state()->vagas()->linhaDe(QStringLiteral("s6")), -1);
        QVERIFY(!janela.vaga(QStringLiteral("s2")).isOccupied());
        QCOMPARE(janela.celula(QStringLiteral("s2")).data(Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("Combustão, andar 1, alterada desde a última leitura"));
        QVERIFY(janela.celula(QStringLiteral("s7")).data(VagasModel::AlteradaRole).toBool());
        QVERIFY(!janela.celula(QStringLiteral("s1")).data(VagasModel::AlteradaRole).toBool());
        QCOMPARE(janela.selecionadas(), (QList<int>{0, 4}));  // still Vaga 1 and Vaga 5
        QVERIFY(janela.marcada(QStringLiteral("s3")));
        QCOMPARE(janela.vaga(QStringLiteral("s3")).floor(), 7);

        // F5 from the grid; nothing changed since: the marks go.
        janela.grade()->setFocus();
        QTest::keyClick(janela.grade(), Qt::Key_F5);
        QTRY_COMPARE(mudancas->text(), QStringLiteral("Nenhuma vaga mudou desde a última leitura"));
        QCOMPARE(janela.celula(QStringLiteral("s2")).data(Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("Combustão, andar 1"));
        QCOMPARE(resets.size(), 0);
        QCOMPARE(*janela.mensagens, QStringList());
    }

    // Another person's change meets a pending edit field by field: a change of other fields
    // is merged and sent with the edit; the same field changed to another value is a
    // conflict, which a pass leaves alone until the administrator keeps the edit or takes
    // the API's value.
    void anotherPersonsChangeIsMergedOrMarkedAsAConflict() {
        Janela janela;
        janela.state()->editarVaga(ParkingSpaceModel(QStringLiteral("s1"), 1, QStringLiteral("Vaga 1"), true,
                                                     QStringLiteral("Electric")));
        janela.state()->editarVaga(ParkingSpaceModel(QStringLiteral("s4"), 2, QStringLiteral("Vaga 4"), false,
                                                     QStringLiteral("Pcd")));
        janela.state()->editarVaga(ParkingSpaceModel(QStringLiteral("s5"), 2, QStringLiteral("Vaga 5"), true,
                                                     QStringLiteral("Pcd")));
        QList<QByteArray> espacos = seis();
        espacos[0] = space("s1", "Vaga 1", "Combustion", false, 1);  // the kind, here the occupancy
        espacos[3] = space("s4", "Vaga 4", "Electric", false, 2);    // the kind on both sides
        espacos[4] = space("s5", "Vaga 5", "Combustion", true, 3);   // the kind and the floor there
        server.setDefault(ScriptedResponse::json(200, locationOf(espacos)));
        QTest::mouseClick(janela.achar<QPushButton>("atualizarButton"), Qt::LeftButton);
        QTRY_COMPARE(janela.achar<QLabel>("mudancasLidas")->text(),
                     QStringLiteral("3 vagas mudaram desde a última leitura"));

        QVERIFY(janela.vaga(QStringLiteral("s1")).isOccupied());
        QCOMPARE(janela.vaga(QStringLiteral("s1")).type(), QStringLiteral("Combustion"));
        QCOMPARE(janela.celula(QStringLiteral("s1")).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Vaga 1, Ocupado, alteração pendente"));
        QCOMPARE(janela.celula(QStringLiteral("s4")).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Vaga 4, Livre, conflito: na API agora Livre, andar 2, Elétrico"));
        QCOMPARE(janela.celula(QStringLiteral("s5")).data(VagasModel::ConflitoRole).toString(),
                 QStringLiteral("conflito: na API agora Ocupado, andar 3, Combustão"));
        QCOMPARE(janela.achar<QLabel>("quantidadePendentes")->text(), QStringLiteral("3 alterações pendentes"));

        requestsBefore = server.requests().size();
        server.enqueue(ScriptedResponse::json(201, ""));
        janela.salvar();
        QTRY_COMPARE(*janela.mensagens, QStringList{QStringLiteral("2 vagas em conflito não foram enviadas")});
        QCOMPARE(newTargets(), QList<QByteArray>{"/ParkingSpace?id=s1"});
        QCOMPARE(server.requests().last().body,
                 QByteArray(R"({"floor":1,"parkingSpaceName":"Vaga 1","parkingSpaceType":1,"isOccupied":true})"));

        // Vaga 4 in its dialog: the API's value.
        janela.clicar(QStringLiteral("s4"), Qt::NoModifier);
        auto* dialog = janela.root->findChild<EditarVagaDialog*>();
        QVERIFY(dialog);
        QCOMPARE(controle<QLabel>(dialog, "avisoDeConflito")->text(),
                 QStringLiteral("conflito: na API agora Livre, andar 2, Elétrico"));
        QTest::mouseClick(controle<QPushButton>(dialog, "usarValorDaApiButton"), Qt::LeftButton);
        QTRY_VERIFY(!janela.root->findChild<EditarVagaDialog*>());
        QCOMPARE(janela.vaga(QStringLiteral("s4")).type(), QStringLiteral("Electric"));
        QVERIFY(!janela.marcada(QStringLiteral("s4")));

        // Vaga 5 from the grid's context menu: the edit wins in the kind, the floor is the API's.
        ListaDeVagas* grade = janela.grade();
        grade->setFocus();
        grade->setCurrentIndex(janela.celula(QStringLiteral("s5")));
        QTimer::singleShot(0, this, [] {
            QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QAction* manter = menu->findChild<QAction*>(QStringLiteral("manterMinhaAlteracaoAction"));
            QVERIFY(manter && manter->isEnabled());
            QCOMPARE(manter->text(), QStringLiteral("Manter minha alteração"));
            manter->trigger();
            menu->close();
        });
        QContextMenuEvent menuDoTeclado(QContextMenuEvent::Keyboard, QPoint(), grade->mapToGlobal(QPoint()));
        QApplication::sendEvent(grade, &menuDoTeclado);
        QTRY_VERIFY(janela.celula(QStringLiteral("s5")).data(VagasModel::ConflitoRole).toString().isNull());
        QCOMPARE(janela.vaga(QStringLiteral("s5")).floor(), 3);
        QCOMPARE(janela.vaga(QStringLiteral("s5")).type(), QStringLiteral("Pcd"));
        server.enqueue(ScriptedResponse::json(201, ""));
        janela.salvar();
        QTRY_COMPARE(janela.mensagens->size(), 2);
        QCOMPARE(janela.mensagens->last(), sucesso);
        QCOMPARE(server.requests().last().body,
                 QByteArray(R"({"floor":3,"parkingSpaceName":"Vaga 5","parkingSpaceType":2,"isOccupied":true})"));
        QVERIFY(janela.state()->vagasEditadas().isEmpty());
    }

    // A request whose connection dropped after the API read it may have been applied: the
    // space says so, and the location is read again when the pass ends. Holding exactly the
    // edit, the API accepted it; else it stays pending.
    void anUnansweredSaveIsSettledByTheNextRead_data() {
        QTest::addColumn<bool>("aplicada");
        QTest::newRow("the API applied it") << true;
        QTest::newRow("the API never got it") << false;
    }

    void anUnansweredSaveIsSettledByTheNextRead() {
        QFETCH(bool, aplicada);
        Janela janela;
        janela.state()->editarVaga(ParkingSpaceModel(QStringLiteral("s1"), 1, QStringLiteral("Vaga 1"), true,
                                                     QStringLiteral("Electric")));
        janela.state()->editarVaga(edited(QStringLiteral("s2")));
        QList<QByteArray> espacos = seis();
        if (aplicada) {
            espacos[0] = space("s1", "Vaga 1", "Electric", true, 1);
        }
        requestsBefore = server.requests().size();
        server.enqueue(ScriptedResponse::closeConnection());
        server.enqueue(ScriptedResponse::json(200, locationOf(espacos)).held());
        janela.salvar();
        QTRY_COMPARE(server.heldCount(), 1);
        QCOMPARE(janela.celula(QStringLiteral("s1")).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Vaga 1, Ocupado, resultado desconhecido"));
        QCOMPARE(janela.mensagens->size(), 1);
        QVERIFY(janela.mensagens->first().startsWith(QStringLiteral("Erro ao salvar alterações: ")));

        server.releaseHeld();
        QTRY_VERIFY(!janela.celula(QStringLiteral("s1")).data(VagasModel::DesconhecidoRole).toBool());
        QCOMPARE(newTargets(), (QList<QByteArray>{"/ParkingSpace?id=s1", "/Location/list"}));
        QCOMPARE(janela.celula(QStringLiteral("s1")).data(Qt::AccessibleTextRole).toString(),
                 aplicada ? QStringLiteral("Vaga 1, Ocupado") : QStringLiteral("Vaga 1, Ocupado, alteração pendente"));
        QCOMPARE(ids(janela.state()->vagasEditadas()),
                 aplicada ? QStringList{QStringLiteral("s2")} : (QStringList{QStringLiteral("s1"), QStringLiteral("s2")}));
    }

    // A save settled by a read counts like any acceptance: a load whose request left before
    // it, and whose reply comes after, does not bring the value from before the save back.
    void aSaveSettledByAReadOutlivesAnOlderLoad() {
        Janela janela;
        janela.state()->editarVaga(ParkingSpaceModel(QStringLiteral("s1"), 1, QStringLiteral("Vaga 1"), true,
                                                     QStringLiteral("Electric")));
        QList<QByteArray> salva = seis();
        salva[0] = space("s1", "Vaga 1", "Electric", true, 1);
        server.enqueue(ScriptedResponse::json(200, locations()).held());  // a load, older than the save
        server.enqueue(ScriptedResponse::json(200, locations()));         // the location chosen again
        server.enqueue(ScriptedResponse::closeConnection());              // the save, applied, unanswered
        server.enqueue(ScriptedResponse::json(200, locationOf(salva)));   // the read after the pass
        janela.state()->selecionarEstabelecimento(0);
        QTRY_COMPARE(server.heldCount(), 1);
        janela.escolher();
        janela.salvar();
        QTRY_VERIFY(janela.state()->vagasEditadas().isEmpty());
        QVERIFY(janela.vaga(QStringLiteral("s1")).isOccupied());

        server.releaseHeld();
        QTRY_VERIFY(!janela.state()->isLoading() && server.heldCount() == 0);
        QTest::qWait(50);
        QVERIFY(janela.vaga(QStringLiteral("s1")).isOccupied());
        QVERIFY(!janela.marcada(QStringLiteral("s1")));
    }

    // "Atualizar automaticamente": off at first and remembered between runs; a read on its
    // own waits while a dialog is open, and its failure is said once, in the panel.
    void readingOnItsOwn() {
        {
            Janela janela;
            auto* combo = janela.achar<QComboBox>("atualizarAutomaticamenteCombo");
            auto* relogio = controle<QTimer>(janela.tela(), "relogioDeAtualizacao");
            QVERIFY(combo && relogio);
            QCOMPARE(combo->currentText(), QStringLiteral("Manual"));
            QVERIFY(!relogio->isActive());
            combo->setFocus();
            escolherNaLista(combo, QStringLiteral("A cada 30 s"));
            QVERIFY(relogio->isActive());
            QCOMPARE(relogio->interval(), 30000);

            // The clock made quick here; what each tick does is the screen's own.
            relogio->setInterval(20);
            server.setDefault(ScriptedResponse::json(500, R"({"error":"indisponível"})"));
            auto* falha = janela.achar<QLabel>("falhaDaAtualizacaoAutomatica");
            QTRY_VERIFY(falha->isVisible());
            QVERIFY(falha->text().startsWith(QStringLiteral("Erro ao carregar localizações: ")));
            const qsizetype antes = server.requests().size();
            QTRY_VERIFY(server.requests().size() >= antes + 3);
            QCOMPARE(*janela.mensagens, QStringList());

            // No read while a dialog is open.
            server.setDefault(ScriptedResponse::json(200, locations()));
            janela.clicar(QStringLiteral("s1"), Qt::NoModifier);
            QVERIFY(janela.root->findChild<EditarVagaDialog*>());
            QTest::qWait(60);
            const qsizetype comDialogo = server.requests().size();
            QTest::qWait(150);
            QCOMPARE(server.requests().size(), comDialogo);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_VERIFY(!janela.root->findChild<EditarVagaDialog*>());
            QTRY_VERIFY(!falha->isVisible());
        }
        Janela outra;
        auto* combo = outra.achar<QComboBox>("atualizarAutomaticamenteCombo");
        QCOMPARE(combo->currentText(), QStringLiteral("A cada 30 s"));
        QCOMPARE(controle<QTimer>(outra.tela(), "relogioDeAtualizacao")->interval(), 30000);
        combo->setFocus();
        escolherNaLista(combo, QStringLiteral("Manual"));
        QVERIFY(!controle<QTimer>(outra.tela(), "relogioDeAtualizacao")->isActive());
    }
};

QTEST_MAIN(TstAlteracoesPendentes)
#include "tst_alteracoes_pendentes.moc"
