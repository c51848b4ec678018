/*
 * Turns failures into display text, going through what() for any standard exception.
 */
#include "common/app_exception.h"

// Both initialisers need _message, so it must stay declared before _what.
AppException::AppException(const QString &message) : _message(message), _what(textForm().toUtf8()) {}

QString AppException::textForm() const
{
    return QStringLiteral("Exception: ") + _message;
}

PlatformError::PlatformError(const QString &text) : std::runtime_error(text.toStdString()) {}

QString PlatformError::textForm() const
{
    return QString::fromUtf8(what());
}

QString textForm(const std::exception &failure)
{
    return QString::fromUtf8(failure.what());
}

// The handle must not be null: rethrowing an empty one is undefined.
QString textForm(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return textForm(e);
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}
