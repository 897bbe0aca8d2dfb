// Rich text on a headless GL context: one formatting pass over 200 text
// elements wrapped at 400 points; reading 5 KB of markup into elements and
// formatting what it gave; and a 60-frame opacity fade of that rich text in
// a running scene (time per whole fade, passes and allocations per frame),
// and a frame of it unchanged.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <string>

#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "AllocationCounter.h"
#include "BenchStage.h"
#include "ui/richtext/RichText.h"

namespace {

using fw::ui::RichElementText;
using fw::ui::RichText;

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

constexpr int kElements = 200;
constexpr int kFadeFrames = 60;

long g_draws = 0;

class Stage : public fw::bench::BenchStage {
public:
    explicit Stage(benchmark::State& state) : BenchStage(state, Target::Colour, Present::Nothing)
    {
        if (!ready()) {
            return;
        }
        scene = fw::Scene::create();
        fw::Director::getInstance()->runWithScene(scene);
    }
    fw::Scene* scene = nullptr;
};

// Counts the formatting passes that rebuilt the renderers.
class CountingRichText : public RichText {
public:
    static CountingRichText* create()
    {
        auto* richText = new CountingRichText();
        richText->init();
        richText->autorelease();
        return richText;
    }
    void formatIfDirty()
    {
        if (isFormatDirty()) {
            ++passes;
        }
        formatText();
    }
    long passes = 0;

protected:
    void adaptRenderers() override { formatIfDirty(); }
};

// About 5 KB of markup: sentences with bold, italic, coloured, sized and
// linked words and a line break every few sentences.
std::string markup()
{
    std::string text;
    for (int i = 0; text.size() < 5000; ++i) {
        text += "The <b>quick</b> brown <i>fox</i> jumps over the <font color=\"#ff8800\" size=\"16\">lazy</font> "
                "dog, <a href=\"https://example.com/" +
                std::to_string(i) + "\">link " + std::to_string(i) + "</a>. ";
        if (i % 4 == 3) {
            text += "<br/>";
        }
    }
    return text;
}

fw::ValueMap fontDefaults()
{
    return {{RichText::KEY_FONT_FACE, fw::Value(kFont)}, {RichText::KEY_FONT_SIZE, fw::Value(14.0f)}};
}

// The 5 KB markup on the stage, drawn for a few frames so that its glyphs
// and renderers are settled, with the counters started afresh.
CountingRichText* showSettled(Stage& stage)
{
    CountingRichText* richText = CountingRichText::create();
    richText->initWithXML(markup(), fontDefaults());
    richText->setMaxLineWidth(600);
    richText->setPosition(480, 320);
    stage.scene->addChild(richText);
    for (int warmUp = 0; warmUp < 3; ++warmUp) {
        fw::Director::getInstance()->mainLoop();
    }
    richText->passes = 0;
    g_draws = 0;
    return richText;
}

void countPerFrame(benchmark::State& state, const CountingRichText& richText, long allocationsBefore, double frames)
{
    state.counters["passes_per_frame"] = static_cast<double>(richText.passes) / frames;
    state.counters["draws_per_frame"] = static_cast<double>(g_draws) / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(fw::bench::allocationCount() - allocationsBefore) / frames;
}

// The settled markup on a fresh stage: each(richText, director) runs once an
// iteration, framesPerIteration frames, and the counters are per frame.
template <typename Iteration>
void runSettled(benchmark::State& state, int framesPerIteration, Iteration each)
{
    Stage stage(state);
    if (!stage.ready()) {
        return;
    }
    CountingRichText* richText = showSettled(stage);
    fw::Director* director = fw::Director::getInstance();
    const long before = fw::bench::allocationCount();
    for (auto _ : state) {
        each(richText, director);
    }
    countPerFrame(state, *richText, before, static_cast<double>(state.iterations()) * framesPerIteration);
}

// Formats the text again and again, flipping its alignment each time so that
// every pass has work to do; then lets it go.
void formatEachAlignment(benchmark::State& state, RichText* richText)
{
    bool right = false;
    for (auto _ : state) {
        right = !right;
        richText->setAlignment(right ? RichText::HorizontalAlignment::RIGHT : RichText::HorizontalAlignment::LEFT,
                               RichText::VerticalAlignment::TOP);
        richText->formatText();
    }
    state.counters["renderers"] = static_cast<double>(richText->getProtectedChildren().size());
    richText->release();
}

void BM_Format200Elements(benchmark::State& state)
{
    Stage stage(state);
    if (!stage.ready()) {
        return;
    }
    RichText* richText = RichText::create();
    richText->retain();
    for (int i = 0; i < kElements; ++i) {
        richText->pushBackElement(
            RichElementText::create(0, fw::Color3B::WHITE, 255, "element " + std::to_string(i) + " of the run ", kFont,
                                    14, i % 3 == 0 ? static_cast<uint32_t>(RichElementText::FLAG_BOLD) : 0u));
    }
    richText->setMaxLineWidth(400);
    richText->formatText(); // the glyphs reach the atlas once
    formatEachAlignment(state, richText);
}
BENCHMARK(BM_Format200Elements)->Unit(benchmark::kMillisecond);

void BM_ReadMarkup5KB(benchmark::State& state)
{
    Stage stage(state);
    if (!stage.ready()) {
        return;
    }
    const std::string text = markup();
    size_t elements = 0;
    for (auto _ : state) {
        RichText* richText = RichText::createWithXML(text, fontDefaults());
        elements = static_cast<size_t>(richText->getElements().size());
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["elements"] = static_cast<double>(elements);
}
BENCHMARK(BM_ReadMarkup5KB)->Unit(benchmark::kMicrosecond);

void BM_FormatMarkup5KB(benchmark::State& state)
{
    Stage stage(state);
    if (!stage.ready()) {
        return;
    }
    RichText* richText = RichText::createWithXML(markup(), fontDefaults());
    richText->retain();
    richText->setMaxLineWidth(600);
    richText->formatText();
    formatEachAlignment(state, richText);
}
BENCHMARK(BM_FormatMarkup5KB)->Unit(benchmark::kMillisecond);

// The 5 KB markup faded out over 60 frames; one iteration is the whole fade.
void BM_OpacityFade60Frames(benchmark::State& state)
{
    runSettled(state, kFadeFrames, [](CountingRichText* richText, fw::Director* director) {
        for (int frame = 0; frame < kFadeFrames; ++frame) {
            richText->setOpacity(static_cast<uint8_t>(255 - frame * 4));
            director->mainLoop();
        }
    });
}
BENCHMARK(BM_OpacityFade60Frames)->Unit(benchmark::kMillisecond);

// The same rich text in a frame where nothing changed: no pass runs and
// nothing is allocated; what is left is drawing it.
void BM_UnchangedFrame(benchmark::State& state)
{
    runSettled(state, 1, [](CountingRichText*, fw::Director* director) { director->mainLoop(); });
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMillisecond);

} // namespace

extern "C" {

void __real_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    ++g_draws;
    __real_glDrawElements(mode, count, type, indices);
}
}

BENCHMARK_MAIN();
