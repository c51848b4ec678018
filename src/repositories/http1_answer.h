#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QtGlobal>

#include <functional>

// An HTTP/1.1 answer as it arrives over a connection of its own: its head (status line and
// header lines), then its body, framed by Content-Length, by chunks, or by the connection's end.

// The status line and header lines of an answer.
struct Http1Head {
    int status = 0;
    QByteArray reason;
    // In the order they came, names as sent, values without the blanks around them.
    QList<QPair<QByteArray, QByteArray>> headers;

    // The values of every header of that name (compared without case), joined by ", " as one
    // header of a list would be; null when there is none.
    QByteArray header(QByteArrayView name) const;
};

// Reads the head of an answer from the bytes that arrive, however they are split. Heads of
// informational answers (1xx) before the final one are skipped, except 101, which is final.
class Http1HeadReader {
public:
    // The longest head taken, in bytes, informational heads before it included.
    static constexpr qsizetype maxHeadBytes = 64 * 1024;

    enum class Outcome {
        NeedMore,  // every byte given is taken, and the head is not yet whole
        Done,      // the final head is whole; head() holds it
        Malformed, // not an HTTP/1.x answer, or a line that does not parse
        TooLong,   // more than maxHeadBytes before the head ended
    };
    // Takes the next bytes of the answer. On Done, `used` tells how many of `bytes` belong to the
    // head; the rest are the body's. After Done, Malformed or TooLong nothing more is taken.
    // Lines end with CR LF or with LF alone; a header line that starts with a blank (folding),
    // a line without a colon, a name with a blank in it and a status that is not three digits are
    // Malformed.
    Outcome read(QByteArrayView bytes, qsizetype &used);

    const Http1Head &head() const { return _head; }

private:
    Outcome _takeLine(QByteArrayView line);

    QByteArray _pending;       // the start of a line whose end has not come yet
    qsizetype _takenBytes = 0; // of the whole lines taken, those of skipped heads included
    bool _statusRead = false;  // of the head being read
    Http1Head _head;
    Outcome _outcome = Outcome::NeedMore;
};

// How the body after a final head ends.
struct Http1Framing {
    enum class Kind {
        None,       // no body: 1xx, 204 or 304, or the answer to a HEAD request
        Length,     // `length` bytes
        Chunked,    // chunks, up to the last (zero-length) one and its trailers
        UntilClose, // everything until the connection ends
        Malformed,  // a Content-Length that is no number, several that differ, or one beside a
                    // Transfer-Encoding
    };
    Kind kind = Kind::UntilClose;
    qint64 length = 0;
};

// The framing of the body that follows `head`, sent in answer to `method`. A Transfer-Encoding
// whose last coding is chunked is chunked; any other runs until the close. Beside a
// Content-Length it is Malformed: the two can disagree (a front server that adds a length to the
// chunks it sends), and which one is right cannot be told.
Http1Framing framingOf(const Http1Head &head, QByteArrayView method);

// Takes the chunk framing off a chunked body as its bytes arrive, however they are split.
class ChunkedBody {
public:
    enum class Outcome {
        NeedMore,  // every byte given is taken; the body goes on
        Ended,     // the last chunk and its trailers are in; `used` bytes of the input were the body's
        Malformed, // a chunk size that is no hex number or does not fit, or a chunk's data not
                   // followed by CR LF (or LF)
    };
    // Hands each run of the body's data in `bytes`, in order, to `data`, which may be called
    // several times or not at all. Chunk extensions and trailers are read and dropped. After Ended
    // or Malformed nothing more is taken.
    Outcome read(QByteArrayView bytes, qsizetype &used, const std::function<void(QByteArrayView)> &data);

private:
    enum class State {
        Size,         // the chunk size's hex digits
        SizeBlanks,   // blanks after the size, before an extension
        Extension,    // from the first ';' to the line's end
        Data,         // `_left` bytes of the chunk's data
        DataEnd,      // the line end after the data
        TrailerStart, // the start of a trailer line, or of the empty line that ends the body
        Trailer,      // the rest of a trailer line
        Lf,           // after a CR, which only an LF may follow; then `_afterLf`
        Done,
        Failed,
    };
    bool _take(char byte);
    bool _endLine(char byte, State next);
    State _afterSizeLine() const { return _left == 0 ? State::TrailerStart : State::Data; }

    State _state = State::Size;
    State _afterLf = State::Size;
    qint64 _left = 0;            // the current chunk's size as read so far, then its data bytes left
    bool _sizeHasDigit = false;  // an empty size is no size
    qsizetype _lineBytes = 0;    // of the current size or trailer line, bounded
    qsizetype _trailerBytes = 0; // of every trailer line, bounded
};
