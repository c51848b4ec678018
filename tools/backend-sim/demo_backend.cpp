/*
 * Serves a small parking back end over loopback HTTP, from locations held in memory. A request
 * passes through a handler that takes the mutex, records and counts the request, and builds the
 * answer; compression and writing happen after the lock is released. A planned failure is answered
 * before the token or the body is looked at. Tests and tools steer the same state from other
 * threads through the public methods, which take that mutex too. Handlers keep a pointer to the
 * Impl, so the server starts last in its constructor and stops before it is destroyed.
 */
#include "demo_backend.h"

#include "gzip_bytes.h"
#include "loopback_server.h"

#include "models/space_types.h"

#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace backend_sim {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char *jsonContentType = "application/json; charset=utf-8";
constexpr const char *invalidToken = "Token inválido";

ScriptedAnswer jsonAnswer(int status, const Json &body)
{
    return {status, jsonContentType, body.dump()};
}

ScriptedAnswer errorAnswer(int status, const std::string &message)
{
    // The nested braces make an object, not an array: {"error":"Vaga não encontrada"}.
    return jsonAnswer(status, Json{{"error", message}});
}

// 24 random bytes become 48 hexadecimal digits, high half first: byte 0x3f gives "3f".
std::string randomToken()
{
    unsigned char bytes[24];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("cannot make a random token");
    static const char digits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : bytes) {
        token += digits[byte >> 4];
        token += digits[byte & 0xf];
    }
    return token;
}

// The body as a JSON object, or a discarded value when it is not one.
Json parseObject(const std::string &body)
{
    // With exceptions off, a syntax error comes back as a discarded value. Valid JSON of another
    // kind, such as [1], is turned into the same value, so callers need one check for both.
    Json parsed = Json::parse(body, nullptr, false);
    return parsed.is_object() ? parsed : Json(Json::value_t::discarded);
}

// A number written without fraction or exponent, within the signed 64-bit range.
bool isInt64(const Json &value)
{
    // The parser stores non-negative integers as unsigned, so those need an upper bound:
    // 9223372036854775807 passes and 9223372036854775808 does not. 3.0 is stored as floating point
    // and fails the first test.
    return value.is_number_integer()
           && (!value.is_number_unsigned()
               || value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
}

bool isString(const Json &value)
{
    return value.is_string();
}

bool isBoolean(const Json &value)
{
    return value.is_boolean();
}

bool isArrayOfStrings(const Json &value)
{
    // An empty array passes, which list() relies on: there it means every location.
    return value.is_array() && std::all_of(value.begin(), value.end(), isString);
}

bool isTypeCode(const Json &value)
{
    // The range check comes first so that the conversion cannot wrap. update() dereferences the
    // result of the same lookup because this has found it non-null.
    return isInt64(value) && spaceTypeOfCode(value.get<std::int64_t>()) != nullptr;
}

bool hasMember(const Json &object, const char *name, bool (*kind)(const Json &))
{
    // The presence test must come first: operator[] on a const object has no defined result for a
    // missing key. A member that is null is present but fails each of the kinds used here.
    return object.contains(name) && kind(object[name]);
}

bool acceptsGzip(const httplib::Request &request)
{
    return request.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
}

// The answer with its body gzipped, as a front server that compresses sends it.
ScriptedAnswer gzippedAnswer(ScriptedAnswer answer)
{
    const std::string &plain = answer.sharedBody ? *answer.sharedBody : answer.body;
    if (plain.empty() || answer.repeat != 1)
        return answer;
    // plain may refer to the shared text, so it is compressed before the pointer is dropped. The
    // pointer has to go, since a shared body is sent in place of body and would travel
    // uncompressed under the gzip header. Other holders of the text are not affected.
    answer.body = gzipped(plain);
    answer.sharedBody.reset();
    answer.headers.emplace_back("Content-Encoding", "gzip");
    return answer;
}

} // namespace

// The mutex guards the data, the counts, the planned failures and the gzip switch. Methods ending
// in Locked, and login(), list() and update() which they call, expect it to be held already; it is
// not recursive, so they must not take it again.
struct DemoBackend::Impl {
    struct PlannedFailure {
        DemoEndpoint endpoint;
        int requestNumber;
        int status;
        std::string error;
    };

    DemoBackend &owner;
    // Constant for the life of the object: reset() leaves it alone, so a client that has logged in
    // stays logged in, and it can be read without the lock.
    const std::string token = randomToken();
    mutable std::mutex mutex;
    std::vector<DemoLocation> locations;
    // Holds positions, not pointers. They stay right because locations is replaced only as a
    // whole, with this index rebuilt, and update() changes neither ids nor order.
    std::unordered_map<std::string, std::pair<size_t, size_t>> spaceIndex; // id -> location, space
    // The answer to a request for every location with its spaces, made once per state of the data:
    // a list of a million spaces takes seconds to write and is served without a copy.
    std::shared_ptr<const std::string> wholeList;
    std::map<DemoEndpoint, int> counts;
    std::vector<PlannedFailure> failures;
    bool gzipAnswers = false;

    explicit Impl(DemoBackend &backend) : owner(backend)
    {
        // No lock is needed yet, as no request can arrive before start() below.
        resetLocked();
        auto &routes = owner.server().routes();
        routes.Put("/Login", handlerFor(DemoEndpoint::Login));
        routes.Post("/Location/list", handlerFor(DemoEndpoint::LocationList));
        routes.Patch("/ParkingSpace", handlerFor(DemoEndpoint::ParkingSpaceUpdate));
        // Matches line breaks too, which a plain dot would not. Routes are tried in the order they
        // were added, so these catch-alls must follow the three real ones.
        const std::string anyPath = R"([\s\S]*)";
        const auto unknownRoute = [this](const httplib::Request &request, httplib::Response &response) {
            {
                const std::lock_guard lock(mutex);
                owner.record(LoopbackServer::received(request));
            }
            LoopbackServer::write(response, errorAnswer(404, "Rota não encontrada"));
        };
        routes.Get(anyPath, unknownRoute);
        routes.Post(anyPath, unknownRoute);
        routes.Put(anyPath, unknownRoute);
        routes.Patch(anyPath, unknownRoute);
        routes.Delete(anyPath, unknownRoute);
        owner.server().start();
    }

    httplib::Server::Handler handlerFor(DemoEndpoint endpoint)
    {
        return [this, endpoint](const httplib::Request &request, httplib::Response &response) {
            ScriptedAnswer answer;
            bool gzip = false;
            {
                // Recording and counting under one lock keeps the recorded order in step with the
                // request numbers that failures are planned by.
                const std::lock_guard lock(mutex);
                owner.record(LoopbackServer::received(request));
                answer = answerLocked(endpoint, request);
                gzip = gzipAnswers && acceptsGzip(request);
            }
            // Done without the lock, so a long list being compressed or written does not hold up
            // other requests. The answer shares ownership of its text, which stays whole even if
            // an update drops wholeList meanwhile.
            LoopbackServer::write(response, gzip ? gzippedAnswer(std::move(answer)) : answer);
        };
    }

    void resetLocked()
    {
        useLocationsLocked(seededLocations());
        owner.clearRequests();
        counts.clear();
        failures.clear();
        gzipAnswers = false;
    }

    void useLocationsLocked(std::vector<DemoLocation> replacement)
    {
        locations = std::move(replacement);
        // The cached text describes the old data and must go with it.
        wholeList.reset();
        spaceIndex.clear();
        for (size_t l = 0; l < locations.size(); ++l) {
            for (size_t s = 0; s < locations[l].parkingSpaces.size(); ++s)
                spaceIndex[locations[l].parkingSpaces[s].id] = {l, s};
        }
    }

    ScriptedAnswer answerLocked(DemoEndpoint endpoint, const httplib::Request &request)
    {
        // Counted before anything can fail, so the first request is number 1 and refused requests
        // count as well.
        const int number = ++counts[endpoint];
        const auto planned = std::find_if(failures.begin(), failures.end(), [&](const PlannedFailure &failure) {
            return failure.endpoint == endpoint && failure.requestNumber == number;
        });
        if (planned != failures.end()) {
            // The values are copied out before erase() invalidates the iterator. Each planned
            // failure is used once, and a failed update changes nothing.
            ScriptedAnswer answer = errorAnswer(planned->status, planned->error);
            failures.erase(planned);
            return answer;
        }
        switch (endpoint) {
        case DemoEndpoint::Login: return login(request);
        case DemoEndpoint::LocationList: return list(request);
        case DemoEndpoint::ParkingSpaceUpdate: return update(request);
        }
        return errorAnswer(500, "Erro interno");
    }

    bool authorized(const httplib::Request &request) const
    {
        // Exactly one header is required, so even the right one sent twice is refused.
        return request.get_header_value_count("Authorization") == 1
               && request.get_header_value("Authorization") == "Bearer " + token;
    }

    ScriptedAnswer login(const httplib::Request &request) const
    {
        const Json body = parseObject(request.body);
        if (body.is_discarded() || !hasMember(body, "email", isString) || !hasMember(body, "password", isString))
            return errorAnswer(400, R"(Corpo da requisição inválido: esperado {"email": texto, "password": texto})");
        if (body["email"] != demoEmail || body["password"] != demoPassword)
            return errorAnswer(401, "E-mail ou senha inválidos");
        return jsonAnswer(200, Json{{"token", token}, {"email", demoEmail}});
    }

    ScriptedAnswer list(const httplib::Request &request)
    {
        if (!authorized(request))
            return errorAnswer(401, invalidToken);
        const Json body = parseObject(request.body);
        const bool wellFormed = !body.is_discarded() && hasMember(body, "locationIds", isArrayOfStrings)
                                && hasMember(body, "includeParkingSpaces", isBoolean);
        if (!wellFormed)
            return errorAnswer(400, R"(Corpo da requisição inválido: esperado {"locationIds": [textos], )"
                                    R"("includeParkingSpaces": booleano})");

        const Json &wanted = body["locationIds"];
        const bool withSpaces = body["includeParkingSpaces"].get<bool>();
        if (wanted.empty() && withSpaces) {
            // Made on the first such request after a change, then shared by later ones until
            // update() or a replacement resets it.
            if (!wholeList)
                wholeList = std::make_shared<const std::string>(locationListJson(locations));
            ScriptedAnswer answer{200, jsonContentType, {}};
            answer.sharedBody = wholeList;
            return answer;
        }
        // Locations come in the order of the data, once each even if an id is repeated. Unknown
        // ids are skipped, so asking only for those gives an empty list with status 200.
        std::vector<DemoLocation> chosen;
        for (const DemoLocation &location : locations) {
            // An empty list of ids asks for every location.
            if (wanted.empty() || std::find(wanted.begin(), wanted.end(), location.id) != wanted.end())
                chosen.push_back(location);
        }
        return {200, jsonContentType, locationListJson(chosen, withSpaces)};
    }

    ScriptedAnswer update(const httplib::Request &request)
    {
        if (!authorized(request))
            return errorAnswer(401, invalidToken);
        if (!request.has_param("id"))
            return errorAnswer(400, R"(Parâmetro "id" ausente)");

        const Json body = parseObject(request.body);
        // The size test together with the four members rules out extra ones: a body that also
        // carries "id" has five and gets 400.
        const bool wellFormed = !body.is_discarded() && body.size() == 4 && hasMember(body, "floor", isInt64)
                                && hasMember(body, "parkingSpaceName", isString)
                                && hasMember(body, "parkingSpaceType", isTypeCode)
                                && hasMember(body, "isOccupied", isBoolean);
        if (!wellFormed)
            return errorAnswer(400, R"(Corpo da requisição inválido: esperado {"floor": inteiro, )"
                                    R"("parkingSpaceName": texto, "parkingSpaceType": 0, 1 ou 2, )"
                                    R"("isOccupied": booleano})");

        const auto found = spaceIndex.find(request.get_param_value("id"));
        if (found == spaceIndex.end())
            return errorAnswer(404, "Vaga não encontrada");
        DemoSpace &space = locations[found->second.first].parkingSpaces[found->second.second];
        space.floor = body["floor"].get<std::int64_t>();
        space.name = body["parkingSpaceName"].get<std::string>();
        space.type = spaceTypeOfCode(body["parkingSpaceType"].get<std::int64_t>())->name;
        space.isOccupied = body["isOccupied"].get<bool>();
        // The next full list must show the change. Answers still being sent keep the old text.
        wholeList.reset();
        return {201, jsonContentType, parkingSpaceJson(space)};
    }
};

// The base is built first, because the Impl constructor already uses server() to add routes and
// start it.
DemoBackend::DemoBackend(const TlsFiles &tls, int port)
    : LoopbackBackend(tls, port)
    , _impl(std::make_unique<Impl>(*this))
{
}

DemoBackend::DemoBackend(int port) : LoopbackBackend(std::nullopt, port), _impl(std::make_unique<Impl>(*this)) {}

DemoBackend::~DemoBackend()
{
    // This runs before _impl is destroyed, while the handlers' pointer to it is still valid.
    server().stop();
}

std::string DemoBackend::token() const
{
    return _impl->token;
}

void DemoBackend::reset()
{
    const std::lock_guard lock(_impl->mutex);
    _impl->resetLocked();
}

void DemoBackend::replaceLocations(std::vector<DemoLocation> locations)
{
    const std::lock_guard lock(_impl->mutex);
    // Counts, recorded requests and planned failures are kept, unlike in reset().
    _impl->useLocationsLocked(std::move(locations));
}

std::vector<DemoLocation> DemoBackend::locations() const
{
    const std::lock_guard lock(_impl->mutex);
    // Returns a copy, so the caller can read it while requests go on changing the original.
    return _impl->locations;
}

std::optional<DemoSpace> DemoBackend::space(const std::string &id) const
{
    const std::lock_guard lock(_impl->mutex);
    const auto found = _impl->spaceIndex.find(id);
    if (found == _impl->spaceIndex.end())
        return std::nullopt;
    return _impl->locations[found->second.first].parkingSpaces[found->second.second];
}

int DemoBackend::requestCount(DemoEndpoint endpoint) const
{
    const std::lock_guard lock(_impl->mutex);
    const auto found = _impl->counts.find(endpoint);
    return found == _impl->counts.end() ? 0 : found->second;
}

void DemoBackend::failRequest(DemoEndpoint endpoint, int nth, int status, const std::string &error)
{
    const std::lock_guard lock(_impl->mutex);
    // nth counts from now, and is stored as an absolute number: after 3 logins, nth 1 plans
    // request 4. With nth 0 it would be request 3, already past, and would never match.
    _impl->failures.push_back({endpoint, _impl->counts[endpoint] + nth, status, error});
}

void DemoBackend::gzipAnswers(bool on)
{
    const std::lock_guard lock(_impl->mutex);
    _impl->gzipAnswers = on;
}

} // namespace backend_sim
