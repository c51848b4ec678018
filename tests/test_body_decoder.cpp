/*
 * Tests how an HTTP body's coding is recognised and undone. One half asks the static functions
 * about coding names; the other feeds coded bytes to a decoder and looks at three things: the
 * outcome of the last call, the body appended so far and whether the stream came to its end. Those
 * three can disagree, so the tables list them side by side. Each row gets a decoder of its own,
 * because its state carries over from one piece to the next.
 */
#include "repositories/body_decoder.h"

#include "gzip_bytes.h"

#include <QList>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets Outcome be a column of a data table, whose values travel as QVariant; the macro belongs at
// global scope, outside the namespace below.
Q_DECLARE_METATYPE(BodyDecoder::Outcome)

namespace {

const QByteArray text = R"([{"id":"a1","nome":"Centro","vagas":[{"id":"v1","floor":1}]}])"_ba;

// A zlib stream, as "deflate" names it: qCompress writes one after four bytes of length.
QByteArray zlibWrapped(const QByteArray &bytes)
{
    return qCompress(bytes).mid(4);
}

// The payload is bytes repeated copies times: 1 MiB of zeros with 64 copies expands to 64 MiB in
// stopsAtTheLimit.
QByteArray gzipped(const QByteArray &bytes, std::uint64_t copies = 1)
{
    return QByteArray::fromStdString(backend_sim::gzipped(bytes.toStdString(), copies));
}

QList<QByteArray> bytesOneByOne(const QByteArray &bytes)
{
    QList<QByteArray> pieces;
    for (const char byte : bytes)
        pieces.append(QByteArray(1, byte));
    return pieces;
}

} // namespace

class TestBodyDecoder : public QObject {
    Q_OBJECT

private slots:
    void codingsDecodedHere_data()
    {
        QTest::addColumn<QByteArray>("coding");
        // Whether a coding is named at all, apart from whether it can be undone here: "br" is
        // coded but not decoded, while no name and "identity" mean plain bytes.
        QTest::addColumn<bool>("coded");
        QTest::addColumn<bool>("decoded");
        QTest::newRow("none") << ""_ba << false << false;
        QTest::newRow("identity") << " Identity"_ba << false << false;
        QTest::newRow("gzip") << "gzip"_ba << true << true;
        QTest::newRow("x-gzip") << "x-gzip"_ba << true << true;
        QTest::newRow("deflate") << "deflate"_ba << true << true;
        QTest::newRow("case and blanks") << " GZip "_ba << true << true;
        QTest::newRow("br") << "br"_ba << true << false;
        QTest::newRow("zstd") << "zstd"_ba << true << false;
        // gzip alone would be decoded; in a list with another coding the whole value is refused.
        QTest::newRow("two codings") << "gzip, br"_ba << true << false;
    }

    void codingsDecodedHere()
    {
        QFETCH(QByteArray, coding);
        QFETCH(bool, coded);
        QFETCH(bool, decoded);
        QCOMPARE(BodyDecoder::isCoded(coding), coded);
        QCOMPARE(BodyDecoder::decodes(coding), decoded);
    }

    void everyCodingAskedForIsDecoded()
    {
        // split leaves blanks around a name in place, which decodes() has to accept, as in the row
        // " GZip ". An empty list would fail too: it splits into one empty name, which is not
        // decoded.
        for (const QByteArray &coding : BodyDecoder::acceptedCodings.split(','))
            QVERIFY2(BodyDecoder::decodes(coding), coding.constData());
    }

    // The pieces are decoded in order, each appended to the one body; the outcome is the last
    // piece's, the body what was decoded up to it.
    void decodesPieceByPiece_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<BodyDecoder::Outcome>("outcome");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ended");
        using Outcome = BodyDecoder::Outcome;
        const QByteArray stream = gzipped(text);
        const qint64 roomy = 1024 * 1024;

        QTest::newRow("gzip, whole") << QList{stream} << roomy << Outcome::Decoded << text << true;
        // Puts a piece boundary at every position, inside the gzip header and trailer as well.
        QTest::newRow("gzip, a byte at a time") << bytesOneByOne(stream) << roomy << Outcome::Decoded << text << true;
        QTest::newRow("deflate in zlib's wrapping")
            << QList{zlibWrapped(text)} << roomy << Outcome::Decoded << text << true;
        QTest::newRow("two gzip members, the second in its own piece")
            << QList{stream, gzipped("[]")} << roomy << Outcome::Decoded << text + "[]" << true;
        QTest::newRow("two gzip members in one piece")
            << QList{stream + gzipped("[]")} << roomy << Outcome::Decoded << text + "[]" << true;
        QTest::newRow("an empty piece") << QList{QByteArray()} << roomy << Outcome::Decoded << QByteArray() << false;
        // A gzip stream closes with a four-byte checksum and a four-byte length. Without the
        // length all the text is out and nothing is wrong yet, so only ended() tells that the body
        // is incomplete.
        QTest::newRow("cut short of its end")
            << QList{stream.left(stream.size() - 4)} << roomy << Outcome::Decoded << text << false;
        // The checksum follows the data, so the text has already been appended when the damage
        // shows.
        QTest::newRow("a bad checksum") << QList{QByteArray::fromStdString(
            backend_sim::withBadChecksum(stream.toStdString()))}
                                        << roomy << Outcome::Damaged << text << false;
        QTest::newRow("no gzip at all") << QList{text} << roomy << Outcome::Damaged << QByteArray() << false;
        QTest::newRow("garbage after the end")
            << QList{stream, "not gzip"_ba} << roomy << Outcome::Damaged << text << false;
        QTest::newRow("exactly the limit") << QList{stream} << qint64(text.size()) << Outcome::Decoded << text << true;
        // text has 61 bytes, so the limit is 60 and decoding stops at 60 + 1 = 61: the whole text
        // is there, yet the outcome is Exceeded.
        QTest::newRow("one byte beyond the limit")
            << QList{stream} << qint64(text.size() - 1) << Outcome::Exceeded << text << false;
    }

    void decodesPieceByPiece()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(qint64, limit);
        QFETCH(BodyDecoder::Outcome, outcome);
        QFETCH(QByteArray, body);
        QFETCH(bool, ended);
        BodyDecoder decoder;
        QByteArray decoded;
        BodyDecoder::Outcome last = BodyDecoder::Outcome::Decoded;
        for (const QByteArray &piece : pieces)
            last = decoder.decode(piece, decoded, limit);
        QCOMPARE(last, outcome);
        if (outcome == BodyDecoder::Outcome::Exceeded)
            QCOMPARE(decoded, body.left(limit + 1));
        else
            QCOMPARE(decoded, body);
        QCOMPARE(decoder.ended(), ended);
    }

    // A body that expands far beyond its limit is decoded no further than the limit: 64 MiB of
    // zeros, about 64 KiB coded, stop at one mebibyte.
    void stopsAtTheLimit()
    {
        const QByteArray zeros = gzipped(QByteArray(1024 * 1024, '\0'), 64);
        const qint64 limit = 1024 * 1024;
        BodyDecoder decoder;
        QByteArray decoded;
        QCOMPARE(decoder.decode(zeros, decoded, limit), BodyDecoder::Outcome::Exceeded);
        QCOMPARE(decoded.size(), limit + 1);
        // The size alone would not show a buffer grown far past what is kept.
        QVERIFY(decoded.capacity() < 4 * limit);
        // Exceeded is final: a further piece must not start the decoder again.
        QCOMPARE(decoder.decode(zeros, decoded, limit), BodyDecoder::Outcome::Exceeded);
    }
};

QTEST_GUILESS_MAIN(TestBodyDecoder)
#include "test_body_decoder.moc"
