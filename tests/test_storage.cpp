// The token store against a real keyring: scripts/with-test-keyring gives every run a private
// D-Bus session with a throw-away, unlocked gnome-keyring.

#include "platform/keychain/keychain_store.h"
#include "platform/keychain/keychain_thread.h"
#include "platform/store_error.h"
#include "services/storage_service.h"

#include "support/task_wait.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// What the child mode of this program prints for one store operation.
QString describe(const TaskOutcome<std::optional<QString>> &outcome)
{
    if (!outcome.finished)
        return u"unfinished"_s;
    if (outcome.failure)
        return u"failed "_s + outcome.failureText();
    if (!*outcome.value)
        return u"none"_s;
    return u"value="_s + QString::fromLatin1(outcome.value->value().toUtf8().toHex());
}

// Child mode: `--store-child save <text>` or `--store-child get` runs one operation of a fresh
// StorageService on the default store and prints what came of it, so a test can watch a new
// process (a restart) or a process whose keyring is out of reach.
int runChild(const QStringList &arguments)
{
    StorageService service(StorageService::defaultStorage());
    QString line;
    if (arguments.value(0) == u"save"_s) {
        const auto saved = waitForTask(service.saveToken(arguments.value(1)));
        line = !saved.finished ? u"unfinished"_s : saved.failure ? u"failed "_s + saved.failureText() : u"ok"_s;
    } else {
        line = describe(waitForTask(service.getToken()));
    }
    std::puts(line.toUtf8().constData());
    return 0;
}

// Runs one job on the keychain thread and tells how its wait ended.
std::string keychainWait(std::function<void(std::function<void()>)> start)
{
    try {
        runOnKeychainThread(std::move(start));
        return "finished";
    } catch (const StoreError &failure) {
        return std::string("failed ") + failure.what();
    }
}

// Child mode `--store-child exit-while-waiting`: a keychain job that never ends is under way when
// the application object goes. Prints how that wait ended, then how a job asked for afterwards
// ended; a wait that never ends keeps this process from exiting.
int runExitWhileWaiting(int argc, char **argv)
{
    std::string waited;
    std::thread waiter;
    {
        QCoreApplication app(argc, argv);
        std::promise<void> started;
        waiter = std::thread(
            [&waited, &started] { waited = keychainWait([&started](std::function<void()>) { started.set_value(); }); });
        if (started.get_future().wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            std::puts("the job did not start");
            std::fflush(stdout);
            std::_Exit(1);
        }
    }
    waiter.join();
    const std::string later = keychainWait([](std::function<void()> finished) { finished(); });
    std::printf("%s\n%s\n", waited.c_str(), later.c_str());
    return 0;
}

} // namespace

class TestStorage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Every test starts with nothing stored.
    void init()
    {
        KeychainStore().remove();
        QVERIFY(!KeychainStore().read());
    }

    void nothingStoredGivesNone()
    {
        StorageService service(StorageService::defaultStorage());
        const auto outcome = waitForTask(service.getToken());
        QVERIFY(outcome.succeeded());
        QVERIFY(!*outcome.value);
    }

    void savedTokenIsReadBack_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("plain") << u"eyJhbGciOiJIUzI1NiJ9.e30.c2lnbmF0dXJl"_s;
        QTest::newRow("empty text") << QString();
        QTest::newRow("accents and emoji") << u"tôkén-ção-🚗"_s;
        QTest::newRow("JSON specials") << u"a\"b\\c/d\ne\tf"_s;
        QTest::newRow("long") << QString(8192, u'x');
    }

    // Also across a restart: a new process reads what this one stored.
    void savedTokenIsReadBack()
    {
        QFETCH(QString, token);
        {
            StorageService service(StorageService::defaultStorage());
            QVERIFY(waitForTask(service.saveToken(token)).succeeded());
            const auto outcome = waitForTask(service.getToken());
            QVERIFY(outcome.succeeded());
            QVERIFY(outcome.value->has_value());
            QCOMPARE(outcome.value->value(), token);
        }
        QCOMPARE(runChildProcess({u"get"_s}), u"value="_s + QString::fromLatin1(token.toUtf8().toHex()));
    }

    void storedEntryIsTheJsonObject()
    {
        StorageService service(StorageService::defaultStorage());
        QVERIFY(waitForTask(service.saveToken(u"tôken"_s)).succeeded());
        QCOMPARE(KeychainStore().read(), std::optional<std::string>("{\"authToken\":\"tôken\"}"));
    }

    void secondSaveReplacesTheFirst()
    {
        StorageService service(StorageService::defaultStorage());
        QVERIFY(waitForTask(service.saveToken(u"primeiro"_s)).succeeded());
        QVERIFY(waitForTask(service.saveToken(u"segundo"_s)).succeeded());
        const auto outcome = waitForTask(service.getToken());
        QVERIFY(outcome.succeeded());
        QCOMPARE(*outcome.value, std::optional<QString>(u"segundo"_s));
        QCOMPARE(KeychainStore().read(), std::optional<std::string>("{\"authToken\":\"segundo\"}"));
    }

    void overlappingSavesEndWithTheLast()
    {
        StorageService service(StorageService::defaultStorage());
        auto first = service.saveToken(u"primeiro"_s);
        auto second = service.saveToken(u"segundo"_s);
        QVERIFY(waitForTask(std::move(first)).succeeded());
        QVERIFY(waitForTask(std::move(second)).succeeded());
        const auto outcome = waitForTask(service.getToken());
        QVERIFY(outcome.succeeded());
        QCOMPARE(*outcome.value, std::optional<QString>(u"segundo"_s));
    }

    // qtkeychain's job queue stalls for good once the thread it was first used on has ended, and
    // StorageService's pool thread does end when idle; the store must keep working.
    void callsFromThreadsThatComeAndGo()
    {
        for (const std::string bytes : {"{\"authToken\":\"a\"}", "{\"authToken\":\"b\"}"}) {
            std::optional<std::string> read;
            std::unique_ptr<QThread> thread(QThread::create([&bytes, &read] {
                KeychainStore().write(bytes);
                read = KeychainStore().read();
            }));
            thread->start();
            if (!thread->wait(QDeadlineTimer(30000))) {
                thread.release(); // still blocked; destroying it would abort the whole run
                QFAIL("a keychain call from a new thread did not end");
            }
            QCOMPARE(read, std::optional<std::string>(bytes));
        }
        QCOMPARE(KeychainStore().read(), std::optional<std::string>("{\"authToken\":\"b\"}"));
    }

    void membersThatAreNotTextAreIgnored_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QVariant>("token"); // a QString, or nothing for none
        QTest::addColumn<QByteArray>("afterSave");
        QTest::newRow("token beside other kinds") << QByteArray(
            "{\"n\":1,\"authToken\":\"abc\",\"o\":{\"authToken\":\"x\"},\"a\":[\"x\"],\"b\":true,\"z\":null}")
                                                  << QVariant(u"abc"_s) << QByteArray("{\"authToken\":\"novo\"}");
        QTest::newRow("token that is a number")
            << QByteArray("{\"authToken\":42}") << QVariant() << QByteArray("{\"authToken\":\"novo\"}");
        QTest::newRow("token that is null")
            << QByteArray("{\"authToken\":null}") << QVariant() << QByteArray("{\"authToken\":\"novo\"}");
        QTest::newRow("other text members are kept") << QByteArray("{\"outra\":\"chave\",\"n\":2}") << QVariant()
                                                     << QByteArray("{\"authToken\":\"novo\",\"outra\":\"chave\"}");
    }

    void membersThatAreNotTextAreIgnored()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QVariant, token);
        QFETCH(QByteArray, afterSave);
        KeychainStore().write(stored.toStdString());
        StorageService service(StorageService::defaultStorage());

        const auto read = waitForTask(service.getToken());
        QVERIFY(read.succeeded());
        QCOMPARE(read.value->has_value(), token.isValid());
        if (token.isValid())
            QCOMPARE(read.value->value(), token.toString());

        QVERIFY(waitForTask(service.saveToken(u"novo"_s)).succeeded());
        QCOMPARE(KeychainStore().read(), std::optional<std::string>(afterSave.toStdString()));
    }

    void damagedStoreIsRemoved_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("saving"); // the failing operation: a save, or else a read
        const struct {
            const char *name;
            QByteArray bytes;
        } damages[] = {
            {"not UTF-8", QByteArray("{\"authToken\":\"segredo\xff\"}")},
            {"UTF-8 of a lone surrogate", QByteArray("{\"authToken\":\"segredo\xed\xa0\x80\"}")},
            {"JSON array", QByteArray("[\"segredo\"]")},
            {"JSON text", QByteArray("\"segredo\"")},
            {"not JSON", QByteArray("authToken=segredo")},
            {"cut short", QByteArray("{\"authToken\":\"segredo")},
            {"no bytes", QByteArray()},
        };
        for (const auto &damage : damages) {
            QTest::addRow("%s, read", damage.name) << damage.bytes << false;
            QTest::addRow("%s, save", damage.name) << damage.bytes << true;
        }
    }

    // The operation fails with the store's error, the entry is gone (a failed save leaves nothing
    // stored), and the next operation behaves as with nothing stored.
    void damagedStoreIsRemoved()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, saving);
        KeychainStore().write(stored.toStdString());
        QCOMPARE(KeychainStore().read(), std::optional<std::string>(stored.toStdString()));
        StorageService service(StorageService::defaultStorage());

        const std::exception_ptr failure
            = saving ? waitForTask(service.saveToken(u"novo"_s)).failure : waitForTask(service.getToken()).failure;
        QVERIFY(failure);
        QString text;
        try {
            std::rethrow_exception(failure);
        } catch (const StoreDamagedError &e) {
            text = QString::fromUtf8(e.what());
        } catch (...) {
        }
        QVERIFY2(text.startsWith(u"Armazenamento protegido danificado: "_s), qPrintable(text));
        // The parser's message would quote the stored text, and that may be a token.
        QVERIFY2(!text.contains(u"segredo"_s), qPrintable(text));
        QVERIFY(!KeychainStore().read());

        const auto next = waitForTask(service.getToken());
        QVERIFY(next.succeeded());
        QVERIFY(!*next.value);
    }

    // A keychain call still waiting when the application exits fails instead of holding up the
    // exit, and one asked for afterwards fails at once.
    void exitEndsKeychainWaits()
    {
        const QString failure = u"failed Armazenamento protegido indisponível: o aplicativo está sendo encerrado"_s;
        QCOMPARE(runChildProcess({u"exit-while-waiting"_s}), failure + u'\n' + failure);
    }

    // Without a keyring the operations fail with a clear message, and the token is not written
    // anywhere else instead.
    void unreachableKeyringFailsWithoutPlainText()
    {
        QTemporaryDir sandbox;
        QVERIFY(sandbox.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + sandbox.filePath(u"no-bus"_s));
        for (const QString &name : {u"HOME"_s, u"XDG_CONFIG_HOME"_s, u"XDG_DATA_HOME"_s, u"XDG_CACHE_HOME"_s,
                                    u"XDG_STATE_HOME"_s, u"XDG_RUNTIME_DIR"_s})
            environment.insert(name, sandbox.path());
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"WAYLAND_DISPLAY"_s);

        const QString token = u"token-que-nao-pode-vazar"_s;
        const QString saved = runChildProcess({u"save"_s, token}, environment, sandbox.path());
        QVERIFY2(saved.startsWith(u"failed Armazenamento protegido indisponível: "_s), qPrintable(saved));
        const QString read = runChildProcess({u"get"_s}, environment, sandbox.path());
        QVERIFY2(read.startsWith(u"failed Armazenamento protegido indisponível: "_s), qPrintable(read));

        QDirIterator files(sandbox.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            QVERIFY2(!file.readAll().contains(token.toUtf8()), qPrintable(file.fileName()));
        }
        QVERIFY(!KeychainStore().read());
    }

private:
    // Runs this program in child mode and gives back the line it printed.
    static QString runChildProcess(const QStringList &arguments,
                                   const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                                   const QString &workingDirectory = QString())
    {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(workingDirectory);
        child.start(QCoreApplication::applicationFilePath(), QStringList{u"--store-child"_s} + arguments);
        if (!child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished(5000);
            return u"child did not finish: "_s + child.errorString();
        }
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return u"child failed: "_s + QString::fromUtf8(child.readAllStandardError());
        return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    }
};

int main(int argc, char **argv)
{
    if (argc > 2 && std::string(argv[1]) == "--store-child" && std::string(argv[2]) == "exit-while-waiting")
        return runExitWhileWaiting(argc, argv);
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == u"--store-child"_s)
        return runChild(arguments.mid(2));
    TestStorage test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_storage.moc"
