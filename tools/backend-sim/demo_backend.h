#pragma once

// The demo backend: one staff account, the seeded locations, and the three endpoints the client
// uses (PUT /Login, POST /Location/list, PATCH /ParkingSpace?id=…), kept in memory. UI tests run it
// in-process over TLS; the ulovant-backend-sim program serves it over plain HTTP. Requests are
// served on a pool of threads; every member function may be called from any thread.

#include "backend_types.h"
#include "demo_data.h"
#include "loopback_backend.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace backend_sim {

enum class DemoEndpoint { Login, LocationList, ParkingSpaceUpdate };

class DemoBackend : public LoopbackBackend {
public:
    static constexpr const char *demoEmail = "gestor@ulovant.com.br";
    static constexpr const char *demoPassword = "ulovant123";

    // Over TLS on 127.0.0.1:port (0, for tests: a free port).
    explicit DemoBackend(const TlsFiles &tls, int port = 0);
    // Over plain HTTP on 127.0.0.1:port (0 takes a free port). Throws std::runtime_error when the
    // port cannot be bound.
    explicit DemoBackend(int port);
    ~DemoBackend();

    // The token a successful login hands out; made at random when the backend starts.
    std::string token() const;

    // Puts the seeded data back, forgets requests, counts and planned failures, and turns gzip off.
    void reset();
    // Serves these locations instead of the seeded ones until reset().
    void replaceLocations(std::vector<DemoLocation> locations);
    std::vector<DemoLocation> locations() const;
    // The space's current values, or none for an unknown id.
    std::optional<DemoSpace> space(const std::string &id) const;

    // Requests that reached that endpoint (method and path) since the start or the last reset().
    int requestCount(DemoEndpoint endpoint) const;
    // The nth request to that endpoint from now on (1: the next one) is answered with the status
    // and {"error": error}, whatever it holds, and changes nothing.
    void failRequest(DemoEndpoint endpoint, int nth, int status, const std::string &error);
    // From now on, a body goes out gzipped (Content-Encoding: gzip) to a request that accepts
    // gzip, as a front server sends it; off by default.
    void gzipAnswers(bool on);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace backend_sim
