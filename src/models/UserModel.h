#pragma once

#include <QString>

namespace simdjson::dom {
class object;
}

// The record of a signed-in user, built from the sign-in reply.
class UserModel {
public:
    QString email;
    QString token;

    static UserModel fromJson(simdjson::dom::object object);
};
