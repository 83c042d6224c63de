#pragma once

#include "core/ApiRefusal.h"
#include "core/Failure.h"

#include <QString>

#include <exception>
#include <optional>

// The single wrapping of every API request: whatever failed inside it (request, reply,
// decoding, the API's refusal) becomes "Exception: Erro na comunicação com a API: " followed
// by the caught failure's text. Beside the text it keeps what a caller may act on: how far
// the exchange got, the reply's status, and the refusal when the API refused.
class CommunicationFailure : public Exception {
public:
    // How far the exchange got before it failed.
    enum class Stage {
        // The request surely never reached the API (no connection, nothing sent).
        NotSent,
        // It may have arrived, and no usable answer came (the connection dropped after it was
        // sent, or the reply could not be read): the API may or may not have applied it.
        Unanswered,
        // A reply with a status came (a refusal, a server error, or a success whose body could
        // not be used).
        Answered,
    };

    CommunicationFailure(const std::exception& caught, Stage stage, int status);

    Stage stage() const noexcept { return m_stage; }
    // The reply's status; 0 unless the exchange was answered.
    int status() const noexcept { return m_status; }
    // The API's refusal, when that is what failed.
    const std::optional<ApiRefusal>& refusal() const noexcept { return m_refusal; }

private:
    Stage m_stage;
    int m_status;
    std::optional<ApiRefusal> m_refusal;
};
