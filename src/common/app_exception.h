#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <stdexcept>
#include <string>

// The application's own failure. Its text form is "Exception: " + message; screens put the text
// form into their messages, and backend calls nest it inside their wrapping.
class AppException : public std::exception {
public:
    explicit AppException(const QString &message);

    const QString &message() const noexcept { return _message; }
    QString textForm() const;
    const char *what() const noexcept override { return _what.constData(); }

private:
    QString _message;
    QByteArray _what;
};

// Failures raised by the platform pieces (transport, media type, charset, JSON reader, record
// conversion). The protected store's failure is StoreError (platform/store_error.h). Each one's what() is its text
// form, UTF-8 encoded.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString &text);
    QString textForm() const;
};

class TransportError : public PlatformError {
    using PlatformError::PlatformError;
};
class MediaTypeError : public PlatformError {
    using PlatformError::PlatformError;
};
class CharsetError : public PlatformError {
    using PlatformError::PlatformError;
};
class JsonError : public PlatformError {
    using PlatformError::PlatformError;
};
class ConversionError : public PlatformError {
    using PlatformError::PlatformError;
};

// The text form of any failure, as screens show it.
QString textForm(const std::exception &failure);
// The text form of whatever a catch-all handler caught.
QString textForm(const std::exception_ptr &failure);
