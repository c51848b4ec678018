// Decoding a coded body piece by piece, as it arrives, gives what decoding it in one piece gives:
// the same outcome, the same decoded bytes and the same end, whatever the pieces' sizes; and the
// body never grows beyond one byte past its limit, however far the bytes would expand.

#include "repositories/body_decoder.h"

#include "fuzz_input.h"

#include <QByteArray>

#include <algorithm>

namespace {

struct Decoding {
    BodyDecoder::Outcome outcome = BodyDecoder::Outcome::Decoded;
    QByteArray body;
    bool ended = false;
};

Decoding decodeInPieces(std::string_view coded, std::size_t pieceSize, qint64 limit)
{
    Decoding decoding;
    BodyDecoder decoder;
    for (std::size_t at = 0; at < coded.size() && decoding.outcome == BodyDecoder::Outcome::Decoded; at += pieceSize) {
        const std::string_view piece = coded.substr(at, pieceSize);
        decoding.outcome = decoder.decode(QByteArrayView(piece.data(), qsizetype(piece.size())), decoding.body, limit);
        fuzzCheck(decoding.body.size() <= limit + 1, "the body grew beyond one byte past its limit");
    }
    decoding.ended = decoder.ended();
    return decoding;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    // Limits from none at all to 64 KiB, pieces from one byte to 256.
    const qint64 limit = qint64(input.choice(257)) * 256;
    const std::size_t pieceSize = input.choice(256) + 1;
    const std::string_view coded = input.rest();

    const Decoding whole = decodeInPieces(coded, std::max<std::size_t>(coded.size(), 1), limit);
    const Decoding pieces = decodeInPieces(coded, pieceSize, limit);
    fuzzCheck(pieces.outcome == whole.outcome, "the pieces end with another outcome than the whole");
    fuzzCheck(pieces.ended == whole.ended, "the pieces end where the whole does not, or the other way");
    fuzzCheck(!whole.ended || whole.outcome == BodyDecoder::Outcome::Decoded, "a body ended with a failure");
    if (whole.outcome != BodyDecoder::Outcome::Damaged)
        fuzzCheck(pieces.body == whole.body, "the pieces decode to other bytes than the whole");
    if (whole.outcome == BodyDecoder::Outcome::Exceeded)
        fuzzCheck(whole.body.size() == limit + 1, "a body beyond its limit stopped elsewhere than one byte past it");
    return 0;
}
