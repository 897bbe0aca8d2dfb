// Labels on a headless GL context: laying out a 2,000-character wrapped
// paragraph of mixed Latin and CJK text (its glyphs already in the atlas),
// and a frame in which the label did not change: no layout runs, no quad is
// written or uploaded, and nothing is allocated (draw calls counted:
// the outline pass and the text pass).
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <string>

#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "2d/text/Label.h"
#include "AllocationCounter.h"
#include "BenchStage.h"

namespace {

const char* const kFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Both counters are raised by the __wrap_ functions at the end of the file, for calls from
// anywhere in the program, and are set to zero just before the timed loop.
long g_bufferUploads = 0;
long g_draws = 0;

class CountingLabel : public fw::Label {
public:
    // Counts each layout and then hands over to the base class, so the label still behaves as
    // usual.
    void updateContent() override
    {
        ++layouts;
        Label::updateContent();
    }
    long layouts = 0;
};

// A running scene to put labels in.
class Stage : public fw::bench::BenchStage {
public:
    explicit Stage(benchmark::State& state) : BenchStage(state, Target::None, Present::Nothing)
    {
        // Without a usable stage no scene is made and the pointer stays null, so a benchmark must
        // test ready() before it touches scene.
        if (!ready()) {
            return;
        }
        scene = fw::Scene::create();
        fw::Director::getInstance()->runWithScene(scene);
    }
    fw::Scene* scene = nullptr;
};

// 2,000 characters: Latin words and runs of CJK ideographs.
std::string mixedParagraph(char variant)
{
    // Adds whole words in turn until at least 1,999 characters are reached. One round of the six
    // is 28 characters. The variant at the end gives texts that differ only in their last
    // character.
    std::string text;
    const std::string words[] = {"label ", "layout ", "wraps ", "text ", "\xE4\xB8\xAD\xE6\x96\x87", "\xE5\xAD\x97 "};
    int characters = 0;
    for (int i = 0; characters < 1999; ++i) {
        const std::string& word = words[i % 6];
        text += word;
        // Counts characters, not bytes. A first byte with the high bit set marks a CJK word at
        // three bytes per ideograph; the four-byte word with a trailing space gives 4 / 3 = 1,
        // plus 1 for the space, so 2.
        characters += word[0] & 0x80 ? static_cast<int>(word.size() / 3) + (word.back() == ' ' ? 1 : 0)
                                     : static_cast<int>(word.size());
    }
    return text + variant;
}

void BM_LayoutMixedParagraph(benchmark::State& state)
{
    Stage stage(state);
    if (!stage.ready()) {
        return;
    }
    fw::Label* label = fw::Label::createWithTTF(mixedParagraph('a'), kFont, 24, fw::Size(600, 0));
    label->getContentSize(); // renders the glyphs once
    const std::string texts[] = {mixedParagraph('b'), mixedParagraph('c')};
    int i = 0;
    for (auto _ : state) {
        // Alternates the two texts, so each call brings a string unlike the one before it, the
        // first included, as the label starts with variant 'a'.
        label->setString(texts[i++ & 1]);
        // Asking for the size makes the label lay out its new text inside the timed loop, without
        // drawing a frame.
        benchmark::DoNotOptimize(label->getContentSize());
    }
    state.counters["lines"] = label->getStringNumLines();
}
BENCHMARK(BM_LayoutMixedParagraph)->Unit(benchmark::kMicrosecond);

void BM_UnchangedLabelFrame(benchmark::State& state)
{
    Stage stage(state);
    if (!stage.ready()) {
        return;
    }
    auto* label = new CountingLabel();
    label->autorelease();
    label->setTTFConfig([] {
        fw::TTFConfig config;
        config.fontFilePath = kFont;
        config.fontSize = 24;
        // The outline gives the label its second draw pass.
        config.outlineSize = 1;
        return config;
    }());
    label->setDimensions(600, 0);
    label->setString(mixedParagraph('a'));
    label->setPosition(480, 320);
    stage.scene->addChild(label);
    fw::Director* director = fw::Director::getInstance();
    // The first layout, glyph rendering and uploads happen in these frames. The counters are reset
    // only afterwards, so they show the steady state alone.
    for (int warmUp = 0; warmUp < 5; ++warmUp) {
        director->mainLoop();
    }
    label->layouts = 0;
    g_bufferUploads = 0;
    g_draws = 0;
    const long before = fw::bench::allocationCount();
    for (auto _ : state) {
        director->mainLoop();
    }
    // The iteration count is known only once the loop has ended, so the averages are worked out
    // here.
    const double frames = static_cast<double>(state.iterations());
    state.counters["layouts_per_frame"] = static_cast<double>(label->layouts) / frames;
    state.counters["quad_uploads_per_frame"] = static_cast<double>(g_bufferUploads) / frames;
    state.counters["draws_per_frame"] = static_cast<double>(g_draws) / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(fw::bench::allocationCount() - before) / frames;
}
BENCHMARK(BM_UnchangedLabelFrame)->Unit(benchmark::kMicrosecond);

} // namespace

extern "C" {

// The __real_ and __wrap_ names belong to the GNU linker's --wrap option, which sends calls of
// glBufferSubData to the wrapper and leaves the library's function under the __real_ name. C
// linkage keeps the names unmangled, as the linker must match them exactly.
void __real_glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data);
void __wrap_glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    ++g_bufferUploads;
    __real_glBufferSubData(target, offset, size, data);
}

void __real_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
// Only indexed draws pass through here, so a glDrawArrays call would not show in the count.
void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    ++g_draws;
    __real_glDrawElements(mode, count, type, indices);
}
}

BENCHMARK_MAIN();
