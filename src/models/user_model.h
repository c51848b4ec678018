#pragma once

#include <QString>

namespace simdjson::dom {
class object;
}

// The user record of a successful login answer.
class UserModel {
public:
    // From the answer's JSON object: "email" and "token" must be present and text; other members
    // are ignored. Throws ConversionError.
    static UserModel fromJson(const simdjson::dom::object &json);

    const QString &email() const { return _email; }
    const QString &token() const { return _token; }

private:
    UserModel(QString email, QString token);

    QString _email;
    QString _token;
};
