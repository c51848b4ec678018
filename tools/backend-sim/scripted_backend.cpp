/*
 * Catch-all routes hand each request of the six registered methods to one handler, which records
 * it and takes the next answer off a queue. The test fills that queue from its own thread, so a
 * mutex guards it. An answer has to be queued before its request arrives, as the handler does not
 * wait for one.
 */
#include "scripted_backend.h"

#include "loopback_server.h"

#include <deque>
#include <mutex>

namespace backend_sim {

struct ScriptedBackend::Impl {
    explicit Impl(ScriptedBackend &backend) : owner(backend) {}

    ScriptedBackend &owner;
    std::mutex mutex;
    std::deque<ScriptedAnswer> answers;

    void answer(const httplib::Request &request, httplib::Response &response)
    {
        ScriptedAnswer next{500, "application/json; charset=utf-8",
                            R"({"error":"backend-sim: no scripted answer left for this request"})"};
        {
            // One lock covers both steps, so requests are recorded in the order in which they take
            // their answers.
            const std::lock_guard lock(mutex);
            owner.record(LoopbackServer::received(request));
            if (!answers.empty()) {
                next = std::move(answers.front());
                answers.pop_front();
            }
        }
        LoopbackServer::write(response, next);
    }
};

ScriptedBackend::ScriptedBackend(const TlsFiles &tls) : ScriptedBackend(std::optional(tls)) {}

ScriptedBackend::ScriptedBackend(PlainHttp) : ScriptedBackend(std::optional<TlsFiles>()) {}

ScriptedBackend::ScriptedBackend(const std::optional<TlsFiles> &tls)
    : LoopbackBackend(tls, 0)
    , _impl(std::make_unique<Impl>(*this))
{
    // Every path of every method the client may use, whatever bytes the path decodes to.
    const std::string anyPath = R"([\s\S]*)";
    const auto handler = [impl = _impl.get()](const httplib::Request &request, httplib::Response &response) {
        impl->answer(request, response);
    };
    auto &routes = server().routes();
    routes.Get(anyPath, handler);
    routes.Post(anyPath, handler);
    routes.Put(anyPath, handler);
    routes.Patch(anyPath, handler);
    routes.Delete(anyPath, handler);
    routes.Options(anyPath, handler);
    // Started last, once the routes are complete and _impl exists.
    server().start();
}

ScriptedBackend::~ScriptedBackend()
{
    // Stopped while _impl is still alive: the handlers hold a bare pointer to it, and members are
    // destroyed only after this body.
    server().stop();
}

void ScriptedBackend::enqueue(ScriptedAnswer answer)
{
    const std::lock_guard lock(_impl->mutex);
    _impl->answers.push_back(std::move(answer));
}

} // namespace backend_sim
