#include "repositories/body_decoder.h"

#include "platform/memory_tuning.h"
#include "repositories/answer_reader.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

// The least room made after the body before a piece is decoded into it; the body then grows by
// doubling, so a long one is moved few times (and large blocks move without copying).
constexpr qsizetype leastRoom = 256 * 1024;

constexpr qint64 largestZlibSpan = std::numeric_limits<uInt>::max();

// Makes room after the body for up to `wanted` more bytes, or at least for the next share.
void makeRoom(QByteArray &body, qint64 wanted)
{
    if (roomAfter(body) >= std::min<qint64>(wanted, leastRoom))
        return;
    const qint64 grown = std::max<qint64>(qint64(body.size()) * 2, qint64(body.size()) + leastRoom);
    body.reserve(qsizetype(std::min(grown, qint64(body.size()) + wanted)));
    preferHugePages(body.data(), std::size_t(body.size() + roomAfter(body)));
}

QByteArray codingName(QByteArrayView contentEncoding)
{
    return contentEncoding.trimmed().toByteArray().toLower();
}

} // namespace

const QByteArray BodyDecoder::acceptedCodings = QByteArrayLiteral("gzip, deflate");

bool BodyDecoder::isCoded(QByteArrayView contentEncoding)
{
    const QByteArray coding = codingName(contentEncoding);
    return !coding.isEmpty() && coding != "identity";
}

bool BodyDecoder::decodes(QByteArrayView contentEncoding)
{
    const QByteArray coding = codingName(contentEncoding);
    return coding == "gzip" || coding == "x-gzip" || coding == "deflate";
}

struct BodyDecoder::Stream {
    z_stream z{};
    bool open = false;
    bool ended = false;
    bool failed = false;
};

BodyDecoder::BodyDecoder() : _stream(std::make_unique<Stream>())
{
    // 15 bits of window, +32: a gzip or a zlib header, each stream telling which it has.
    _stream->open = inflateInit2(&_stream->z, MAX_WBITS + 32) == Z_OK;
}

BodyDecoder::~BodyDecoder()
{
    if (_stream->open)
        inflateEnd(&_stream->z);
}

BodyDecoder::Outcome BodyDecoder::decode(QByteArrayView piece, QByteArray &body, qint64 limitBytes)
{
    Stream &stream = *_stream;
    if (!stream.open || stream.failed)
        return Outcome::Damaged;
    auto *next = reinterpret_cast<const Bytef *>(piece.data());
    qint64 left = piece.size();
    while (left > 0) {
        // Bytes after a stream's end begin another one, as in a gzip body of several members.
        if (stream.ended) {
            if (inflateReset(&stream.z) != Z_OK)
                break;
            stream.ended = false;
        }
        // One byte beyond the limit tells that the body passes it.
        const qint64 allowed = limitBytes + 1 - body.size();
        if (allowed <= 0)
            return Outcome::Exceeded;
        makeRoom(body, allowed);
        const qint64 room = std::min({qint64(roomAfter(body)), allowed, largestZlibSpan});
        const qint64 given = std::min(left, largestZlibSpan);
        stream.z.next_in = const_cast<Bytef *>(next);
        stream.z.avail_in = uInt(given);
        stream.z.next_out = reinterpret_cast<Bytef *>(body.data() + body.size());
        stream.z.avail_out = uInt(room);
        const int status = inflate(&stream.z, Z_NO_FLUSH);
        const qint64 produced = room - stream.z.avail_out;
        const qint64 consumed = given - stream.z.avail_in;
        body.resize(body.size() + qsizetype(produced));
        next += consumed;
        left -= consumed;
        if (body.size() > limitBytes)
            return Outcome::Exceeded;
        if (status == Z_STREAM_END)
            stream.ended = true;
        else if (status != Z_OK || (produced == 0 && consumed == 0))
            break;
    }
    if (left == 0)
        return Outcome::Decoded;
    stream.failed = true;
    stream.ended = false;
    return Outcome::Damaged;
}

bool BodyDecoder::ended() const
{
    return _stream->ended && !_stream->failed;
}
