// Removing 100,000 children from one parent one by one, first to last, last
// to first and every other one (and middle outward), once the children are sorted (after a frame)
// and before. Each removal should cost about the same however many children
// are left, so the times grow with the count, not with its square.
#include <benchmark/benchmark.h>

#include <vector>

#include "2d/Node.h"
#include "base/AutoreleasePool.h"

namespace {

enum class Order { FirstToLast, LastToFirst, EveryOther, MiddleOutward };

void removeOneByOne(benchmark::State& state, Order order, bool sorted)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        fw::Node* parent = fw::Node::create();
        parent->retain();
        std::vector<fw::Node*> children;
        children.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            fw::Node* child = fw::Node::create();
            // Unsorted children share one Z: the order a frame would keep.
            parent->addChild(child, sorted ? i % 3 : 0);
            children.push_back(child);
        }
        if (sorted) {
            parent->sortAllChildren();
            children.assign(parent->getChildren().begin(), parent->getChildren().end());
        }
        for (fw::Node* child : children) {
            child->retain();
        }
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
        std::vector<fw::Node*> sequence;
        switch (order) {
        case Order::FirstToLast:
            sequence = children;
            break;
        case Order::LastToFirst:
            sequence.assign(children.rbegin(), children.rend());
            break;
        case Order::EveryOther:
            for (size_t i = 0; i < children.size(); i += 2) {
                sequence.push_back(children[i]);
            }
            for (size_t i = 1; i < children.size(); i += 2) {
                sequence.push_back(children[i]);
            }
            break;
        case Order::MiddleOutward:
            // The middle one, then alternately the nearest left and right
            // of what is left: every removal is far from both ends.
            for (size_t left = children.size() / 2, right = left; left > 0 || right < children.size();) {
                if (right < children.size()) {
                    sequence.push_back(children[right++]);
                }
                if (left > 0) {
                    sequence.push_back(children[--left]);
                }
            }
            break;
        }
        state.ResumeTiming();

        for (fw::Node* child : sequence) {
            parent->removeChild(child);
        }

        state.PauseTiming();
        benchmark::DoNotOptimize(parent->getChildrenCount());
        for (fw::Node* child : children) {
            child->release();
        }
        parent->release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_RemoveSortedFirstToLast(benchmark::State& state)
{
    removeOneByOne(state, Order::FirstToLast, true);
}
void BM_RemoveSortedLastToFirst(benchmark::State& state)
{
    removeOneByOne(state, Order::LastToFirst, true);
}
void BM_RemoveSortedEveryOther(benchmark::State& state)
{
    removeOneByOne(state, Order::EveryOther, true);
}
void BM_RemoveUnsortedLastToFirst(benchmark::State& state)
{
    removeOneByOne(state, Order::LastToFirst, false);
}

void BM_RemoveSortedMiddleOutward(benchmark::State& state)
{
    removeOneByOne(state, Order::MiddleOutward, true);
}

} // namespace

BENCHMARK(BM_RemoveSortedFirstToLast)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RemoveSortedLastToFirst)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RemoveSortedEveryOther)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
// Each removal lies next to the one before it, far from both ends.
BENCHMARK(BM_RemoveSortedMiddleOutward)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_RemoveUnsortedLastToFirst)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
