#pragma once

#include <QString>

struct HttpResponse;

// Reading the API's message out of a refusal (a reply with another status than the
// request's success status).
class Refusal {
public:
    // The member "error" of the refusal's JSON object (see JsonReader::refusalMessage), or
    // `fallback` when it is absent or null. The body is decoded by its charset first (the
    // decoder's failure when it cannot be). A body that is not JSON (a proxy's HTML page, an
    // empty body) raises "Resposta da API não é JSON (HTTP <status>): " followed by the
    // reader's text; a JSON body that is not an object raises the member lookup's failure.
    static QString message(const HttpResponse& response, const QString& fallback);
};
