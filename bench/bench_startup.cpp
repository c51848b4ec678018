// Start-up against a bare window: the client's own program, a bare Qt Widgets window and the same
// window with one line of text and one field, each started to its first paint (offscreen on a
// screen of 1920 x 1080, unless QT_QPA_PLATFORM says otherwise) and ended there by a preloaded library
// (first_paint_exit), in rounds whose order turns so that a change in the machine's load falls on all. Per program: the
// CPU time (user + system) and the peak resident memory the system accounts for the finished
// process; then, round by round, the client's and the text window's over the bare window's, and
// the client's over the text window's: what the client pays beyond the least a login shows.
//
//   bench_startup [ROUNDS]      (default: 10)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
        // Offscreen, the screen is that of a common desktop: on the platform's own 800 x 800
        // screen the client's first window is cut to the screen and its login scrolls.
        setenv("QT_QPA_PLATFORM", "offscreen:configfile=" ULOVANT_DESKTOP_SCREEN, 0);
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
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
    if (rounds < 1)
        return 2;
    struct Program {
        const char *name;
        const char *path;
        std::vector<double> cpu, peak;
    };
    std::vector<Program> programs{
        {"client", ULOVANT_CLIENT, {}, {}},
        {"text window", ULOVANT_TEXT_WINDOW, {}, {}},
        {"bare window", ULOVANT_BARE_WINDOW, {}, {}},
    };
    constexpr std::size_t client = 0, textWindow = 1, bare = 2;
    struct Ratio {
        const char *name;
        std::size_t of, to;
        std::vector<double> cpu, peak;
    };
    std::vector<Ratio> ratios{{"client / bare", client, bare, {}, {}},
                              {"text window / bare", textWindow, bare, {}, {}},
                              {"client / text window", client, textWindow, {}, {}}};
    for (int round = 0; round < rounds; ++round) {
        std::vector<Run> runs(programs.size());
        // The order turns from round to round, so that no program always runs on a warmer cache.
        for (std::size_t step = 0; step < programs.size(); ++step) {
            const std::size_t index = (std::size_t(round) + step) % programs.size();
            if (!runToFirstPaint(programs[index].path, runs[index])) {
                std::printf("round %d: %s did not reach its first paint\n", round + 1, programs[index].name);
                return 1;
            }
        }
        for (std::size_t index = 0; index < programs.size(); ++index) {
            programs[index].cpu.push_back(runs[index].cpuSeconds);
            programs[index].peak.push_back(runs[index].peakMiB);
        }
        for (Ratio &ratio : ratios) {
            ratio.cpu.push_back(runs[ratio.of].cpuSeconds / runs[ratio.to].cpuSeconds);
            ratio.peak.push_back(runs[ratio.of].peakMiB / runs[ratio.to].peakMiB);
        }
    }
    std::printf("%-20s %12s %12s\n", "median of", "CPU s", "peak MiB");
    for (const Program &program : programs)
        std::printf("%-20s %12.3f %12.1f\n", program.name, median(program.cpu), median(program.peak));
    for (const Ratio &ratio : ratios)
        std::printf("%-20s %12.2f %12.2f\n", ratio.name, median(ratio.cpu), median(ratio.peak));
    return 0;
}
