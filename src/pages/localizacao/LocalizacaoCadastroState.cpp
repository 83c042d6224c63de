/*
 * Copies the form texts into a request and sends it through a coroutine that runs on after the
 * call returns. The coroutine owns its repository, data and sink, and does not use this object, so
 * the screen may close meanwhile. The storage service and the registration keys come from the
 * locator.
 */
#include "pages/localizacao/LocalizacaoCadastroState.h"

#include "app/Diagnostics.h"
#include "app/EditableText.h"
#include "app/Locator.h"
#include "app/Settings.h"
#include "repositories/LocalizacaoRepository.h"
#include "repositories/RegistrationKeys.h"
#include "services/StorageService.h"

#include <qcoro/qcorotask.h>

namespace {

// Fire-and-forget: the registration reports every outcome as a line; this writes it out and
// hands it to the sink, touching nothing of the screen.
QCoro::Task<void> enviar(LocalizacaoRepository repository, LocalizacaoRepository::NovaLocalizacao dados,
                         LocalizacaoCadastroState::MessageSink showMessage) {
    // The parameters are taken by value so that they live in the coroutine until the reply;
    // references could dangle across this wait.
    const QString outcome = co_await repository.cadastrar(std::move(dados));
    Diagnostics::line(outcome);
    // Calling an empty std::function throws, so a missing sink is skipped.
    if (showMessage) {
        showMessage(outcome);
    }
}

}  // namespace

LocalizacaoCadastroState::LocalizacaoCadastroState(QObject* parent)
    : QObject(parent),
      storageService(locator().get<StorageService>()),
      tempoLrInput(new EditableText(this)),
      taxaReservaInput(new EditableText(this)),
      nomeLocalizacaoInput(new EditableText(this)),
      enderecoInput(new EditableText(this)),
      taxaCancelamentoInput(new EditableText(this)),
      taxaCustoHoraInput(new EditableText(this)) {}

void LocalizacaoCadastroState::cadastrar(MessageSink showMessage) {
    // The texts are read before the signal lets another screen open.
    enviarDadosParaAPI(std::move(showMessage));
    Q_EMIT reservasRequested();
}

void LocalizacaoCadastroState::enviarDadosParaAPI(MessageSink showMessage) {
    LocalizacaoRepository::NovaLocalizacao dados;
    dados.tempoLr = tempoLrInput->text();
    dados.taxaReserva = taxaReservaInput->text();
    dados.nomeLocalizacao = nomeLocalizacaoInput->text();
    dados.endereco = enderecoInput->text();
    dados.taxaCancelamento = taxaCancelamentoInput->text();
    dados.taxaCustoHora = taxaCustoHoraInput->text();
    // The returned task is dropped on purpose: a QCoro task starts at once and continues without
    // its handle.
    enviar(LocalizacaoRepository(storageService, Settings::apiBaseUrl(), locator().get<RegistrationKeys>()),
           std::move(dados),
           std::move(showMessage));
}
