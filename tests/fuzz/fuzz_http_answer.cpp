// Reading an answer in pieces, as it arrives, gives what reading it in one piece gives: the same
// outcome, head and end of the head, the same framing, and for a chunked body the same data and
// the same end, whatever the pieces' sizes. Each reading takes no byte it was not given, and every
// run of data it hands out is a view into the piece it came from.

#include "repositories/http1_answer.h"

#include "fuzz_input.h"

#include <QByteArray>

#include <algorithm>

namespace {

using HeadOutcome = Http1HeadReader::Outcome;
using ChunksOutcome = ChunkedBody::Outcome;

struct Reading {
    HeadOutcome outcome = HeadOutcome::NeedMore;
    Http1Head head;
    std::size_t headBytes = 0;
    Http1Framing framing;
    ChunksOutcome chunks = ChunksOutcome::NeedMore;
    QByteArray data;
    std::size_t bodyBytes = 0;
};

QByteArrayView viewOf(std::string_view bytes)
{
    return {bytes.data(), qsizetype(bytes.size())};
}

// What `used` may be after a read of `piece`: all of it while more is needed, a part of it at
// the end, nothing after a failure.
void checkUsed(qsizetype used, std::string_view piece, bool needsMore, bool ended)
{
    if (needsMore)
        fuzzCheck(std::size_t(used) == piece.size(), "a read that needs more did not take every byte");
    else if (ended)
        fuzzCheck(used >= 0 && std::size_t(used) <= piece.size(), "a read ended beyond the bytes it was given");
    else
        fuzzCheck(used == 0, "a failed read took bytes");
}

void readChunks(std::string_view body, std::size_t pieceSize, Reading &reading)
{
    ChunkedBody chunks;
    std::string_view piece;
    const auto data = [&](QByteArrayView run) {
        fuzzCheck(!run.isEmpty(), "an empty run of data");
        fuzzCheck(run.data() >= piece.data() && run.data() + run.size() <= piece.data() + piece.size(),
                  "a run of data outside the piece read");
        reading.data.append(run);
    };
    for (std::size_t at = 0; at < body.size() && reading.chunks == ChunksOutcome::NeedMore; at += pieceSize) {
        piece = body.substr(at, pieceSize);
        qsizetype used = -1;
        reading.chunks = chunks.read(viewOf(piece), used, data);
        checkUsed(used, piece, reading.chunks == ChunksOutcome::NeedMore, reading.chunks == ChunksOutcome::Ended);
        reading.bodyBytes += std::size_t(used);
    }
}

Reading readInPieces(std::string_view answer, std::size_t pieceSize, QByteArrayView method)
{
    Reading reading;
    Http1HeadReader reader;
    for (std::size_t at = 0; at < answer.size() && reading.outcome == HeadOutcome::NeedMore; at += pieceSize) {
        const std::string_view piece = answer.substr(at, pieceSize);
        qsizetype used = -1;
        reading.outcome = reader.read(viewOf(piece), used);
        checkUsed(used, piece, reading.outcome == HeadOutcome::NeedMore, reading.outcome == HeadOutcome::Done);
        reading.headBytes += std::size_t(used);
    }
    if (reading.outcome == HeadOutcome::TooLong)
        fuzzCheck(answer.size() > std::size_t(Http1HeadReader::maxHeadBytes), "too long before the most was given");
    if (reading.outcome != HeadOutcome::Done)
        return reading;

    fuzzCheck(reading.headBytes <= std::size_t(Http1HeadReader::maxHeadBytes), "a head longer than the most");
    qsizetype used = -1;
    fuzzCheck(reader.read(viewOf(answer), used) == HeadOutcome::Done && used == 0, "bytes taken after the head");
    reading.head = reader.head();
    reading.framing = framingOf(reading.head, method);
    if (reading.framing.kind == Http1Framing::Kind::Length)
        fuzzCheck(reading.framing.length >= 0, "a negative length");
    if (reading.framing.kind == Http1Framing::Kind::Chunked)
        readChunks(answer.substr(reading.headBytes), pieceSize, reading);
    return reading;
}

bool sameHead(const Http1Head &a, const Http1Head &b)
{
    return a.status == b.status && a.reason == b.reason && a.headers == b.headers;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    // Pieces from one byte to 256; the answer to a GET or to a HEAD.
    const std::size_t pieceSize = input.choice(256) + 1;
    const QByteArrayView method = input.choice(2) == 0 ? "GET" : "HEAD";
    const std::string_view answer = input.rest();

    const Reading whole = readInPieces(answer, std::max<std::size_t>(answer.size(), 1), method);
    const Reading pieces = readInPieces(answer, pieceSize, method);
    fuzzCheck(pieces.outcome == whole.outcome, "the pieces end the head with another outcome than the whole");
    if (whole.outcome == HeadOutcome::Malformed || whole.outcome == HeadOutcome::TooLong)
        return 0;
    fuzzCheck(pieces.headBytes == whole.headBytes, "the pieces end the head elsewhere than the whole");
    fuzzCheck(sameHead(pieces.head, whole.head), "the pieces read another head than the whole");
    fuzzCheck(pieces.framing.kind == whole.framing.kind && pieces.framing.length == whole.framing.length,
              "the pieces frame the body otherwise than the whole");
    fuzzCheck(pieces.chunks == whole.chunks, "the pieces end the chunks with another outcome than the whole");
    fuzzCheck(pieces.data == whole.data, "the pieces' chunks hold other data than the whole's");
    if (whole.chunks != ChunksOutcome::Malformed)
        fuzzCheck(pieces.bodyBytes == whole.bodyBytes, "the pieces end the chunks elsewhere than the whole");
    return 0;
}
