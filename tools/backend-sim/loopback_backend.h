#pragma once

// What both loopback backends offer besides their answers: their address and every request as it
// arrived. Every member function may be called from any thread. A test that needs a call to stay
// under way puts a HeldRelay (tests/support/held_relay.h) in front of the backend.

#include "backend_types.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace backend_sim {

class LoopbackServer;

class LoopbackBackend {
public:
    LoopbackBackend(const LoopbackBackend &) = delete;
    LoopbackBackend &operator=(const LoopbackBackend &) = delete;

    // "https://127.0.0.1:<port>" or "http://127.0.0.1:<port>", no trailing "/".
    std::string baseUrl() const;

    // The requests recorded since the start or the last clearRequests(), in the order they came.
    std::vector<ReceivedRequest> requests() const;
    void clearRequests();
    // The requests recorded so far, handed over and no longer kept: for a reader that prints them
    // as they come, without the log growing for as long as the backend runs.
    std::vector<ReceivedRequest> takeRequests();
    // On by default. Off, nothing more is recorded: a backend that serves all day keeps no log
    // that grows with every request. Request counts that a backend keeps of its own go on.
    void setRecording(bool recording);

protected:
    // Over TLS, or plain HTTP without TLS files, on 127.0.0.1:port (0 takes a free port). Throws
    // std::runtime_error when the TLS files do not load or the port cannot be bound.
    LoopbackBackend(const std::optional<TlsFiles> &tls, int port);
    ~LoopbackBackend();

    // The derived backend registers its handlers here, then starts the server; its destructor
    // stops the server before the handlers' data goes.
    LoopbackServer &server() const { return *_server; }
    // Adds the request to the log; handlers call it before they answer.
    void record(ReceivedRequest request);

private:
    std::unique_ptr<LoopbackServer> _server;
    mutable std::mutex _logMutex;
    std::vector<ReceivedRequest> _requests;
    bool _recording = true;
};

} // namespace backend_sim
