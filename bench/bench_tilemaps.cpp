// Tile maps on a headless GL context, over a 128 x 128 orthogonal layer of
// 32-point cells (16,384 tiles, the most 16-bit indices reach):
// - a frame of the fast layer scrolled by one cell: the cull, the upload of
//   the visible indices and the queued commands (counted per frame, with the
//   index bytes uploaded and the allocations), with one vertex-Z level and
//   with one level a row;
// - a frame of the fast layer that did not move;
// - the classic layer's setupTiles for the same map, and reading the map.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "FrameAllocations.h"

#include <filesystem>
#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "2d/tilemaps/FastTMXLayer.h"
#include "2d/tilemaps/TMXLayer.h"
#include "2d/tilemaps/TMXMapInfo.h"
#include "BenchStage.h"
#include "TMXWriter.h"
#include "base/AutoreleasePool.h"
#include "platform/Image.h"
#include "renderer/Renderer.h"

namespace {

constexpr int kSide = 128;
constexpr int kCell = 32;

// Reads what the last draw uploaded.
class FastLayer : public fw::experimental::TMXLayer {
public:
    static FastLayer* make(fw::TMXMapInfo* info)
    {
        auto* layer = new FastLayer();
        layer->initWithTilesetInfo(info->getTilesets().at(0), info->getLayers().at(0), info);
        layer->setupTiles();
        return layer;
    }
    size_t indexBytesUploaded() const { return _indexBytesUploaded; }
};

// A director with a view on a headless context, a tileset picture on disk
// and the map's text.
class Stage : public fw::bench::BenchStage {
public:
    explicit Stage(benchmark::State& state) : BenchStage(state, Target::None, Present::Nothing)
    {
        if (!ready()) {
            return;
        }
        _folder = (std::filesystem::temp_directory_path() / "fw_bench_tilemaps").string();
        std::filesystem::create_directories(_folder);
        std::vector<unsigned char> pixels(128 * 32 * 4, 200);
        auto* image = new fw::Image();
        image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 128, 32, 8, true);
        image->saveToFile(_folder + "/tiles.png", false);
        image->release();
    }
    ~Stage()
    {
        if (!ready()) {
            return;
        }
        end();
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

    // Every cell filled, its tile cycling through the tileset's four.
    std::string mapText(const std::string& layerProperties = "",
                        fw::test::TmxEncoding encoding = fw::test::TmxEncoding::Zlib) const
    {
        std::vector<uint32_t> cells(kSide * kSide);
        for (size_t i = 0; i < cells.size(); ++i) {
            cells[i] = 1 + static_cast<uint32_t>(i % 4);
        }
        const std::string layer = "<layer name=\"ground\" width=\"128\" height=\"128\">" + layerProperties +
                                  fw::test::tmxData(cells, kSide, encoding) + "</layer>";
        return fw::test::tmxMap("orthogonal", kSide, kSide, kCell, kCell,
                                fw::test::tmxTileset(1, kCell, kCell, "tiles.png", 128, 32) + layer);
    }
    fw::TMXMapInfo* mapInfo(const std::string& layerProperties = "") const
    {
        return fw::TMXMapInfo::createWithXML(mapText(layerProperties), _folder);
    }

private:
    std::string _folder;
};

// The layer's transform when scrolled `step` cells along its diagonal.
fw::Mat4 scrolledBy(int step)
{
    // Back and forth over the cells the 960 x 640 view does not show.
    const int span = kSide - 30;
    const int t = step % (2 * span);
    const int cells = t < span ? t : 2 * span - t;
    fw::Mat4 m = fw::Mat4::IDENTITY;
    m.m[12] = -static_cast<float>(cells * kCell);
    m.m[13] = -static_cast<float>(cells * kCell);
    return m;
}

void scrollFrames(benchmark::State& state, const std::string& layerProperties)
{
    Stage stage(state);
    if (!stage.ready()) {
        return;
    }
    FastLayer* layer = FastLayer::make(stage.mapInfo(layerProperties));
    fw::Renderer* renderer = fw::Director::getInstance()->getRenderer();
    // The first frame builds the quads and the buffers.
    layer->draw(renderer, scrolledBy(0), fw::Node::FLAGS_TRANSFORM_DIRTY);
    renderer->clean();

    int step = 1;
    size_t bytes = 0;
    size_t commands = 0;
    const long allocationsBefore = fw::bench::allocationCount();
    for (auto _ : state) {
        layer->draw(renderer, scrolledBy(step++), fw::Node::FLAGS_TRANSFORM_DIRTY);
        bytes += layer->indexBytesUploaded();
        commands += renderer->getRenderQueue(0).size();
        renderer->clean();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["index_bytes_per_frame"] = benchmark::Counter(static_cast<double>(bytes) / frames);
    state.counters["commands_per_frame"] = benchmark::Counter(static_cast<double>(commands) / frames);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(fw::bench::allocationCount() - allocationsBefore) / frames);
    layer->release();
}

void BM_FastLayerScrolledOneCellAFrame(benchmark::State& state)
{
    scrollFrames(state, "");
}
BENCHMARK(BM_FastLayerScrolledOneCellAFrame)->Unit(benchmark::kMicrosecond);

// Depth-sorted rows: one vertex-Z level, and one command, a visible row.
void BM_FastLayerScrolledWithARowALevel(benchmark::State& state)
{
    scrollFrames(state, "<properties><property name=\"fw_vertexz\" value=\"automatic\"/></properties>");
}
BENCHMARK(BM_FastLayerScrolledWithARowALevel)->Unit(benchmark::kMicrosecond);

// A frame in which nothing moved: no cull, no upload, the same commands.
void BM_FastLayerStillFrame(benchmark::State& state)
{
    Stage stage(state);
    if (!stage.ready()) {
        return;
    }
    FastLayer* layer = FastLayer::make(stage.mapInfo());
    fw::Renderer* renderer = fw::Director::getInstance()->getRenderer();
    layer->draw(renderer, scrolledBy(3), fw::Node::FLAGS_TRANSFORM_DIRTY);
    renderer->clean();
    fw::bench::runFramesCountingAllocations(state, [layer, renderer] {
        layer->draw(renderer, scrolledBy(3), 0);
        renderer->clean();
    });
    layer->release();
}
BENCHMARK(BM_FastLayerStillFrame)->Unit(benchmark::kMicrosecond);

// The classic layer writing the 16,384 quads of its batch.
void BM_ClassicLayerSetupTiles(benchmark::State& state)
{
    Stage stage(state);
    if (!stage.ready()) {
        return;
    }
    fw::TMXMapInfo* info = stage.mapInfo();
    info->retain();
    for (auto _ : state) {
        state.PauseTiming();
        fw::TMXLayer* layer = fw::TMXLayer::create(info->getTilesets().at(0), info->getLayers().at(0), info);
        layer->retain();
        state.ResumeTiming();
        layer->setupTiles();
        state.PauseTiming();
        layer->release();
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
    info->release();
}
BENCHMARK(BM_ClassicLayerSetupTiles)->Unit(benchmark::kMillisecond);

// Reading the map text: the XML and the cells as CSV (0) or as Base64 text
// of a zlib stream (1).
void BM_ReadMap(benchmark::State& state)
{
    Stage stage(state);
    if (!stage.ready()) {
        return;
    }
    const std::string text =
        stage.mapText("", state.range(0) == 0 ? fw::test::TmxEncoding::Csv : fw::test::TmxEncoding::Zlib);
    for (auto _ : state) {
        fw::TMXMapInfo* info = fw::TMXMapInfo::createWithXML(text, "");
        benchmark::DoNotOptimize(info);
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
    state.counters["text_bytes"] = benchmark::Counter(static_cast<double>(text.size()));
}
BENCHMARK(BM_ReadMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
