// Start-up against a bare window: the client's own program and a bare Qt Widgets window, each
// started to its first paint (offscreen, unless QT_QPA_PLATFORM says otherwise) and ended there by
// a preloaded library (first_paint_exit), in pairs that alternate so that a change in the
// machine's load falls on both. Per program: the CPU time (user + system) and the peak resident
// memory the system accounts for the finished process; then the client's over the bare window's.
//
//   bench_startup [PAIRS]      (default: 10)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Run {
    double cpuSeconds = 0;
    double peakMiB = 0;
};

double seconds(const timeval &time)
{
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

// Starts the program with the library preloaded and waits for its end; false when it did not
// reach its first paint.
bool runToFirstPaint(const char *program, Run &run)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        setenv("LD_PRELOAD", ULOVANT_FIRST_PAINT_EXIT, 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        execl(program, program, static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakMiB = double(usage.ru_maxrss) / 1024; // kB on Linux
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 10;
    if (pairs < 1)
        return 2;
    std::vector<double> clientCpu, clientPeak, bareCpu, barePeak, cpuRatios, peakRatios;
    for (int pair = 0; pair < pairs; ++pair) {
        Run client, bare;
        // The order changes from pair to pair, so neither program always runs on a warmer cache.
        const bool clientFirst = pair % 2 == 0;
        if (!(clientFirst ? runToFirstPaint(ULOVANT_CLIENT, client) : runToFirstPaint(ULOVANT_BARE_WINDOW, bare))
            || !(clientFirst ? runToFirstPaint(ULOVANT_BARE_WINDOW, bare) : runToFirstPaint(ULOVANT_CLIENT, client))) {
            std::printf("pair %d: a program did not reach its first paint\n", pair + 1);
            return 1;
        }
        clientCpu.push_back(client.cpuSeconds);
        clientPeak.push_back(client.peakMiB);
        bareCpu.push_back(bare.cpuSeconds);
        barePeak.push_back(bare.peakMiB);
        cpuRatios.push_back(client.cpuSeconds / bare.cpuSeconds);
        peakRatios.push_back(client.peakMiB / bare.peakMiB);
    }
    std::printf("%-12s %12s %12s\n", "median of", "CPU s", "peak MiB");
    std::printf("%-12s %12.3f %12.1f\n", "client", median(clientCpu), median(clientPeak));
    std::printf("%-12s %12.3f %12.1f\n", "bare window", median(bareCpu), median(barePeak));
    std::printf("%-12s %12.2f %12.2f\n", "ratio", median(cpuRatios), median(peakRatios));
    return 0;
}
