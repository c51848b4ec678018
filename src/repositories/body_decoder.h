#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

// Undoes the content coding of an answer's body (gzip, or zlib-wrapped deflate) piece by piece as
// the pieces arrive, appending the decoded bytes to one buffer: each byte is decoded once, into
// its place, however long the body.
//
// Usage:
//     BodyDecoder decoder;                          // when BodyDecoder::decodes(contentEncoding)
//     decoder.decode(piece, body, limitBytes);      // for each piece, in order
//     decoder.ended()                               // once the last piece is in: the body is whole
class BodyDecoder {
public:
    // What the client asks for in Accept-Encoding: exactly the codings decoded here.
    static const QByteArray acceptedCodings;

    // Whether a body with this Content-Encoding is coded at all: not without one, nor with
    // "identity".
    static bool isCoded(QByteArrayView contentEncoding);
    // Whether a body with this Content-Encoding is decoded here: gzip, x-gzip, deflate.
    static bool decodes(QByteArrayView contentEncoding);

    BodyDecoder();
    ~BodyDecoder();
    BodyDecoder(const BodyDecoder &) = delete;
    BodyDecoder &operator=(const BodyDecoder &) = delete;

    enum class Outcome {
        Decoded,  // all of the piece, appended to the body
        Exceeded, // the body would grow beyond its limit: decoding stopped there
        Damaged,  // the bytes are no such stream, or its checksum is wrong
    };
    // Decodes the next piece of the coded body and appends what it yields to `body`, which grows
    // as it needs to, backed by huge pages where the system offers them. The body never grows
    // beyond `limitBytes`: decoding stops at the first byte that would. After Exceeded or Damaged
    // the decoder takes nothing more.
    Outcome decode(QByteArrayView piece, QByteArray &body, qint64 limitBytes);

    // Whether the coded stream came to its end, its checksum checked, with nothing after it.
    bool ended() const;

private:
    struct Stream;
    std::unique_ptr<Stream> _stream;
};
