#pragma once

#include <QObject>
#include <QString>

#include <functional>

class EditableText;
class StorageService;

// The state of the location registration screen: the token store and the six texts of the
// form. "Cadastrar" sends the new location in the background and, without waiting, asks
// for the reservation management screen.
class LocalizacaoCadastroState : public QObject {
    Q_OBJECT
public:
    // Shows the outcome of a sending to the administrator. It is called when the sending
    // ends, whatever became of the screen meanwhile, so it must not refer to the screen.
    using MessageSink = std::function<void(const QString&)>;

    explicit LocalizacaoCadastroState(QObject* parent = nullptr);

    StorageService& storageService;
    EditableText* const tempoLrInput;
    EditableText* const taxaReservaInput;
    EditableText* const nomeLocalizacaoInput;
    EditableText* const enderecoInput;
    EditableText* const taxaCancelamentoInput;
    EditableText* const taxaCustoHoraInput;

    // Starts the sending without waiting for it, then emits reservasRequested().
    void cadastrar(MessageSink showMessage);

Q_SIGNALS:
    void reservasRequested();

private:
    // Takes the six texts now and sends them in the background (LocalizacaoRepository). The
    // outcome line (see LocalizacaoRepository::cadastrar) goes to the diagnostic output and to
    // `showMessage`.
    void enviarDadosParaAPI(MessageSink showMessage);
};
