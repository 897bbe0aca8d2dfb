/*
 * Feeds touches, typed characters and focus changes into a headless surface view and checks what
 * its handlers receive. The view has a scale of 2, so touch positions in points must come out
 * doubled. Activation also passes through the view to the shared frame driver, which teardown
 * destroys so that an inactive state does not reach the next test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "platform/linux-host/FrameDriver.h"
#include "platform/linux-host/SurfaceView.h"

using namespace fw::host;

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip raised in SetUp also keeps the test body from running, so the tests can use the
        // view without a check of their own.
        FW_REQUIRE_GL();
        SurfaceConfig config;
        config.width = 100;
        config.height = 50;
        config.contentScaleFactor = 2.0f;
        view = SurfaceView::create(config);
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override { FrameDriver::destroy(); }

    std::unique_ptr<SurfaceView> view;
};

TEST_F(InputTest, TouchesArriveInPixelsAndAtMostTenPerCall)
{
    std::vector<std::pair<TouchPhase, TouchBatch>> got;
    view->setTouchHandler([&](TouchPhase phase, const TouchBatch& batch) { got.emplace_back(phase, batch); });

    std::vector<TouchPoint> points;
    for (int i = 0; i < 12; ++i) {
        // Ids start at 100 to differ from the indexes. Touch 3 sits at (4.5, 6) points and must
        // arrive at (9, 12) pixels.
        points.push_back({100 + i, 1.5f * i, 2.0f * i, 0.5f, 6.0f});
    }
    view->deliverTouches(TouchPhase::Began, points.data(), points.size());
    view->deliverTouches(TouchPhase::Moved, points.data(), 2);
    // A call with no touches must not reach the handler, which is why only two batches are
    // expected.
    view->deliverTouches(TouchPhase::Cancelled, points.data(), 0);

    ASSERT_EQ(got.size(), 2u);
    const TouchBatch& began = got[0].second;
    EXPECT_EQ(got[0].first, TouchPhase::Began);
    ASSERT_EQ(began.count, TouchBatch::kMaxTouches);
    for (int i = 0; i < began.count; ++i) {
        EXPECT_EQ(began.ids[i], 100 + i);
        EXPECT_FLOAT_EQ(began.xs[i], 3.0f * i);
        EXPECT_FLOAT_EQ(began.ys[i], 4.0f * i);
        // The points carry a force of 0.5, yet a Began batch reports 0; the Moved batch below
        // passes on force and maximum.
        EXPECT_EQ(began.forces[i], 0.0f);
    }
    const TouchBatch& moved = got[1].second;
    EXPECT_EQ(got[1].first, TouchPhase::Moved);
    ASSERT_EQ(moved.count, 2);
    EXPECT_FLOAT_EQ(moved.forces[1], 0.5f);
    EXPECT_FLOAT_EQ(moved.maxForces[1], 6.0f);
}

TEST_F(InputTest, TypedCodepointsArriveAsUtf8)
{
    std::vector<std::string> typed;
    view->setTextHandler([&](const char* text, size_t length) { typed.emplace_back(text, length); });
    // The first four need one, two, three and four bytes in UTF-8. The surrogates and the value
    // above 0x10FFFF are not valid characters and give no call at all.
    const uint32_t codepoints[] = {'a', 0xE9, 0x20AC, 0x1F600, 0xD800, 0xDFFF, 0x110000};
    for (uint32_t cp : codepoints) {
        view->deliverCodepoint(cp);
    }
    EXPECT_EQ(typed, (std::vector<std::string>{"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}));

    int deleted = 0;
    view->setDeleteBackwardHandler([&] { ++deleted; });
    view->deliverDeleteBackward();
    EXPECT_EQ(deleted, 1);
}

TEST_F(InputTest, FocusAndIconifyMakeTheAppInactiveOnce)
{
    FrameDriver* driver = FrameDriver::getInstance();
    std::vector<bool> changes;
    view->setActivationHandler([&](bool active) { changes.push_back(active); });

    // The arguments are focused and iconified; the app is active only when it has focus and is not
    // iconified.
    view->deliverActivation(false, false); // focus lost
    EXPECT_FALSE(driver->isAppActive());
    view->deliverActivation(false, true); // then iconified: still inactive, no new notice
    view->deliverActivation(true, true);  // focused but iconified
    EXPECT_FALSE(driver->isAppActive());
    view->deliverActivation(true, false); // restored
    EXPECT_TRUE(driver->isAppActive());
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

} // namespace
