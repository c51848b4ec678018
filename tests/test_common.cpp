#include "common/app_exception.h"
#include "common/off_thread.h"
#include "repositories/network_thread.h"

#include "support/task_wait.h"

#include <QCoroTask>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class TestCommon : public QObject {
    Q_OBJECT

private slots:
    void appExceptionTextForm()
    {
        const AppException failure(QStringLiteral("Erro na comunicação com a API: Exception: não"));
        QCOMPARE(failure.message(), QStringLiteral("Erro na comunicação com a API: Exception: não"));
        QCOMPARE(textForm(failure), QStringLiteral("Exception: Erro na comunicação com a API: Exception: não"));
    }

    void offThreadKeepsTheFailureType()
    {
        auto task = runOffThread([]() -> int { throw CharsetError(QStringLiteral("byte 0xE9 above 127")); });
        const auto outcome = waitForTask(std::move(task));
        QVERIFY(outcome.finished);
        QVERIFY(outcome.failedWith<CharsetError>());
        QCOMPARE(outcome.failureText(), QStringLiteral("byte 0xE9 above 127"));
    }

    // The GCC 12 fault behind scripts/check-coroutines destroys the captures
    // of a lambda twice; a shared pointer held by the work shows it as a count that drops below the
    // true number of holders.
    void offThreadReleasesTheWorkOnce_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::newRow("succeeds") << false;
        QTest::newRow("throws") << true;
    }

    void offThreadReleasesTheWorkOnce()
    {
        QFETCH(bool, failing);
        auto held = std::make_shared<int>(7);
        {
            auto work = [held, failing]() -> int {
                if (failing)
                    throw CharsetError(QStringLiteral("falhou"));
                return *held;
            };
            const auto outcome = waitForTask(runOffThread(std::move(work)));
            QVERIFY(outcome.finished);
            QCOMPARE(bool(outcome.failure), failing);
        }
        QCOMPARE(held.use_count(), 1L);
        auto voidWork = [held] { ++*held; };
        QVERIFY(waitForTask(runOffThread(std::move(voidWork))).succeeded());
        QCOMPARE(*held, 8);
        QCOMPARE(held.use_count(), 1L);
    }

    void offThreadMovesTheResult()
    {
        const auto outcome = waitForTask(runOffThread([] { return std::vector<int>(1000, 7); }));
        QVERIFY(outcome.succeeded());
        QCOMPARE(outcome.value->size(), size_t(1000));
        QCOMPARE(outcome.value->back(), 7);
    }

    // A call on the network thread awaits work of its own there (its event loop must run), and
    // its result or its failure, of its own type, comes back to the thread that awaits it.
    void networkThreadRunsTheCallAndHandsBackItsOutcome_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::newRow("succeeds") << false;
        QTest::newRow("throws") << true;
    }

    void networkThreadRunsTheCallAndHandsBackItsOutcome()
    {
        QFETCH(bool, failing);
        auto held = std::make_shared<int>(7);
        QThread *callThread = nullptr;
        QThread *resumedOn = nullptr;
        std::function<QCoro::Task<int>()> call = [held, failing, &callThread]() -> QCoro::Task<int> {
            callThread = QThread::currentThread();
            QCoro::Task<int> work = runOffThread([held] { return *held * 6; });
            const int value = co_await std::move(work);
            if (failing)
                throw TransportError(QStringLiteral("A conexão caiu"));
            co_return value;
        };
        auto awaiting = [&resumedOn](std::function<QCoro::Task<int>()> start) -> QCoro::Task<int> {
            QCoro::Task<int> running = runOnNetworkThread<int>(std::move(start));
            const int value = co_await std::move(running);
            resumedOn = QThread::currentThread();
            co_return value;
        };
        const auto outcome = waitForTask(awaiting(std::exchange(call, nullptr)));
        QVERIFY(outcome.finished);
        QVERIFY(callThread != nullptr);
        QVERIFY(callThread != QThread::currentThread());
        if (failing) {
            QVERIFY(outcome.failedWith<TransportError>());
            QCOMPARE(outcome.failureText(), QStringLiteral("A conexão caiu"));
        } else {
            QVERIFY(outcome.succeeded());
            QCOMPARE(*outcome.value, 42);
            QCOMPARE(resumedOn, QThread::currentThread());
        }
        // The call and its frame end on the network thread, just after its outcome is handed over.
        QTRY_COMPARE(held.use_count(), 1L);

        // Every call runs on the same thread.
        QThread *firstThread = std::exchange(callThread, nullptr);
        auto again = [&callThread]() -> QCoro::Task<int> {
            callThread = QThread::currentThread();
            co_return 0;
        };
        QVERIFY(waitForTask(runOnNetworkThread<int>(again)).succeeded());
        QCOMPARE(callThread, firstThread);
    }
};

QTEST_GUILESS_MAIN(TestCommon)
#include "test_common.moc"
