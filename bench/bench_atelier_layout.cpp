// Loading a 500-node binary layout from memory: the check of the whole buffer
// alone, and the whole load (check, walk, node reader on every node), with
// the heap allocations per load. The check should cost well under the walk.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "editor-support/atelier/loader/ATLoader.h"
#include "editor-support/atelier/readers/NodeReader.h"

namespace {

// Builds a binary layout in memory and measures it twice: once through the verifier alone, and
// once through the loader, which turns it into live nodes. Both runs take their bytes from the
// same builder function, so their times can be compared directly. Building the buffer and freeing
// the loaded nodes stay outside the timed parts.
constexpr int kNodes = 500;

// A root over groups of up to 24 nodes each: 500 nodes in all, every one with
// full options.
std::vector<uint8_t> layoutOf500Nodes()
{
    flatbuffers::FlatBufferBuilder b;
    // FlatBuffers are written from the leaves up: a table can only refer to offsets that already
    // exist. That is why members are made before their group and the groups before the root.
    auto entry = [&b](const std::string& name, std::vector<flatbuffers::Offset<atelier::NodeTreeTable>> children) {
        atelier::NodeOptionValues values;
        values.name = name;
        values.position = atelier::PointStruct(10.0f, 20.0f);
        values.customProperty = "data";
        atelier::LayoutComponentOptionValues layout;
        layout.horizontalEdge = "LeftEdge";
        auto options = atelier::NodeReader::writeNodeOptions(&b, values, layout);
        // Only the static type of the offset changes here; the position in the buffer is the same.
        auto wrapper = atelier::CreateOptionsWrapperTable(b, flatbuffers::Offset<atelier::OptionsDataTable>(options.o));
        return atelier::CreateNodeTreeTableDirect(b, "Node", &children, wrapper, "");
    };
    std::vector<flatbuffers::Offset<atelier::NodeTreeTable>> groups;
    // Starts at 1 for the root and goes up for each member and each group. Member names therefore
    // skip a number at every group: n1 to n24, then on from n26.
    int made = 1;
    for (int g = 0; made < kNodes; ++g) {
        std::vector<flatbuffers::Offset<atelier::NodeTreeTable>> members;
        for (int m = 0; m < 24 && made < kNodes; ++m, ++made) {
            members.push_back(entry("n" + std::to_string(made), {}));
        }
        groups.push_back(entry("g" + std::to_string(g), members));
        ++made;
    }
    auto root = entry("root", groups);
    std::vector<flatbuffers::Offset<flatbuffers::String>> sheets;
    std::vector<flatbuffers::Offset<atelier::AnimationInfoTable>> animations;
    // The 0 in the action's place is a null offset, which leaves that field out of the table.
    b.Finish(atelier::CreateLayoutRootTableDirect(b, "1", &sheets, nullptr, root, 0, &animations));
    // The builder frees its buffer on return, so the bytes are copied out.
    return std::vector<uint8_t>(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
}

void BM_AtelierLayoutCheck(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = layoutOf500Nodes();
    atelier::NodeReader* reader = atelier::NodeReader::getInstance();
    for (auto _ : state) {
        // A verifier counts depth and tables as it goes, so each iteration starts with a new one.
        flatbuffers::Verifier verifier(bytes.data(), bytes.size());
        bool ok = atelier::VerifyLayoutRootTableBuffer(verifier);
        // The options of every node, as the walk's check does.
        std::vector<const atelier::NodeTreeTable*> pending{atelier::GetLayoutRootTable(bytes.data())->node_tree()};
        // A walk with an explicit stack instead of recursion; the first options that fail clear ok
        // and end it.
        while (ok && !pending.empty()) {
            const auto* tree = pending.back();
            pending.pop_back();
            // The options are stored as plain bytes inside the wrapper, so they are handed over as
            // a generic table and the reader checks them as its own type.
            ok = reader->verifyBinaryOptions(verifier,
                                             reinterpret_cast<const flatbuffers::Table*>(tree->options()->data()));
            // Leaves were written with an empty child vector, not a missing one, so this loop
            // needs no null check.
            for (const auto* child : *tree->children()) {
                pending.push_back(child);
            }
        }
        benchmark::DoNotOptimize(ok);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_AtelierLayoutCheck);

void BM_AtelierLayoutLoad(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = layoutOf500Nodes();
    fw::Data data;
    data.copy(bytes.data(), static_cast<ssize_t>(bytes.size()));
    // Creates the loader before timing, so its setup does not land in the first load.
    fw::ATLoader::getInstance();
    long allocations = 0;
    for (auto _ : state) {
        const long before = fw::bench::allocationCount();
        fw::Node* root = fw::ATLoader::createNodeFromData(data, nullptr);
        // Overwritten each time: the counter reports the last load, not an average.
        allocations = fw::bench::allocationCount() - before;
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        // Drops the loaded nodes while the clock is paused; without it the trees would pile up
        // over the iterations.
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    state.counters["allocations_per_load"] = static_cast<double>(allocations);
    state.counters["nodes"] = kNodes;
}
BENCHMARK(BM_AtelierLayoutLoad)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
