#include "repositories/arriving_body.h"

#include <system_error>
#include <utility>

ArrivingBody::ArrivingBody(qint64 leastBytes, Reader reader) : _leastBytes(leastBytes), _reader(std::move(reader)) {}

ArrivingBody::~ArrivingBody()
{
    stop();
}

bool ArrivingBody::readFrom(QSharedPointer<char> buffer, qint64 length)
{
    if (!buffer || length <= _leastBytes || _reading.joinable() || _arriving.stopped())
        return false;
    _buffer = std::move(buffer);
    _length = length;
    try {
        _reading = std::jthread([this] {
            try {
                _reader(std::string_view(_buffer.data(), std::size_t(_length)), _arriving);
            } catch (...) {
                // A reading that failed, memory short, is of no use: the body is read as usual.
                _arriving.stop();
            }
        });
    } catch (const std::system_error &) {
        _buffer.reset();
        return false;
    }
    return true;
}

void ArrivingBody::arrived(qint64 bytes)
{
    _arriving.arrived(std::size_t(bytes));
}

void ArrivingBody::stop()
{
    _arriving.stop();
}

QByteArray ArrivingBody::body() const
{
    return QByteArray::fromRawData(_buffer.data(), qsizetype(_length));
}

std::shared_ptr<const void> ArrivingBody::bodyOwner() const
{
    return std::shared_ptr<const void>(_buffer.data(), [held = _buffer](const void *) {});
}

bool ArrivingBody::readWhole(const QByteArray &body)
{
    if (_reading.joinable())
        _reading.join();
    const bool whole = _buffer && body.constData() == _buffer.data() && body.size() == _length
                       && _arriving.bytesIn() == std::size_t(_length) && !_arriving.stopped();
    // Whoever holds the body holds its bytes from here on.
    _buffer.reset();
    return whole;
}
