#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <QtGlobal>

#include <coroutine>
#include <memory>

class ArrivingBody;
class BodyDecoder;
class QNetworkReply;

// How many body bytes an answer may bring, by its status.
struct AnswerLimit {
    int successStatus = 200;
    qint64 successBytes = 0; // the answer with the success status
    qint64 otherBytes = 0;   // any other answer: an error text, a redirect
    // False when the caller never reads the success answer's body: that answer is whole with its
    // headers, and whatever body follows is left unread, however long or broken it is.
    bool successBodyRead = true;

    qint64 bytesFor(int status) const { return status == successStatus ? successBytes : otherBytes; }
};

// The free space after the bytes in their buffer. Not capacity() - size(): capacity() counts from
// the start of the allocation, and the bytes need not begin there (an array whose front was
// removed). Taken by reference: a copy alive beside the array would make a writing access to the
// array in the same expression (data()) copy its bytes into a buffer with no room after them.
qsizetype roomAfter(const QByteArray &bytes);

// Collects a reply's body as it arrives, within the limit for the reply's status: headers that
// announce a longer body, or the first byte beyond the limit, abort the reply at once, so a huge
// or endless answer never fills the memory. The bytes are read into one buffer, sized from the
// announced length when there is one, with `padding` bytes of room after them for a parser that
// reads ahead. A success answer whose body is not read ends at its headers: the reply is aborted
// there, so its body can neither fill the memory nor fail the call.
//
// A body in a content coding (gzip or deflate, which the client asks for; Qt then hands it over as
// it came) is decoded here as it arrives, straight into that buffer, and the limits bound its
// decoded bytes. A coding that is not decoded here, bytes that are no such stream and a stream
// that ends before its end make the body unreadable.
//
// Reading runs on the reply's thread, a bounded share per turn of its event loop, so a large
// answer that arrives faster than it is read never holds that thread for long.
//
// With `ahead`, a plain success answer that Qt receives into one buffer of its announced length is
// offered to it: when it takes the body, it is told each time more of it is in that buffer, so
// that its reader reads the bytes as they arrive, and the body is that buffer, not a copy.
// Whatever ends the answer otherwise than whole as announced (a failure, a body cut off, the
// reader's end before the body was taken) stops it.
//
// Qt holds back the body of a 401 or 407 answer until it has read all of it, so such a body is
// only measured once it is whole.
class AnswerReader {
public:
    AnswerReader(QNetworkReply &reply, AnswerLimit limit, qsizetype padding, std::shared_ptr<ArrivingBody> ahead = {});
    ~AnswerReader();
    AnswerReader(const AnswerReader &) = delete;
    AnswerReader &operator=(const AnswerReader &) = delete;

    // Awaiting whole() resumes, from the event loop, once the reply has finished (whole answer
    // received, aborted or failed) and every byte it brought has been read.
    struct Whole {
        AnswerReader *reader;
        bool await_ready() const noexcept { return reader->_isWhole(); }
        void await_suspend(std::coroutine_handle<> awaiting) const { reader->_awaiting = awaiting; }
        void await_resume() const noexcept {}
    };
    Whole whole() { return {this}; }

    // Whether the reply was aborted for bringing more than its limit.
    bool exceeded() const { return _exceeded; }
    // Whether the reply was aborted at the headers of a success answer whose body is not read.
    bool endedAtHeaders() const { return _endedAtHeaders; }
    // Whether reading the body failed: the reply refused to be read, or a coded body did not
    // decode. whole() resumes at once then, with the reply left unfinished.
    bool unreadable() const { return _unreadable; }
    // The body's bytes as they came over the wire, before any decoding.
    qint64 receivedBytes() const { return _receivedBytes; }
    // The limit that applied: the status's once the headers are in.
    qint64 limitBytes() const { return _maxBytes; }

    // The whole body, once whole() has resumed, with the padding's room after it, unless it is the
    // buffer a reader ahead reads: then it stands where Qt received it, held by `owner` (left empty
    // for a body that owns its bytes).
    QByteArray takeBody(std::shared_ptr<const void> &owner);

private:
    void _onHeaders();
    void _readShare();
    // Each reads one share of the available bytes; false when reading has ended with a failure.
    bool _readPlainShare(qint64 available);
    bool _decodeShare(qint64 available);
    void _readShareLater();
    void _failReading();
    void _exceed();
    void _endAtHeaders();
    // `ahead` stops and is let go: the body, if any, is read as usual.
    void _stopAhead();
    bool _isWhole() const;
    void _resumeWhenWhole();

    QNetworkReply &_reply;
    AnswerLimit _limit;
    qsizetype _padding;
    qint64 _maxBytes;
    QByteArray _body;
    std::unique_ptr<BodyDecoder> _decoder; // for a coded body only
    std::shared_ptr<ArrivingBody> _ahead;
    bool _readingAhead = false; // whether `_ahead` reads the body in Qt's buffer
    qint64 _aheadLength = 0;
    QByteArray _coded; // the share of coded bytes being decoded
    qint64 _receivedBytes = 0;
    bool _exceeded = false;
    bool _endedAtHeaders = false;
    bool _unreadable = false;
    bool _shareQueued = false;
    std::coroutine_handle<> _awaiting;
    QMetaObject::Connection _headers;
    QMetaObject::Connection _data;
    QMetaObject::Connection _finished;
};
