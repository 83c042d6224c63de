#include "app/TraducoesDoQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool TraducoesDoQt::instalar(QCoreApplication& app) {
    // The file is mapped, not read: loading it costs a fraction of a millisecond.
    auto* traducoes = new QTranslator(&app);
    if (!traducoes->load(QStringLiteral("qtbase_pt_BR"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traducoes;
        return false;
    }
    return QCoreApplication::installTranslator(traducoes);
}
