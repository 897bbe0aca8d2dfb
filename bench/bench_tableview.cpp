// A table view of n rows scrolled a little every frame, up and down its
// whole length, on a headless 960 x 640 view: the frame's time must not grow
// with n, the cells in the container stay at the visible ones, a freed cell
// is reused instead of a new one made, and the steady frame allocates
// nothing. Counters are per frame.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <algorithm>

#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "2d/menus/LayerColor.h"
#include "BenchStage.h"
#include "extensions/views/TableView.h"

namespace {

using fw::extension::TableView;
using fw::extension::TableViewCell;

constexpr float kRowHeight = 24.0f;
// Points scrolled per frame: a brisk fling.
constexpr float kStep = 37.0f;

class Rows : public fw::extension::TableViewDataSource {
public:
    explicit Rows(ssize_t count) : _count(count) {}
    fw::Size tableCellSizeForIndex(TableView*, ssize_t) override { return fw::Size(300.0f, kRowHeight); }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t) override
    {
        ++cellCalls;
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            auto* face = fw::LayerColor::create(fw::Color4B(40, 90, 160, 255), 300.0f, kRowHeight - 2.0f);
            cell->addChild(face);
            ++made;
        }
        return cell;
    }
    ssize_t numberOfCellsInTableView(TableView*) override
    {
        ++countCalls;
        return _count;
    }

    long cellCalls = 0;
    long countCalls = 0;
    long made = 0;

private:
    ssize_t _count;
};

void BM_TableViewScroll(benchmark::State& state)
{
    fw::bench::BenchStage stage(state, fw::bench::BenchStage::Target::Colour);
    if (!stage.ready()) {
        return;
    }
    fw::Director* director = fw::Director::getInstance();
    fw::Scene* scene = fw::Scene::create();
    Rows rows(state.range(0));
    TableView* table = TableView::create(&rows, fw::Size(300.0f, 600.0f));
    table->setPosition(20.0f, 20.0f);
    scene->addChild(table);
    director->runWithScene(scene);
    director->mainLoop();
    director->mainLoop();

    const float low = table->minContainerOffset().y;
    float direction = 1.0f;
    // Past the first sweep the free list has every cell it will need.
    for (int i = 0; i < 60; ++i) {
        table->setContentOffset(table->getContentOffset() + fw::Vec2(0.0f, kStep));
        director->mainLoop();
    }
    const long madeBefore = rows.made;
    const long cellCallsBefore = rows.cellCalls;
    const long countCallsBefore = rows.countCalls;
    long maxNodes = 0;
    const long allocationsBefore = fw::bench::allocationCount();
    for (auto _ : state) {
        fw::Vec2 offset = table->getContentOffset() + fw::Vec2(0.0f, kStep * direction);
        if (offset.y > 0.0f || offset.y < low) {
            direction = -direction;
            offset.y = offset.y > 0.0f ? 0.0f : low;
        }
        table->setContentOffset(offset);
        director->mainLoop();
        maxNodes = std::max<long>(maxNodes, static_cast<long>(table->getContainer()->getChildrenCount()));
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(fw::bench::allocationCount() - allocationsBefore) / frames;
    state.counters["cells_asked_per_frame"] = static_cast<double>(rows.cellCalls - cellCallsBefore) / frames;
    state.counters["count_asked_per_frame"] = static_cast<double>(rows.countCalls - countCallsBefore) / frames;
    state.counters["cells_made_in_run"] = static_cast<double>(rows.made - madeBefore);
    state.counters["max_nodes"] = static_cast<double>(maxNodes);
    state.counters["free_cells"] = static_cast<double>(table->getFreeCells().size());
}
BENCHMARK(BM_TableViewScroll)->Arg(1000)->Arg(100000)->Iterations(600)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
