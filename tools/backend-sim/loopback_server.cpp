#include "loopback_server.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

namespace backend_sim {

namespace {

constexpr const char *loopbackHost = "127.0.0.1";

// The library gives every non-empty body a Content-Type of its own when it has none. The answer
// carries this marker instead, and the post-routing hook takes it out again before the headers go.
constexpr const char *noContentTypeMarker = "application/x-backend-sim-no-content-type";

// Entries the library puts among the request headers although no client sent them.
constexpr std::array<const char *, 4> libraryHeaders{"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"};

// A lingering keep-alive connection holds up stop() for at most this long.
constexpr time_t keepAliveSeconds = 1;

std::unique_ptr<httplib::Server> makeServer(const std::optional<TlsFiles> &tls)
{
    if (!tls)
        return std::make_unique<httplib::Server>();
    auto server = std::make_unique<httplib::SSLServer>(tls->certificateFile.c_str(), tls->privateKeyFile.c_str());
    if (!server->is_valid())
        throw std::runtime_error("cannot load the TLS files " + tls->certificateFile + " and " + tls->privateKeyFile);
    return server;
}

} // namespace

LoopbackServer::LoopbackServer(const std::optional<TlsFiles> &tls, int port)
    : _server(makeServer(tls))
    , _tls(tls.has_value())
{
    _server->set_keep_alive_timeout(keepAliveSeconds);
    _server->set_post_routing_handler([](const httplib::Request &, httplib::Response &response) {
        if (response.get_header_value("Content-Type") == noContentTypeMarker)
            response.headers.erase("Content-Type");
    });
    if (port == 0) {
        _port = _server->bind_to_any_port(loopbackHost);
        if (_port < 0)
            throw std::runtime_error("cannot bind a free port on 127.0.0.1");
    } else {
        if (!_server->bind_to_port(loopbackHost, port))
            throw std::runtime_error("cannot bind 127.0.0.1:" + std::to_string(port) + " (is it in use?)");
        _port = port;
    }
}

LoopbackServer::~LoopbackServer()
{
    stop();
}

void LoopbackServer::start()
{
    _thread = std::thread([this] {
        _server->listen_after_bind();
        _finished = true;
    });
}

void LoopbackServer::stop()
{
    if (!_thread.joinable())
        return;
    // stop() only acts on a server whose accept loop has begun, which the new thread may not have
    // reached yet.
    while (!_server->is_running() && !_finished)
        std::this_thread::yield();
    _server->stop();
    _thread.join();
}

std::string LoopbackServer::baseUrl() const
{
    return std::string(_tls ? "https://" : "http://") + loopbackHost + ":" + std::to_string(_port);
}

void LoopbackServer::write(httplib::Response &response, const ScriptedAnswer &answer)
{
    response.status = answer.status;
    for (const auto &[name, value] : answer.headers)
        response.set_header(name, value);
    const std::string contentType = answer.contentType.value_or(noContentTypeMarker);
    const std::shared_ptr<const std::string> body
        = answer.sharedBody ? answer.sharedBody : std::make_shared<const std::string>(answer.body);
    if (body->empty() || answer.repeat == 0) {
        if (answer.contentType)
            response.set_header("Content-Type", contentType);
        return;
    }
    if (answer.chunked) {
        response.set_chunked_content_provider(contentType,
                                              [body, left = answer.repeat](size_t, httplib::DataSink &sink) mutable {
                                                  if (left-- == 0) {
                                                      sink.done();
                                                      return true;
                                                  }
                                                  return sink.write(body->data(), body->size());
                                              });
        return;
    }
    // A body of known length from a content provider is the one form the library never compresses.
    response.set_content_provider(body->size() * answer.repeat, contentType,
                                  [body](size_t offset, size_t length, httplib::DataSink &sink) {
                                      const size_t at = offset % body->size();
                                      return sink.write(body->data() + at, std::min(length, body->size() - at));
                                  });
}

ReceivedRequest LoopbackServer::received(const httplib::Request &request)
{
    ReceivedRequest result;
    result.method = request.method;
    result.target = request.target;
    result.body = request.body;
    result.clientPort = request.remote_port;
    // Not a structured binding: clang 14 cannot capture one in a lambda.
    for (const auto &header : request.headers) {
        const std::string &name = header.first;
        const bool addedByLibrary = std::any_of(libraryHeaders.begin(), libraryHeaders.end(),
                                                [&name](const char *libraryHeader) { return name == libraryHeader; });
        if (!addedByLibrary)
            result.headers.emplace_back(name, header.second);
    }
    return result;
}

std::optional<std::string> ReceivedRequest::header(const std::string &name) const
{
    const auto sameName = [&name](const std::string &other) {
        if (other.size() != name.size())
            return false;
        for (size_t i = 0; i < name.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(other[i])) != std::tolower(static_cast<unsigned char>(name[i])))
                return false;
        }
        return true;
    };
    for (const auto &[headerName, value] : headers) {
        if (sameName(headerName))
            return value;
    }
    return std::nullopt;
}

} // namespace backend_sim
