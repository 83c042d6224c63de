/*
 * Decodes, parses and looks up the message of a refusal; only a parse failure is caught here, to
 * put the HTTP status in front of its text, while decoding failures pass unchanged.
 */
#include "net/Refusal.h"

#include "core/Failure.h"
#include "core/JsonReader.h"
#include "net/HttpClient.h"
#include "net/ReplyBody.h"

QString Refusal::message(const HttpResponse& response, const QString& fallback) {
    const QByteArray text = ReplyBody::toUtf8(response.body, response.contentType);
    JsonReader reader;
    simdjson::dom::element root;
    try {
        root = reader.parse(text);
    } catch (const Failure& notJson) {
        throw Failure(QStringLiteral("Resposta da API não é JSON (HTTP %1): ").arg(response.status) + notJson.text());
    }
    return JsonReader::refusalMessage(root, fallback);
}
