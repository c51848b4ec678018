// Sorting a location's spaces into display order, against the time simdjson takes to parse the
// JSON of the same spaces. The goal: sorting takes no longer than three such parses.

#include "models/ParkingSpaceModel.h"
#include "models/parking_space_order.h"

#include "support/wire_json.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <QRandomGenerator>
#include <QString>

#include <algorithm>
#include <map>
#include <numeric>
#include <vector>
#include <string>

using namespace Qt::StringLiterals;

namespace {

struct Spaces {
    std::string json;
    std::vector<ParkingSpaceModel> records; // in the order of the JSON array
};

// Names as operators write them, each once, in no particular order: mostly "Vaga 123", "A-17"
// and "B2" forms, whose numbers the comparison reads, and one in a hundred without digits.
QString nameFor(QRandomGenerator &random, int index)
{
    const int form = random.bounded(100);
    if (form == 0) {
        QString letters;
        for (int i = 0; i < 6; ++i)
            letters += QChar(u'a' + random.bounded(26));
        return u"Coberta "_s + letters;
    }
    if (form < 20)
        return u"%1-%2"_s.arg(QChar(u'A' + index % 26)).arg(index / 26);
    if (form < 30)
        return u"B%1"_s.arg(index);
    return u"Vaga %1"_s.arg(index);
}

const Spaces &spacesOf(int count)
{
    static std::map<int, Spaces> made;
    auto found = made.find(count);
    if (found != made.end())
        return found->second;

    static const QString types[] = {u"Electric"_s, u"Combustion"_s, u"Pcd"_s};
    QRandomGenerator random{quint32(count)};
    Spaces spaces;
    spaces.json.reserve(std::size_t(count) * 110);
    wire_json::Appender out(spaces.json);
    out.openList();
    spaces.records.reserve(std::size_t(count));
    std::vector<int> permutation(static_cast<std::size_t>(count));
    std::iota(permutation.begin(), permutation.end(), 0);
    std::shuffle(permutation.begin(), permutation.end(), random);
    for (int i = 0; i < count; ++i) {
        const QString id = u"%1-%2"_s.arg(random.generate64(), 16, 16, QChar(u'0')).arg(i);
        const QString name = nameFor(random, permutation[std::size_t(i)]);
        const qint64 floor = random.bounded(-3, 20);
        const bool occupied = random.bounded(2) == 1;
        const QString &type = types[random.bounded(3)];
        out.space({.id = id.toStdString(),
                   .floor = floor,
                   .name = name.toStdString(),
                   .isOccupied = occupied,
                   .type = type.toStdString()});
        spaces.records.push_back(
            ParkingSpaceModel({.id = id, .floor = floor, .name = name, .isOccupied = occupied, .type = type}));
    }
    out.closeList();
    return made.emplace(count, std::move(spaces)).first->second;
}

void BM_BareParse(benchmark::State &state)
{
    const Spaces &spaces = spacesOf(int(state.range(0)));
    const simdjson::padded_string padded(spaces.json);
    simdjson::dom::parser parser;
    // The parser's buffers are made once; the timed parses reuse them.
    simdjson::dom::element warmUp;
    if (parser.parse(padded).get(warmUp) != simdjson::SUCCESS)
        state.SkipWithError("parse failed");
    for (auto _ : state) {
        simdjson::dom::element document;
        if (parser.parse(padded).get(document) != simdjson::SUCCESS)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(document);
    }
    state.counters["MB"] = double(spaces.json.size()) / 1e6;
}

void BM_SortParkingSpaces(benchmark::State &state)
{
    const Spaces &spaces = spacesOf(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // A list of its own, as the load's fresh list is; its texts stay shared.
        std::vector<ParkingSpaceModel> fresh;
        fresh.reserve(spaces.records.size());
        for (const ParkingSpaceModel &space : spaces.records)
            fresh.push_back(space);
        state.ResumeTiming();

        sortParkingSpaces(fresh);
        benchmark::DoNotOptimize(fresh.data());

        state.PauseTiming();
        fresh = {};
        state.ResumeTiming();
    }
}

// The part of the sort that works on the names alone, without moving the records.
void BM_DisplayOrderOfNames(benchmark::State &state)
{
    const Spaces &spaces = spacesOf(int(state.range(0)));
    for (auto _ : state) {
        const std::vector<quint32> order = displayOrder(
            std::size_t(spaces.records.size()), [&spaces](std::size_t i) { return spaces.records[i].nameView(); });
        benchmark::DoNotOptimize(order.data());
    }
}

} // namespace

BENCHMARK(BM_BareParse)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortParkingSpaces)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisplayOrderOfNames)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
