// From handing a location's spaces to the grid to the grid painted on screen. The grid works only on
// the rows in view, so this should hardly grow from 10k to 1M spaces; the goal is under 50 ms at 1M.

#include "models/ParkingSpaceModel.h"
#include "widgets/ListaDeVagas.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

ListaDeVagas::SharedVagas spacesOf(int count, int variant)
{
    static std::map<std::pair<int, int>, ListaDeVagas::SharedVagas> made;
    ListaDeVagas::SharedVagas &shared = made[{count, variant}];
    if (!shared) {
        static const QString types[] = {u"Electric"_s, u"Combustion"_s, u"Pcd"_s, u"electric"_s};
        std::vector<ParkingSpaceModel> spaces;
        spaces.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i)
            spaces.push_back(ParkingSpaceModel({.id = u"id-%1"_s.arg(i),
                                                .floor = i % 7,
                                                .name = u"Vaga %1"_s.arg(i + variant),
                                                .isOccupied = (i + variant) % 3 == 0,
                                                .type = types[(i + variant) % 4]}));
        shared = std::make_shared<const std::vector<ParkingSpaceModel>>(std::move(spaces));
    }
    return shared;
}

void BM_FirstPaintAfterHandOver(benchmark::State &state)
{
    const int count = int(state.range(0));
    const ListaDeVagas::SharedVagas lists[] = {spacesOf(count, 0), spacesOf(count, 1)};

    QWidget window;
    window.resize(500, 500);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *grid = new ListaDeVagas(nullptr, &window);
    layout->addWidget(grid);
    window.show();
    QApplication::processEvents();

    int turn = 0;
    for (auto _ : state) {
        // Each turn hands over another list, as a finished load does.
        grid->redraw(lists[turn++ % 2]);
        grid->viewport()->repaint();
    }
    state.counters["tiles painted"] = double(grid->visibleTiles().second - grid->visibleTiles().first);
}

} // namespace

BENCHMARK(BM_FirstPaintAfterHandOver)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
