#include "repositories/AuthRepository.h"

#include "net/ApiUrl.h"
#include "net/Failure.h"
#include "net/HttpClient.h"
#include "net/JsonReader.h"
#include "net/Refusal.h"
#include "net/ReplyBody.h"
#include "net/RequestBody.h"
#include "services/StorageService.h"

#include <QUrl>

#include <nlohmann/json.hpp>

AuthRepository::AuthRepository(QString url, StorageService& storage)
    : baseUrl(std::move(url)), storageService(storage) {}

QCoro::Task<UserModel> AuthRepository::login(QString email, QString password) {
    const QUrl url = ApiUrl::build(baseUrl, QStringLiteral("Login"));

    std::optional<UserModel> user;
    try {
        nlohmann::ordered_json body;
        body["email"] = email.toStdString();
        body["password"] = password.toStdString();
        HttpHeaders headers;
        headers.append({QByteArray("Content-Type"), HttpClient::jsonContentType()});
        const QByteArray bytes = RequestBody::write(body);
        const QByteArray method("PUT");
        const HttpResponse response = co_await HttpClient::send(method, url, headers, bytes);

        if (response.status == 200) {
            const QByteArray text = ReplyBody::toUtf8(response.body, response.contentType);
            QString token;
            {
                JsonReader reader;
                const auto object = JsonReader::requireObject(reader.parse(text), "resposta");
                token = JsonReader::requireString(object, "token");
            }
            co_await storageService.saveToken(token);
            JsonReader reader;
            user = UserModel::fromJson(JsonReader::requireObject(reader.parse(text), "resposta"));
        } else {
            throw Exception(Refusal::message(response, QStringLiteral("Erro desconhecido no login")));
        }
    } catch (const std::exception& caught) {
        throw communicationFailure(caught);
    }
    co_return *user;
}
