// ulovant-backend-sim: the demo backend over plain HTTP (or, with --tls, HTTPS) on 127.0.0.1, until
// SIGINT or SIGTERM.
// With --log-requests it prints a line for every request it answers, so a check that drives a
// client from outside can see what reached the backend.

#include "demo_backend.h"

#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pthread.h>

namespace {

constexpr int defaultPort = 8471;

void printUsage(std::ostream &out)
{
    out << "usage: ulovant-backend-sim [--port N] [--tls CERT KEY] [--log-requests] [--gzip]\n"
           "                           [--large-location SPACES]\n"
           "Serves the demo backend over plain HTTP on 127.0.0.1 only (default port "
        << defaultPort
        << ").\n"
           "--tls CERT KEY: serve HTTPS with that certificate chain and key (PEM files).\n"
           "--log-requests: print \"request: METHOD TARGET bearer=valid|other|none\" for each\n"
           "request, and its body unless it is a login (the password is never printed), then\n"
           "\"accept-encoding=...\" when the request names codings.\n"
           "--gzip: send answers gzipped to a request that accepts gzip, as a front server does.\n"
           "--large-location SPACES: add a fifth location with that many spaces.\n";
}

struct Options {
    int port = defaultPort;
    std::optional<backend_sim::TlsFiles> tls;
    bool logRequests = false;
    bool gzip = false;
    int largeLocationSpaces = 0;
};

// Whether the request carried the token of a login to this run of the server. The token itself is
// never printed.
const char *bearerState(const backend_sim::ReceivedRequest &request, const std::string &token)
{
    const std::optional<std::string> authorization = request.header("Authorization");
    if (!authorization)
        return "none";
    return *authorization == "Bearer " + token ? "valid" : "other";
}

void printRequest(const backend_sim::ReceivedRequest &request, const std::string &token)
{
    std::cout << "request: " << request.method << ' ' << request.target << " bearer=" << bearerState(request, token);
    if (request.target.rfind("/Login", 0) != 0 && !request.body.empty())
        std::cout << " body=" << request.body;
    if (const std::optional<std::string> codings = request.header("Accept-Encoding"))
        std::cout << " accept-encoding=" << *codings;
    std::cout << std::endl;
}

// A decimal number from 0 to max, and nothing else.
std::optional<long> numberIn(const std::string &text, long max)
{
    char *end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || parsed < 0 || parsed > max)
        return std::nullopt;
    return parsed;
}

// "--port N" or "--port=N" (0 for a free port), "--tls CERT KEY", "--log-requests", "--gzip" and
// "--large-location SPACES"; none when they are wrong.
std::optional<Options> optionsFromArguments(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        std::string value;
        if (argument == "--log-requests") {
            options.logRequests = true;
            continue;
        }
        if (argument == "--gzip") {
            options.gzip = true;
            continue;
        }
        if (argument == "--tls" && i + 2 < argc) {
            options.tls = backend_sim::TlsFiles{argv[i + 1], argv[i + 2]};
            i += 2;
            continue;
        }
        if (argument == "--large-location" && i + 1 < argc) {
            const std::optional<long> spaces = numberIn(argv[++i], 100'000'000);
            if (!spaces)
                return std::nullopt;
            options.largeLocationSpaces = static_cast<int>(*spaces);
            continue;
        }
        if (argument == "--port" && i + 1 < argc)
            value = argv[++i];
        else if (argument.rfind("--port=", 0) == 0)
            value = argument.substr(7);
        else
            return std::nullopt;
        const std::optional<long> port = numberIn(value, 65535);
        if (!port)
            return std::nullopt;
        options.port = static_cast<int>(*port);
    }
    return options;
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
    const std::optional<Options> options = optionsFromArguments(argc, argv);
    if (!options) {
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
        const std::unique_ptr<backend_sim::DemoBackend> server
            = options->tls ? std::make_unique<backend_sim::DemoBackend>(*options->tls, options->port)
                           : std::make_unique<backend_sim::DemoBackend>(options->port);
        backend_sim::DemoBackend &backend = *server;
        backend.gzipAnswers(options->gzip);
        if (options->largeLocationSpaces > 0)
            backend.replaceLocations(backend_sim::locationsWithLargeOne(options->largeLocationSpaces));
        std::cout << "ulovant-backend-sim listening on " << backend.baseUrl() << "\n"
                  << "demo account: " << backend_sim::DemoBackend::demoEmail << " / "
                  << backend_sim::DemoBackend::demoPassword << "\n"
                  << "stop with Ctrl+C" << std::endl;
        if (options->logRequests) {
            // Requests are printed as they are recorded, in the order they arrived, and dropped
            // once printed.
            const timespec pollInterval{0, 50'000'000};
            while (sigtimedwait(&stopSignals, nullptr, &pollInterval) < 0) {
                for (const backend_sim::ReceivedRequest &request : backend.takeRequests())
                    printRequest(request, backend.token());
            }
        } else {
            backend.setRecording(false);
            int signal = 0;
            sigwait(&stopSignals, &signal);
        }
        std::cout << "ulovant-backend-sim stopping" << std::endl;
    } catch (const std::exception &e) {
        std::cerr << "ulovant-backend-sim: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
