/*
 * Turns the login answer's JSON into a UserModel, with readFields driving a callback that stores
 * each text by its index in keys.
 */
#include "models/user_model.h"

#include "models/strict_json.h"

#include <utility>

namespace {

// Each value indexes keys, so both must keep the same order.
enum Key : std::size_t { Email, Token, KeyCount };
constexpr std::array<std::string_view, KeyCount> keys{"email", "token"};

} // namespace

UserModel::UserModel(QString email, QString token) : _email(std::move(email)), _token(std::move(token)) {}

UserModel UserModel::fromJson(JsonObject &object)
{
    QString email;
    QString token;
    strict_json::readFields(object, jsonRecord, keys, [&](std::size_t key, simdjson::ondemand::value &value) {
        (key == Email ? email : token) = strict_json::readText(value, {jsonRecord, keys[key]});
    });
    return UserModel(std::move(email), std::move(token));
}
