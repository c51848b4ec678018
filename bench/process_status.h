#pragma once

// Figures of this process from /proc/self (Linux), for the benchmarks' memory and resource columns.

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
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

// The inodes of the TCP sockets, over IPv4 and IPv6, whose local port is `port`.
inline std::set<std::string> socketsOnLocalPort(int port)
{
    std::set<std::string> inodes;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream lines(table);
        std::string line;
        std::getline(lines, line); // the column names
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            const std::size_t colon = local.rfind(':');
            if (colon != std::string::npos && std::stoi(local.substr(colon + 1), nullptr, 16) == port)
                inodes.insert(inode);
        }
    }
    return inodes;
}

// The file descriptors the process holds open, the one that lists them excluded, and so are the
// sockets whose local port is `exceptLocalPort` (an in-process server's, which it closes on its
// own time after its client has gone).
inline long openDescriptors(int exceptLocalPort = -1)
{
    const std::set<std::string> excluded
        = exceptLocalPort < 0 ? std::set<std::string>() : socketsOnLocalPort(exceptLocalPort);
    long count = -1;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        const bool serverSocket
            = target.rfind("socket:[", 0) == 0 && excluded.count(target.substr(8, target.size() - 9)) != 0;
        if (!serverSocket)
            ++count;
    }
    return count;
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
