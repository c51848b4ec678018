#pragma once

// The HTTP side that both loopback backends share: a cpp-httplib server bound to 127.0.0.1 only,
// over TLS or plain HTTP, serving on a thread of its own until stop() or destruction.

#include "backend_types.h"

#include <httplib.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace backend_sim {

class LoopbackServer {
public:
    // Port 0 takes a free port. Throws std::runtime_error when the TLS files do not load or the
    // port cannot be bound.
    LoopbackServer(const std::optional<TlsFiles> &tls, int port);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    // Register the handlers here, then start().
    httplib::Server &routes() { return *_server; }
    void start();
    // Waits for the handlers under way to end. Owners call it before their handlers' data goes.
    void stop();

    int port() const { return _port; }
    // "https://127.0.0.1:<port>" or "http://127.0.0.1:<port>", no trailing "/".
    std::string baseUrl() const;

    // Writes the answer as given: the status, the Content-Type exactly as given or none at all,
    // and the body bytes unchanged, save that the library gzips a chunked body of a JSON or text
    // type for a client that accepts gzip, as a server that compresses on the fly does.
    static void write(httplib::Response &response, const ScriptedAnswer &answer);
    // The request as the client sent it, without the entries the library adds of its own.
    static ReceivedRequest received(const httplib::Request &request);

private:
    std::unique_ptr<httplib::Server> _server;
    bool _tls = false;
    int _port = 0;
    std::thread _thread;
    std::atomic<bool> _finished{false};
};

} // namespace backend_sim
