// Decoding an answer's body by its charset: the work done on every answer before it is parsed.
// A large location list is about 100 MB.

#include "repositories/backend_answer.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

// JSON-like text of about the given size, whole records only; one "é" in UTF-8 per record when
// nonAscii is set.
QByteArray sampleBody(qsizetype size, bool nonAscii)
{
    const QByteArray unit = nonAscii ? "{\"parkingSpaceName\":\"Vaga \xC3\xA9\",\"floor\":12,\"type\":\"Electric\"}"_ba
                                     : "{\"parkingSpaceName\":\"Vaga A7\",\"floor\":12,\"type\":\"Electric\"}"_ba;
    return unit.repeated(size / unit.size());
}

void decode(benchmark::State &state, const char *contentType, bool nonAscii)
{
    BackendAnswer answer;
    answer.status = 200;
    answer.contentType = QByteArray(contentType);
    answer.body = sampleBody(state.range(0), nonAscii);
    for (auto _ : state) {
        std::string text = bodyText(answer);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * answer.body.size());
}

void utf8(benchmark::State &state)
{
    decode(state, "application/json; charset=utf-8", true);
}
void latin1(benchmark::State &state)
{
    decode(state, "application/json", true);
}
void latin1AsciiOnly(benchmark::State &state)
{
    decode(state, "application/json", false);
}
void usAscii(benchmark::State &state)
{
    decode(state, "application/json; charset=us-ascii", false);
}

} // namespace

BENCHMARK(utf8)->Arg(1 << 20)->Arg(100 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(latin1)->Arg(1 << 20)->Arg(100 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(latin1AsciiOnly)->Arg(100 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(usAscii)->Arg(100 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
