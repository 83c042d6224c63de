/*
 * Wraps a caught failure's text, keeping the status only when answered.
 */
#include "core/CommunicationFailure.h"

CommunicationFailure::CommunicationFailure(const std::exception& caught, Stage stage, int status)
    : Exception(QStringLiteral("Erro na comunicação com a API: ") + failureText(caught)),
      m_stage(stage),
      m_status(stage == Stage::Answered ? status : 0) {
    // Any other kind of failure leaves m_refusal empty.
    if (const auto* refusal = dynamic_cast<const ApiRefusal*>(&caught)) {
        m_refusal = *refusal;
    }
}
