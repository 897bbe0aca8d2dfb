// Blinking, fades and tints: their values over time, what they restore, and
// the fade partners that reverses create.
#include <gtest/gtest.h>

#include <cmath>

#include "2d/Node.h"
#include "2d/actions/ActionAppearance.h"
#include "2d/actions/ActionInterval.h"
#include "ActionsTestSupport.h"

namespace fw::test {
namespace {

class AppearanceActionTest : public ActionsTest {
protected:
    // The autorelease pool owns this node until TearDown clears it. A test that empties the pool
    // itself has to retain the node first.
    Node* node = Node::create();

    // Runs the action through the manager until it is done.
    void runThrough(Action* action)
    {
        node->onEnter();
        node->runAction(action);
        // At most 100 frames of 0.1 s, so an action longer than about 10 s would be cut off by
        // onExit instead of reaching its end.
        for (int frame = 0; frame < 100 && node->getNumberOfRunningActions() > 0; ++frame) {
            manager()->update(0.1f);
        }
        node->onExit();
    }
};

TEST_F(AppearanceActionTest, BlinkHidesAndShowsInSlicesAndRestoresAtTheStop)
{
    // With two blinks a slice is 0.5 long, and the node shows only once the time within the slice
    // is past 0.25. So 0.25 itself is still hidden, 0.3 is shown, and 0.75, which is 0.25 into the
    // second slice, is hidden again.
    struct Case {
        float t;
        bool visible;
    };
    // Two blinks: each half of the run is hidden, then shown.
    const Case cases[] = {{0.0f, false}, {0.2f, false}, {0.25f, false}, {0.3f, true}, {0.49f, true},
                          {0.5f, false}, {0.7f, false}, {0.75f, false}, {0.8f, true}, {0.99f, true}};
    Blink* blink = Blink::create(1, 2);
    blink->startWithTarget(node);
    for (const Case& c : cases) {
        blink->update(c.t);
        EXPECT_EQ(node->isVisible(), c.visible) << c.t;
    }
    blink->stop();
    EXPECT_TRUE(node->isVisible()) << "back to how it started";

    // The stop restores the visibility found at the start and does not simply show the node, so an
    // action begun on a hidden node must leave it hidden.
    node->setVisible(false);
    runThrough(Blink::create(1, 3));
    EXPECT_FALSE(node->isVisible()) << "a hidden node stays hidden after blinking";

    node->setVisible(true);
    Blink* none = Blink::create(1, 0);
    none->startWithTarget(node);
    none->update(0.6f);
    EXPECT_FALSE(node->isVisible()) << "no blinks: hidden for the whole run";

    // The capture has to exist before the refused create call, or the message would be missed.
    LogCapture capture;
    EXPECT_EQ(Blink::create(1, -1), nullptr);
    EXPECT_EQ(LogCapture::lines(), (Log{"Blink::initWithDuration error:blinks should be >= 0"}));
}

TEST_F(AppearanceActionTest, FadesInterpolateOpacityFromTheNodes)
{
    // Each row sets the node's opacity, makes a fade and applies one progress value. Half way from
    // 0 to 255 is 127.5, which is cut to 127. The copied fade goes from 10 to 110 and so passes
    // 60.
    struct Case {
        const char* what;
        uint8_t start;
        std::function<FadeTo*()> make;
        float t;
        uint8_t expected;
    };
    const Case cases[] = {
        {"fade to, half way", 0, [] { return FadeTo::create(1, 255); }, 0.5f, 127},
        {"fade in, at the start", 100, [] { return FadeIn::create(1); }, 0.0f, 100},
        {"fade in, at the end", 100, [] { return FadeIn::create(1); }, 1.0f, 255},
        {"fade out, half way", 200, [] { return FadeOut::create(1); }, 0.5f, 100},
        {"fade to, copied", 10, [] { return FadeTo::create(1, 110)->clone(); }, 0.5f, 60},
    };
    for (const Case& c : cases) {
        node->setOpacity(c.start);
        FadeTo* fade = c.make();
        fade->startWithTarget(node);
        fade->update(c.t);
        EXPECT_EQ(node->getOpacity(), c.expected) << c.what;
    }
    // A fade to a fixed value does not say which opacity to go back to, so it has no reverse.
    EXPECT_EQ(FadeTo::create(1, 3)->reverse(), nullptr);
}

TEST_F(AppearanceActionTest, AFadeAndItsReverseReturnToTheStartingOpacity)
{
    node->setOpacity(180);
    FadeOut* out = FadeOut::create(1);
    // The reverse is made before the fade out has started, so its goal of 180 can only be looked
    // up later, from its partner. A fade in without a partner would end at 255.
    runThrough(Sequence::create(out, out->reverse(), nullptr));
    EXPECT_EQ(node->getOpacity(), 180);

    node->setOpacity(90);
    FadeIn* in = FadeIn::create(1);
    FadeTo* back = in->reverse();
    EXPECT_NE(dynamic_cast<FadeOut*>(back), nullptr);
    runThrough(Sequence::create(in, back, nullptr));
    // The fade in went from 90 to 255, and its reverse ends at 90, where a fade out without a
    // partner would go on to 0.
    EXPECT_EQ(node->getOpacity(), 90);
}

TEST_F(AppearanceActionTest, AReversedFadeKeepsItsPartnerAlive)
{
    node->setOpacity(40);
    node->retain(); // through the pool's emptying below
    FadeTo* reversed = nullptr;
    {
        // Starting the fade by hand is enough to record 40 as its start opacity. Only the reverse
        // is retained, so once the pool is emptied the fade in lives on solely through its
        // partner.
        FadeIn* in = FadeIn::create(1);
        in->startWithTarget(node); // its start opacity, 40
        reversed = in->reverse();
        reversed->retain();
    }
    PoolManager::getInstance()->getCurrentPool()->clear(); // the partner's last outside owner goes
    node->setOpacity(255);
    reversed->startWithTarget(node);
    reversed->update(1.0f);
    // Going from 255 to 40 rather than to 0 shows that the partner was still there to supply its
    // start opacity.
    EXPECT_EQ(node->getOpacity(), 40);
    reversed->release();
    // Gives the test's own reference back to the pool, to be released at TearDown, and balances
    // the retain above.
    node->autorelease();

    // A ring of partners would keep itself alive: refused.
    FadeIn* a = FadeIn::create(1);
    FadeOut* b = FadeOut::create(1);
    // Here b already holds a, so letting a hold b would close the ring. The second call leaves a
    // without a partner and logs one line.
    b->setReverseAction(a);
    LogCapture capture;
    a->setReverseAction(b);
    EXPECT_EQ(a->getReverseAction(), nullptr);
    EXPECT_EQ(LogCapture::lines().size(), 1u);
}

TEST_F(AppearanceActionTest, TintsInterpolateChannelsAndWrapModulo256)
{
    node->setColor(Color3B(200, 10, 0));
    TintBy* by = TintBy::create(1, 100, 0, 0);
    runThrough(by);
    // The red channel reaches 200 + 100 = 300, and 300 - 256 = 44. On the way back 44 - 100 = -56
    // wraps to 200, so the pair returns to the starting colour even across the overflow.
    EXPECT_EQ(node->getColor(), Color3B(44, 10, 0)) << "300 wraps to 44";
    runThrough(by->reverse());
    EXPECT_EQ(node->getColor(), Color3B(200, 10, 0)) << "the reverse subtracts 100";

    node->setColor(Color3B(0, 100, 255));
    TintTo* to = TintTo::create(1, Color3B(255, 0, 55));
    to->startWithTarget(node);
    to->update(0.5f);
    // Each channel moves on its own: red from 0 to 255 gives 127.5, cut to 127, green from 100 to
    // 0 gives 50, and blue from 255 to 55 gives 155.
    EXPECT_EQ(node->getColor(), Color3B(127, 50, 155));
    EXPECT_EQ(to->reverse(), nullptr);
    TintTo* copy = to->clone();
    copy->startWithTarget(node);
    copy->update(1.0f);
    EXPECT_EQ(node->getColor(), Color3B(255, 0, 55));
}

// A progress far outside 0..1 (a script's or a broken ease's) saturates the
// channel before its low byte is taken, and NaN gives 0, like every other
// number-to-integer conversion.
TEST_F(AppearanceActionTest, ARunawayTintSaturatesBeforeWrapping)
{
    // Converting a float that does not fit the integer type is undefined in C++, hence the
    // saturation. The largest signed integer has a low byte of 255 and the smallest one of 0. A
    // progress of 2 stays in range: 0 + 100 * 2 = 200.
    struct Case {
        float time;
        uint8_t red;
    } cases[] = {{1e30f, 255}, {-1e30f, 0}, {NAN, 0}, {2.0f, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        node->setColor(Color3B(0, 10, 0));
        TintBy* by = TintBy::create(1, 100, 0, 0);
        by->startWithTarget(node);
        by->update(c.time);
        EXPECT_EQ(node->getColor().r, c.red);
    }
}

} // namespace
} // namespace fw::test
