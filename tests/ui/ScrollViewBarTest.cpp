// The scroll bar: hidden until the container moves, its length and place
// from the container's size and position, shorter while the container is
// pulled past an edge, its width, and the fade after scrolling stops.
#include "2d/Sprite.h"
#include "ScrollViewTestSupport.h"

namespace fw::test {
namespace {

// A vertical 100 x 400 view whose container is four times as tall, with
// its scroll bar on.
class ScrollBar : public UiGLTest {
protected:
    void SetUp() override
    {
        UiGLTest::SetUp();
        if (!gl.context) {
            return;
        }
        view = ProbeScrollView::create();
        view->setContentSize(Size(100, 400));
        view->setInnerContainerSize(Size(100, 1600));
        view->setScrollBarEnabled(true);
        scene->addChild(view);
        bar = view->verticalBar();
        ASSERT_NE(bar, nullptr);
    }

    // The length of the body, the part between the caps.
    float length() const
    {
        for (Node* child : bar->getProtectedChildren()) {
            auto* sprite = dynamic_cast<Sprite*>(child);
            if (sprite && sprite->getTextureRect().size.height == 1.0f) {
                return sprite->getScaleY();
            }
        }
        return -1.0f;
    }

    ProbeScrollView* view = nullptr;
    ScrollViewBar* bar = nullptr;
};

TEST_F(ScrollBar, TheLengthAndPlaceFollowTheContainerAndAPullShortensIt)
{
    EXPECT_EQ(bar->getParent(), view);
    EXPECT_EQ(bar->getLocalZOrder(), 2);
    EXPECT_EQ(bar->getColor(), ScrollViewBar::DEFAULT_COLOR);
    EXPECT_EQ(bar->getPositionFromCorner(), Vec2(20, 20));
    struct Case {
        const char* what;
        float y; // of the container
        float length;
        float along;
    } cases[] = {
        // 400 / 1600 of the 360 points between the margins.
        {"top", -1200, 90, 290},
        {"bottom", 0, 90, 20},
        {"halfway", -600, 90, 155},
        // 10 points past the bottom: 400 / (1600 + 200) * 360.
        {"pulled past the bottom", 10, 80, 20},
        {"pulled past the top", -1210, 80, 20 + 1210.0f / 1210.0f * 280},
    };
    view->setBounceEnabled(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->setInnerContainerPosition(Vec2(0, c.y));
        bar->onScrolled(view->getOutOfBoundaryAmount(Vec2::ZERO));
        EXPECT_NEAR(length(), c.length, 1e-3f);
        EXPECT_NEAR(bar->getPositionY(), c.along, 1e-3f);
        EXPECT_FLOAT_EQ(bar->getPositionX(), 100 - 20);
    }

    // A view showing its whole container: the full length, at the start.
    view->setInnerContainerSize(Size(100, 400));
    EXPECT_NEAR(length(), 360, 1e-3f);
    EXPECT_NEAR(bar->getPositionY(), 20, 1e-3f);
}

TEST_F(ScrollBar, AHorizontalBarLiesAlongTheBottomTurnedAQuarter)
{
    view->setContentSize(Size(400, 100));
    view->setDirection(Direction::HORIZONTAL);
    view->setInnerContainerSize(Size(800, 100));
    ScrollViewBar* across = view->horizontalBar();
    ASSERT_NE(across, nullptr);
    EXPECT_EQ(view->verticalBar(), nullptr);
    EXPECT_FLOAT_EQ(across->getRotation(), 90);
    view->setScrollBarPositionFromCorner(Vec2(30, 10));
    view->jumpToPercentHorizontal(100);
    // (400 / 800) * 340 = 170 long, at the far end: 30 + (400 - 170 - 60).
    EXPECT_NEAR(across->getPositionX(), 200, 1e-3f);
    EXPECT_FLOAT_EQ(across->getPositionY(), 10);
}

TEST_F(ScrollBar, SetWidthScalesTheBodyAcrossAndTheCapsBothWays)
{
    EXPECT_FLOAT_EQ(bar->getWidth(), 12);
    bar->setWidth(6);
    EXPECT_FLOAT_EQ(bar->getWidth(), 6);
    int caps = 0;
    for (Node* child : bar->getProtectedChildren()) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        ASSERT_NE(sprite, nullptr);
        if (sprite->getTextureRect().size.height == 1.0f) {
            EXPECT_FLOAT_EQ(sprite->getScaleX(), 0.5f);
        } else {
            ++caps;
            EXPECT_FLOAT_EQ(std::fabs(sprite->getScaleX()), 0.5f);
            EXPECT_FLOAT_EQ(std::fabs(sprite->getScaleY()), 0.5f);
        }
    }
    EXPECT_EQ(caps, 2);
}

TEST_F(ScrollBar, ItShowsOnEachMoveAndFadesOutAfterTheLastUnlessAFingerRests)
{
    EXPECT_EQ(bar->getDisplayedOpacity(), 0) << "hidden until the container moves";
    EXPECT_EQ(bar->getOpacity(), 102);

    view->jumpToPercentVertical(50);
    EXPECT_EQ(bar->getDisplayedOpacity(), 102);
    bar->update(0.1f);
    EXPECT_EQ(bar->getDisplayedOpacity(), 51);
    bar->update(0.1f);
    EXPECT_EQ(bar->getDisplayedOpacity(), 0);

    // A finger down holds the bar; lifting it starts the whole fade again.
    Finger finger(dispatcher, kHeight);
    finger.down(Vec2(50, 200));
    finger.move(Vec2(50, 230));
    EXPECT_EQ(bar->getDisplayedOpacity(), 102);
    bar->update(1.0f);
    EXPECT_EQ(bar->getDisplayedOpacity(), 102);
    view->setInertiaScrollEnabled(false);
    clock.clock.advance(1.0);
    finger.up(Vec2(50, 230));
    bar->update(0.15f);
    EXPECT_EQ(bar->getDisplayedOpacity(), 25);
}

TEST_F(ScrollBar, TurningAutoHideOffShowsAnIdleBarForGoodAndHidesABusyOne)
{
    struct Case {
        const char* what;
        bool moved;
        uint8_t shown;
    } cases[] = {
        {"idle", false, 102},
        {"fading", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->setScrollBarEnabled(false);
        view->setScrollBarEnabled(true);
        bar = view->verticalBar();
        if (c.moved) {
            view->jumpToPercentVertical(30);
        }
        view->setScrollBarAutoHideEnabled(false);
        EXPECT_EQ(bar->getDisplayedOpacity(), c.shown);
        // From now on moves and frames leave it alone.
        view->jumpToPercentVertical(60);
        bar->update(1.0f);
        EXPECT_EQ(bar->getDisplayedOpacity(), c.shown);
    }
    // The stored opacity changes, the shown one does not.
    view->setScrollBarOpacity(200);
    EXPECT_EQ(bar->getOpacity(), 200);
    EXPECT_EQ(bar->getDisplayedOpacity(), 0);
}

} // namespace
} // namespace fw::test
