#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

class RegistrationKeys;
class StorageService;

// The client of the location registration: POST "/Location" with the six values of the form,
// "Authorization" "Bearer " + the stored token ("Bearer null" with none stored) and an
// "Idempotency-Key" from RegistrationKeys: a fresh random UUID per registration, or, for a
// location whose earlier sending got no usable answer, that sending's key, so that an API that
// sees the location twice registers it once.
//
// A client may be dropped while its registration runs: the operation copies what it needs.
class LocalizacaoRepository {
public:
    // The six texts of the form, as typed.
    struct NovaLocalizacao {
        QString tempoLr;
        QString taxaReserva;
        QString nomeLocalizacao;
        QString endereco;
        QString taxaCancelamento;
        QString taxaCustoHora;
    };

    // `baseUrl`: scheme and host of the API, without a trailing slash. `keys` outlives every
    // registration (the program's one, from the service registry).
    LocalizacaoRepository(StorageService& storageService, QString baseUrl, RegistrationKeys& keys);

    // Reads the token, converts the numbers, sends, and completes with the outcome as one
    // line; it never fails:
    // - "Dados enviados com sucesso" for status 200 (its body is not read);
    // - "Falha ao enviar dados: " + the body of an answer with any other status, as text;
    // - "Dados não enviados: " + what kept the location from being sent (a number that does
    //   not convert, the token store, the address, a connection that could not be made);
    // - "Sem resposta válida da API: " + what became of a request that went out without a
    //   usable answer (a dropped or silent connection, an oversized reply). It is never sent
    //   a second time by itself; its key is kept for the same location sent again.
    QCoro::Task<QString> cadastrar(NovaLocalizacao dados);

private:
    StorageService& m_storageService;
    QString m_baseUrl;
    RegistrationKeys& m_keys;
};
