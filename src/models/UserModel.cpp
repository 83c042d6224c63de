/*
 * Builds the user from two required string members, the email being read first.
 */
#include "models/UserModel.h"

#include "core/JsonReader.h"

UserModel UserModel::fromJson(simdjson::dom::object object) {
    UserModel user;
    user.email = JsonReader::requireString(object, "email");
    user.token = JsonReader::requireString(object, "token");
    return user;
}
