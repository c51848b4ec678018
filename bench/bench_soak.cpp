// A day of use, pressed into minutes: the management screen against the demo backend over loopback
// HTTPS, in one process, round after round as a user works: choose the location of 10,000 spaces
// in the drop-down, wait for its grid, edit two spaces in the dialog and save them, waiting for
// both updates to end. Everything is the client's real code; the demo backend runs in-process.
//
//   bench_soak [ROUNDS [MAX_GROWTH_MIB]]      (default: 1000 rounds, 5 MiB)
//
// At rounds 10, 100 and 1,000 (those up to ROUNDS) and at the last it prints the resident memory,
// the open file descriptors (the in-process backend's sockets left out) and the threads of the
// process, each measured once the round's calls, their network threads and the work they handed to
// pool threads have ended. It fails (exit status 1) when, from the second of those rounds to the
// last, the resident memory grows by MAX_GROWTH_MIB or more, or the descriptors or threads grow at
// all.

#include "app.h"
#include "pages/gerenciamentoDeReservas.h"
#include "platform/memory_tuning.h"
#include "services/service_locator.h"
#include "services/storage_service.h"
#include "widgets/ListaDeVagas.h"
#include "widgets/app_frame.h"

#include "support/lookup.h"
#include "support/management_screen.h"
#include "support/ui_client.h"

#include "demo_backend.h"

#include "process_status.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Qt::StringLiterals;
using backend_sim::DemoEndpoint;

namespace {

constexpr int spaces = 10'000;
constexpr int waitMs = 120'000;

struct Figures {
    int round = 0;
    long residentKiB = 0;
    long descriptors = 0;
    long threads = 0;
};

// The in-process backend's own sockets are not the client's: they are left out. So are Qt's idle
// pool threads, each with the event descriptor of its own: the pool keeps as many as a round's
// work happened to wake, up to its bound, which is no growth.
Figures measure(int round, int backendPort)
{
    const long pooled = threadsNamed("Thread (pooled)");
    return {round, statusNumber("VmRSS"), openDescriptors(backendPort) - pooled, statusNumber("Threads") - pooled};
}

[[noreturn]] void fail(int round, const char *what)
{
    std::fprintf(stderr, "round %d: %s\n", round, what);
    std::exit(2);
}

// The calls of the screen hold the storage service while they run.
long storageHolders()
{
    return getIt().get<StorageService>().use_count();
}

int run(int rounds, double maxGrowthMiB)
{
    BasicUiClient<backend_sim::DemoBackend> client;
    client.backend.replaceLocations(backend_sim::locationsWithLargeOne(spaces));
    // The backend's log of requests would grow all day in this process; the soak reads the
    // backend's counts instead.
    client.backend.setRecording(false);
    client.storeToken(QString::fromStdString(client.backend.token()));
    std::unique_ptr<MyApp> window = client.open();
    if (!window)
        fail(0, "the window did not show");

    auto *screen = new GerenciamentoDeReserva;
    window->frame()->push(screen);
    QComboBox *field = locationField(screen);
    ListaDeVagas *lista = grid(screen);
    auto *salvarAlteracoes = requireChild<QPushButton>(screen, u"salvarAlteracoesButton"_s);
    if (!field || !lista || !salvarAlteracoes)
        fail(0, "the management screen lacks a control it should have");
    if (!QTest::qWaitFor([field] { return field->isEnabled(); }, waitMs))
        fail(0, "the locations did not load");
    const int large = field->count() - 1;
    const int backendPort = QUrl(QString::fromStdString(client.backend.baseUrl())).port();
    const long quietHolders = storageHolders();
    // Every call has a network manager of its own, whose thread Qt lets end after the call.
    const auto settled = [quietHolders] {
        return storageHolders() == quietHolders && QThreadPool::globalInstance()->activeThreadCount() == 0
               && threadsNamed("QNetworkAccessM") == 0;
    };

    std::vector<int> reportAt;
    for (const int round : {10, 100, 1000}) {
        if (round < rounds)
            reportAt.push_back(round);
    }
    reportAt.push_back(rounds);

    std::printf("%8s %12s %12s %8s\n", "round", "resident MiB", "descriptors", "threads");
    std::vector<Figures> reports;
    for (int round = 1; round <= rounds; ++round) {
        const int loads = client.backend.requestCount(DemoEndpoint::LocationList);
        if (!pickComboEntry(field, large))
            fail(round, "the location could not be chosen");
        if (!QTest::qWaitFor(
                [&] {
                    return client.backend.requestCount(DemoEndpoint::LocationList) > loads && lista->isVisible()
                           && lista->tileCount() == spaces && settled();
                },
                waitMs))
            fail(round, "the grid did not show the location");

        const int updates = client.backend.requestCount(DemoEndpoint::ParkingSpaceUpdate);
        for (int edit = 0; edit < 2; ++edit) {
            const qsizetype tile = (qsizetype(round) * 2 + edit) % spaces;
            if (!editTile(lista, window.get(), tile, {.floorText = QString::number(round % 50)}))
                fail(round, "an edit did not take");
        }
        QTest::mouseClick(salvarAlteracoes, Qt::LeftButton);
        if (!QTest::qWaitFor(
                [&] {
                    return client.backend.requestCount(DemoEndpoint::ParkingSpaceUpdate) == updates + 2 && settled();
                },
                waitMs))
            fail(round, "the save did not end");

        if (round == reportAt[reports.size()]) {
            reports.push_back(measure(round, backendPort));
            const Figures &now = reports.back();
            std::printf("%8d %12.1f %12ld %8ld\n", now.round, double(now.residentKiB) / 1024, now.descriptors,
                        now.threads);
            std::fflush(stdout);
        }
    }

    if (reports.size() < 2)
        return 0;
    const Figures &from = reports[reports.size() == 2 ? 0 : 1];
    const Figures &to = reports.back();
    const double growthMiB = double(to.residentKiB - from.residentKiB) / 1024;
    const bool held = growthMiB < maxGrowthMiB && to.descriptors <= from.descriptors && to.threads <= from.threads;
    std::printf("rounds %d to %d: resident %+.1f MiB (bound %.1f), descriptors %+ld, threads %+ld: %s\n", from.round,
                to.round, growthMiB, maxGrowthMiB, to.descriptors - from.descriptors, to.threads - from.threads,
                held ? "held" : "GREW");
    return held ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    returnLargeBlocksWhenFreed(); // as the program's main() does
    QApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 1000;
    const double maxGrowthMiB = argc > 2 ? std::atof(argv[2]) : 5.0;
    if (rounds < 1 || maxGrowthMiB <= 0) {
        std::fputs("usage: bench_soak [ROUNDS [MAX_GROWTH_MIB]]\n", stderr);
        return 2;
    }
    return run(rounds, maxGrowthMiB);
}
