// ulovant-backend-sim: the demo backend over plain HTTP on 127.0.0.1, until SIGINT or SIGTERM.

#include "demo_backend.h"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include <pthread.h>

namespace {

constexpr int defaultPort = 8471;

void printUsage(std::ostream &out)
{
    out << "usage: ulovant-backend-sim [--port N]\n"
           "Serves the demo backend over plain HTTP on 127.0.0.1 only (default port "
        << defaultPort << ").\n";
}

// The port from "--port N" or "--port=N", 0 for a free one; -1 when the arguments are wrong.
int portFromArguments(int argc, char **argv)
{
    int port = defaultPort;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        std::string value;
        if (argument == "--port" && i + 1 < argc)
            value = argv[++i];
        else if (argument.rfind("--port=", 0) == 0)
            value = argument.substr(7);
        else
            return -1;
        char *end = nullptr;
        const long parsed = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || parsed < 0 || parsed > 65535)
            return -1;
        port = static_cast<int>(parsed);
    }
    return port;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            printUsage(std::cout);
            return 0;
        }
    }
    const int port = portFromArguments(argc, argv);
    if (port < 0) {
        printUsage(std::cerr);
        return 2;
    }

    // Block the stop signals before the server's threads start, so they inherit the mask and this
    // thread alone takes the signal in sigwait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        backend_sim::DemoBackend backend(port);
        std::cout << "ulovant-backend-sim listening on " << backend.baseUrl() << "\n"
                  << "demo account: " << backend_sim::DemoBackend::demoEmail << " / "
                  << backend_sim::DemoBackend::demoPassword << "\n"
                  << "stop with Ctrl+C" << std::endl;
        int signal = 0;
        sigwait(&stopSignals, &signal);
        std::cout << "ulovant-backend-sim stopping" << std::endl;
    } catch (const std::exception &e) {
        std::cerr << "ulovant-backend-sim: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
