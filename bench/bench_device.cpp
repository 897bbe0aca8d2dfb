// System-font text: drawing a 200-character label wrapped in a fixed-width
// box, as a label does each time its text changes.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/Device.h"
#include "platform/FontDefinition.h"

namespace {

std::string label200()
{
    const std::string words = "the quick brown fox jumps over the lazy dog and keeps running ";
    std::string text;
    // The phrase is 62 characters long, so the loop stops at 248 after four copies, and the resize
    // then cuts the text to exactly 200, ending in "brow".
    while (text.size() < 200) {
        text += words;
    }
    text.resize(200);
    return text;
}

void BM_TextureDataForWrappedLabel(benchmark::State& state)
{
    const std::string text = label200();
    fw::FontDefinition def;
    def._fontName = "DejaVu Sans";
    def._fontSize = 20;
    def._dimensions = fw::Size(300, 0);
    def._enableWrap = true;
    // The argument is 0 or 1 and changes only this flag; the stroke size is set in both runs.
    def._stroke._strokeEnabled = state.range(0) != 0;
    def._stroke._strokeSize = 2.0f;
    int width = 0;
    int height = 0;
    bool premultiplied = false;
    for (auto _ : state) {
        fw::Data data = fw::Device::getTextureDataForText(text.c_str(), def, 0x33, width, height, premultiplied);
        // The data is local to the iteration, so its destruction is timed with the drawing.
        benchmark::DoNotOptimize(data.getBytes());
    }
    // These are the out parameters as the last iteration left them.
    state.counters["width"] = width;
    state.counters["height"] = height;
}
BENCHMARK(BM_TextureDataForWrappedLabel)->ArgName("stroke")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
