/*
 * Sends the sign-in request and reads its reply twice from the same text: first for the token,
 * which goes to the token store, then for the user record that the caller gets.
 */
#include "repositories/AuthRepository.h"

#include "core/JsonReader.h"
#include "net/ApiClient.h"
#include "net/ApiUrl.h"
#include "net/ReplyBody.h"
#include "services/StorageService.h"

#include <QUrl>

#include <nlohmann/json.hpp>

AuthRepository::AuthRepository(StorageService& storage, QString url)
    : m_storageService(storage), m_baseUrl(std::move(url)) {}

QCoro::Task<UserModel> AuthRepository::login(QString email, QString password) {
    ApiRequest request;
    request.method = QByteArrayLiteral("PUT");
    request.url = ApiUrl::build(m_baseUrl, QStringLiteral("Login"));
    request.body["email"] = email.toStdString();
    request.body["password"] = password.toStdString();
    request.refusalFallback = QStringLiteral("Erro desconhecido no login");

    // The handler captures the store itself, not `this`, so it does not need this client once the
    // request is on its way.
    StorageService& storage = m_storageService;
    co_return co_await ApiClient::call<UserModel>(
        std::move(request), [&storage](HttpResponse response) -> QCoro::Task<UserModel> {
            const QByteArray text = ReplyBody::toUtf8(response.body, response.contentType);
            QString token;
            {
                // This reader ends with its block; only the token, a string of its own, is carried
                // across the write below.
                JsonReader reader;
                const auto object = JsonReader::requireObject(reader.parse(text), "resposta");
                token = JsonReader::requireString(object, "token");
            }
            co_await storage.saveToken(token);
            // Reached only once the token is stored: a failed write throws out of the co_await
            // above and no record is returned.
            JsonReader reader;
            co_return UserModel::fromJson(JsonReader::requireObject(reader.parse(text), "resposta"));
        });
}
