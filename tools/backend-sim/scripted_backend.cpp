#include "scripted_backend.h"

#include "loopback_server.h"

#include <deque>
#include <mutex>

namespace backend_sim {

struct ScriptedBackend::Impl {
    mutable std::mutex mutex;
    std::deque<ScriptedAnswer> answers;
    std::vector<ReceivedRequest> requests;
    LoopbackServer server;

    explicit Impl(const std::optional<TlsFiles> &tls)
        : server(tls, 0)
    {
    }

    void answer(const httplib::Request &request, httplib::Response &response)
    {
        ScriptedAnswer next{500, "application/json; charset=utf-8",
                            R"({"error":"backend-sim: no scripted answer left for this request"})"};
        {
            const std::lock_guard lock(mutex);
            requests.push_back(LoopbackServer::received(request));
            if (!answers.empty()) {
                next = std::move(answers.front());
                answers.pop_front();
            }
        }
        LoopbackServer::write(response, next);
    }
};

ScriptedBackend::ScriptedBackend(const TlsFiles &tls)
    : ScriptedBackend(std::optional(tls))
{
}

ScriptedBackend::ScriptedBackend(PlainHttp)
    : ScriptedBackend(std::optional<TlsFiles>())
{
}

ScriptedBackend::ScriptedBackend(const std::optional<TlsFiles> &tls)
    : _impl(std::make_unique<Impl>(tls))
{
    // Every path of every method the client may use, whatever bytes the path decodes to.
    const std::string anyPath = R"([\s\S]*)";
    const auto handler = [impl = _impl.get()](const httplib::Request &request, httplib::Response &response) {
        impl->answer(request, response);
    };
    auto &routes = _impl->server.routes();
    routes.Get(anyPath, handler);
    routes.Post(anyPath, handler);
    routes.Put(anyPath, handler);
    routes.Patch(anyPath, handler);
    routes.Delete(anyPath, handler);
    routes.Options(anyPath, handler);
    _impl->server.start();
}

ScriptedBackend::~ScriptedBackend()
{
    _impl->server.stop();
}

std::string ScriptedBackend::baseUrl() const
{
    return _impl->server.baseUrl();
}

void ScriptedBackend::enqueue(ScriptedAnswer answer)
{
    const std::lock_guard lock(_impl->mutex);
    _impl->answers.push_back(std::move(answer));
}

std::vector<ReceivedRequest> ScriptedBackend::requests() const
{
    const std::lock_guard lock(_impl->mutex);
    return _impl->requests;
}

void ScriptedBackend::clearRequests()
{
    const std::lock_guard lock(_impl->mutex);
    _impl->requests.clear();
}

void ScriptedBackend::holdAnswers()
{
    _impl->server.holdAnswers();
}

void ScriptedBackend::releaseAnswers()
{
    _impl->server.releaseAnswers();
}

int ScriptedBackend::heldRequests() const
{
    return _impl->server.heldRequests();
}

} // namespace backend_sim
