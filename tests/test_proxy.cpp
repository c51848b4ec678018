// Calls through the proxy the system names (here, as on Linux, the https_proxy variable): the
// backend has a name no resolver knows, so only a proxy can reach it.
#include "app.h"
#include "pages/login.h"
#include "repositories/auth_repository.h"
#include "repositories/gerenciamentoDeReservasRepository.h"
#include "repositories/system_proxy.h"
#include "services/storage_service.h"
#include "widgets/app_frame.h"
#include "widgets/remote_picture.h"
#include "widgets/spinner.h"

#include "scripted_backend.h"
#include "support/lookup.h"
#include "support/connect_proxy.h"
#include "support/memory_store.h"
#include "support/paint_counter.h"
#include "support/png_bytes.h"
#include "support/screen_controls.h"
#include "support/task_wait.h"
#include "support/test_tls.h"
#include "support/ui_client.h"
#include "support/wire_json.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QTimer>
#include <QStandardPaths>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;
using backend_sim::ScriptedAnswer;
using backend_sim::ScriptedBackend;

Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

const QString backendHost = u"backend.ulovant.test"_s;
const QString wrap = u"Exception: Erro na comunicação com a API: "_s;
const QString proxyWantsCredentials
    = u"O proxy da rede pede usuário e senha, que este programa não envia; peça à equipe de TI acesso ao servidor pelo proxy"_s;

quint16 portOf(const ScriptedBackend &backend)
{
    return quint16(QString::fromStdString(backend.baseUrl()).section(u':', -1).toUInt());
}

QString nameUrl(const ScriptedBackend &backend)
{
    return u"https://%1:%2"_s.arg(backendHost).arg(portOf(backend));
}

// The system's proxy setting (https by default), for the length of one test.
struct ProxySetting {
    explicit ProxySetting(const QByteArray &value, const char *variable = "https_proxy") : _variable(variable)
    {
        qputenv(_variable, value);
    }
    ~ProxySetting() { qunsetenv(_variable); }

private:
    const char *_variable;
};

// The system's proxy setting as a slow PAC script or WPAD makes it: every lookup takes three
// seconds, on whichever thread asks, and names the one proxy. (libproxy on Linux does the same for
// a PAC script that is slow to arrive.) Installed for the length of one test.
class SlowProxyLookup : public QNetworkProxyFactory {
public:
    explicit SlowProxyLookup(quint16 proxyPort) : _proxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, proxyPort) {}

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &) override
    {
        ++asked;
        std::this_thread::sleep_for(std::chrono::seconds(3));
        answered = true;
        return {_proxy};
    }

    static inline std::atomic<int> asked = 0;
    static inline std::atomic<bool> answered = false;

private:
    QNetworkProxy _proxy;
};

struct SlowProxySetting {
    explicit SlowProxySetting(quint16 proxyPort)
    {
        SlowProxyLookup::asked = 0;
        SlowProxyLookup::answered = false;
        QNetworkProxyFactory::setApplicationProxyFactory(new SlowProxyLookup(proxyPort));
    }
    ~SlowProxySetting() { followSystemProxy(); }
};

} // namespace

class TestProxy : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        TestTls::instance();
        followSystemProxy();
    }

    void loginThroughTheProxy_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("required");
        QTest::addColumn<QByteArray>("userInSetting");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<std::optional<QByteArray>>("authorization");

        QTest::newRow("open proxy") << std::optional<QByteArray>() << QByteArray() << QString()
                                    << std::optional<QByteArray>();
        QTest::newRow("credentials written in the setting")
            << std::optional<QByteArray>("joana:s3nha") << QByteArray("joana:s3nha@") << QString()
            << std::optional<QByteArray>("Basic " + QByteArray("joana:s3nha").toBase64());
        QTest::newRow("credentials wanted, none set") << std::optional<QByteArray>("joana:s3nha") << QByteArray()
                                                      << wrap + proxyWantsCredentials << std::optional<QByteArray>();
        QTest::newRow("credentials in the setting refused")
            << std::optional<QByteArray>("joana:s3nha") << QByteArray("joana:errada@") << wrap + proxyWantsCredentials
            << std::optional<QByteArray>("Basic " + QByteArray("joana:errada").toBase64());
    }
    void loginThroughTheProxy()
    {
        QFETCH(std::optional<QByteArray>, required);
        QFETCH(QByteArray, userInSetting);
        QFETCH(QString, failure);
        QFETCH(std::optional<QByteArray>, authorization);

        ScriptedBackend backend(TestTls::instance().trustedServer());
        backend.enqueue({200, "application/json", R"({"token":"tk-proxy","email":"gestor@ulovant.com.br"})"});
        ConnectProxy proxy(portOf(backend), required);
        const ProxySetting setting("http://" + userInSetting + "127.0.0.1:" + QByteArray::number(proxy.port()));
        auto store = std::make_shared<MemoryStore>();
        auto storage = std::make_shared<StorageService>(store);
        AuthRepository repository(nameUrl(backend) + u"/"_s, storage);

        const auto outcome = waitForTask(repository.login(u"gestor@ulovant.com.br"_s, u"ulovant123"_s));
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.failureText(), failure);
        QCOMPARE(backend.requests().size(), failure.isEmpty() ? size_t(1) : size_t(0));

        QVERIFY(!proxy.requestHeads().isEmpty());
        const QByteArray connect = "CONNECT " + backendHost.toUtf8() + ':' + QByteArray::number(portOf(backend)) + ' ';
        for (const QByteArray &head : proxy.requestHeads()) {
            QVERIFY2(head.startsWith(connect), head.constData());
            // Whatever the proxy gets, it never gets the user's own password for the backend.
            QVERIFY(!head.contains("ulovant123"));
        }
        const QByteArray last = proxy.requestHeads().last() + "\r\n";
        const qsizetype at = last.indexOf("\r\nProxy-Authorization: ");
        const std::optional<QByteArray> sent
            = at < 0 ? std::nullopt : std::optional(last.mid(at + 23, last.indexOf("\r\n", at + 2) - at - 23));
        QCOMPARE(sent, authorization);
    }

    // The location list, which the client otherwise receives over a connection of its own, goes
    // through the proxy the system names like every other call.
    void locationListThroughTheProxy()
    {
        ScriptedBackend backend(TestTls::instance().trustedServer());
        backend.enqueue({200, "application/json", wire_json::locationList({{}})});
        ConnectProxy proxy(portOf(backend));
        const ProxySetting setting("http://127.0.0.1:" + QByteArray::number(proxy.port()));
        auto storage = std::make_shared<StorageService>(std::make_shared<MemoryStore>());
        QVERIFY(waitForTask(storage->saveToken(u"tk"_s)).succeeded());

        const auto outcome = waitForTask(ReservaRepository(nameUrl(backend), storage).getLocations());
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.failureText()));
        QCOMPARE(outcome.value->size(), std::size_t(1));
        QCOMPARE(backend.requests().size(), size_t(1));
        QCOMPARE(proxy.requestHeads().size(), 1);
        QVERIFY(proxy.requestHeads().front().startsWith("CONNECT " + backendHost.toUtf8() + ':'));
    }

    // A proxy lookup that takes seconds (a PAC script slow to arrive, WPAD) holds back the call,
    // never the window: the spinner keeps turning while the lookup waits, and the login goes
    // through the proxy it names once it is done. (Qt looks up no proxy for a loopback address, so
    // the backend goes by a name only the proxy knows.)
    void slowProxyLookupLeavesTheWindowFree()
    {
        ScriptedBackend backend(TestTls::instance().trustedServer());
        backend.enqueue({200, "application/json", R"({"token":"tk-pac","email":"gestor@ulovant.com.br"})"});
        ConnectProxy proxy(portOf(backend));
        const SlowProxySetting setting(proxy.port());

        UiClient client;
        setBaseUrlForTests(nameUrl(backend));
        std::unique_ptr<MyApp> app = client.open();
        QVERIFY(app);
        Login *login = topScreen<Login>(app->frame());
        QVERIFY(login);
        typeDemoCredentials(login);
        STOP_IF_FAILED();
        clickButton(login, u"loginButton"_s);

        QTRY_VERIFY_WITH_TIMEOUT(SlowProxyLookup::asked == 1, 15000);
        auto *spinner = requireChild<Spinner>(login, u"loginSpinner"_s);
        QVERIFY(spinner && spinner->isVisible());
        PaintCounter paints(spinner);
        QTRY_VERIFY(paints.paints() >= 5);
        QVERIFY2(!SlowProxyLookup::answered, "the window stood still until the proxy lookup ended");

        QTRY_COMPARE_WITH_TIMEOUT(client.storedToken(), std::optional(u"tk-pac"_s), 30000);
        QCOMPARE(backend.requests().size(), size_t(1));
        QVERIFY(!proxy.requestHeads().isEmpty());
        for (const QByteArray &head : proxy.requestHeads())
            QVERIFY2(head.startsWith("CONNECT " + backendHost.toUtf8() + ':'), head.constData());
    }

    // The same for a prize picture: the event loop goes on while its proxy is looked up.
    void slowProxyLookupLeavesThePictureFetchFree()
    {
        ScriptedBackend backend(TestTls::instance().trustedServer());
        backend.enqueue(ScriptedAnswer{200, "image/png", pngBytes()});
        ConnectProxy proxy(portOf(backend));
        const SlowProxySetting setting(proxy.port());
        QNetworkAccessManager network;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(10);

        RemotePicture picture(nameUrl(backend) + u"/premio.png"_s, QSize(64, 64), &network);
        QTRY_VERIFY_WITH_TIMEOUT(SlowProxyLookup::asked == 1, 15000);
        const int before = ticks;
        QTRY_VERIFY(ticks >= before + 5);
        QVERIFY2(!SlowProxyLookup::answered, "the event loop stood still until the proxy lookup ended");

        QTRY_COMPARE_WITH_TIMEOUT(picture.state(), RemotePicture::State::Shown, 30000);
        QVERIFY(!proxy.requestHeads().isEmpty());
        QVERIFY(proxy.requestHeads().first().startsWith("CONNECT " + backendHost.toUtf8() + ':'));
    }

    void pictureThroughTheProxy()
    {
        ScriptedBackend backend(TestTls::instance().trustedServer());
        backend.enqueue(ScriptedAnswer{200, "image/png", pngBytes()});
        ConnectProxy proxy(portOf(backend));
        const ProxySetting setting("http://127.0.0.1:" + QByteArray::number(proxy.port()));
        QNetworkAccessManager network;

        RemotePicture picture(nameUrl(backend) + u"/premio.png"_s, QSize(64, 64), &network);
        QTRY_COMPARE(picture.state(), RemotePicture::State::Shown);
        QCOMPARE(proxy.requestHeads().size(), 1);
        QVERIFY(proxy.requestHeads().first().startsWith("CONNECT " + backendHost.toUtf8() + ':'));
    }
};

QTEST_MAIN(TestProxy)
#include "test_proxy.moc"
