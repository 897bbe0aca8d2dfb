// A frame of layers on a headless GL context: 200 colour layers and 50
// gradients, each one draw call of four vertices transformed on the CPU, a
// parallax node of three depths moved every frame, and a character-map
// label whose digits change every frame. The steady frame allocates nothing.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <string>

#include "2d/LabelAtlas.h"
#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "2d/menus/LayerColor.h"
#include "2d/nodes/ParallaxNode.h"
#include "BenchStage.h"
#include "BenchTexture.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace {

using fw::bench::BenchStage;

constexpr int kColourLayers = 200;
constexpr int kGradients = 50;

// Ten 8 x 16 opaque items in a row.
fw::Texture2D* digitMap()
{
    return fw::bench::solidTexture(80, 16, 255, true);
}

// Builds the whole scene first, then times frames in which only the parallax position and the
// score's digits are changed.
void BM_LayersFrame(benchmark::State& state)
{
    BenchStage stage(state, BenchStage::Target::Colour);
    if (!stage.ready()) {
        return;
    }
    fw::Director* director = fw::Director::getInstance();
    fw::Scene* scene = fw::Scene::create();
    for (int i = 0; i < kColourLayers; ++i) {
        auto* layer = fw::LayerColor::create(fw::Color4B(static_cast<uint8_t>(i), 80, 160, 128), 40.0f, 30.0f);
        // Twenty layers to a row, 45 apart, with rows 40 apart: layer 27 is in column 7 of row 1,
        // at (315, 40).
        layer->setPosition(static_cast<float>(i % 20) * 45.0f, static_cast<float>(i / 20) * 40.0f);
        scene->addChild(layer);
    }
    for (int i = 0; i < kGradients; ++i) {
        // The direction cycles through (1, -1), (1, 0) and (1, 1), so the gradients are not all
        // alike.
        auto* layer = fw::LayerGradient::create(fw::Color4B(255, 0, 0, 255), fw::Color4B(0, 0, 255, 128),
                                                fw::Vec2(1.0f, static_cast<float>(i % 3) - 1.0f));
        layer->changeWidthAndHeight(60.0f, 60.0f);
        // Ten to a row, starting at y = 420, above the last row of colour layers at 360. Gradient
        // 34 is at (360, 540).
        layer->setPosition(static_cast<float>(i % 10) * 90.0f, 420.0f + static_cast<float>(i / 10) * 40.0f);
        scene->addChild(layer);
    }
    fw::ParallaxNode* land = fw::ParallaxNode::create();
    // Each ratio sets both a strip's horizontal speed and its height, at y = 25, 50 and 100. A
    // vertical ratio of 0 keeps the strips from moving up or down.
    const float ratios[3] = {0.25f, 0.5f, 1.0f};
    for (float ratio : ratios) {
        land->addChild(fw::LayerColor::create(fw::Color4B(60, 120, 60, 255), 2000.0f, 50.0f), 0, fw::Vec2(ratio, 0.0f),
                       fw::Vec2(0.0f, ratio * 100.0f));
    }
    scene->addChild(land);
    fw::LabelAtlas* score = fw::LabelAtlas::create();
    // The map starts at '0', so a digit's value is also its place in the row of items.
    score->initWithString("000000", digitMap(), 8, 16, '0');
    scene->addChild(score);

    director->runWithScene(scene);
    // Two frames run before the allocation count is read, which keeps first-frame work out of the
    // result.
    director->mainLoop();
    director->mainLoop();

    std::string digits = "000000";
    long frame = 0;
    uint64_t batches = 0;
    const long allocationsBefore = fw::bench::allocationCount();
    for (auto _ : state) {
        ++frame;
        // The offset runs from 0 to -999 and then starts again, so it stays bounded however many
        // frames the library asks for.
        land->setPosition(-static_cast<float>(frame % 1000), 0.0f);
        for (size_t i = 0; i < digits.size(); ++i) {
            // Each place is one ahead of the place to its left, wrapping after 9: frame 7 shows
            // 789012. Every digit changes on every frame, and overwriting characters in place
            // needs no new memory.
            digits[i] = static_cast<char>('0' + (frame + static_cast<long>(i)) % 10);
        }
        score->setString(digits);
        director->mainLoop();
        // The renderer's count is read after each frame and added up, so the report covers all the
        // timed frames and not just the last.
        batches += director->getRenderer()->getDrawnBatches();
    }
    fw::bench::reportFrameCounters(state, allocationsBefore, batches);
}
BENCHMARK(BM_LayersFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
