/*
 * Drives the asset manager's events and their listener through the director's real dispatcher,
 * without building a manager. The fixture's send() dispatches an event under the name derived from
 * a manager's address, and callbacks registered by listen() append what they receive to one shared
 * list, which the tests then check in order. Listeners have to be registered before anything is
 * sent, and the checks run straight after sending, with no frames pumped in between.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "base/EventCustom.h"
#include "extensions/assets-manager/EventAssetsManagerEx.h"
#include "extensions/assets-manager/EventListenerAssetsManagerEx.h"

namespace fw::extension {
namespace {

// The events name a manager only by its address and never look at it, so
// two plain objects stand in for two managers.
struct Managers {
    // Two separate members have different addresses, and that difference is all the event names
    // depend on.
    char one = 0;
    char two = 0;
    AssetsManagerEx* a() { return reinterpret_cast<AssetsManagerEx*>(&one); }
    AssetsManagerEx* b() { return reinterpret_cast<AssetsManagerEx*>(&two); }
};

// Holds copies of the event's values, because send() keeps the event itself on its stack and it is
// gone once send() returns.
struct Heard {
    std::string by;
    EventAssetsManagerEx::EventCode code;
    std::string assetId;
};

class HotUpdateEventTest : public ::testing::Test {
protected:
    // Without a GL view the director's dispatcher starts disabled.
    void SetUp() override
    {
        wasEnabled = dispatcher->isEnabled();
        dispatcher->setEnabled(true);
    }
    void TearDown() override
    {
        // The callbacks capture this fixture while the dispatcher belongs to the director and
        // outlives it, so a listener left behind would later write into a destroyed object.
        for (EventListener* listener : added) {
            dispatcher->removeEventListener(listener);
        }
        dispatcher->setEnabled(wasEnabled);
    }

    EventListenerAssetsManagerEx* listen(AssetsManagerEx* manager, const std::string& by)
    {
        // The label is captured by value, so a clone that carries the same callback reports under
        // the same label.
        auto* listener = EventListenerAssetsManagerEx::create(manager, [this, by](EventAssetsManagerEx* event) {
            heard.push_back({by, event->getEventCode(), event->getAssetId()});
        });
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
        added.push_back(listener);
        return listener;
    }
    void send(AssetsManagerEx* manager, EventAssetsManagerEx::EventCode code, const std::string& assetId = "")
    {
        EventAssetsManagerEx event(EventAssetsManagerEx::eventNameFor(manager), manager, code, 0, 0, 0, assetId);
        dispatcher->dispatchEvent(&event);
    }

    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    bool wasEnabled = false;
    // Every listener that TearDown must remove; one registered without listen() has to be added by
    // hand.
    std::vector<EventListener*> added;
    std::vector<Heard> heard;
    Managers managers;
};

TEST_F(HotUpdateEventTest, TheEventNameIsTheFixedTextAndTheManagersAddress)
{
    // The fixed text takes 20 characters and a 64-bit address in 0x form at most 18, so 64 bytes
    // leave ample room.
    char expected[64];
    std::snprintf(expected, sizeof expected, "__fw_assets_manager_%p", static_cast<void*>(managers.a()));
    EXPECT_EQ(EventAssetsManagerEx::eventNameFor(managers.a()), expected);
    EXPECT_NE(EventAssetsManagerEx::eventNameFor(managers.a()), EventAssetsManagerEx::eventNameFor(managers.b()));
}

TEST_F(HotUpdateEventTest, AListenerAndItsCloneHearOnlyTheirOwnManager)
{
    using Code = EventAssetsManagerEx::EventCode;
    EventListenerAssetsManagerEx* first = listen(managers.a(), "a");
    auto* copy = first->clone();
    ASSERT_NE(copy, nullptr);
    dispatcher->addEventListenerWithFixedPriority(copy, 2);
    added.push_back(copy);
    listen(managers.b(), "b");

    send(managers.a(), Code::UPDATE_AVAILABLE);
    send(managers.b(), Code::PROGRESS, "@manifest");
    // Another kind of event under a manager's name is not one of its reports.
    EventCustom stranger(EventAssetsManagerEx::eventNameFor(managers.a()));
    dispatcher->dispatchEvent(&stranger);

    // The first send is heard by the listener and its clone, the second by b's listener alone and
    // the stranger by nobody: 2 + 1 + 0 = 3. Asserted, since the indexing below depends on it.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].by, "a");
    EXPECT_EQ(heard[0].code, Code::UPDATE_AVAILABLE);
    EXPECT_EQ(heard[1].by, "a");
    EXPECT_EQ(heard[1].code, Code::UPDATE_AVAILABLE);
    EXPECT_EQ(heard[2].by, "b");
    EXPECT_EQ(heard[2].code, Code::PROGRESS);
    EXPECT_EQ(heard[2].assetId, "@manifest");
}

TEST_F(HotUpdateEventTest, AListenerNeedsAManagerAndACallback)
{
    auto callback = [](EventAssetsManagerEx*) {};
    EXPECT_TRUE(EventListenerAssetsManagerEx::create(managers.a(), callback)->checkAvailable());
    // The result is dereferenced at once, so this counts on create() returning an object even for
    // missing arguments, with checkAvailable() giving the refusal.
    EXPECT_FALSE(EventListenerAssetsManagerEx::create(nullptr, callback)->checkAvailable());
    EXPECT_FALSE(EventListenerAssetsManagerEx::create(managers.a(), nullptr)->checkAvailable());
}

TEST_F(HotUpdateEventTest, AnEventCarriesWhatTheManagerGaveIt)
{
    using Code = EventAssetsManagerEx::EventCode;
    // The percentages differ, so mixing them up would show, and both 42.5 and 12.5 are exact in
    // binary, which allows plain equality. The total exceeds the 32-bit integer range.
    EventAssetsManagerEx event("name", managers.a(), Code::FILE_FAILED, 42.5f, 1e10, 12.5f, "res/a.png", "size not eq",
                               EventAssetsManagerEx::SIZE_MISMATCH, EventAssetsManagerEx::SIZE_MISMATCH);
    EXPECT_EQ(event.getEventName(), "name");
    EXPECT_EQ(event.getAssetsManagerEx(), managers.a());
    EXPECT_EQ(event.getEventCode(), Code::FILE_FAILED);
    // Pins the numeric value too, so reordering the enumerators fails here.
    EXPECT_EQ(static_cast<int>(event.getEventCode()), 7);
    EXPECT_EQ(event.getPercent(), 42.5f);
    EXPECT_EQ(event.getTotalSize(), 1e10);
    EXPECT_EQ(event.getPercentByFile(), 12.5f);
    EXPECT_EQ(event.getAssetId(), "res/a.png");
    EXPECT_EQ(event.getMessage(), "size not eq");
    EXPECT_EQ(event.getCURLECode(), -100);
    EXPECT_EQ(event.getCURLMCode(), -100);
    EXPECT_EQ(EventAssetsManagerEx::MD5_MISMATCH, -101);
}

} // namespace
} // namespace fw::extension
