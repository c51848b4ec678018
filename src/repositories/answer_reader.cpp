#include "repositories/answer_reader.h"

#include "common/app_exception.h"
#include "platform/memory_tuning.h"
#include "repositories/arriving_body.h"
#include "repositories/body_charset.h"
#include "repositories/body_decoder.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <utility>

namespace {

// Whether the reply's Content-Type declares its body UTF-8. One that cannot be read does not: the
// answer's reading tells that flaw.
bool declaresUtf8(const QNetworkReply &reply)
{
    if (!reply.hasRawHeader("Content-Type"))
        return false;
    try {
        return charsetOfContentType(reply.rawHeader("Content-Type")) == BodyCharset::Utf8;
    } catch (const PlatformError &) {
        return false;
    }
}

// How much Qt is asked to hold of a body that has arrived but not been read here.
constexpr qint64 readBufferBytes = 4 * 1024 * 1024;

// The most bytes read in one turn of the event loop: copying them, into memory the system may
// still have to hand out, takes a few milliseconds.
constexpr qint64 shareBytes = 4 * 1024 * 1024;
// The most coded bytes read and decoded in one turn: a few times their size once decoded.
constexpr qint64 codedShareBytes = 512 * 1024;

} // namespace

qsizetype roomAfter(const QByteArray &bytes)
{
    // Qt 6.4 has no const data_ptr(); reading the free space through it changes nothing.
    return const_cast<QByteArray &>(bytes).data_ptr().freeSpaceAtEnd();
}

AnswerReader::AnswerReader(QNetworkReply &reply, AnswerLimit limit, qsizetype padding,
                           std::shared_ptr<ArrivingBody> ahead)
    : _reply(reply)
    , _limit(limit)
    , _padding(padding)
    , _maxBytes(std::max(limit.successBytes, limit.otherBytes))
    , _ahead(std::move(ahead))
{
    reply.setReadBufferSize(readBufferBytes);
    _headers = QObject::connect(&reply, &QNetworkReply::metaDataChanged, &reply, [this] { _onHeaders(); });
    _data = QObject::connect(&reply, &QNetworkReply::readyRead, &reply, [this] { _readShare(); });
    _finished = QObject::connect(&reply, &QNetworkReply::finished, &reply, [this] { _readShare(); });
}

AnswerReader::~AnswerReader()
{
    _stopAhead();
    QObject::disconnect(_headers);
    QObject::disconnect(_data);
    QObject::disconnect(_finished);
}

void AnswerReader::_onHeaders()
{
    const QVariant status = _reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        if (status.toInt() == _limit.successStatus && !_limit.successBodyRead) {
            _endAtHeaders();
            return;
        }
        _maxBytes = _limit.bytesFor(status.toInt());
    }
    const QByteArray coding = _reply.rawHeader("Content-Encoding");
    if (!_decoder && BodyDecoder::isCoded(coding)) {
        if (!BodyDecoder::decodes(coding)) {
            _failReading();
            _resumeWhenWhole();
            return;
        }
        _decoder = std::make_unique<BodyDecoder>();
    }
    const QVariant announced = _reply.header(QNetworkRequest::ContentLengthHeader);
    if (!announced.isValid())
        return;
    const qint64 length = announced.toLongLong();
    if (length > _maxBytes) {
        _exceed();
        return;
    }
    if (_readingAhead)
        return;
    if (_ahead && !_decoder && status.isValid() && status.toInt() == _limit.successStatus && _receivedBytes == 0) {
        const QVariant buffer = _reply.attribute(QNetworkRequest::DownloadBufferAttribute);
        if (buffer.isValid() && _ahead->readFrom(buffer.value<QSharedPointer<char>>(), length, declaresUtf8(_reply))) {
            _readingAhead = true;
            _aheadLength = length;
            return;
        }
    }
    // A coded body's length says little of its decoded size: its buffer grows as it is decoded.
    if (!_decoder && length + _padding > _body.capacity()) {
        _body.reserve(qsizetype(length) + _padding);
        preferHugePages(_body.data(), std::size_t(_body.capacity()));
    }
}

void AnswerReader::_readShare()
{
    _shareQueued = false;
    if (_readingAhead) {
        // Qt receives the body into its buffer whatever is read of it: the reader ahead reads it there.
        _receivedBytes = std::min(_reply.bytesAvailable(), _aheadLength);
        _ahead->arrived(_receivedBytes);
        _resumeWhenWhole();
        return;
    }
    const qint64 available = _exceeded || _endedAtHeaders || _unreadable ? 0 : _reply.bytesAvailable();
    if (available > 0 && (_decoder ? _decodeShare(available) : _readPlainShare(available))
        && _reply.bytesAvailable() > 0) {
        _readShareLater();
        return;
    }
    // A coded stream that stopped short of its end, its checksum unseen, is damaged; an answer
    // cut off is a transport failure, told by the reply's error.
    if (_decoder && !_unreadable && !_exceeded && !_endedAtHeaders && _reply.isFinished()
        && _reply.error() == QNetworkReply::NoError && _receivedBytes > 0 && !_decoder->ended())
        _failReading();
    _resumeWhenWhole();
}

bool AnswerReader::_readPlainShare(qint64 available)
{
    if (available > _maxBytes - _body.size()) {
        _exceed();
        return false;
    }
    const qint64 share = std::min(available, shareBytes);
    const qsizetype at = _body.size();
    _body.resize(at + qsizetype(share));
    const qint64 read = _reply.read(_body.data() + at, share);
    _body.resize(at + qsizetype(std::max<qint64>(read, 0)));
    if (read < 0) {
        _failReading();
        return false;
    }
    _receivedBytes += read;
    return true;
}

bool AnswerReader::_decodeShare(qint64 available)
{
    const qint64 share = std::min(available, codedShareBytes);
    if (_coded.size() < share)
        _coded.resize(qsizetype(share));
    const qint64 read = _reply.read(_coded.data(), share);
    if (read < 0) {
        _failReading();
        return false;
    }
    _receivedBytes += read;
    switch (_decoder->decode(QByteArrayView(_coded.constData(), read), _body, _maxBytes)) {
    case BodyDecoder::Outcome::Decoded: return true;
    case BodyDecoder::Outcome::Exceeded: _exceed(); return false;
    case BodyDecoder::Outcome::Damaged: _failReading(); return false;
    }
    return false;
}

void AnswerReader::_stopAhead()
{
    _readingAhead = false;
    if (_ahead) {
        _ahead->stop();
        _ahead.reset();
    }
}

void AnswerReader::_failReading()
{
    _stopAhead();
    _unreadable = true;
    _body = QByteArray();
    _coded = QByteArray();
}

void AnswerReader::_readShareLater()
{
    if (_shareQueued)
        return;
    _shareQueued = true;
    QMetaObject::invokeMethod(
        &_reply, [this] { _readShare(); }, Qt::QueuedConnection);
}

void AnswerReader::_exceed()
{
    _stopAhead();
    _exceeded = true;
    _body = QByteArray();
    _coded = QByteArray();
    _reply.abort();
}

void AnswerReader::_endAtHeaders()
{
    _stopAhead();
    _endedAtHeaders = true;
    _reply.abort();
}

bool AnswerReader::_isWhole() const
{
    // An unreadable body ends the answer at once: what follows could not be read either, and
    // the reply, unfinished, goes with its call.
    return _unreadable
           || (_reply.isFinished() && (_exceeded || _endedAtHeaders || _readingAhead || _reply.bytesAvailable() == 0));
}

void AnswerReader::_resumeWhenWhole()
{
    if (!_awaiting || !_isWhole())
        return;
    // From the event loop, never inside the reply's signals, so the coroutine may delete the reply.
    const std::coroutine_handle<> awaiting = std::exchange(_awaiting, {});
    QMetaObject::invokeMethod(
        &_reply, [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
}

QByteArray AnswerReader::takeBody(std::shared_ptr<const void> &owner)
{
    owner.reset();
    if (_readingAhead) {
        _readingAhead = false;
        // Whole as announced: the body is the buffer its reader ahead goes on reading.
        if (_receivedBytes == _aheadLength) {
            owner = _ahead->bodyOwner();
            return std::exchange(_ahead, {})->body();
        }
        // Cut short: what arrived is an ordinary body.
        _body = _ahead->body().left(qsizetype(_receivedBytes));
        _body.detach();
        _stopAhead();
    }
    if (roomAfter(_body) < _padding)
        _body.reserve(_body.size() + _padding);
    return std::move(_body);
}
