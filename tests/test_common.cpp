#include "common/app_exception.h"
#include "common/off_thread.h"

#include "support/task_wait.h"

#include <QCoroTask>
#include <QTest>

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
        bool caughtAsCharsetError = false;
        try {
            std::rethrow_exception(outcome.failure);
        } catch (const CharsetError &e) {
            caughtAsCharsetError = textForm(e) == QStringLiteral("byte 0xE9 above 127");
        } catch (...) {
        }
        QVERIFY(caughtAsCharsetError);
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
};

QTEST_GUILESS_MAIN(TestCommon)
#include "test_common.moc"
