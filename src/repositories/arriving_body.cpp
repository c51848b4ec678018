/*
 * Runs a reader on its own thread over a buffer that is still being filled. readFrom starts it,
 * arrived and stop signal it through the shared arrival state, and readWhole joins it and judges
 * the result. The reader's plain fields have no lock, so other threads may look at them only after
 * that join.
 */
#include "repositories/arriving_body.h"

#include "platform/memory_tuning.h"

#include <system_error>
#include <utility>

ArrivingBody::ArrivingBody(qint64 leastBytes, Reader reader) : _leastBytes(leastBytes), _reader(std::move(reader)) {}

ArrivingBody::~ArrivingBody()
{
    // The thread, declared last, is destroyed and joined first, while the fields it uses still
    // exist.
    stop();
}

bool ArrivingBody::readFrom(QSharedPointer<char> buffer, qint64 length, bool utf8)
{
    if (!buffer || length <= _leastBytes || _reading.joinable() || _arriving.stopped())
        return false;
    // Set before the thread starts, since it reads them unlocked.
    _buffer = std::move(buffer);
    _length = length;
    _utf8 = utf8;
    try {
        _reading = std::jthread([this] {
            const std::function<void()> giveBack = [this] {
                if (!_utf8 || _arriving.bytesIn() != std::size_t(_length))
                    return;
                // Set before the release, so that any later exception is kept for readWhole.
                _givenBack = true;
                releasePages(_buffer.data(), std::size_t(_length));
            };
            try {
                _reader(std::string_view(_buffer.data(), std::size_t(_length)), _arriving, giveBack);
            } catch (...) {
                if (_givenBack)
                    _failureAfterGiveBack = std::current_exception();
                else
                    _arriving.stop(); // a reading that failed, memory short, is of no use: the body is read as usual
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
    // The deleter frees nothing; its captured copy keeps the buffer alive.
    return std::shared_ptr<const void>(_buffer.data(), [held = _buffer](const void *) {});
}

bool ArrivingBody::readWhole(const QByteArray &body)
{
    if (_reading.joinable())
        _reading.join();
    // Compares addresses, so an equal copy fails, as does 600 of 1000 bytes arrived.
    const bool whole = _buffer && body.constData() == _buffer.data() && body.size() == _length
                       && _arriving.bytesIn() == std::size_t(_length) && (_givenBack || !_arriving.stopped());
    // Whoever holds the body holds its bytes from here on.
    _buffer.reset();
    if (_failureAfterGiveBack)
        std::rethrow_exception(_failureAfterGiveBack);
    return whole;
}
