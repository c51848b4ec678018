#include "common/fresh_memory.h"
#include "platform/memory_tuning.h"

#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

constexpr std::size_t kib = 1024;
constexpr std::size_t mib = 1024 * kib;

// Bytes that differ from page to page and within each page.
std::vector<unsigned char> pattern(std::size_t bytes)
{
    std::vector<unsigned char> held(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        held[i] = static_cast<unsigned char>((i * 31 + i / 4096) % 251 + 1);
    return held;
}

using BackFunction = void (*)(void *, std::size_t);

} // namespace

class TestFreshMemory : public QObject {
    Q_OBJECT

private slots:
    // Backing pages is asked for buffers already in use too (a vector's room next to its records):
    // not a byte of them may change, whole pages or not, on one thread or several.
    void backingKeepsTheContents_data()
    {
        QTest::addColumn<std::size_t>("from");
        QTest::addColumn<std::size_t>("bytes");
        QTest::addColumn<bool>("inParallel");
        const std::size_t buffer = 9 * mib;
        for (const bool inParallel : {false, true}) {
            const char *const how = inParallel ? "in parallel" : "one request";
            QTest::addRow("%s: nothing", how) << std::size_t(100) << std::size_t(0) << inParallel;
            QTest::addRow("%s: inside one page", how) << std::size_t(100) << std::size_t(1000) << inParallel;
            QTest::addRow("%s: across one page's end", how) << std::size_t(4000) << std::size_t(200) << inParallel;
            QTest::addRow("%s: pages and parts at both ends", how)
                << std::size_t(123) << std::size_t(5 * 4096 + 7) << inParallel;
            QTest::addRow("%s: megabytes, parts at both ends", how)
                << std::size_t(3001) << buffer - 3001 - 77 << inParallel;
        }
    }
    void backingKeepsTheContents()
    {
        QFETCH(std::size_t, from);
        QFETCH(std::size_t, bytes);
        QFETCH(bool, inParallel);
        std::vector<unsigned char> buffer = pattern(9 * mib);
        const std::vector<unsigned char> before = buffer;
        const BackFunction back = inParallel ? backInParallel : backPages;
        back(buffer.data() + from, bytes);
        QVERIFY(std::memcmp(buffer.data(), before.data(), buffer.size()) == 0);
    }

    // Where backing may run beside writers, what they write while it runs is all there after it.
    void backingBesideAWriterKeepsWhatItWrites()
    {
        if (!backPagesBesideWriters())
            QSKIP("backing pages here writes them: it is not run beside writers");
        const std::size_t bytes = 16 * mib;
        const std::vector<unsigned char> written = pattern(bytes);
        for (int round = 0; round < 4; ++round) {
            auto buffer = std::make_unique_for_overwrite<unsigned char[]>(bytes);
            std::thread writer([&] {
                for (std::size_t at = 0; at < bytes; at += 64 * kib)
                    std::memcpy(buffer.get() + at, written.data() + at, std::min(64 * kib, bytes - at));
            });
            backInParallel(buffer.get(), bytes);
            writer.join();
            QVERIFY(std::memcmp(buffer.get(), written.data(), bytes) == 0);
        }
    }

#ifdef Q_OS_LINUX
    // A fresh mapping has no memory behind its pages until they are written; once backed, every
    // whole page of the range has it, and reads as the zeros it was given.
    void backedPagesAreResident_data()
    {
        QTest::addColumn<bool>("inParallel");
        QTest::newRow("one request") << false;
        QTest::newRow("in parallel") << true;
    }
    void backedPagesAreResident()
    {
        QFETCH(bool, inParallel);
        const auto page = std::size_t(sysconf(_SC_PAGESIZE));
        const std::size_t bytes = 16 * mib;
        void *const mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(mapped != MAP_FAILED);
        const auto unmap = qScopeGuard([mapped, bytes] { munmap(mapped, bytes); });
        auto *const start = static_cast<unsigned char *>(mapped);
        // Huge pages would back the partial pages at the ends together with their neighbours.
        madvise(start, bytes, MADV_NOHUGEPAGE);
        if (madvise(start, page, MADV_POPULATE_WRITE) != 0)
            QSKIP("this kernel does not back pages on request");

        std::vector<unsigned char> resident(bytes / page);
        QVERIFY(mincore(start, bytes, resident.data()) == 0);
        const std::size_t residentBefore = std::size_t(
            std::count_if(resident.begin() + 1, resident.end(), [](unsigned char flags) { return (flags & 1) != 0; }));
        QCOMPARE(residentBefore, std::size_t(0));

        // The range starts inside the second page and ends inside the last: the first and last
        // pages are not whole in it.
        const BackFunction back = inParallel ? backInParallel : backPages;
        back(start + page + 10, bytes - page - 20);
        QVERIFY(mincore(start, bytes, resident.data()) == 0);
        QVERIFY((resident[1] & 1) == 0);
        for (std::size_t i = 2; i + 1 < resident.size(); ++i)
            QVERIFY2((resident[i] & 1) != 0, qPrintable(QStringLiteral("page %1 has no memory").arg(i)));
        QVERIFY((resident.back() & 1) == 0);
        QVERIFY(std::all_of(start, start + bytes, [](unsigned char byte) { return byte == 0; }));
    }
#endif
};

QTEST_GUILESS_MAIN(TestFreshMemory)
#include "test_fresh_memory.moc"
