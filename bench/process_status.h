#pragma once

// Figures of this process from /proc/self (Linux), for the benchmarks' memory and resource columns.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The number of a "<field>: <n>" line of /proc/self/status (VmRSS: resident now, VmHWM: the peak,
// both in kB; Threads: the threads of the process), or -1 when absent.
inline long statusNumber(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ':';
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// The file descriptors the process holds open, the one that lists them excluded.
inline long openDescriptors()
{
    const std::filesystem::directory_iterator entries("/proc/self/fd");
    return long(std::distance(begin(entries), end(entries))) - 1;
}

// The threads of the process whose name (as /proc shows it, cut to 15 bytes) is name.
inline long threadsNamed(const std::string &name)
{
    long count = 0;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            ++count;
    }
    return count;
}
