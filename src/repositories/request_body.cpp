/*
 * Serves a byte array front to back through readData(), with _read marking the next unread byte,
 * which reset() may move back only after answerArrived().
 */
#include "repositories/request_body.h"

#include <algorithm>
#include <cstring>
#include <utility>

RequestBody::RequestBody(QByteArray bytes) : _bytes(std::move(bytes))
{
    open(QIODevice::ReadOnly);
}

bool RequestBody::reset()
{
    if (!_answered)
        return false;
    _read = 0;
    return true;
}

qint64 RequestBody::bytesAvailable() const
{
    // The base class adds what it has already pulled into its own buffer, which _read counts as
    // consumed.
    return qint64(_bytes.size() - _read) + QIODevice::bytesAvailable();
}

qint64 RequestBody::readData(char *data, qint64 maxSize)
{
    if (_read == _bytes.size())
        return -1; // the end of a sequential device
    const qsizetype count = qsizetype(std::min<qint64>(maxSize, _bytes.size() - _read));
    std::memcpy(data, _bytes.constData() + _read, size_t(count));
    _read += count;
    return count;
}
