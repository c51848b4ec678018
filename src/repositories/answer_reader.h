#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <QtGlobal>

class QNetworkReply;

// How many body bytes an answer may bring, by its status.
struct AnswerLimit {
    int successStatus = 200;
    qint64 successBytes = 0; // the answer with the success status
    qint64 otherBytes = 0;   // any other answer: an error text, a redirect

    qint64 bytesFor(int status) const { return status == successStatus ? successBytes : otherBytes; }
};

// The free space after the bytes in their buffer. Not capacity() - size(): capacity() counts from
// the start of the allocation, and the bytes need not begin there (an array whose front was
// removed). The copy shares the buffer, so looking at it changes nothing.
qsizetype roomAfter(QByteArray bytes);

// Collects a reply's body as it arrives, within the limit for the reply's status: headers that
// announce a longer body, or the first byte beyond the limit, abort the reply at once, so a huge
// or endless answer never fills the memory. The bytes are read into one buffer, sized from the
// announced length when there is one, with `padding` bytes of room after them for a parser that
// reads ahead.
//
// Qt holds back the body of a 401 or 407 answer until it has read all of it, so such a body is
// only measured once it is whole.
class AnswerReader {
public:
    AnswerReader(QNetworkReply &reply, AnswerLimit limit, qsizetype padding);
    ~AnswerReader();
    AnswerReader(const AnswerReader &) = delete;
    AnswerReader &operator=(const AnswerReader &) = delete;

    // Whether the reply was aborted for bringing more than its limit.
    bool exceeded() const { return _exceeded; }
    // The limit that applied: the status's once the headers are in.
    qint64 limitBytes() const { return _maxBytes; }

    // The whole body, once the reply has finished, with the padding's room after it.
    QByteArray takeBody();

private:
    void _onHeaders();
    void _onData();
    void _exceed();

    QNetworkReply &_reply;
    AnswerLimit _limit;
    qsizetype _padding;
    qint64 _maxBytes;
    QByteArray _body;
    bool _exceeded = false;
    QMetaObject::Connection _headers;
    QMetaObject::Connection _data;
};
