#pragma once

// A loopback HTTPS (or plain HTTP) server for tests: it answers with what the test scripted, in order, and keeps
// every request exactly as it arrived. It serves on a thread of its own, so the Qt event loop of
// the test stays free while a request is under way.

#include "backend_types.h"
#include "loopback_backend.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace backend_sim {

class ScriptedBackend : public LoopbackBackend {
public:
    explicit ScriptedBackend(const TlsFiles &tls);
    // Plain HTTP, for what the client fetches from addresses a user typed (pictures).
    struct PlainHttp {};
    explicit ScriptedBackend(PlainHttp);
    ~ScriptedBackend();

    // Answers are used in the order queued, one per request. With none queued the server answers
    // 500 with an "error" member saying so.
    void enqueue(ScriptedAnswer answer);

private:
    explicit ScriptedBackend(const std::optional<TlsFiles> &tls);

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace backend_sim
