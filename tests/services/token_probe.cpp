// Reads or writes the stored token from a process of its own. Never prints a token.
//   token-probe expect <value>   exit 0 when the store holds exactly <value>, 1 otherwise
//   token-probe absent           exit 0 when the store holds nothing
//   token-probe write <value>    exit 0 when written
// Exit 3 when the store fails; its failure text goes to standard error.
#include "core/Failure.h"
#include "services/KeychainStore.h"
#include "services/StorageService.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

QCoro::Task<void> run(QStringList args, int* code) {
    StorageService storage(std::make_unique<KeychainStore>());
    try {
        const QString command = args.value(1);
        if (command == QLatin1String("write")) {
            co_await storage.saveToken(args.value(2));
            *code = 0;
        } else if (command == QLatin1String("expect")) {
            const auto token = co_await storage.getToken();
            *code = (token && *token == args.value(2)) ? 0 : 1;
        } else if (command == QLatin1String("absent")) {
            const auto token = co_await storage.getToken();
            *code = token ? 1 : 0;
        } else {
            *code = 64;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", qPrintable(failureText(error)));
        *code = 3;
    }
    QCoreApplication::exit(*code);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int code = 70;
    auto task = run(QCoreApplication::arguments(), &code);
    QCoreApplication::exec();
    return code;
}
