#include "repositories/answer_reader.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace {

// How much Qt may hold of a body that has arrived but not been read here. Beyond it Qt stops
// reading from the connection until this has caught up, so a server faster than the UI thread
// cannot pile up data in between.
constexpr qint64 readBufferBytes = 1024 * 1024;

} // namespace

qsizetype roomAfter(QByteArray bytes)
{
    return bytes.data_ptr().freeSpaceAtEnd();
}

AnswerReader::AnswerReader(QNetworkReply &reply, AnswerLimit limit, qsizetype padding)
    : _reply(reply), _limit(limit), _padding(padding), _maxBytes(std::max(limit.successBytes, limit.otherBytes))
{
    reply.setReadBufferSize(readBufferBytes);
    _headers = QObject::connect(&reply, &QNetworkReply::metaDataChanged, &reply, [this] { _onHeaders(); });
    _data = QObject::connect(&reply, &QNetworkReply::readyRead, &reply, [this] { _onData(); });
}

AnswerReader::~AnswerReader()
{
    QObject::disconnect(_headers);
    QObject::disconnect(_data);
}

void AnswerReader::_onHeaders()
{
    const QVariant status = _reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        _maxBytes = _limit.bytesFor(status.toInt());
    const QVariant announced = _reply.header(QNetworkRequest::ContentLengthHeader);
    if (!announced.isValid())
        return;
    const qint64 length = announced.toLongLong();
    if (length > _maxBytes) {
        _exceed();
        return;
    }
    if (length + _padding > _body.capacity())
        _body.reserve(qsizetype(length) + _padding);
}

void AnswerReader::_onData()
{
    if (_exceeded)
        return;
    const qint64 available = _reply.bytesAvailable();
    if (available <= 0)
        return;
    if (available > _maxBytes - _body.size()) {
        _exceed();
        return;
    }
    const qsizetype at = _body.size();
    _body.resize(at + qsizetype(available));
    const qint64 read = _reply.read(_body.data() + at, available);
    _body.resize(at + qsizetype(std::max<qint64>(read, 0)));
}

void AnswerReader::_exceed()
{
    _exceeded = true;
    _body = QByteArray();
    _reply.abort();
}

QByteArray AnswerReader::takeBody()
{
    _onData();
    if (roomAfter(_body) < _padding)
        _body.reserve(_body.size() + _padding);
    return std::move(_body);
}
