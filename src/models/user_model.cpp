#include "models/user_model.h"

#include "models/json_text_member.h"

#include <simdjson.h>

UserModel::UserModel(QString email, QString token) : _email(std::move(email)), _token(std::move(token)) {}

UserModel UserModel::fromJson(const simdjson::dom::object &json)
{
    QString email = textMember(json, "email");
    QString token = textMember(json, "token");
    return UserModel(std::move(email), std::move(token));
}
