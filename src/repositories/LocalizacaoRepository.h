#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

class StorageService;

// The client of the location registration: POST "/Location" with the six values of the form,
// "Authorization" "Bearer " + the stored token ("Bearer null" with none stored) and an
// "Idempotency-Key" of its own, a fresh random UUID per registration, so that a proxy or an
// API that sees the request twice registers the location once.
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

    // `baseUrl`: scheme and host of the API, without a trailing slash.
    LocalizacaoRepository(StorageService& storageService, QString baseUrl);

    // Reads the token, converts the numbers, sends, and completes with the outcome as one
    // line; it never fails:
    // - "Dados enviados com sucesso" for status 200 (its body is not read);
    // - "Falha ao enviar dados: " + the body of an answer with any other status, as text;
    // - "Dados não enviados: " + what kept the location from being sent (a number that does
    //   not convert, the token store, the address, a connection that could not be made);
    // - "Sem resposta válida da API: " + what became of a request that went out without a
    //   usable answer (a dropped or silent connection, an oversized reply). It is never sent
    //   a second time.
    QCoro::Task<QString> cadastrar(NovaLocalizacao dados);

private:
    StorageService& m_storageService;
    QString m_baseUrl;
};
