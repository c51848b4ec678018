#pragma once

// Figures of this process from /proc/self/status (Linux), for the benchmarks' memory columns.

#include <fstream>
#include <string>

// A "<field>: <n> kB" line's n (VmRSS: resident now, VmHWM: the peak), or -1 when absent.
inline long statusKiB(const char *field)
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
