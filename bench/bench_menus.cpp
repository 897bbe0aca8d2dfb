// Menus on a headless GL context. A frame of a menu of 40 font items beside
// an attached text field whose cursor blinks: the steady frame allocates
// nothing. And a finger moving over a grid of 40 image items: each move hit
// tests the items through the camera until one is under the finger, then
// swaps the selection.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <string>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "2d/menus/Menu.h"
#include "2d/menus/MenuItem.h"
#include "2d/text/TextFieldTTF.h"
#include "BenchStage.h"
#include "BenchTexture.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace {

using fw::bench::BenchStage;

constexpr int kItems = 40;

// An opaque 60 x 30 button face.
fw::Texture2D* buttonFace()
{
    return fw::bench::solidTexture(60, 30, 200, true);
}

void BM_MenuAndTextFieldFrame(benchmark::State& state)
{
    BenchStage stage(state, BenchStage::Target::Colour);
    if (!stage.ready()) {
        return;
    }
    fw::Director* director = fw::Director::getInstance();
    fw::Scene* scene = fw::Scene::create();
    fw::Vector<fw::MenuItem*> items;
    for (int i = 0; i < kItems; ++i) {
        fw::MenuItemFont::setFontSize(18);
        items.pushBack(fw::MenuItemFont::create("Item " + std::to_string(i)));
    }
    fw::Menu* menu = fw::Menu::createWithArray(items);
    menu->alignItemsInColumnsWithArray(fw::ValueVector(kItems / 4, fw::Value(4)));
    scene->addChild(menu);
    fw::TextFieldTTF* field = fw::TextFieldTTF::create("Name", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 24);
    field->setPosition(480, 600);
    field->setCursorEnabled(true);
    scene->addChild(field);
    director->runWithScene(scene);
    field->attachWithIME();
    field->appendText("Player one");
    // Two seconds of frames: every letter and the cursor's states made once.
    for (int i = 0; i < 120; ++i) {
        director->mainLoop();
    }

    uint64_t batches = 0;
    const long allocationsBefore = fw::bench::allocationCount();
    for (auto _ : state) {
        director->mainLoop();
        batches += director->getRenderer()->getDrawnBatches();
    }
    fw::bench::reportFrameCounters(state, allocationsBefore, batches);
    field->detachWithIME();
}
BENCHMARK(BM_MenuAndTextFieldFrame)->Unit(benchmark::kMicrosecond);

void BM_MenuTouchMove(benchmark::State& state)
{
    BenchStage stage(state, BenchStage::Target::Colour);
    if (!stage.ready()) {
        return;
    }
    fw::Director* director = fw::Director::getInstance();
    fw::Scene* scene = fw::Scene::create();
    fw::Texture2D* face = buttonFace();
    fw::Vector<fw::MenuItem*> items;
    for (int i = 0; i < kItems; ++i) {
        items.pushBack(
            fw::MenuItemSprite::create(fw::Sprite::createWithTexture(face), fw::Sprite::createWithTexture(face)));
    }
    fw::Menu* menu = fw::Menu::createWithArray(items);
    menu->alignItemsInColumnsWithArray(fw::ValueVector(kItems / 8, fw::Value(8)));
    scene->addChild(menu);
    director->runWithScene(scene);
    director->mainLoop();

    // The first and the last item: the walk finds one at once, the other
    // after every item before it.
    const fw::Vec2 first = items.front()->convertToWorldSpace(fw::Vec2(30, 15));
    const fw::Vec2 last = items.back()->convertToWorldSpace(fw::Vec2(30, 15));
    const float height = director->getWinSize().height;
    fw::Touch finger;
    fw::EventTouch event;
    event.setTouches({&finger});
    auto send = [&](fw::EventTouch::EventCode code, const fw::Vec2& at) {
        finger.setTouchInfo(0, at.x, height - at.y);
        event.setEventCode(code);
        director->getEventDispatcher()->dispatchEvent(&event);
    };
    send(fw::EventTouch::EventCode::BEGAN, first);

    long moves = 0;
    const long allocationsBefore = fw::bench::allocationCount();
    for (auto _ : state) {
        send(fw::EventTouch::EventCode::MOVED, (++moves % 2) ? last : first);
    }
    state.counters["allocs_per_move"] =
        static_cast<double>(fw::bench::allocationCount() - allocationsBefore) / static_cast<double>(moves);
    send(fw::EventTouch::EventCode::CANCELLED, first);
}
BENCHMARK(BM_MenuTouchMove)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
