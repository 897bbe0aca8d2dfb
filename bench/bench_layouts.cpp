// One layout pass over 200 widgets: a relative layout where every widget is
// placed against a sibling (in child order, and in reverse order, the worst
// case, which needs a pass over the children per widget), and a horizontal
// stack. Passes run only when something changed; the steady frame runs none.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "FrameAllocations.h"

#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "ui/LayoutBoxes.h"

namespace {

using fw::ui::Layout;
using fw::ui::RelativeLayoutParameter;
using fw::ui::Widget;
using Align = RelativeLayoutParameter::RelativeAlign;

constexpr int kChildren = 200;

void drainPool()
{
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
}

// Widget i is named "w<i>" and placed right of widget i - 1 (forward) or of
// widget i + 1 (reverse, whose chain starts at the last child).
Layout* relativeChain(bool reverse)
{
    Layout* box = fw::ui::RelativeBox::create(fw::Size(4000.0f, 100.0f));
    for (int i = 0; i < kChildren; ++i) {
        Widget* w = Widget::create();
        w->setContentSize(fw::Size(10.0f, 10.0f));
        box->addChild(w);
        auto* parameter = static_cast<RelativeLayoutParameter*>(w->getLayoutParameter());
        parameter->setRelativeName("w" + std::to_string(i));
        const int sibling = reverse ? i + 1 : i - 1;
        if (sibling >= 0 && sibling < kChildren) {
            parameter->setRelativeToWidgetName("w" + std::to_string(sibling));
            parameter->setAlign(reverse ? Align::LEFT_OF_CENTER : Align::RIGHT_OF_CENTER);
        } else {
            parameter->setAlign(reverse ? Align::PARENT_RIGHT_CENTER : Align::PARENT_LEFT_CENTER);
        }
    }
    box->retain();
    drainPool();
    return box;
}

Layout* horizontalStack()
{
    Layout* box = fw::ui::HBox::create(fw::Size(4000.0f, 100.0f));
    for (int i = 0; i < kChildren; ++i) {
        Widget* w = Widget::create();
        w->setContentSize(fw::Size(10.0f, 10.0f));
        box->addChild(w);
    }
    box->retain();
    drainPool();
    return box;
}

void runPasses(benchmark::State& state, Layout* box)
{
    const long allocationsBefore = fw::bench::allocationCount();
    for (auto _ : state) {
        box->forceDoLayout();
        drainPool();
    }
    state.counters["allocs_per_pass"] =
        static_cast<double>(fw::bench::allocationCount() - allocationsBefore) / static_cast<double>(state.iterations());
    box->release();
}

void BM_RelativePassInChildOrder(benchmark::State& state)
{
    runPasses(state, relativeChain(false));
}
BENCHMARK(BM_RelativePassInChildOrder)->Unit(benchmark::kMicrosecond);

void BM_RelativePassInReverseOrder(benchmark::State& state)
{
    runPasses(state, relativeChain(true));
}
BENCHMARK(BM_RelativePassInReverseOrder)->Unit(benchmark::kMicrosecond);

void BM_HorizontalPass(benchmark::State& state)
{
    runPasses(state, horizontalStack());
}
BENCHMARK(BM_HorizontalPass)->Unit(benchmark::kMicrosecond);

// Nothing changed: the layout's per-frame call does no pass.
void BM_CleanLayoutCheck(benchmark::State& state)
{
    Layout* box = relativeChain(true);
    box->forceDoLayout();
    drainPool();
    fw::bench::runFramesCountingAllocations(state, [box] { box->doLayout(); });
    box->release();
}
BENCHMARK(BM_CleanLayoutCheck);

} // namespace

BENCHMARK_MAIN();
