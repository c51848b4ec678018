/*
 * Owns the server and keeps the request log behind one mutex: record adds to it, while readers
 * copy, empty or take it under the same lock.
 */
#include "loopback_backend.h"

#include "loopback_server.h"

#include <utility>

namespace backend_sim {

LoopbackBackend::LoopbackBackend(const std::optional<TlsFiles> &tls, int port)
    : _server(std::make_unique<LoopbackServer>(tls, port))
{
}

// Defined here because the unique_ptr needs the complete LoopbackServer type to delete it.
LoopbackBackend::~LoopbackBackend() = default;

std::string LoopbackBackend::baseUrl() const
{
    return _server->baseUrl();
}

std::vector<ReceivedRequest> LoopbackBackend::requests() const
{
    const std::lock_guard lock(_logMutex);
    return _requests;
}

void LoopbackBackend::clearRequests()
{
    const std::lock_guard lock(_logMutex);
    _requests.clear();
}

std::vector<ReceivedRequest> LoopbackBackend::takeRequests()
{
    const std::lock_guard lock(_logMutex);
    // Reading and emptying under one lock loses no request that arrives in between.
    return std::exchange(_requests, {});
}

void LoopbackBackend::setRecording(bool recording)
{
    const std::lock_guard lock(_logMutex);
    _recording = recording;
}

void LoopbackBackend::record(ReceivedRequest request)
{
    const std::lock_guard lock(_logMutex);
    if (_recording)
        _requests.push_back(std::move(request));
}

} // namespace backend_sim
