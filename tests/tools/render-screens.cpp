// Renders screens to PNG files, to look at them without a display:
//
//   render-screens <output dir> [screen...] [--size WxH]
//
// Runs under the offscreen platform unless QT_QPA_PLATFORM says otherwise. Each screen is
// the first screen of an application root at the window's initial size (1120x760), as the
// program shows it; with no screen names, every known screen is rendered. The services are
// registered as the program registers them, and nothing is sent while rendering.

#include "app/AppRoot.h"
#include "app/SetupLocator.h"
#include "pages/cadastro/Cadastro.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReserva.h"
#include "pages/gerencimentoDePremios/GerenciamentoDePremios.h"
#include "pages/localizacao/LocalizacaoCadastro.h"
#include "pages/login/Login.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTextStream>

#include <functional>
#include <map>

namespace {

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
    }

    int failures = 0;
    for (const QString& name : args) {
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
