// An answer's head and its chunked body read as their bytes arrive: however the bytes are split,
// the same head, the same data and the same end as read in one piece.

#include "repositories/http1_answer.h"

#include <QList>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

using Headers = QList<QPair<QByteArray, QByteArray>>;

// The outcome and kind enums travel through test data columns as metatypes. The macro specialises
// a Qt template, so it stands at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(Http1HeadReader::Outcome)
Q_DECLARE_METATYPE(Http1Framing::Kind)
Q_DECLARE_METATYPE(ChunkedBody::Outcome)

namespace {

// One way of cutting the same bytes up. The name is there for the failure message, which lists the
// splittings that read differently.
struct Splitting {
    QByteArray name;
    // Views into the bytes given to splittings(), not copies, so those bytes must outlive the
    // splitting.
    QList<QByteArrayView> pieces;
};

// Cuts bytes into consecutive views of `size`, the last one shorter if they do not divide evenly:
// 5 bytes by 2 give 2, 2 and 1. `size` must be above zero, or the loop would not advance.
QList<QByteArrayView> inPiecesOf(QByteArrayView bytes, qsizetype size)
{
    QList<QByteArrayView> pieces;
    // With no bytes the loop does not run and the list stays empty, so a reader fed from it is not
    // called at all.
    for (qsizetype at = 0; at < bytes.size(); at += size)
        pieces.append(bytes.sliced(at, std::min(size, bytes.size() - at)));
    return pieces;
}

// Whole, a byte at a time, two at a time, and pieces of random sizes with empty ones among them,
// the same on every run.
QList<Splitting> splittings(QByteArrayView bytes)
{
    // The whole is one piece even when it has no bytes, so an empty input is tried both as one
    // empty piece and as no piece at all.
    QList<Splitting> all{{"whole", {bytes}}, {"one byte", inPiecesOf(bytes, 1)}, {"two bytes", inPiecesOf(bytes, 2)}};
    for (quint32 seed = 1; seed <= 8; ++seed) {
        // A generator with a fixed seed gives the same sequence each time, so a splitting that
        // fails under one name can be reproduced.
        QRandomGenerator random(seed);
        Splitting scattered{"random " + QByteArray::number(seed), {}};
        for (qsizetype at = 0; at < bytes.size();) {
            // bounded(12) gives 0 to 11. A 0 adds an empty piece and leaves `at` where it was, so
            // the loop draws again; the minimum keeps the last piece within the bytes.
            const qsizetype size = std::min<qsizetype>(random.bounded(12), bytes.size() - at);
            scattered.pieces.append(bytes.sliced(at, size));
            at += size;
        }
        all.append(scattered);
    }
    return all;
}

// What one pass of a fresh reader over a list of pieces came to. The defaults are also the right
// answer for an empty list: nothing read, more needed.
struct HeadReading {
    Http1HeadReader::Outcome outcome = Http1HeadReader::Outcome::NeedMore;
    Http1Head head;
    qsizetype used = 0;    // of all the pieces, up to where the body starts
    bool tookMore = false; // bytes after its outcome taken, or another outcome given for them
};

// Feeds the pieces in order until the reader gives something other than NeedMore, then probes
// whether it stays finished.
HeadReading readHead(const QList<QByteArrayView> &pieces)
{
    HeadReading reading;
    Http1HeadReader reader;
    for (const QByteArrayView piece : pieces) {
        // Starts at -1 so that a reader that leaves `used` unset throws the total off, instead of
        // passing as one that took nothing.
        qsizetype used = -1;
        reading.outcome = reader.read(piece, used);
        // The reader counts within the piece it was given, so the position in the whole input is
        // the sum over the pieces.
        reading.used += used;
        if (reading.outcome != Http1HeadReader::Outcome::NeedMore)
            break;
    }
    // Copied before the probe below, so it shows the head as it stood when the outcome was
    // reached. It is copied for unfinished and refused heads too, but callers compare it only when
    // Done.
    reading.head = reader.head();
    if (reading.outcome != Http1HeadReader::Outcome::NeedMore) {
        // The probe is a complete, valid head of 19 bytes. A reader that started over would answer
        // Done again, which after a first Done looks the same, so the count must be 0 as well.
        qsizetype used = -1;
        reading.tookMore = reader.read("HTTP/1.1 200 OK\r\n\r\n", used) != reading.outcome || used != 0;
    }
    return reading;
}

// Compares the headers in order and with their names' case, so a splitting that reorders or
// recases them counts as different.
bool sameHead(const Http1Head &a, const Http1Head &b)
{
    return a.status == b.status && a.reason == b.reason && a.headers == b.headers;
}

// The reading of `bytes` in one piece; `disagreeing` names each splitting that reads otherwise.
HeadReading readHeadEveryWay(QByteArrayView bytes, QByteArray &disagreeing)
{
    // This one-piece reading is the reference, and also what the caller checks against its
    // expected values.
    const HeadReading whole = readHead({bytes});
    // The first splitting is the whole again, so the one-piece reading has its own `tookMore`
    // checked here as well.
    for (const Splitting &splitting : splittings(bytes)) {
        const HeadReading pieces = readHead(splitting.pieces);
        const bool done = whole.outcome == Http1HeadReader::Outcome::Done;
        // True for Malformed and TooLong. For these the number of bytes taken is not compared
        // between splittings, only the outcome and that the reader stays finished.
        const bool failed = !done && whole.outcome != Http1HeadReader::Outcome::NeedMore;
        // Names are appended, so the caller starts with an empty array, and one still empty
        // afterwards means that all the splittings agreed.
        if (pieces.outcome != whole.outcome || pieces.tookMore || (done && !sameHead(pieces.head, whole.head))
            || (!failed && pieces.used != whole.used))
            disagreeing += splitting.name + "; ";
    }
    return whole;
}

// A head of exactly `size` bytes after `before`, padded in one header's value, and a body.
QByteArray headOfSize(qsizetype size, const QByteArray &before = {})
{
    // The first 24 bytes when `before` is empty. `before` is part of `start`, so its length is
    // counted within `size`.
    const QByteArray start = before + "HTTP/1.1 200 OK\r\nX-Pad: ";
    const QByteArray end = "\r\n\r\n"_ba;
    // The padding fills what `start` and `end` leave: for a size of 100 and no `before`, 100 - 24
    // - 4 = 72 bytes. The word after the blank line lies beyond `size`, so there is always
    // something after the head that must not be taken.
    return start + QByteArray(size - start.size() - end.size(), 'p') + end + "body";
}

// What one pass of a fresh ChunkedBody over a list of pieces came to, with the data from all its
// callbacks joined.
struct ChunkReading {
    ChunkedBody::Outcome outcome = ChunkedBody::Outcome::NeedMore;
    QByteArray data;
    qsizetype used = 0;     // of all the pieces, up to the body's end
    // Once set it stays set, so one bad run anywhere in the reading is enough to fail it.
    bool strayRuns = false; // a run of data empty, or not within the piece read
    bool tookMore = false;  // bytes after its outcome taken, or data given from them
};

// Feeds the pieces until the body ends or is refused, collecting data through a callback, then
// probes whether it stays finished.
ChunkReading readChunks(const QList<QByteArrayView> &pieces)
{
    ChunkReading reading;
    ChunkedBody body;
    // Declared outside the loop because the callback captures it by reference and measures each
    // run against it. It must therefore hold the current piece before each call of read().
    QByteArrayView piece;
    // Checks that a run is a non-empty view lying inside the current piece. Data handed over from
    // a buffer of the body's own would fail here even if its bytes were right.
    const auto data = [&](QByteArrayView run) {
        reading.strayRuns = reading.strayRuns || run.isEmpty() || run.data() < piece.data()
                            || run.data() + run.size() > piece.data() + piece.size();
        // Copies the run, which is only a view into the piece.
        reading.data.append(run);
    };
    for (const QByteArrayView each : pieces) {
        piece = each;
        qsizetype used = -1;
        reading.outcome = body.read(piece, used, data);
        reading.used += used;
        if (reading.outcome != ChunkedBody::Outcome::NeedMore)
            break;
    }
    if (reading.outcome != ChunkedBody::Outcome::NeedMore) {
        // The probe uses the same callback, so any data given from it would land in the same
        // array; the size before it shows whether that happened.
        const qsizetype dataBefore = reading.data.size();
        // A complete body of 15 bytes. One that started over would report Ended again, so after a
        // first Ended only the count and the data give it away. `piece` is set too, to keep the
        // callback's bounds right.
        piece = "5\r\nmore!\r\n0\r\n\r\n";
        qsizetype used = -1;
        reading.tookMore
            = body.read(piece, used, data) != reading.outcome || used != 0 || reading.data.size() != dataBefore;
    }
    return reading;
}

ChunkReading readChunksEveryWay(QByteArrayView bytes, QByteArray &disagreeing)
{
    const ChunkReading whole = readChunks({bytes});
    for (const Splitting &splitting : splittings(bytes)) {
        const ChunkReading pieces = readChunks(splitting.pieces);
        // Unlike a head, the data is compared whatever the outcome: what was handed over before a
        // fault or a cut must also be the same in each splitting. Only the count at a fault is
        // left out.
        if (pieces.outcome != whole.outcome || pieces.data != whole.data || pieces.strayRuns || pieces.tookMore
            || (whole.outcome != ChunkedBody::Outcome::Malformed && pieces.used != whole.used))
            disagreeing += splitting.name + "; ";
    }
    return whole;
}

// `count` trailer lines of `lineBytes` bytes each, their line ends included.
QByteArray trailers(qsizetype count, qsizetype lineBytes)
{
    // The name, colon, blank and line end take 5 bytes and the rest is filler: a line of 16 bytes
    // holds 11 of it. `lineBytes` must be at least 5.
    return ("X: " + QByteArray(lineBytes - 5, 't') + "\r\n").repeated(count);
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestHttp1Answer : public QObject {
    Q_OBJECT

private slots:
    // Each head is followed by the bytes of `after`, which are not its own.
    void readsHeads_data()
    {
        // QFETCH looks columns up by these names and types, and the values of a row are streamed
        // in this same order, so all three change together.
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<Http1HeadReader::Outcome>("outcome");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<Headers>("headers");
        using Outcome = Http1HeadReader::Outcome;
        const QByteArray plain = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\n"_ba;
        const Headers plainHeaders{{"Content-Type", "text/plain"}, {"Content-Length", "2"}};

        QTest::newRow("with its body") << plain << "hi"_ba << Outcome::Done << 200 << "OK"_ba << plainHeaders;
        QTest::newRow("LF alone") << "HTTP/1.1 200 OK\nContent-Type: text/plain\nContent-Length: 2\n\n"_ba
                                  << "hi"_ba << Outcome::Done << 200 << "OK"_ba << plainHeaders;
        // The bytes after this head begin with a line end of their own. The head has already ended
        // at its empty line, so that CR LF must be left for the body.
        QTest::newRow("CR LF and LF mixed") << "HTTP/1.1 200 OK\nContent-Type: text/plain\r\nContent-Length: 2\n\r\n"_ba
                                            << "\r\nhi"_ba << Outcome::Done << 200 << "OK"_ba << plainHeaders;
        QTest::newRow("HTTP/1.0, no headers") << "HTTP/1.0 404 Not Found\r\n\r\n"_ba << QByteArray() << Outcome::Done
                                              << 404 << "Not Found"_ba << Headers();
        // The status line may end right after the third digit. This and the next row both expect
        // an empty reason, as null and empty byte arrays compare equal.
        QTest::newRow("no reason, nor its space")
            << "HTTP/1.1 204\r\n\r\n"_ba << QByteArray() << Outcome::Done << 204 << QByteArray() << Headers();
        QTest::newRow("an empty reason") << "HTTP/1.1 500 \r\n\r\n"_ba << QByteArray() << Outcome::Done << 500
                                         << QByteArray() << Headers();
        // Only the one space that separates the status from the reason is dropped. Of the two
        // spaces after 503 the second belongs to the reason, as does the one at its end.
        QTest::newRow("a reason with blanks, kept as sent")
            << "HTTP/1.1 503  Try \tagain later \r\n\r\n"_ba << QByteArray() << Outcome::Done << 503
            << " Try \tagain later "_ba << Headers();
        // A reason is kept as bytes with no decoding: the same letter stays two bytes here and one
        // byte in the Latin-1 row below.
        QTest::newRow("a reason in UTF-8") << "HTTP/1.1 200 Tudo b\xc3\xa9m\r\n\r\n"_ba << QByteArray() << Outcome::Done
                                           << 200 << "Tudo b\xc3\xa9m"_ba << Headers();
        QTest::newRow("a reason in Latin-1") << "HTTP/1.1 200 Tudo b\xe9m\n\n"_ba << QByteArray() << Outcome::Done
                                             << 200 << "Tudo b\xe9m"_ba << Headers();
        // Spaces and tabs are stripped from both ends of a value but kept inside it, and a line is
        // split at its first colon, so X-Colon has the value a:b.
        QTest::newRow("values without their blanks, names as sent")
            << "HTTP/1.1 200 OK\r\nx-ONE: \t a  b \t\r\nX-Empty:\r\nX-Blank: \t \r\nX-Colon:a:b\r\n\r\n"_ba
            << QByteArray() << Outcome::Done << 200 << "OK"_ba
            << Headers{{"x-ONE", "a  b"}, {"X-Empty", ""}, {"X-Blank", ""}, {"X-Colon", "a:b"}};
        QTest::newRow("bytes beyond ASCII in a value")
            << "HTTP/1.1 200 OK\r\nX-Name: Jos\xc3\xa9\r\n\r\n"_ba << QByteArray() << Outcome::Done << 200 << "OK"_ba
            << Headers{{"X-Name", "Jos\xc3\xa9"}};

        const QByteArray continued = "HTTP/1.1 100 Continue\r\n\r\n"_ba;
        // The skipped head is part of `head`, so its 25 bytes must count in `used` although
        // nothing of it shows in the result.
        QTest::newRow("100 Continue skipped")
            << continued + plain << "hi"_ba << Outcome::Done << 200 << "OK"_ba << plainHeaders;
        // The Link header must not turn up among the final headers: what an informational head
        // collected is dropped with it. A status without a common meaning, such as 199, is skipped
        // too.
        QTest::newRow("several informational heads, with headers")
            << "HTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\n\r\n" + continued + "HTTP/1.1 199 Other\n\n"
                   + plain
            << QByteArray() << Outcome::Done << 200 << "OK"_ba << plainHeaders;
        // The exception among the 1xx statuses. A whole further head follows it and must be left
        // untaken, which tells this case from the skipped ones.
        QTest::newRow("101 is final") << "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n"_ba << plain
                                      << Outcome::Done << 101 << "Switching Protocols"_ba
                                      << Headers{{"Upgrade", "websocket"}};

        // In the rows that need more, the status, reason and headers are fillers that readsHeads()
        // does not compare. It does check that all the bytes were taken.
        const QByteArray cut = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"_ba;
        QTest::newRow("cut after a header")
            << cut << QByteArray() << Outcome::NeedMore << 0 << QByteArray() << Headers();
        // The CR may be the start of the empty line, so the reader can neither finish nor refuse
        // until the next byte comes.
        QTest::newRow("cut between CR and LF of the last line")
            << cut + "\r" << QByteArray() << Outcome::NeedMore << 0 << QByteArray() << Headers();
        QTest::newRow("cut inside the status line")
            << "HTTP/1.1 20"_ba << QByteArray() << Outcome::NeedMore << 0 << QByteArray() << Headers();
        // This head is complete, but it is not the answer's own, so the reader still waits.
        QTest::newRow("only an informational head")
            << continued << QByteArray() << Outcome::NeedMore << 0 << QByteArray() << Headers();
        QTest::newRow("nothing") << QByteArray() << QByteArray() << Outcome::NeedMore << 0 << QByteArray() << Headers();
    }

    void readsHeads()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, after);
        QFETCH(Http1HeadReader::Outcome, outcome);
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        QFETCH(Headers, headers);

        QByteArray disagreeing;
        const HeadReading reading = readHeadEveryWay(head + after, disagreeing);
        // Checked first, so that a failure caused by a splitting is reported with that splitting's
        // name.
        QVERIFY2(disagreeing.isEmpty(), disagreeing.constData());
        QCOMPARE(reading.outcome, outcome);
        // The bytes of `after` were passed in too, so this holds only if the reader stopped
        // exactly at the end of the head.
        QCOMPARE(reading.used, head.size());
        if (outcome == Http1HeadReader::Outcome::Done) {
            QCOMPARE(reading.head.status, status);
            QCOMPARE(reading.head.reason, reason);
            QCOMPARE(reading.head.headers, headers);
        }
    }

    void refusesMalformedHeads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A valid status line. In the rows that start with it, the fault lies in what follows.
        const QByteArray ok = "HTTP/1.1 200 OK\r\n"_ba;

        QTest::newRow("not HTTP") << "SSH-2.0-OpenSSH_9.6\r\n\r\n"_ba;
        QTest::newRow("HTTP/2") << "HTTP/2 200 OK\r\n\r\n"_ba;
        QTest::newRow("HTTP/1.10") << "HTTP/1.10 200 OK\r\n\r\n"_ba;
        QTest::newRow("a letter for the minor version") << "HTTP/1.x 200 OK\r\n\r\n"_ba;
        QTest::newRow("the name in lower case") << "http/1.1 200 OK\r\n\r\n"_ba;
        QTest::newRow("two digits of status") << "HTTP/1.1 20 OK\r\n\r\n"_ba;
        QTest::newRow("two digits of status, no reason") << "HTTP/1.1 20\r\n\r\n"_ba;
        QTest::newRow("four digits of status") << "HTTP/1.1 2000 OK\r\n\r\n"_ba;
        QTest::newRow("a letter in the status") << "HTTP/1.1 2x0 OK\r\n\r\n"_ba;
        QTest::newRow("no space before the status") << "HTTP/1.1200 OK\r\n\r\n"_ba;
        QTest::newRow("two spaces before the status") << "HTTP/1.1  200 OK\r\n\r\n"_ba;
        QTest::newRow("a tab before the status") << "HTTP/1.1\t200 OK\r\n\r\n"_ba;
        QTest::newRow("a reason without its space") << "HTTP/1.1 200OK\r\n\r\n"_ba;
        QTest::newRow("a tab before the reason") << "HTTP/1.1 200\tOK\r\n\r\n"_ba;
        QTest::newRow("an empty line before the status line") << "\r\n" + ok + "\r\n";
        // After a skipped head a new status line is expected at once, so the third CR LF is
        // refused just as a leading one is.
        QTest::newRow("an empty line after an informational head") << "HTTP/1.1 100 Continue\r\n\r\n\r\n" + ok + "\r\n";
        // A line that starts with a blank is refused, not joined to the value before it.
        QTest::newRow("a folded header") << ok + "X-A: a\r\n b\r\n\r\n";
        QTest::newRow("a folded header, with a tab") << ok + "X-A: a\r\n\tb\r\n\r\n";
        QTest::newRow("a blank before the first header") << ok + " X-A: a\r\n\r\n";
        QTest::newRow("a line without a colon") << ok + "X-A a\r\n\r\n";
        QTest::newRow("an empty name") << ok + ": a\r\n\r\n";
        QTest::newRow("a blank in the name") << ok + "Content Length: 2\r\n\r\n";
        QTest::newRow("a blank before the colon") << ok + "Content-Length : 2\r\n\r\n";
        QTest::newRow("a tab before the colon") << ok + "Content-Length\t: 2\r\n\r\n";
        // The _ba suffix on the part with the NUL matters: it keeps the literal's full length,
        // while a plain literal turned into a byte array would end at the NUL and test something
        // else.
        QTest::newRow("NUL in a value") << ok + "X-A: a\0b\r\n\r\n"_ba;
        QTest::newRow("NUL in a name") << ok + "X\0A: a\r\n\r\n"_ba;
        QTest::newRow("NUL in the reason") << "HTTP/1.1 200 O\0K\r\n\r\n"_ba;
        // A CR counts as part of a line end only directly before an LF; elsewhere in a line it
        // makes the head malformed. In the next row the first of two CRs is such a stray one.
        QTest::newRow("a bare CR in a value") << ok + "X-A: a\rb\r\n\r\n";
        QTest::newRow("a bare CR before CR LF") << ok + "X-A: a\r\r\n\r\n";
        QTest::newRow("a bare CR in the status line") << "HTTP/1.1 200\rOK\r\n\r\n"_ba;
        QTest::newRow("a bare CR as the empty line") << ok + "X-A: a\r\n\r\r\n";
        QTest::newRow("a control byte in a value") << ok + "X-A: a\x1b[0m\r\n\r\n";
        QTest::newRow("DEL in a value") << ok + "X-A: a\x7f\r\n\r\n";
        // Only space and tab are stripped around a value, so a vertical tab stays in it and is
        // refused as a control byte.
        QTest::newRow("a vertical tab around a value") << ok + "X-A:\va\r\n\r\n";
        // Skipped heads are held to the same line rules as the final one.
        QTest::newRow("a bad line in a skipped head") << "HTTP/1.1 100 Continue\r\nnonsense\r\n\r\n" + ok + "\r\n";
        // No empty line follows here: the fault must be reported once the bad line has ended,
        // without waiting for the rest of the head.
        QTest::newRow("a bad line before the head is whole") << ok + "nonsense\r\n";
    }

    void refusesMalformedHeads()
    {
        QFETCH(QByteArray, bytes);
        QByteArray disagreeing;
        // This call also fills `disagreeing`, so the check on it has to come after.
        QCOMPARE(readHeadEveryWay(bytes, disagreeing).outcome, Http1HeadReader::Outcome::Malformed);
        QVERIFY2(disagreeing.isEmpty(), disagreeing.constData());
    }

    // A head of maxHeadBytes, its last line end included, is taken; one byte more is too long,
    // whatever part of it the informational heads before it take.
    void boundsTheHead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Http1HeadReader::Outcome>("outcome");
        using Outcome = Http1HeadReader::Outcome;
        const qsizetype max = Http1HeadReader::maxHeadBytes;
        const QByteArray continued = "HTTP/1.1 100 Continue\r\n\r\n"_ba;

        QTest::newRow("exactly the most") << headOfSize(max) << Outcome::Done;
        QTest::newRow("one byte more") << headOfSize(max + 1) << Outcome::TooLong;
        // Cut right after the head's last LF, which is byte max + 1, so the reader must refuse on
        // that byte itself and not on the body behind it.
        QTest::newRow("the last LF one byte beyond") << headOfSize(max + 1).left(max + 1) << Outcome::TooLong;
        // The limit covers the skipped heads and the final one together: the 25 bytes of the first
        // leave max - 25 for the second.
        QTest::newRow("exactly the most, an informational head before")
            << continued + headOfSize(max - continued.size()) << Outcome::Done;
        QTest::newRow("one byte more, an informational head before")
            << continued + headOfSize(max + 1 - continued.size()) << Outcome::TooLong;
        // Padded to exactly `max` bytes with no line end. That much may still be held; the next
        // byte cannot fit, so it is refused without waiting for an LF.
        const QByteArray unended = "HTTP/1.1 200 OK\r\nX-Pad: "_ba.leftJustified(max, 'p');
        QTest::newRow("a line that has not ended at the most") << unended << Outcome::NeedMore;
        QTest::newRow("a line that goes on beyond") << unended + "p" << Outcome::TooLong;
        // Rounding down and adding one always gives more than `max` bytes: with a limit of 100,
        // 100 / 25 + 1 = 5 heads make 125. Without a shared limit, such a stream would be skipped
        // forever.
        QTest::newRow("informational heads without end")
            << continued.repeated(max / continued.size() + 1) << Outcome::TooLong;
    }

    void boundsTheHead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Http1HeadReader::Outcome, outcome);
        QByteArray disagreeing;
        const HeadReading reading = readHeadEveryWay(bytes, disagreeing);
        QVERIFY2(disagreeing.isEmpty(), disagreeing.constData());
        QCOMPARE(reading.outcome, outcome);
        if (outcome == Http1HeadReader::Outcome::Done) {
            // Holds for the row with an informational head too, since `used` counts the skipped
            // bytes.
            QCOMPARE(reading.used, Http1HeadReader::maxHeadBytes);
            QCOMPARE(reading.head.status, 200);
        }
    }

    void joinsHeaders_data()
    {
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("value");
        const Headers some{{"Vary", "Accept"},
                           {"Cache-Control", "no-cache"},
                           {"vary", "Accept-Encoding, Origin"},
                           {"X-Empty", ""},
                           {"X-Gap", "a"},
                           {"X-Gap", ""},
                           {"X-Gap", "b"}};

        // Null and empty byte arrays compare equal, so the `present` column is what tells a
        // missing header from one with an empty value.
        QTest::newRow("none") << some << "Content-Length"_ba << false << QByteArray();
        QTest::newRow("no headers at all") << Headers() << "Vary"_ba << false << QByteArray();
        QTest::newRow("one") << some << "Cache-Control"_ba << true << "no-cache"_ba;
        QTest::newRow("the name in another case") << some << "CACHE-control"_ba << true << "no-cache"_ba;
        // Values are joined with a comma and a space in the order of the headers, whatever the
        // case of their names.
        QTest::newRow("repeated, names in other cases")
            << some << "VARY"_ba << true << "Accept, Accept-Encoding, Origin"_ba;
        QTest::newRow("an empty value") << some << "X-Empty"_ba << true << ""_ba;
        // An empty value keeps its place in the joined list, which gives the two commas.
        QTest::newRow("an empty value among others") << some << "x-gap"_ba << true << "a, , b"_ba;
        QTest::newRow("a name that only begins the same") << some << "Cache"_ba << false << QByteArray();
    }

    void joinsHeaders()
    {
        QFETCH(Headers, headers);
        QFETCH(QByteArray, name);
        QFETCH(bool, present);
        QFETCH(QByteArray, value);
        Http1Head head;
        head.headers = headers;
        const QByteArray joined = head.header(name);
        // header() answers null only for a name that is missing; a header present with no value
        // must give an empty array that is not null.
        QCOMPARE(!joined.isNull(), present);
        QCOMPARE(joined, value);
    }

    void framesTheBody_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<Http1Framing::Kind>("kind");
        QTest::addColumn<qint64>("length");
        using Kind = Http1Framing::Kind;
        const Headers ten{{"Content-Length", "10"}};
        const Headers chunked{{"Transfer-Encoding", "chunked"}};
        // Shorthands for a head whose only header is the one under test.
        const auto length = [](const QByteArray &value) { return Headers{{"Content-Length", value}}; };
        const auto coding = [](const QByteArray &value) { return Headers{{"Transfer-Encoding", value}}; };

        QTest::newRow("a length") << 200 << ten << "GET"_ba << Kind::Length << qint64(10);
        QTest::newRow("no length, no coding") << 200 << Headers() << "GET"_ba << Kind::UntilClose << qint64(0);
        QTest::newRow("an error with a length") << 404 << ten << "POST"_ba << Kind::Length << qint64(10);
        // The request's method decides here: the length describes a body that is not sent, and
        // waiting for its 10 bytes would stall.
        QTest::newRow("answering HEAD") << 200 << ten << "HEAD"_ba << Kind::None << qint64(0);
        QTest::newRow("answering HEAD, chunked") << 200 << chunked << "HEAD"_ba << Kind::None << qint64(0);
        // The status alone rules out a body, whatever the headers say; the same goes for 304 and
        // the 1xx rows.
        QTest::newRow("204") << 204 << ten << "DELETE"_ba << Kind::None << qint64(0);
        QTest::newRow("304") << 304 << chunked << "GET"_ba << Kind::None << qint64(0);
        QTest::newRow("100") << 100 << ten << "GET"_ba << Kind::None << qint64(0);
        QTest::newRow("101") << 101 << Headers() << "GET"_ba << Kind::None << qint64(0);
        QTest::newRow("199") << 199 << ten << "GET"_ba << Kind::None << qint64(0);
        QTest::newRow("205 is not 204") << 205 << ten << "GET"_ba << Kind::Length << qint64(10);

        QTest::newRow("chunked") << 200 << chunked << "GET"_ba << Kind::Chunked << qint64(0);
        QTest::newRow("chunked, in another case, with blanks")
            << 200 << coding(" ChUnKeD\t") << "GET"_ba << Kind::Chunked << qint64(0);
        QTest::newRow("chunked last") << 200 << coding("gzip, chunked") << "GET"_ba << Kind::Chunked << qint64(0);
        // Headers of the same name are read as one list in their order, so chunked comes last
        // here. The row further down with the order reversed reads until the connection closes.
        QTest::newRow("chunked last, in a header of its own")
            << 200 << Headers{{"Transfer-Encoding", "gzip"}, {"transfer-encoding", "chunked"}} << "GET"_ba
            << Kind::Chunked << qint64(0);
        // Empty elements are passed over when looking for the last coding. Content-Length is
        // stricter: its empty element is malformed.
        QTest::newRow("chunked, then an empty element")
            << 200 << coding("chunked, ") << "GET"_ba << Kind::Chunked << qint64(0);
        // Chunks mark the body's end only when chunked is the last coding applied. Otherwise just
        // the closing of the connection does.
        QTest::newRow("chunked not last")
            << 200 << coding("chunked, gzip") << "GET"_ba << Kind::UntilClose << qint64(0);
        QTest::newRow("chunked, then not in a header of its own")
            << 200 << Headers{{"Transfer-Encoding", "chunked"}, {"Transfer-Encoding", "gzip"}} << "GET"_ba
            << Kind::UntilClose << qint64(0);
        QTest::newRow("another coding") << 200 << coding("gzip") << "GET"_ba << Kind::UntilClose << qint64(0);
        QTest::newRow("a name that only begins with chunked")
            << 200 << coding("chunkedx") << "GET"_ba << Kind::UntilClose << qint64(0);
        QTest::newRow("an empty coding") << 200 << coding("") << "GET"_ba << Kind::UntilClose << qint64(0);
        // A front server that adds a length to chunks it sends: which of the two is right cannot
        // be told.
        QTest::newRow("chunked beside a length")
            << 200 << Headers{{"Content-Length", "10"}, {"Transfer-Encoding", "chunked"}} << "GET"_ba << Kind::Malformed
            << qint64(0);
        QTest::newRow("another coding beside a length")
            << 200 << Headers{{"Transfer-Encoding", "gzip"}, {"Content-Length", "10"}} << "GET"_ba << Kind::Malformed
            << qint64(0);
        // The rule on statuses without a body comes before the conflict between the headers, so
        // this is no error.
        QTest::newRow("chunked beside a length, without a body by its status")
            << 204 << Headers{{"Content-Length", "10"}, {"Transfer-Encoding", "chunked"}} << "GET"_ba << Kind::None
            << qint64(0);

        QTest::newRow("no bytes") << 200 << length("0") << "GET"_ba << Kind::Length << qint64(0);
        QTest::newRow("leading zeros") << 200 << length("007") << "GET"_ba << Kind::Length << qint64(7);
        // 2^63 - 1, the most a qint64 holds. One more, in a row below, must be refused and not
        // wrap to a negative length.
        QTest::newRow("the largest") << 200 << length("9223372036854775807") << "GET"_ba << Kind::Length
                                     << qint64(9223372036854775807);
        // Repeated lengths are compared as numbers, not as text, and read as decimal: 010 is 10,
        // not 8, and so agrees with the others.
        QTest::newRow("repeated in one header")
            << 200 << length("10, 10,010") << "GET"_ba << Kind::Length << qint64(10);
        QTest::newRow("repeated in headers of their own")
            << 200 << Headers{{"Content-Length", "10"}, {"content-length", "10"}} << "GET"_ba << Kind::Length
            << qint64(10);

        QTest::newRow("two that differ") << 200 << length("10, 11") << "GET"_ba << Kind::Malformed << qint64(0);
        QTest::newRow("two that differ, in headers of their own")
            << 200 << Headers{{"Content-Length", "10"}, {"Content-Length", "11"}} << "GET"_ba << Kind::Malformed
            << qint64(0);
        QTest::newRow("one beyond the largest")
            << 200 << length("9223372036854775808") << "GET"_ba << Kind::Malformed << qint64(0);
        QTest::newRow("far beyond the largest")
            << 200 << length("99999999999999999999999") << "GET"_ba << Kind::Malformed << qint64(0);
        QTest::newRow("empty") << 200 << length("") << "GET"_ba << Kind::Malformed << qint64(0);
        QTest::newRow("an empty element") << 200 << length("10,") << "GET"_ba << Kind::Malformed << qint64(0);
        // Only decimal digits make a length, so this row and those after it refuse signs, inner
        // blanks, hex, fractions and words.
        QTest::newRow("a minus") << 200 << length("-1") << "GET"_ba << Kind::Malformed << qint64(0);
        QTest::newRow("a plus") << 200 << length("+10") << "GET"_ba << Kind::Malformed << qint64(0);
        QTest::newRow("a blank inside") << 200 << length("1 0") << "GET"_ba << Kind::Malformed << qint64(0);
        QTest::newRow("hex") << 200 << length("0xa") << "GET"_ba << Kind::Malformed << qint64(0);
        QTest::newRow("a fraction") << 200 << length("10.0") << "GET"_ba << Kind::Malformed << qint64(0);
        QTest::newRow("a word") << 200 << length("ten") << "GET"_ba << Kind::Malformed << qint64(0);
    }

    void framesTheBody()
    {
        QFETCH(int, status);
        QFETCH(Headers, headers);
        QFETCH(QByteArray, method);
        QFETCH(Http1Framing::Kind, kind);
        QFETCH(qint64, length);
        Http1Head head;
        head.status = status;
        head.headers = headers;
        const Http1Framing framing = framingOf(head, method);
        QCOMPARE(framing.kind, kind);
        // For the other kinds the length column is a filler and is not compared.
        if (kind == Http1Framing::Kind::Length)
            QCOMPARE(framing.length, length);
    }

    // Each body is followed by the bytes of `after`, which are not its own.
    void readsChunks_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<ChunkedBody::Outcome>("outcome");
        QTest::addColumn<QByteArray>("data"); // up to the fault, when Malformed
        using Outcome = ChunkedBody::Outcome;
        const QByteArray none;

        QTest::newRow("two chunks") << "5\r\nhello\r\n7\r\n, world\r\n0\r\n\r\n"_ba << none << Outcome::Ended
                                    << "hello, world"_ba;
        QTest::newRow("an answer after the end") << "5\r\nhello\r\n0\r\n\r\n"_ba
                                                 << "HTTP/1.1 200 OK\r\n"_ba << Outcome::Ended << "hello"_ba;
        // The LF after this body is not part of it: the body ended at the empty line before.
        QTest::newRow("LF alone") << "5\nhello\n7\n, world\n0\n\n"_ba
                                  << "\n"_ba << Outcome::Ended << "hello, world"_ba;
        QTest::newRow("no data at all") << "0\r\n\r\n"_ba << none << Outcome::Ended << QByteArray();
        // Hex a is 10 and B is 11, the lengths of the two runs of data.
        QTest::newRow("sizes in hex, either case") << "a\r\n0123456789\r\nB\r\nabcdefghijk\r\n0\r\n\r\n"_ba << none
                                                   << Outcome::Ended << "0123456789abcdefghijk"_ba;
        QTest::newRow("leading zeros") << "0005\r\nhello\r\n000\r\n\r\n"_ba << none << Outcome::Ended << "hello"_ba;
        // The data is itself two line ends. It must be taken by its counted size, 4 bytes, and not
        // searched for the end of a line.
        QTest::newRow("CR and LF in the data")
            << "4\r\n\r\n\r\n\r\n0\r\n\r\n"_ba << none << Outcome::Ended << "\r\n\r\n"_ba;
        QTest::newRow("extensions") << "5;name=value;flag\r\nhello\r\n0;last=\"a;b\"\r\n\r\n"_ba << none
                                    << Outcome::Ended << "hello"_ba;
        // Blanks after a size are accepted only when an extension follows; a later row refuses
        // them directly before the line end.
        QTest::newRow("blanks before an extension")
            << "5 \t ;a=b\r\nhello\r\n0 ;x\r\n\r\n"_ba << none << Outcome::Ended << "hello"_ba;
        // A kilobyte of extension is taken and a megabyte, further down, is refused. The rows pin
        // the limit only to between the two.
        QTest::newRow("an extension of a kilobyte") << "5;" + QByteArray(1024, 'e') + "\r\nhello\r\n0\r\n\r\n"
                                                    << none << Outcome::Ended << "hello"_ba;
        QTest::newRow("trailers") << "5\r\nhello\r\n0\r\nExpires: never\r\nX-Sum: 5\r\n\r\n"_ba << none
                                  << Outcome::Ended << "hello"_ba;
        QTest::newRow("trailers with LF alone") << "5\r\nhello\r\n0\nExpires: never\nX-Sum: 5\n\n"_ba
                                                << "next"_ba << Outcome::Ended << "hello"_ba;
        QTest::newRow("trailers of 16 KiB") << "0\r\n" + trailers(16, 1024) + "\r\n"
                                            << none << Outcome::Ended << QByteArray();

        // Data is handed over as it arrives, without waiting for the chunk to be whole, so three
        // of the five bytes are already out.
        QTest::newRow("inside a chunk") << "5\r\nhel"_ba << none << Outcome::NeedMore << "hel"_ba;
        QTest::newRow("inside a size") << "5\r\nhello\r\n1"_ba << none << Outcome::NeedMore << "hello"_ba;
        QTest::newRow("before the trailers") << "0\r\n"_ba << none << Outcome::NeedMore << QByteArray();
        QTest::newRow("between the last CR and LF") << "0\r\n\r"_ba << none << Outcome::NeedMore << QByteArray();
        // 2^63 - 1. The size is accepted and the data passed on, though the chunk can hardly be
        // completed.
        QTest::newRow("the largest size") << "7fffffffffffffff\r\nabc"_ba << none << Outcome::NeedMore << "abc"_ba;
        // The limit is on the value, not on a count of sixteen digits, so leading zeros do not
        // make a size too large.
        QTest::newRow("the largest size, many zeros before it")
            << "00000000000000007FFFFFFFFFFFFFFF\r\nabc"_ba << none << Outcome::NeedMore << "abc"_ba;

        QTest::newRow("an empty size line")
            << "\r\nhello\r\n0\r\n\r\n"_ba << none << Outcome::Malformed << QByteArray();
        // The first CR LF after hello closes the chunk, the second stands where a size is due. The
        // data already handed over stays handed over.
        QTest::newRow("an empty size line after a chunk")
            << "5\r\nhello\r\n\r\n\r\n"_ba << none << Outcome::Malformed << "hello"_ba;
        QTest::newRow("an extension without a size")
            << ";a\r\nhello\r\n0\r\n\r\n"_ba << none << Outcome::Malformed << QByteArray();
        QTest::newRow("a blank before the size") << " 5\r\nhello\r\n"_ba << none << Outcome::Malformed << QByteArray();
        QTest::newRow("a blank after the size, no extension")
            << "5 \r\nhello\r\n"_ba << none << Outcome::Malformed << QByteArray();
        QTest::newRow("a size that is no hex") << "5g\r\nhello\r\n"_ba << none << Outcome::Malformed << QByteArray();
        QTest::newRow("a minus") << "-5\r\nhello\r\n"_ba << none << Outcome::Malformed << QByteArray();
        QTest::newRow("a plus") << "+5\r\nhello\r\n"_ba << none << Outcome::Malformed << QByteArray();
        QTest::newRow("0x") << "0x5\r\nhello\r\n"_ba << none << Outcome::Malformed << QByteArray();
        QTest::newRow("one beyond the largest size")
            << "8000000000000000\r\nabc"_ba << none << Outcome::Malformed << QByteArray();
        // Seventeen digits make 2^64, which in 64 bits would wrap to 0 and pass for the last
        // chunk.
        QTest::newRow("seventeen digits")
            << "10000000000000000\r\nabc"_ba << none << Outcome::Malformed << QByteArray();
        QTest::newRow("far beyond the largest size")
            << "ffffffffffffffffffffffff\r\nabc"_ba << none << Outcome::Malformed << QByteArray();
        QTest::newRow("a bare CR after the size") << "5\rhello\r\n"_ba << none << Outcome::Malformed << QByteArray();
        QTest::newRow("a bare CR in an extension")
            << "5;a\rb\r\nhello\r\n"_ba << none << Outcome::Malformed << QByteArray();
        // After the fifth byte a line end is due, and the exclamation mark is there instead. It
        // must not reach the data.
        QTest::newRow("more data than its size")
            << "5\r\nhello!\r\n0\r\n\r\n"_ba << none << Outcome::Malformed << "hello"_ba;
        // The 7 bytes are hello and its CR LF, which are handed over as data. The fault shows only
        // at the 0, where the chunk's line end is due.
        QTest::newRow("less data than its size, then the next size")
            << "7\r\nhello\r\n0\r\n\r\n"_ba << none << Outcome::Malformed << "hello\r\n"_ba;
        QTest::newRow("a CR without LF after the data")
            << "5\r\nhello\rx\r\n0\r\n\r\n"_ba << none << Outcome::Malformed << "hello"_ba;
        QTest::newRow("a CR without LF in a trailer")
            << "0\r\nX: a\rb\r\n\r\n"_ba << none << Outcome::Malformed << QByteArray();
        QTest::newRow("a CR without LF at the end") << "0\r\n\rx"_ba << none << Outcome::Malformed << QByteArray();
        QTest::newRow("a size line of a megabyte") << "5;" + QByteArray(1024 * 1024, 'e') + "\r\nhello\r\n0\r\n\r\n"
                                                   << none << Outcome::Malformed << QByteArray();
        // The zeros add nothing to the value, so the size would fit; it is the length of the line
        // that is refused.
        QTest::newRow("a size of a megabyte of zeros") << QByteArray(1024 * 1024, '0') + "5\r\nhello\r\n0\r\n\r\n"
                                                       << none << Outcome::Malformed << QByteArray();
        QTest::newRow("a trailer line of a megabyte") << "0\r\n" + trailers(1, 1024 * 1024) + "\r\n"
                                                      << none << Outcome::Malformed << QByteArray();
        // 65536 lines of 16 bytes make a megabyte. Each line is short, so the limit has to hold
        // for the trailers together and not only for each line.
        QTest::newRow("trailers of a megabyte in short lines") << "0\r\n" + trailers(64 * 1024, 16) + "\r\n"
                                                               << none << Outcome::Malformed << QByteArray();
    }

    void readsChunks()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, after);
        QFETCH(ChunkedBody::Outcome, outcome);
        QFETCH(QByteArray, data);

        QByteArray disagreeing;
        const ChunkReading reading = readChunksEveryWay(body + after, disagreeing);
        QVERIFY2(disagreeing.isEmpty(), disagreeing.constData());
        QCOMPARE(reading.outcome, outcome);
        QCOMPARE(reading.data, data);
        // These two check the one-piece reading itself. For a body that needs more, no probe was
        // made and `tookMore` is still false.
        QVERIFY(!reading.strayRuns);
        QVERIFY(!reading.tookMore);
        // When more is needed this says that all the bytes were taken; when the body ended, that
        // the bytes of `after` were left.
        if (outcome != ChunkedBody::Outcome::Malformed)
            QCOMPARE(reading.used, body.size());
    }
};

// Makes a main() with a QCoreApplication, so the test needs no display. The moc file is included
// below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestHttp1Answer)
#include "test_http1_answer.moc"
