#pragma once

#include "models/arriving_text.h"

#include <QByteArray>
#include <QSharedPointer>
#include <QtGlobal>

#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

// A success answer's body read on a thread of its own while it arrives. Offered the buffer into
// which Qt's network thread receives a body of announced length (AnswerReader), it takes one of
// more than `leastBytes`, and its reader, started then, reads each byte once the reply's thread
// has told it is in place. The reading is of use only for a body that came whole as announced
// (readWhole); a body cut off, failed, or discarded stops it.
//
// A reader that needs nothing more of the body calls giveBack, once every byte has arrived. The
// body of an answer that declares it UTF-8 is then given back to the system, and nothing may read
// it after that: a reader that has read all of it as UTF-8 has shown it is its text as it came, so
// its owner needs only the reading. readWhole throws what the reader failed with after that.
class ArrivingBody {
public:
    // Reads `text` (the buffer, of the announced length) while `arriving` tells how much of it is in;
    // calls giveBack once it reads no more of it.
    using Reader = std::function<void(std::string_view text, const ArrivingText &arriving,
                                      const std::function<void()> &giveBack)>;

    ArrivingBody(qint64 leastBytes, Reader reader);
    // Stops the reader and waits for it, which gives up within a piece of its work.
    ~ArrivingBody();
    ArrivingBody(const ArrivingBody &) = delete;
    ArrivingBody &operator=(const ArrivingBody &) = delete;

    // On the reply's thread: whether the body of `length` bytes that Qt receives into `buffer` is
    // taken, its reader started. It is not when too short, when a body was taken before, or when
    // no thread is to be had. `utf8`: the answer declares its body UTF-8.
    bool readFrom(QSharedPointer<char> buffer, qint64 length, bool utf8);
    // The first `bytes` bytes are in place.
    void arrived(qint64 bytes);
    // The body will not come whole as announced, or will not be used: its reader stops.
    void stop();
    // The whole body, once every announced byte has arrived: the bytes where they stand, and what
    // keeps them there.
    QByteArray body() const;
    std::shared_ptr<const void> bodyOwner() const;

    // Waits for the reader to end. Whether it read `body` itself, every byte of it, unstopped, or
    // gave it back (it had read every byte then). Throws what the reader failed with after it gave
    // the body back. The buffer is held by the body's owner alone from here on.
    bool readWhole(const QByteArray &body);

private:
    qint64 _leastBytes;
    Reader _reader;
    QSharedPointer<char> _buffer;
    qint64 _length = 0;
    bool _utf8 = false;
    bool _givenBack = false;
    std::exception_ptr _failureAfterGiveBack;
    ArrivingText _arriving;
    std::jthread _reading;
};
