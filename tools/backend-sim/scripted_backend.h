#pragma once

// A loopback HTTPS server for tests: it answers with what the test scripted, in order, and keeps
// every request exactly as it arrived. It serves on a thread of its own, so the Qt event loop of
// the test stays free while a request is under way.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace backend_sim {

struct ScriptedAnswer {
    int status = 200;
    std::optional<std::string> contentType; // sent exactly as given; none sends no Content-Type
    std::string body;                        // raw bytes
};

struct ReceivedRequest {
    std::string method;
    std::string target; // path with query, exactly as it arrived on the request line
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name (compared without regard to case), if any.
    std::optional<std::string> header(const std::string &name) const;
};

// PEM files of the server's certificate chain and key.
struct TlsFiles {
    std::string certificateFile;
    std::string privateKeyFile;
};

class ScriptedBackend {
public:
    explicit ScriptedBackend(const TlsFiles &tls);
    ~ScriptedBackend();
    ScriptedBackend(const ScriptedBackend &) = delete;
    ScriptedBackend &operator=(const ScriptedBackend &) = delete;

    // "https://127.0.0.1:<port>", no trailing "/".
    std::string baseUrl() const;

    // Answers are used in the order queued, one per request. With none queued the server answers
    // 500 with an "error" member saying so.
    void enqueue(ScriptedAnswer answer);
    std::vector<ReceivedRequest> requests() const;
    void clearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace backend_sim
