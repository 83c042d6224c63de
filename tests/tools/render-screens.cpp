// Renders screens to PNG files, to look at them without a display:
//
//   render-screens <output dir> [screen...] [--size WxH]
//
// Runs under the offscreen platform unless QT_QPA_PLATFORM says otherwise. Each screen is
// the first screen of an application root at the window's initial size (1120x760), as the
// program shows it; with no screen names, every known screen is rendered. The services are
// registered as the program registers them, and nothing is sent while rendering.
//
// The scenes of the reservation screen ("GerenciamentoDeReserva-vagas", "-dialogo",
// "-andar-invalido", "-menu", "-filtros", "-selecao", "-lendo", "-recuperacao") run against a scripted API on loopback inside this tool, with
// a token held in memory: the screen loads two sample locations and shows the first one.

#include "app/AppRoot.h"
#include "app/Locator.h"
#include "app/NavigationStack.h"
#include "app/SetupLocator.h"
#include "pages/cadastro/Cadastro.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReserva.h"
#include "pages/gerencimentoDePremios/GerenciamentoDePremios.h"
#include "pages/localizacao/LocalizacaoCadastro.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReservaState.h"
#include "pages/login/Login.h"
#include "services/SecureStore.h"
#include "services/StorageService.h"
#include "widgets/EditarVagaDialog.h"
#include "widgets/ListaDeVagas.h"
#include "models/VagasFiltradas.h"
#include "models/VagasModel.h"
#include "widgets/GradeDeVagas.h"

#include "ScriptedServer.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QPainter>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

namespace {

// A token store in memory, holding a token from the start.
class MemoryStore : public SecureStore {
public:
    QCoro::Task<void> write(QString key, QString value) override {
        m_values[key] = value;
        co_return;
    }
    QCoro::Task<std::optional<QString>> read(QString key) override {
        const auto found = m_values.find(key);
        co_return found == m_values.end() ? std::nullopt : std::optional<QString>(found->second);
    }
    QCoro::Task<void> remove(QString key) override {
        m_values.erase(key);
        co_return;
    }

private:
    std::map<QString, QString> m_values{{QString::fromLatin1(StorageService::tokenKey), QStringLiteral("render")}};
};

// Two sample locations; the first has spaces of every kind, in no particular order.
const QByteArray sampleLocations = R"([
 {"id":"loc-1","name":"Estacionamento Central","address":"Rua A, 1","reservationGraceInMinutes":15,
  "cancellationFeeRate":2,"reservationFeeRate":1,"hourlyParkingRate":8,"parkingSpaces":[
  {"id":"s10","floor":1,"name":"Vaga 10","isOccupied":false,"type":"Electric"},
  {"id":"s2","floor":1,"name":"Vaga 2","isOccupied":true,"type":"Combustion"},
  {"id":"s1","floor":1,"name":"Vaga 1","isOccupied":false,"type":"Pcd"},
  {"id":"s3","floor":-1,"name":"Vaga 03","isOccupied":true,"type":"Electric"},
  {"id":"m1","floor":0,"name":"Moto 7","isOccupied":false,"type":"Other"},
  {"id":"s4","floor":1,"name":"Vaga 4","isOccupied":false,"type":"Combustion"},
  {"id":"s5","floor":2,"name":"Vaga 5","isOccupied":true,"type":"Pcd"},
  {"id":"s6","floor":2,"name":"Vaga 6","isOccupied":false,"type":"Electric"},
  {"id":"b1","floor":0,"name":"B1","isOccupied":false,"type":"Combustion"},
  {"id":"a2","floor":0,"name":"A2","isOccupied":true,"type":"Combustion"},
  {"id":"cob","floor":3,"name":"Coberta","isOccupied":false,"type":"Electric"},
  {"id":"abe","floor":3,"name":"Aberta","isOccupied":true,"type":"Pcd"},
  {"id":"long","floor":3,"name":"Vaga com um nome comprido 8","isOccupied":false,"type":"Combustion"},
  {"id":"s9","floor":4,"name":"Vaga 9","isOccupied":false,"type":"Electric"},
  {"id":"s11","floor":4,"name":"Vaga 11","isOccupied":true,"type":"Combustion"},
  {"id":"s12","floor":4,"name":"Vaga 12","isOccupied":false,"type":"Pcd"},
  {"id":"s13","floor":4,"name":"Vaga 13","isOccupied":false,"type":"Combustion"},
  {"id":"s14","floor":4,"name":"Vaga 14","isOccupied":true,"type":"Electric"},
  {"id":"s15","floor":4,"name":"Vaga 15","isOccupied":false,"type":"Combustion"},
  {"id":"s16","floor":4,"name":"Vaga 16","isOccupied":false,"type":"Combustion"},
  {"id":"s17","floor":4,"name":"Vaga 17","isOccupied":true,"type":"Pcd"},
  {"id":"s18","floor":4,"name":"Vaga 18","isOccupied":false,"type":"Electric"}]},
 {"id":"loc-2","name":"Shopping Norte","address":"Av. B, 2","reservationGraceInMinutes":10,
  "cancellationFeeRate":3,"reservationFeeRate":2,"hourlyParkingRate":6,"parkingSpaces":[]}
])";

GerenciamentoDeReservaState* estadoDe(const GerenciamentoDeReserva* screen) {
    return screen->findChild<GerenciamentoDeReservaState*>();
}

ListaDeVagas* gradeDe(const GerenciamentoDeReserva* screen) {
    return screen->findChild<ListaDeVagas*>();
}

void spinUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// A read again that finds Vaga 1 freed by someone else and Vaga 03's kind changed there
// while its kind was edited here (a conflict); Vaga 5's save got no answer.
void lerComMudancas(GerenciamentoDeReserva* screen) {
    GerenciamentoDeReservaState* state = estadoDe(screen);
    VagasModel* vagas = state->vagas();
    state->editarVaga(ParkingSpaceModel(QStringLiteral("s3"), -1, QStringLiteral("Vaga 03"), true, QStringLiteral("Pcd")));
    state->editarVaga(ParkingSpaceModel(QStringLiteral("s5"), 2, QStringLiteral("Vaga 5"), false, QStringLiteral("Pcd")));
    QList<ParkingSpaceModel> lida = vagas->confirmadas();
    lida[vagas->linhaDe(QStringLiteral("s1"))] =
        ParkingSpaceModel(QStringLiteral("s1"), 1, QStringLiteral("Vaga 1"), true, QStringLiteral("Pcd"));
    lida[vagas->linhaDe(QStringLiteral("s3"))] =
        ParkingSpaceModel(QStringLiteral("s3"), -1, QStringLiteral("Vaga 03"), true, QStringLiteral("Combustion"));
    vagas->atualizar(lida, vagas->comecarCarga());
    vagas->desconhecer(vagas->pendentes().numeros().last());
}

// A reservation screen against the scripted API, with the first location chosen and shown.
struct ReservationScene {
    std::function<void(GerenciamentoDeReserva*)> prepare;
};

const std::map<QString, ReservationScene>& reservationScenes() {
    static const std::map<QString, ReservationScene> all{
        {QStringLiteral("GerenciamentoDeReserva-vagas"), {[](GerenciamentoDeReserva*) {}}},
        {QStringLiteral("GerenciamentoDeReserva-dialogo"),
         {[](GerenciamentoDeReserva* screen) {
             // "Moto 7" has a kind outside the list: the list shows its placeholder.
             const int linha = estadoDe(screen)->vagas()->linhaDe(QStringLiteral("m1"));
             gradeDe(screen)->abrirDialogo(gradeDe(screen)->grade()->celula(linha));
         }}},
        {QStringLiteral("GerenciamentoDeReserva-andar-invalido"),
         {[](GerenciamentoDeReserva* screen) {
             EditarVagaDialog* dialog =
                 gradeDe(screen)->abrirDialogo(gradeDe(screen)->grade()->celula(0));
             dialog->andar()->setText(QStringLiteral("2.5"));
         }}},
        {QStringLiteral("GerenciamentoDeReserva-menu"), {[](GerenciamentoDeReserva* screen) { screen->menu()->open(); }}},
        // Two pending edits, a search and the floor filter.
        {QStringLiteral("GerenciamentoDeReserva-filtros"),
         {[](GerenciamentoDeReserva* screen) {
             GerenciamentoDeReservaState* state = estadoDe(screen);
             state->editarVaga(ParkingSpaceModel(QStringLiteral("s9"), 4, QStringLiteral("Vaga 9"), true,
                                                 QStringLiteral("Pcd")));
             state->editarVaga(ParkingSpaceModel(QStringLiteral("s12"), 4, QStringLiteral("Vaga 12"), true,
                                                 QStringLiteral("Pcd")));
             screen->findChild<QLineEdit*>(QStringLiteral("buscaVagaInput"))->setText(QStringLiteral("vaga 1"));
             auto* andar = screen->findChild<QComboBox*>(QStringLiteral("filtroAndarCombo"));
             andar->setCurrentIndex(andar->findText(QStringLiteral("Andar 4")));
         }}},
        // A pass that the API refused at its second space: the first was accepted.
        {QStringLiteral("GerenciamentoDeReserva-recusada"),
         {[](GerenciamentoDeReserva* screen) {
             GerenciamentoDeReservaState* state = estadoDe(screen);
             state->editarVaga(ParkingSpaceModel(QStringLiteral("s3"), 2, QStringLiteral("Vaga 3"), true,
                                                 QStringLiteral("Electric")));
             state->vagas()->recusar(QStringLiteral("s3"), QStringLiteral("Vaga não encontrada"));
             state->editarVaga(ParkingSpaceModel(QStringLiteral("s6"), 1, QStringLiteral("Vaga 6"), false,
                                                 QStringLiteral("Pcd")));
         }}},
        {QStringLiteral("GerenciamentoDeReserva-leitura"), {lerComMudancas}},
        {QStringLiteral("GerenciamentoDeReserva-conflito"),
         {[](GerenciamentoDeReserva* screen) {
             lerComMudancas(screen);
             const int linha = estadoDe(screen)->visiveis()->mapFromSource(
                 estadoDe(screen)->vagas()->index(estadoDe(screen)->vagas()->linhaDe(QStringLiteral("s3")))).row();
             gradeDe(screen)->abrirDialogo(gradeDe(screen)->grade()->celula(linha));
         }}},
        // "Importar planilha" reading a large file: "Lendo planilha…", its progress, "Cancelar".
        {QStringLiteral("GerenciamentoDeReserva-lendo"),
         {[](GerenciamentoDeReserva* screen) {
             static QTemporaryDir pasta;
             const QString caminho = pasta.filePath(QStringLiteral("grande.csv"));
             testsupport::escreverCsvGrande(caminho, 60 * 1000 * 1000);
             // The file dialog answered as the administrator does: the name typed, "Abrir".
             auto* espera = new QTimer(screen);
             QObject::connect(espera, &QTimer::timeout, espera, [screen, espera, caminho] {
                 auto* dialogo = screen->window()->findChild<QFileDialog*>();
                 if (!dialogo || !dialogo->isVisible()) {
                     return;
                 }
                 espera->stop();
                 espera->deleteLater();
                 dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(caminho);
                 dialogo->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open)->click();
             });
             espera->start(10);
             screen->findChild<QPushButton*>(QStringLiteral("importarPlanilhaButton"))->click();
             spinUntil([screen] {
                 auto* barra = screen->findChild<QProgressBar*>(QStringLiteral("barraDaLeitura"));
                 return barra && barra->isVisible() && barra->value() > 0;
             });
         }}},
        // Edits kept by an earlier run offered back at sign-in: the question over the screen.
        {QStringLiteral("GerenciamentoDeReserva-recuperacao"),
         {[](GerenciamentoDeReserva* screen) {
             Q_EMIT estadoDe(screen)->recuperacaoOferecida(3, QDateTime(QDate(2026, 12, 16), QTime(14, 2)));
         }}},
        // Pending edits and a selection of four spaces (two rows of two).
        {QStringLiteral("GerenciamentoDeReserva-selecao"),
         {[](GerenciamentoDeReserva* screen) {
             GerenciamentoDeReservaState* state = estadoDe(screen);
             state->editarVaga(ParkingSpaceModel(QStringLiteral("s2"), 1, QStringLiteral("Vaga 2"), false,
                                                 QStringLiteral("Combustion")));
             ListaDeVagas* grid = gradeDe(screen);
             GradeDeVagas* model = grid->grade();
             grid->selectionModel()->select(QItemSelection(model->index(1, 0), model->index(2, 1)),
                                            QItemSelectionModel::Select);
         }}},
    };
    return all;
}

// Renders one reservation scene into `file`; false when the screen did not load.
bool renderReservationScene(const ReservationScene& scene, const QSize& size, const QString& file) {
    ScriptedServer server;
    server.setDefault(ScriptedResponse::json(200, sampleLocations));
    const QByteArray previousUrl = qgetenv("TUVIRA_API_URL");
    qputenv("TUVIRA_API_URL", server.baseUrl().toUtf8());
    locator().reset();
    locator().registerLazySingleton<StorageService>(
        [] { return std::make_unique<StorageService>(std::make_unique<MemoryStore>()); });

    bool rendered = false;
    {
        AppRoot root([] { return new GerenciamentoDeReserva; });
        root.resize(size);
        root.show();
        auto* screen = qobject_cast<GerenciamentoDeReserva*>(root.stack()->top());
        spinUntil([&] { return !estadoDe(screen)->isLoading(); });
        if (!estadoDe(screen)->isLoading()) {
            estadoDe(screen)->selecionarEstabelecimento(0);
            spinUntil([&] { return !estadoDe(screen)->isLoading(); });
            rendered = !estadoDe(screen)->isLoading();
        }
        if (rendered) {
            scene.prepare(screen);
            QApplication::processEvents();
            // A question the scene opened is a window of its own: drawn over the middle of the
            // screen, where it opens.
            QImage imagem = root.grab().toImage();
            if (auto* pergunta = root.findChild<QMessageBox*>(); pergunta && pergunta->isVisible()) {
                const QPixmap caixa = pergunta->grab();
                QPainter pintor(&imagem);
                pintor.drawPixmap((imagem.width() - caixa.width()) / 2, (imagem.height() - caixa.height()) / 2, caixa);
            }
            rendered = imagem.save(file);
        }
    }
    QApplication::processEvents();
    locator().reset();
    setupLocator();
    qputenv("TUVIRA_API_URL", previousUrl);
    return rendered;
}

// Screen name -> a new instance of that screen. Add a line per screen.
const std::map<QString, std::function<QWidget*()>>& screens() {
    static const std::map<QString, std::function<QWidget*()>> all{
        {QStringLiteral("Login"), [] { return new Login; }},
        {QStringLiteral("Cadastro"), [] { return new Cadastro; }},
        {QStringLiteral("GerenciamentoDeReserva"), [] { return new GerenciamentoDeReserva; }},
        {QStringLiteral("LocalizacaoCadastro"), [] { return new LocalizacaoCadastro; }},
        {QStringLiteral("GerenciamentoDePremios"), [] { return new GerenciamentoDePremios; }},
    };
    return all;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    setupLocator();
    QApplication app(argc, argv);
    QTextStream err(stderr);

    QStringList args = QApplication::arguments().mid(1);
    QSize size(1120, 760);
    const int sizeAt = static_cast<int>(args.indexOf(QStringLiteral("--size")));
    if (sizeAt >= 0 && sizeAt + 1 < args.size()) {
        const QStringList parts = args.at(sizeAt + 1).split(QLatin1Char('x'));
        if (parts.size() == 2) {
            size = QSize(parts.at(0).toInt(), parts.at(1).toInt());
        }
        args.remove(sizeAt, 2);
    }
    if (args.isEmpty()) {
        err << "usage: render-screens <output dir> [screen...] [--size WxH]\nscreens:";
        for (const auto& [name, make] : screens()) {
            err << ' ' << name;
        }
        for (const auto& [name, scene] : reservationScenes()) {
            err << ' ' << name;
        }
        err << '\n';
        return 2;
    }
    const QDir out(args.takeFirst());
    if (!QDir().mkpath(out.path())) {
        err << "cannot create " << out.path() << '\n';
        return 1;
    }
    if (args.isEmpty()) {
        for (const auto& [name, make] : screens()) {
            args.append(name);
        }
        for (const auto& [name, scene] : reservationScenes()) {
            args.append(name);
        }
    }

    int failures = 0;
    for (const QString& name : args) {
        if (const auto scene = reservationScenes().find(name); scene != reservationScenes().end()) {
            const QString file = out.filePath(name + QStringLiteral(".png"));
            if (!renderReservationScene(scene->second, size, file)) {
                err << "cannot render " << name << '\n';
                ++failures;
                continue;
            }
            QTextStream(stdout) << file << '\n';
            continue;
        }
        const auto found = screens().find(name);
        if (found == screens().end()) {
            err << "unknown screen: " << name << '\n';
            ++failures;
            continue;
        }
        AppRoot root(found->second);
        root.resize(size);
        root.show();
        QApplication::processEvents();
        const QString file = out.filePath(name + QStringLiteral(".png"));
        if (!root.grab().save(file)) {
            err << "cannot write " << file << '\n';
            ++failures;
            continue;
        }
        QTextStream(stdout) << file << '\n';
    }
    return failures == 0 ? 0 : 1;
}
