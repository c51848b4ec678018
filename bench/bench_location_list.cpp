// Reading a location list: charset decoding, parsing and strict conversion into records, against a
// bare simdjson parse of the same bytes with a parser that is reused. After the runs it prints the
// time ratio and, measured in a fresh process per size, the peak memory against the body size.
//
//   bench_location_list [--keep-freed-memory] [benchmark options]
//
// --keep-freed-memory makes the allocator keep what an iteration frees for the next one, so the
// figures show the work itself rather than the kernel's cost of handing out fresh pages.

#include "repositories/backend_answer.h"
#include "repositories/gerenciamentoDeReservasRepository.h"

#include "process_status.h"
#include "support/wire_json.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <string>
#include <vector>

namespace {

constexpr int spacesPerLocation = 1000;
const char *const spaceTypes[] = {"Electric", "Combustion", "Pcd", "Van"};

// A list of spaces / 1000 locations of 1000 spaces each, as the backend writes it: about 105 bytes
// a space. Written straight into one buffer, so that making it leaves no peak behind; the one space
// record is refilled for each space, so its texts keep their storage.
QByteArray locationList(int spaces)
{
    QByteArray body;
    body.reserve(qsizetype(spaces) * 112 + 4096);
    wire_json::Appender out(body);
    out.openList();
    char id[48];
    wire_json::Space space;
    const int locations = (spaces + spacesPerLocation - 1) / spacesPerLocation;
    for (int l = 0; l < locations; ++l) {
        std::snprintf(id, sizeof id, "%08x-0000-4000-8000-%012x", l, l);
        out.openLocation(
            {.id = id, .name = "Estacionamento " + std::to_string(l), .address = "Rua " + std::to_string(l) + ", 100"});
        const int count = std::min(spacesPerLocation, spaces - l * spacesPerLocation);
        for (int s = 0; s < count; ++s) {
            std::snprintf(id, sizeof id, "%08x-5717-4562-b3fc-%012x", l, s);
            space.id = id;
            space.floor = s % 7 - 2;
            space.name = "Vaga ";
            space.name += std::to_string(s);
            space.isOccupied = s % 3 == 0;
            space.type = spaceTypes[s % 4];
            out.space(space);
        }
        out.closeLocation();
    }
    out.closeList();
    return body;
}

BackendAnswer answerOf(int spaces)
{
    return BackendAnswer{200, QByteArray("application/json; charset=utf-8"), locationList(spaces)};
}

// In a fresh process: the peak resident memory of receiving the body and reading it, counted from
// just before the body existed, and the body's size.
int measurePeakMemory(int spaces)
{
    const long before = statusNumber("VmRSS");
    BackendAnswer answer = answerOf(spaces);
    const long bodyBytes = long(answer.body.size());
    const std::vector<LocationModel> locations = readLocationList(std::move(answer));
    benchmark::DoNotOptimize(locations.data());
    std::printf("%ld %ld\n", (statusNumber("VmHWM") - before) * 1024, bodyBytes);
    return 0;
}

struct PeakMemory {
    double bytes = 0;
    double bodyBytes = 0;
};

PeakMemory peakMemoryInFreshProcess(int spaces)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return {};
    const std::string command = std::string(self, size_t(length)) + " --peak-memory " + std::to_string(spaces);
    PeakMemory peak;
    if (FILE *child = popen(command.c_str(), "r")) {
        if (std::fscanf(child, "%lf %lf", &peak.bytes, &peak.bodyBytes) != 2)
            peak = {};
        pclose(child);
    }
    return peak;
}

void BM_ReadLocationList(benchmark::State &state)
{
    const int spaces = int(state.range(0));
    const BackendAnswer answer = answerOf(spaces);
    // A first reading outside the timing, as the bare parse sizes its parser first.
    benchmark::DoNotOptimize(readLocationList(answer).data());
    for (auto _ : state) {
        std::vector<LocationModel> locations = readLocationList(answer);
        benchmark::DoNotOptimize(locations.data());
        state.PauseTiming();
        locations = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * answer.body.size());
    const PeakMemory peak = peakMemoryInFreshProcess(spaces);
    state.counters["peak_MiB"] = peak.bytes / (1024 * 1024);
    state.counters["peak_per_body"] = peak.bodyBytes > 0 ? peak.bytes / peak.bodyBytes : 0;
}

void BM_BareParse(benchmark::State &state)
{
    const QByteArray body = locationList(int(state.range(0)));
    const simdjson::padded_string text(body.constData(), size_t(body.size()));
    simdjson::dom::parser parser;
    // A first parse sizes the parser, so the timed ones reuse its memory.
    benchmark::DoNotOptimize(parser.parse(text).error());
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(text).get(root) != simdjson::SUCCESS)
            state.SkipWithError("the generated list does not parse");
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}

BENCHMARK(BM_ReadLocationList)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareParse)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Prints, after the usual table, how much longer reading takes than the bare parse of each size.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration)
                _times[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char *size : {"10000", "100000", "1000000"}) {
            const auto read = _times.find(std::string("BM_ReadLocationList/") + size);
            const auto bare = _times.find(std::string("BM_BareParse/") + size);
            if (read != _times.end() && bare != _times.end() && bare->second.first > 0 && bare->second.second > 0)
                std::printf("%s spaces: reading takes %.2fx the bare parse in real time, %.2fx in CPU time\n", size,
                            read->second.first / bare->second.first, read->second.second / bare->second.second);
        }
    }

private:
    std::map<std::string, std::pair<double, double>> _times; // real and CPU time by benchmark
};

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--peak-memory") == 0)
        return measurePeakMemory(std::atoi(argv[2]));
    if (argc > 1 && std::strcmp(argv[1], "--keep-freed-memory") == 0) {
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, -1);
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
