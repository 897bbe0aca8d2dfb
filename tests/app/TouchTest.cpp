// The GL view's touch entry: fingers get slots, touches carry view
// coordinates, and each call dispatches one touch event.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "2d/core/EventDispatcher.h"
#include "AppTestSupport.h"
#include "base/EventListenerTouch.h"
#include "base/EventTouch.h"
#include "base/Touch.h"

namespace fw::test {
namespace {

// What one dispatched event carried, copied while it was delivered.
struct Seen {
    // The vectors run in parallel: index i in each of them belongs to the same touch. Values are
    // copied because the view may release a Touch once its event has been dispatched.
    EventTouch::EventCode code;
    std::vector<int> slots;
    std::vector<Vec2> points;
    std::vector<float> forces;
    std::vector<float> maxForces;
};

// Records every touch event that reaches a listener, so the tests can compare what went into the
// view with what was dispatched. The helpers call the GL view's entry points directly with made-up
// finger ids.
class TouchEntry : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (!app) {
            return;
        }
        listener = EventListenerTouchAllAtOnce::create();
        // Builds one callback per phase. The inner lambda copies the code, because the parameter
        // is gone by the time an event arrives.
        const auto record = [this](EventTouch::EventCode code) {
            return [this, code](const std::vector<Touch*>& touches, Event*) {
                Seen seen{code, {}, {}, {}, {}};
                for (Touch* touch : touches) {
                    seen.slots.push_back(touch->getID());
                    seen.points.push_back(touch->getLocationInView());
                    seen.forces.push_back(touch->getCurrentForce());
                    seen.maxForces.push_back(touch->getMaxForce());
                    // Only on request: the extra reference lets a test look at a Touch after the
                    // view has let go of it. TearDown() gives these references back.
                    if (keep) {
                        touch->retain();
                        kept.push_back(touch);
                    }
                }
                events.push_back(seen);
            };
        };
        listener->onTouchesBegan = record(EventTouch::EventCode::BEGAN);
        listener->onTouchesMoved = record(EventTouch::EventCode::MOVED);
        listener->onTouchesEnded = record(EventTouch::EventCode::ENDED);
        listener->onTouchesCancelled = record(EventTouch::EventCode::CANCELLED);
        // Registered by priority and tied to no scene node, so the tests need no scene content to
        // receive events.
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }

    void TearDown() override
    {
        if (app) {
            // The finger table is process-wide: leave it empty for the next test.
            std::vector<intptr_t> ids(down.begin(), down.end());
            // Ids that have already ended or never got a slot may be in the list, since unknown
            // fingers are skipped in a cancel. This has to come before the base teardown, while
            // the view still exists.
            cancel(ids);
            for (Touch* touch : kept) {
                touch->release();
            }
        }
        AppTest::TearDown();
    }

    // Takes any of the entry points with four parameters. Its parameter type also picks the right
    // overload of handleTouchesMove, which has a longer form with forces. The ids come by value
    // because the entry wants a pointer to non-const data.
    void call(void (GLView::*entry)(int, intptr_t[], float[], float[]), std::vector<intptr_t> ids,
              std::vector<float> xs = {}, std::vector<float> ys = {})
    {
        // Pads missing coordinates with zeros, so a test that cares only about ids can leave them
        // out and every array still has one element per id.
        xs.resize(ids.size(), 0.0f);
        ys.resize(ids.size(), 0.0f);
        (glview->*entry)(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }
    void begin(std::vector<intptr_t> ids, std::vector<float> xs = {}, std::vector<float> ys = {})
    {
        // Noted before the call and for every id, accepted or not, so that TearDown() can clear
        // the finger table even if the test stops early.
        down.insert(down.end(), ids.begin(), ids.end());
        call(&GLView::handleTouchesBegin, ids, xs, ys);
    }
    // Leaves the ids in `down`; the cancel in TearDown() then skips them as unknown.
    void end(std::vector<intptr_t> ids, std::vector<float> xs = {}, std::vector<float> ys = {})
    {
        call(&GLView::handleTouchesEnd, ids, xs, ys);
    }
    void cancel(std::vector<intptr_t> ids) { call(&GLView::handleTouchesCancel, ids); }

    EventListenerTouchAllAtOnce* listener = nullptr;
    std::vector<Seen> events;
    std::vector<intptr_t> down;
    bool keep = false;
    std::vector<Touch*> kept;
};

// A slot number is the touch's id as the game sees it. Slots are reused, so finger 1003 gets slot
// 0 again although slot 1 is still taken.
TEST_F(TouchEntry, FingersTakeTheLowestFreeSlots)
{
    begin({1001, 1002});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, EventTouch::EventCode::BEGAN);
    EXPECT_EQ(events[0].slots, (std::vector<int>{0, 1}));

    end({1001});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].code, EventTouch::EventCode::ENDED);
    EXPECT_EQ(events[1].slots, (std::vector<int>{0}));

    begin({1003});
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].slots, (std::vector<int>{0}));

    // The list comes in slot order, not in order of arrival: finger 1003 came last but stands
    // first.
    const std::vector<Touch*> all = glview->getAllTouches();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->getID(), 0);
    EXPECT_EQ(all[1]->getID(), 1);
}

// There are 15 slots, numbered 0 to 14. A finger that finds none free is ignored from then on,
// also in its later moves.
TEST_F(TouchEntry, ASixteenthFingerIsDroppedSilently)
{
    std::vector<intptr_t> fifteen;
    for (intptr_t id = 1; id <= 15; ++id) {
        fifteen.push_back(id);
    }
    begin(fifteen);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].slots.size(), 15u);
    EXPECT_EQ(events[0].slots.back(), 14);

    // No touch in this call was accepted, so no event is dispatched at all, rather than one with
    // an empty list.
    begin({16});
    EXPECT_EQ(events.size(), 1u); // nothing to report
    EXPECT_EQ(glview->getAllTouches().size(), 15u);

    // With a 16th in the same call as a free slot, only the first gets in.
    end({3});
    begin({17, 18});
    ASSERT_EQ(events.size(), 3u);
    // Finger 3 held slot 2, being the third to arrive. Finger 17 takes that slot and 18 finds
    // none.
    EXPECT_EQ(events[2].slots, (std::vector<int>{2}));
    call(&GLView::handleTouchesMove, {18});
    EXPECT_EQ(events.size(), 3u); // the dropped finger is unknown
}

// A repeated Began must not use up a second slot for the same finger, which would leave one of
// them occupied after the finger is lifted.
TEST_F(TouchEntry, ABeganEntryForAFingerAlreadyDownCreatesNothing)
{
    begin({7});
    begin({7});
    EXPECT_EQ(events.size(), 1u);
    begin({7, 8});
    ASSERT_EQ(events.size(), 2u);
    // The event lists only finger 8, the new one; finger 7 keeps slot 0 and is not reported again.
    EXPECT_EQ(events[1].slots, (std::vector<int>{1}));
    EXPECT_EQ(glview->getAllTouches().size(), 2u);
}

TEST_F(TouchEntry, UnknownFingersAreSkippedInMovesEndsAndCancels)
{
    begin({5});
    call(&GLView::handleTouchesMove, {99});
    end({99});
    cancel({99});
    // Three calls that hold only unknown fingers add no event to the single Began.
    EXPECT_EQ(events.size(), 1u);

    // The unknown finger comes first on purpose: skipping it must not shift the others, so finger
    // 5 still belongs to the second coordinates, (40, 30).
    call(&GLView::handleTouchesMove, {99, 5}, {0, 40}, {0, 30});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].code, EventTouch::EventCode::MOVED);
    EXPECT_EQ(events[1].slots, (std::vector<int>{0}));

    cancel({99, 5});
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].code, EventTouch::EventCode::CANCELLED);
    EXPECT_TRUE(glview->getAllTouches().empty());
}

// The three moves reuse the same touches, so each one shows whether the values of the previous
// move were overwritten.
TEST_F(TouchEntry, MovesCopyForcesWhenGivenAndZeroThemOtherwise)
{
    begin({1, 2});
    intptr_t ids[] = {1, 2};
    float xs[] = {10, 20};
    float ys[] = {10, 20};
    float fs[] = {0.5f, 1.5f};
    float ms[] = {6.0f, 6.5f};
    glview->handleTouchesMove(2, ids, xs, ys, fs, ms);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].forces, (std::vector<float>{0.5f, 1.5f}));
    EXPECT_EQ(events[1].maxForces, (std::vector<float>{6.0f, 6.5f}));

    // The short form passes no forces. They have to go back to zero, not stay at 0.5 and 1.5 from
    // the move before.
    glview->handleTouchesMove(2, ids, xs, ys);
    EXPECT_EQ(events[2].forces, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(events[2].maxForces, (std::vector<float>{0.0f, 0.0f}));

    // The two arrays are independent: a null array of maximum forces zeroes those values while the
    // given forces are still copied.
    glview->handleTouchesMove(2, ids, xs, ys, fs, nullptr);
    EXPECT_EQ(events[3].forces, (std::vector<float>{0.5f, 1.5f}));
    EXPECT_EQ(events[3].maxForces, (std::vector<float>{0.0f, 0.0f}));
}

// Reference counts show when the slot lets go: still held during the Ended dispatch, released once
// it is over.
TEST_F(TouchEntry, EndedTouchesAreReleasedAfterTheDispatch)
{
    keep = true;
    begin({1});
    ASSERT_EQ(kept.size(), 1u);
    Touch* touch = kept[0];
    EXPECT_EQ(touch->getReferenceCount(), 2u); // the slot's and ours

    // Replaces the recording callback, which with `keep` set would retain the touch once more and
    // change the counts.
    listener->onTouchesEnded = [](const std::vector<Touch*>& touches, Event*) {
        // Still owned by the view while the event is delivered.
        EXPECT_EQ(touches[0]->getReferenceCount(), 2u);
    };
    end({1});
    EXPECT_EQ(touch->getReferenceCount(), 1u); // only ours is left
}

// The scale is the smaller of 480 / 240 and 320 / 240, so the design covers 320 pixels of the
// width, and the remaining 160 are split into the two bars.
TEST_F(TouchEntry, LocationsAreFramePixelsFromTheTopLeftInDesignUnits)
{
    // Frame 480 x 320, design 240 x 240 shown whole: scale 4/3, bars of 80
    // pixels left and right.
    glview->setDesignResolutionSize(240, 240, ResolutionPolicy::SHOW_ALL);
    begin({1}, {80}, {0});
    // x is (400 - 80) / (4/3) = 240 and y is 320 / (4/3) = 240, the corner opposite to the start.
    // The scale is not exact in binary, hence the tolerance below.
    call(&GLView::handleTouchesMove, {1}, {400}, {320});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].points[0], Vec2(0, 0));
    EXPECT_NEAR(events[1].points[0].x, 240.0f, 1e-4);
    EXPECT_NEAR(events[1].points[0].y, 240.0f, 1e-4);

    Touch* touch = glview->getAllTouches()[0];
    EXPECT_EQ(touch->getStartLocationInView(), Vec2(0, 0));
    // With a single move, the previous location is the same as the start.
    EXPECT_EQ(touch->getPreviousLocationInView(), Vec2(0, 0));
}

// Goes through the surface instead of the GL view's entry points, so it covers the conversion from
// points to pixels and back as well as the limit per call.
TEST_F(TouchEntry, PlatformViewHandsItsTouchesToTheGLViewInPixels)
{
    eaglview->setContentScaleFactor(2.0f);
    glview->setContentScaleFactor(2.0f); // both scales 2: pixels / 2 = points again
    host::TouchPoint points[12];
    for (int i = 0; i < 12; ++i) {
        points[i] = host::TouchPoint{500 + i, 10.0f * i, 5.0f, 0.0f, 0.0f};
    }
    eaglview->surface().deliverTouches(host::TouchPhase::Began, points, 12);
    for (int i = 0; i < 12; ++i) {
        // The surface bypasses begin(), so the ids are noted here for the cleanup.
        down.push_back(500 + i);
    }
    ASSERT_EQ(events.size(), 1u);
    // One platform call carries at most 10 fingers.
    EXPECT_EQ(events[0].slots.size(), 10u);
    // Point 3 lies at x = 30; it is passed on as 60 pixels and divided by the GL view's scale of 2
    // again. If only one scale were set, the result would be off by a factor of two.
    EXPECT_EQ(events[0].points[3], Vec2(30, 5));

    points[3].force = 0.75f;
    points[3].maxForce = 6.0f;
    eaglview->surface().deliverTouches(host::TouchPhase::Moved, &points[3], 1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].forces, (std::vector<float>{0.75f}));
    // Ending the first ten is enough to empty the table, because the last two fingers never got
    // in.
    eaglview->surface().deliverTouches(host::TouchPhase::Ended, points, 10);
    EXPECT_TRUE(glview->getAllTouches().empty());
}

// With multiple touch off, one finger holds the view until it is lifted. The test tries a second
// finger both in the same call and in a later one.
TEST_F(TouchEntry, WithoutMultipleTouchOnlyTheFirstFingerIsPassedOn)
{
    eaglview->setMultipleTouchEnabled(false);
    host::TouchPoint a{1, 1, 1, 0, 0};
    host::TouchPoint b{2, 2, 2, 0, 0};
    host::TouchPoint both[] = {a, b};
    eaglview->surface().deliverTouches(host::TouchPhase::Began, both, 2);
    // The first finger is still down, so this call passes nothing on and the event count stays at
    // one.
    eaglview->surface().deliverTouches(host::TouchPhase::Began, &b, 1);
    down = {1, 2};
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].slots.size(), 1u);
    eaglview->surface().deliverTouches(host::TouchPhase::Ended, both, 2);
    // After the first finger has ended, which was the second event, the other one may begin and
    // gives the third.
    eaglview->surface().deliverTouches(host::TouchPhase::Began, &b, 1);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].code, EventTouch::EventCode::BEGAN);
}

// A count of zero or less, or a null array of ids or coordinates, makes the call return without an
// event and without taking a slot.
TEST_F(TouchEntry, BadArraysAreIgnored)
{
    intptr_t ids[] = {1};
    float xs[] = {0};
    glview->handleTouchesBegin(0, ids, xs, xs);
    glview->handleTouchesBegin(-3, ids, xs, xs);
    glview->handleTouchesBegin(1, nullptr, xs, xs);
    glview->handleTouchesBegin(1, ids, nullptr, xs);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(glview->getAllTouches().empty());
}

} // namespace
} // namespace fw::test
