#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

class StorageService;
class VagasModel;

// The save queue of the reservation screen: sends the pending edits of `vagas`, one request
// after the other, in the order in which they were made.
//
// - Every edit the API accepts leaves the pending list at once, and the model holds its
//   value as what the API holds, even when a later request of the same pass fails, and even
//   when the administrator discarded the space while its request was on its way.
// - The first failure stops the pass: the message bar and the diagnostic output get
//   "Erro ao salvar alterações: " and the failure's text; a space that the API refused keeps
//   its edits, marked with the API's message; a space whose request got no answer is marked
//   of unknown outcome (the screen reads the location again when the pass ends); the edits
//   not sent stay pending.
// - Spaces in conflict with another person's change are not sent; a pass that sent all the
//   rest ends with "1 vaga em conflito não foi enviada" / "N vagas em conflito não foram
//   enviadas" instead of its success. Each entry is read again when its turn comes, as a
//   read meanwhile may have carried it onto another person's change.
// - An edit or a discard made while a pass runs stops it before its next request (the
//   administrator changed the list it walks through); that stop is reported as a failure
//   unless a queued pass follows and sends the rest.
// - A pass stops before its next request when the stored token is no longer the one its
//   first request carried: nothing goes out under another sign-in.
// - Passes never overlap: "Salvar Alterações" during a pass queues one more pass, which
//   starts when the running one ends and sends what is pending then, so the API ends with
//   the last value confirmed for each space. It does not start after a failure: the message
//   asks the administrator to look first.
// - `parar` stops a pass after the request on its way.
class EnvioDeAlteracoes : public QObject {
    Q_OBJECT
public:
    EnvioDeAlteracoes(StorageService& storage, VagasModel* vagas, QObject* parent = nullptr);

    // "Salvar Alterações".
    void salvar();
    // Stops the running pass after the request on its way; a queued pass is dropped.
    void parar();

    bool enviando() const { return m_enviando; }
    // The pass under way: how many of its edits were accepted, of how many.
    int enviados() const { return m_enviados; }
    int total() const { return m_total; }

    // The reasons shown for a pass stopped by the administrator's edit, or by another sign-in.
    static QString listaAlteradaDuranteEnvio();
    static QString sessaoAlteradaDuranteEnvio();

Q_SIGNALS:
    void enviandoAlterado(bool enviando);
    void progresso(int enviados, int total);
    // A text for the message bar.
    void messageRequested(const QString& text);

private:
    // How a pass ended.
    enum class Fim { Concluido, Interrompido, ListaAlterada, SessaoAlterada, Falhou };

    QCoro::Task<void> passar();
    // One pass over the edits pending when it starts.
    QCoro::Task<Fim> enviar();
    // Tells how a pass ended (message bar, diagnostic output); `falha`: the failure's text
    // when it failed.
    Fim concluir(Fim fim, const QString& falha = QString());

    StorageService& m_storage;
    VagasModel* m_vagas;
    bool m_enviando = false;
    bool m_outraPassada = false;
    bool m_parar = false;
    int m_enviados = 0;
    int m_total = 0;
};
