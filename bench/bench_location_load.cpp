// Loading a location end to end, as the user meets it: from choosing a location on the management
// screen until its first tile is painted, over loopback HTTPS against the demo backend (serving its
// seeded locations and one very large one), in the client's real code: the repository's call,
// reading, sorting, handing the list to the grid and painting (offscreen). Against it, three
// floors: the wire, the same request through a bare TLS socket with its answer read and dropped;
// Qt, the same request through a bare QNetworkAccessManager with its answer read and dropped as it
// arrives; and the same request through a bare QNetworkAccessManager and a bare simdjson parse of
// the answer.
//
//   bench_location_load [--front] [SPACES...]      (default: 10000 100000 1000000)
//
// With --front the backend answers over plain HTTP behind the tests' front server (Debian's nginx:
// TLS, HTTP/2, gzip), as production has it; the wire then asks nginx for gzip over HTTP/1.1 and
// reads the compressed answer to the close of its connection.
//
// Each size runs in a fresh process, so that its peak memory is its own. Per size it prints the
// answer's size, the best of five runs of each floor and of the client's path, the median of the
// path's five runs, the best path's ratios to the floors, the client's peak and settled memory per
// body byte (resident memory above what the process held before the screen was opened, the
// backend's own data excluded), and the longest time the UI thread went without handling an event
// while a load was under way.

#include "app.h"
#include "pages/gerenciamentoDeReservas.h"
#include "platform/memory_tuning.h"
#include "repositories/body_decoder.h"
#include "widgets/ListaDeVagas.h"
#include "widgets/app_frame.h"

#include "support/front_server.h"
#include "support/ui_client.h"

#include "demo_backend.h"

#include "process_status.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSslSocket>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <simdjson.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int runs = 5;
constexpr int waitMs = 600'000;

double residentBytes()
{
    return double(statusNumber("VmRSS")) * 1024;
}

// Starts counting the peak resident memory again from the present.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakBytes()
{
    return double(statusNumber("VmHWM")) * 1024;
}

// The longest time between two turns of the UI thread's event loop while it runs.
class UiGapMeter : public QObject {
public:
    UiGapMeter()
    {
        _ticks.setTimerType(Qt::PreciseTimer);
        _ticks.setInterval(1);
        connect(&_ticks, &QTimer::timeout, this, [this] {
            _longestMs = std::max(_longestMs, double(_sinceLast.nsecsElapsed()) / 1e6);
            _sinceLast.start();
        });
    }
    void start()
    {
        _sinceLast.start();
        _ticks.start();
    }
    void stop() { _ticks.stop(); }
    double longestMs() const { return _longestMs; }

private:
    QTimer _ticks;
    QElapsedTimer _sinceLast;
    double _longestMs = 0;
};

// Ends an event loop at the first paint of the grid's viewport that shows tiles.
class FirstTilePaint : public QObject {
public:
    explicit FirstTilePaint(ListaDeVagas *grid) : _grid(grid) { grid->viewport()->installEventFilter(this); }
    // Runs the event loop until that paint; false when it does not come in time.
    bool await()
    {
        QTimer::singleShot(waitMs, &_loop, [this] { _loop.exit(1); });
        return _loop.exec() == 0;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && _grid->isVisible() && _grid->tileCount() > 0)
            _loop.exit(0);
        return false;
    }

private:
    ListaDeVagas *_grid;
    QEventLoop _loop;
};

struct Figures {
    double bodyBytes = 0;
    double wireSeconds = 1e9;
    double floorSeconds = 1e9;
    double qtSeconds = 1e9;
    double pathSeconds = 1e9;
    double pathMedianSeconds = 0;
    double peakBytes = 0;
    double settledBytes = 0;
    double longestGapMs = 0;
};

// The location list's request, as the client sends it.
QNetworkRequest listRequest(const QString &baseUrl, const QString &token)
{
    QNetworkRequest request(QUrl(baseUrl + u"/Location/list"_s));
    request.setRawHeader("Content-Type", "application/json; charset=utf-8");
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    return request;
}

QNetworkReply *postListRequest(QNetworkAccessManager &manager, const QNetworkRequest &request)
{
    return manager.post(request, R"({"locationIds":[],"includeParkingSpaces":true})");
}

// Runs an event loop of its own (QTest's waits sleep between their rounds) until the reply has
// finished; a failed reply ends the process.
void awaitSuccess(QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    if (reply->error() != QNetworkReply::NoError)
        std::exit(3);
}

// The floor: the same request through a bare client, the whole answer read at the end, then a
// bare parse of it. The parser is reused, as its first run sized it, so the floor pays nothing for
// the parser's own memory.
double floorSeconds(const QString &baseUrl, const QString &token, double &bodyBytes)
{
    static simdjson::dom::parser parser;
    QNetworkAccessManager manager;
    const QNetworkRequest request = listRequest(baseUrl, token);
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QNetworkReply> reply(postListRequest(manager, request));
    awaitSuccess(reply.get());
    QByteArray body = reply->readAll();
    body.reserve(body.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    simdjson::dom::element root;
    if (parser.parse(body.constData(), size_t(body.size()), false).get(root) != simdjson::SUCCESS)
        std::exit(4);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    bodyBytes = double(body.size());
    return seconds;
}

// Qt's own receiving: the same request through a bare QNetworkAccessManager, asking for the
// codings the client asks for, a plain answer received into one buffer of its length as the
// client's calls have it, each piece read as it arrives into a small buffer and dropped. Nothing
// parsed or kept: what remains is the wire's work plus Qt's network thread and its hand-overs.
double qtSeconds(const QString &baseUrl, const QString &token, double bodyBytes)
{
    QNetworkAccessManager manager;
    QNetworkRequest request = listRequest(baseUrl, token);
    request.setRawHeader("Accept-Encoding", BodyDecoder::acceptedCodings);
    request.setAttribute(QNetworkRequest::MaximumDownloadBufferSizeAttribute, qint64(bodyBytes));
    QByteArray sink(1024 * 1024, Qt::Uninitialized);
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QNetworkReply> reply(postListRequest(manager, request));
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        while (reply->read(sink.data(), sink.size()) > 0) {}
    });
    awaitSuccess(reply.get());
    return double(clock.nsecsElapsed()) / 1e9;
}

// Tells where an HTTP/1.1 answer ends as its bytes go by, from its Content-Length or its chunks,
// keeping nothing of it but the head.
class AnswerEnd {
public:
    // Takes the next bytes; true once the answer is whole.
    bool feed(const char *bytes, qint64 size)
    {
        for (qint64 at = 0; at < size && !_whole;) {
            if (_state == State::Head) {
                _head += bytes[at++];
                if (_head.endsWith("\r\n\r\n"))
                    _readHead();
            } else if (_remaining > 0) {
                const qint64 step = std::min(_remaining, size - at);
                _remaining -= step;
                at += step;
                _whole = _state == State::Length && _remaining == 0;
            } else { // a chunk's size line, or the line break after its data
                _line += bytes[at++];
                if (_line.endsWith("\r\n"))
                    _readLine();
            }
        }
        return _whole;
    }

private:
    enum class State { Head, Length, Chunks };

    void _readHead()
    {
        const QByteArray head = _head.toLower();
        const qsizetype field = head.indexOf("\r\ncontent-length:");
        if (field >= 0) {
            _state = State::Length;
            _remaining = head.mid(field + 17, head.indexOf("\r\n", field + 2) - field - 17).trimmed().toLongLong();
            _whole = _remaining == 0;
        } else {
            _state = State::Chunks;
        }
    }
    void _readLine()
    {
        const QByteArray line = std::exchange(_line, {}).trimmed();
        if (line.isEmpty())
            return;
        bool valid = false;
        _remaining = line.split(';').first().toLongLong(&valid, 16);
        _whole = valid && _remaining == 0;
    }

    State _state = State::Head;
    QByteArray _head;
    QByteArray _line;
    qint64 _remaining = 0;
    bool _whole = false;
};

// The wire: the same request written by hand on a bare TLS socket (HTTP/1.1), the answer read to
// its end (by its Content-Length or, compressed, its last chunk) and dropped. Nothing is parsed
// but the framing, nothing kept or handed to another thread: what remains is the handshake, the
// server's writing, the loopback and the decryption.
double wireSeconds(const QString &baseUrl, const QString &token, double bodyBytes, bool compressed)
{
    const QUrl url(baseUrl);
    const QByteArray payload = R"({"locationIds":[],"includeParkingSpaces":true})";
    const QByteArray request = "POST /Location/list HTTP/1.1\r\nHost: " + url.authority().toUtf8()
                               + "\r\nContent-Type: application/json; charset=utf-8\r\nAuthorization: Bearer "
                               + token.toUtf8() + "\r\nContent-Length: " + QByteArray::number(payload.size())
                               + (compressed ? "\r\nAccept-Encoding: gzip" : "") + "\r\nConnection: close\r\n\r\n"
                               + payload;
    QSslSocket socket;
    QByteArray sink(1024 * 1024, Qt::Uninitialized);
    AnswerEnd answerEnd;
    qint64 received = 0;
    bool whole = false;
    QEventLoop loop;
    QObject::connect(&socket, &QSslSocket::encrypted, &socket, [&] { socket.write(request); });
    QObject::connect(&socket, &QSslSocket::readyRead, &socket, [&] {
        for (qint64 read; !whole && (read = socket.read(sink.data(), sink.size())) > 0;) {
            received += read;
            whole = answerEnd.feed(sink.constData(), read);
        }
        if (whole)
            loop.quit();
    });
    // The server may close as soon as it has written the answer: only a close before its end fails.
    QObject::connect(&socket, &QSslSocket::errorOccurred, &loop, [&] {
        if (!whole)
            loop.exit(1);
    });
    QElapsedTimer clock;
    clock.start();
    socket.connectToHostEncrypted(url.host(), quint16(url.port()));
    if (loop.exec() != 0)
        std::exit(9);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (!compressed && double(received) < bodyBytes)
        std::exit(10);
    socket.abort();
    return seconds;
}

// Waits until no pool thread works any more (reading, sorting or letting go of a list).
bool poolIdle()
{
    return QTest::qWaitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }, waitMs);
}

Figures measure(int spaces, bool throughFront)
{
    BasicUiClient<backend_sim::DemoBackend> client;
    // Behind the front server, a backend of plain HTTP answers instead of the client's own.
    std::unique_ptr<backend_sim::DemoBackend> plainBackend;
    std::unique_ptr<FrontServer> front;
    if (throughFront) {
        plainBackend = std::make_unique<backend_sim::DemoBackend>(0);
        front = std::make_unique<FrontServer>(QString::fromStdString(plainBackend->baseUrl()));
        setBaseUrlForTests(front->baseUrl());
    }
    backend_sim::DemoBackend &backend = plainBackend ? *plainBackend : client.backend;
    backend.replaceLocations(backend_sim::locationsWithLargeOne(spaces));
    const QString token = QString::fromStdString(backend.token());
    client.storeToken(token);
    const QString url = front ? front->baseUrl() : QString::fromStdString(backend.baseUrl());

    // The floor runs first, in the process as a bare client would have it; the backend writes its
    // answer on the first request, which is not counted.
    Figures figures;
    floorSeconds(url, token, figures.bodyBytes);
    for (int run = 0; run < runs; ++run) {
        double bodyBytes = 0;
        figures.floorSeconds = std::min(figures.floorSeconds, floorSeconds(url, token, bodyBytes));
    }
    for (int run = 0; run < runs; ++run)
        figures.wireSeconds = std::min(figures.wireSeconds, wireSeconds(url, token, figures.bodyBytes, throughFront));
    for (int run = 0; run < runs; ++run)
        figures.qtSeconds = std::min(figures.qtSeconds, qtSeconds(url, token, figures.bodyBytes));
    returnLargeBlocksWhenFreed(); // as the client's main() does
    malloc_trim(0);               // what the floor left behind is not the client's

    std::unique_ptr<MyApp> window = client.open();
    if (!window)
        std::exit(5);
    const double before = residentBytes();
    resetPeak();

    auto *screen = new GerenciamentoDeReserva;
    window->frame()->push(screen);
    auto *field = screen->findChild<QComboBox *>(u"locationField"_s);
    auto *grid = screen->findChild<ListaDeVagas *>(u"listaDeVagas"_s);
    if (!QTest::qWaitFor([field] { return field->isEnabled(); }, waitMs) || !poolIdle())
        std::exit(6);
    const int large = field->count() - 1;

    FirstTilePaint firstPaint(grid);
    UiGapMeter gaps;
    std::vector<double> paths;
    for (int run = 0; run < runs; ++run) {
        gaps.start();
        QElapsedTimer clock;
        clock.start();
        emit field->activated(large);
        if (!firstPaint.await())
            std::exit(7);
        paths.push_back(double(clock.nsecsElapsed()) / 1e9);
        gaps.stop();
        if (grid->tileCount() != spaces || !poolIdle())
            std::exit(8);
    }
    std::sort(paths.begin(), paths.end());
    figures.pathSeconds = paths.front();
    figures.pathMedianSeconds = paths[paths.size() / 2];
    figures.longestGapMs = gaps.longestMs();
    figures.peakBytes = peakBytes() - before;
    QTest::qWait(100);
    figures.settledBytes = residentBytes() - before;

    return figures;
}

int runOne(int argc, char **argv, int spaces, bool throughFront)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const Figures figures = measure(spaces, throughFront);
    std::printf("%.0f %.6f %.6f %.6f %.6f %.0f %.0f %.3f %.6f\n", figures.bodyBytes, figures.wireSeconds,
                figures.qtSeconds, figures.floorSeconds, figures.pathSeconds, figures.peakBytes, figures.settledBytes,
                figures.longestGapMs, figures.pathMedianSeconds);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const bool throughFront = argc > 1 && std::strcmp(argv[1], "--front") == 0;
    const int first = throughFront ? 2 : 1;
    if (argc == first + 2 && std::strcmp(argv[first], "--one") == 0)
        return runOne(argc, argv, std::atoi(argv[first + 1]), throughFront);

    QCoreApplication application(argc, argv);
    std::vector<int> sizes;
    for (int i = first; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10'000, 100'000, 1'000'000};

    std::printf("%10s %9s %8s %8s %8s %8s %10s %10s %8s %10s %10s %12s %10s\n", "spaces", "body MB", "wire s", "qt s",
                "floor s", "path s", "median s", "path/wire", "path/qt", "path/floor", "peak/body", "settled/body",
                "UI gap ms");
    int failures = 0;
    for (const int spaces : sizes) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{u"--one"_s, QString::number(spaces)};
        if (throughFront)
            arguments.prepend(u"--front"_s);
        child.start(QString::fromLocal8Bit(argv[0]), arguments);
        double body = 0, wire = 0, qt = 0, floor = 0, path = 0, peak = 0, settled = 0, gap = 0, median = 0;
        if (!child.waitForFinished(-1) || child.exitCode() != 0
            || std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf %lf %lf %lf %lf %lf %lf", &body,
                           &wire, &qt, &floor, &path, &peak, &settled, &gap, &median)
                   != 9) {
            std::printf("%10d failed (exit code %d)\n", spaces, child.exitCode());
            ++failures;
            continue;
        }
        std::printf("%10d %9.1f %8.3f %8.3f %8.3f %8.3f %10.3f %10.2f %8.2f %10.2f %10.2f %12.2f %10.1f\n", spaces,
                    body / 1e6, wire, qt, floor, path, median, path / wire, path / qt, path / floor, peak / body,
                    settled / body, gap);
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
