// A frame of a 500-widget tree on a headless context with an 8-bit stencil:
// ten clipping layouts side by side (stencil and scissor in turn), each
// holding a clipping layout of the other kind with 48 layouts on solid and
// gradient backgrounds and ten nine-slice sprites. One column moves every
// frame, so its clipping rectangles are worked out again. The steady frame
// allocates nothing.
//
// A scroll view of 1000 child widgets flinging, an update at a time, with
// its scroll bar shown; the motion allocates nothing either.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <vector>

#include "2d/Scene.h"
#include "2d/SpriteFrame.h"
#include "2d/core/Director.h"
#include "BenchStage.h"
#include "BenchTexture.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "ui/Layout.h"
#include "ui/Scale9Sprite.h"
#include "ui/scrollviews/ScrollView.h"

namespace {

using fw::ui::Layout;

constexpr int kColumns = 10;
constexpr int kRowsPerColumn = 48;
constexpr int kSlicedPerColumn = 10;

// A 24 x 24 opaque picture with a darker border.
fw::Texture2D* framePicture()
{
    std::vector<unsigned char> rgba(24 * 24 * 4, 255);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            if (x < 4 || y < 4 || x >= 20 || y >= 20) {
                rgba[(y * 24 + x) * 4] = 80;
            }
        }
    }
    return fw::bench::textureFromPixels(rgba, 24, 24, true);
}

Layout* clipping(Layout::ClippingType type, float x, float y, float width, float height)
{
    Layout* layout = Layout::create();
    layout->setPosition(x, y);
    layout->setContentSize(fw::Size(width, height));
    layout->setClippingType(type);
    layout->setClippingEnabled(true);
    return layout;
}

void BM_WidgetTreeFrame(benchmark::State& state)
{
    fw::bench::BenchStage stage(state, fw::bench::BenchStage::Target::ColourAndStencil);
    if (!stage.ready()) {
        return;
    }
    fw::Director* director = fw::Director::getInstance();
    fw::Scene* scene = fw::Scene::create();
    fw::Texture2D* picture = framePicture();
    std::vector<Layout*> columns;
    int widgets = 0;
    for (int c = 0; c < kColumns; ++c) {
        const bool stencil = c % 2 == 0;
        Layout* column = clipping(stencil ? Layout::ClippingType::STENCIL : Layout::ClippingType::SCISSOR,
                                  static_cast<float>(c) * 96.0f, 10.0f, 90.0f, 600.0f);
        Layout* inner = clipping(stencil ? Layout::ClippingType::SCISSOR : Layout::ClippingType::STENCIL, 5.0f, 20.0f,
                                 80.0f, 560.0f);
        column->addChild(inner);
        widgets += 2;
        for (int r = 0; r < kRowsPerColumn; ++r) {
            Layout* row = Layout::create();
            row->setContentSize(fw::Size(70.0f, 10.0f));
            row->setPosition(5.0f, static_cast<float>(r) * 12.0f);
            const bool solid = r % 2 == 0;
            row->setBackGroundColorType(solid ? Layout::BackGroundColorType::SOLID
                                              : Layout::BackGroundColorType::GRADIENT);
            row->setBackGroundColor(fw::Color3B(static_cast<uint8_t>(r * 5), 90, 160));
            row->setBackGroundColor(fw::Color3B(200, 40, 40), fw::Color3B(40, 40, 200));
            inner->addChild(row);
            ++widgets;
        }
        for (int s = 0; s < kSlicedPerColumn; ++s) {
            auto* sliced = fw::ui::Scale9Sprite::createWithSpriteFrame(
                fw::SpriteFrame::createWithTexture(picture, fw::Rect(0, 0, 24, 24)), fw::Rect(4, 4, 16, 16));
            sliced->setPreferredSize(fw::Size(60.0f, 30.0f));
            sliced->setPosition(40.0f, 20.0f + static_cast<float>(s) * 55.0f);
            inner->addChild(sliced, 1);
        }
        scene->addChild(column);
        columns.push_back(column);
    }
    state.counters["widgets"] = widgets;

    director->runWithScene(scene);
    director->mainLoop();
    director->mainLoop();

    long frame = 0;
    uint64_t batches = 0;
    const long allocationsBefore = fw::bench::allocationCount();
    for (auto _ : state) {
        ++frame;
        Layout* moving = columns[static_cast<size_t>(frame % kColumns)];
        moving->setPositionY(10.0f + static_cast<float>(frame % 7));
        director->mainLoop();
        batches += director->getRenderer()->getDrawnBatches();
    }
    fw::bench::reportFrameCounters(state, allocationsBefore, batches);
}
BENCHMARK(BM_WidgetTreeFrame)->Unit(benchmark::kMicrosecond);

constexpr int kScrollChildren = 1000;
constexpr int kFlingFrames = 300;

// Each iteration is one fling of 300 frames of 1/60 s, alternately down and
// up a 1000-row container; the counters are per update.
void BM_ScrollViewFling(benchmark::State& state)
{
    fw::bench::BenchStage stage(state, fw::bench::BenchStage::Target::Colour);
    if (!stage.ready()) {
        return;
    }
    fw::ui::ScrollView* view = fw::ui::ScrollView::create();
    view->setContentSize(fw::Size(300.0f, 600.0f));
    view->setInnerContainerSize(fw::Size(300.0f, 30.0f * kScrollChildren));
    view->setScrollBarEnabled(true);
    view->setBounceEnabled(true);
    for (int i = 0; i < kScrollChildren; ++i) {
        fw::ui::Widget* row = fw::ui::Widget::create();
        row->setContentSize(fw::Size(280.0f, 28.0f));
        row->setPosition(fw::Vec2(150.0f, 30.0f * static_cast<float>(i) + 15.0f));
        view->addChild(row);
    }
    fw::Scene* scene = fw::Scene::create();
    scene->addChild(view);
    fw::Director* director = fw::Director::getInstance();
    director->runWithScene(scene);
    director->mainLoop();

    constexpr float kFrame = 1.0f / 60.0f;
    bool down = true;
    const long allocationsBefore = fw::bench::allocationCount();
    for (auto _ : state) {
        // 5 s: still moving at the last of the 300 frames.
        if (down) {
            view->scrollToBottom(5.0f, true);
        } else {
            view->scrollToTop(5.0f, true);
        }
        down = !down;
        for (int frame = 0; frame < kFlingFrames; ++frame) {
            view->update(kFrame);
        }
    }
    const double updates = static_cast<double>(state.iterations()) * kFlingFrames;
    state.counters["allocs_per_update"] =
        static_cast<double>(fw::bench::allocationCount() - allocationsBefore) / updates;
    // Seconds of CPU per update, shown with an SI prefix ("221n").
    state.counters["s_per_update"] =
        benchmark::Counter(updates, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScrollViewFling)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
