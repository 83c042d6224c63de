#pragma once

class QCoreApplication;

// The toolkit's own texts in Brazilian Portuguese: file dialogs, message boxes, standard
// buttons, the context menu of every text box ("Copiar", "Colar"). Loads qtbase_pt_BR.qm
// from Qt's translations folder (Debian: qt6-translations-l10n) and installs it on the
// application, whatever the desktop's language. Without the file the toolkit stays in
// English and nothing else changes.
class TraducoesDoQt {
public:
    // True when the translations were found and installed.
    static bool instalar(QCoreApplication& app);
};
