#pragma once

// What the loopback servers share: the TLS files they serve with, a scripted answer, and a request
// as it was received.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace backend_sim {

// PEM files of the server's certificate chain and key.
struct TlsFiles {
    std::string certificateFile;
    std::string privateKeyFile;
};

struct ScriptedAnswer {
    int status = 200;
    std::optional<std::string> contentType; // sent exactly as given; none sends no Content-Type
    std::string body;                       // raw bytes
    // The body is sent this many times in a row: a long answer made of a short body, written as
    // the client reads it. A client that stops reading ends it early.
    std::uint64_t repeat = 1;
    // Sent in chunks with no length announced, instead of with Content-Length.
    bool chunked = false;
    // Further header lines, sent as given.
    std::vector<std::pair<std::string, std::string>> headers = {};
    // When set, sent in place of body: a large body that many answers share, never copied.
    std::shared_ptr<const std::string> sharedBody = {};
};

struct ReceivedRequest {
    std::string method;
    std::string target; // path with query, exactly as it arrived on the request line
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The client's TCP port: requests that came over one connection have the same one.
    int clientPort = -1;

    // The first header of that name (compared without regard to case), if any.
    std::optional<std::string> header(const std::string &name) const;
};

} // namespace backend_sim
