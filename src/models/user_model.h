#pragma once

#include <QString>

#include <string_view>

struct JsonObject; // models/strict_json.h

// The user record of a successful login answer.
class UserModel {
public:
    // What failure texts call the object a record is read from.
    static constexpr std::string_view jsonRecord = "Resposta do login";

    // From the answer's JSON object: "email" and "token" must each be present once and be text;
    // other members are ignored. Throws ConversionError or JsonError.
    static UserModel fromJson(JsonObject &object);

    const QString &email() const { return _email; }
    const QString &token() const { return _token; }

private:
    UserModel(QString email, QString token);

    QString _email;
    QString _token;
};
