#pragma once

// Turns a fuzzer's bytes into the inputs of the functions under test, so that every target reads
// them the same way.

#include "repositories/backend_answer.h"

#include <QByteArray>

#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string_view>

// The bytes still to be used, taken from the front.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t *data, std::size_t size) : _rest(reinterpret_cast<const char *>(data), size) {}

    // One byte as a choice among count, or 0 when none is left.
    std::size_t choice(std::size_t count)
    {
        if (_rest.empty())
            return 0;
        const auto byte = static_cast<unsigned char>(_rest.front());
        _rest.remove_prefix(1);
        return byte % count;
    }
    std::string_view rest() const { return _rest; }

private:
    std::string_view _rest;
};

// An answer whose Content-Type is one of the kinds a backend sends (a byte chooses) and whose body
// is the rest, in a buffer of one of the shapes a QByteArray takes (another byte chooses): exactly
// its size, with room for the parser's padding after it, or with its front removed, where capacity()
// counts bytes that lie before the body.
inline BackendAnswer fuzzAnswer(FuzzInput &input, int status = 200)
{
    static const std::optional<QByteArray> contentTypes[] = {
        QByteArray("application/json; charset=utf-8"),
        QByteArray("application/json"),
        QByteArray("application/json; charset=us-ascii"),
        QByteArray("application/json; charset=\"ISO-8859-1\""),
        std::nullopt,
        QByteArray("text/plain; charset=UTF-8; q=1"),
    };
    BackendAnswer answer;
    answer.status = status;
    answer.contentType = contentTypes[input.choice(std::size(contentTypes))];
    const std::size_t shape = input.choice(3);
    const QByteArray body(input.rest().data(), qsizetype(input.rest().size()));
    constexpr qsizetype front = 16;
    switch (shape) {
    case 0:
        answer.body = body;
        answer.body.squeeze();
        break;
    case 1:
        answer.body.reserve(body.size() + qsizetype(simdjson::SIMDJSON_PADDING));
        answer.body.append(body);
        break;
    default:
        answer.body = QByteArray(front, ' ') + body;
        answer.body.reserve(body.size() + qsizetype(simdjson::SIMDJSON_PADDING));
        answer.body.remove(0, front);
        break;
    }
    return answer;
}

// Stops the run with a message: what a target found is not what the function promises.
[[noreturn]] inline void fuzzFinding(const char *what)
{
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

inline void fuzzCheck(bool holds, const char *what)
{
    if (!holds)
        fuzzFinding(what);
}
