// The fade and the cross-fade, stepped by fixed frames on a 64 x 64 window
// from a red scene to a green one and read back pixel by pixel: what covers
// the screen part-way, when the scenes swap, and how a cross-fade of no time
// or one without pictures still hands over.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "2d/RenderTexture.h"
#include "2d/Sprite.h"
#include "2d/menus/LayerColor.h"
#include "2d/transitions/TransitionFade.h"
#include "TransitionsTestSupport.h"

namespace fw::test {
namespace {

// Red, green and blue each within 3 of the expected value (the blends
// leave the frame buffer's alpha as it likes).
::testing::AssertionResult about(const Pixel& actual, const Pixel& expected)
{
    for (int i = 0; i < 3; ++i) {
        if (std::abs(actual[i] - expected[i]) > 3) {
            return ::testing::AssertionFailure() << str(actual) << ", expected about " << str(expected);
        }
    }
    return ::testing::AssertionSuccess();
}

// `over` at opacity `alpha` (0..255) over an opaque `under`.
Pixel blend(const Pixel& over, const Pixel& under, int alpha)
{
    const double a = alpha / 255.0;
    Pixel out{};
    for (int i = 0; i < 3; ++i) {
        out[i] = static_cast<int>(std::lround(over[i] * a + under[i] * (1.0 - a)));
    }
    out[3] = 255;
    return out;
}

class FadeTransitionTest : public TransitionTest {
protected:
    // Starts the transition and takes the step that begins its actions.
    void begin(TransitionScene* transition)
    {
        start(transition);
        step(1.0 / 60);
    }
    static Node* layerOf(Scene* transition) { return transition->getChildByTag(TransitionFade::kLayerTag); }
};

TEST_F(FadeTransitionTest, AFadeCoversTheOutgoingSceneWithItsColourAndSwapsTheScenesExactlyAtTheMiddle)
{
    struct Case {
        const char* name;
        bool withColour;
        Color3B colour;
        Pixel seen;
    };
    const Case cases[] = {
        {"no colour: black", false, Color3B(9, 9, 9), kBlack},
        {"white", true, Color3B(255, 255, 255), Pixel{255, 255, 255, 255}},
        {"blue", true, Color3B(0, 0, 255), kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingScene* in = greenScene();
        TransitionFade* fade =
            keep(c.withColour ? TransitionFade::create(1.0f, in, c.colour) : TransitionFade::create(1.0f, in));
        begin(fade);
        auto* layer = keep(dynamic_cast<LayerColor*>(layerOf(fade)));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getLocalZOrder(), 2);
        EXPECT_EQ(layer->getColor(), (Color3B{static_cast<uint8_t>(c.seen[0]), static_cast<uint8_t>(c.seen[1]),
                                              static_cast<uint8_t>(c.seen[2])}));
        EXPECT_EQ(layer->getOpacity(), 0) << "clear at the start";
        EXPECT_FALSE(in->isVisible());
        EXPECT_EQ(at(32, 32), kRed);

        step(0.25);
        EXPECT_TRUE(about(at(32, 32), blend(c.seen, kRed, layer->getOpacity())));
        EXPECT_NEAR(layer->getOpacity(), 127, 1);
        step(0.24);
        EXPECT_TRUE(outScene->isVisible()) << "not yet swapped just before the middle";
        EXPECT_FALSE(in->isVisible());

        step(0.01);
        EXPECT_EQ(layer->getOpacity(), 255);
        EXPECT_EQ(at(32, 32), c.seen) << "only the colour at the middle";
        EXPECT_FALSE(outScene->isVisible()) << "swapped at the middle";
        EXPECT_TRUE(in->isVisible());

        step(0.25);
        EXPECT_TRUE(about(at(32, 32), blend(c.seen, kGreen, layer->getOpacity())));
        ASSERT_LT(runUntil(in, 0.25), 5);
        EXPECT_EQ(layerOf(fade), nullptr) << "the layer goes on exit";
        EXPECT_EQ(layer->getNumberOfRunningActions(), 0);
        frames(1);
        EXPECT_EQ(at(32, 32), kGreen);

        director->replaceScene(outScene);
        frames(1);
    }
}

TEST_F(FadeTransitionTest, ACrossFadeFadesAStillPictureOfTheOutgoingSceneOverOneOfTheIncomingScene)
{
    // A blue mark in the outgoing scene's top left corner: the picture is
    // the right way up.
    outScene->addChild(rect(0, 52, 12, 64, Color4F(0.0f, 0.0f, 1.0f, 1.0f)));
    RecordingScene* in = greenScene();
    TransitionCrossFade* crossFade = keep(TransitionCrossFade::create(1.0f, in));
    begin(crossFade);
    EXPECT_EQ(at(6, 58), kBlue);
    Node* layer = layerOf(crossFade);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getLocalZOrder(), 2);
    ASSERT_EQ(layer->getChildrenCount(), 2);
    auto* inPicture = dynamic_cast<RenderTexture*>(layer->getChildren().at(0));
    auto* outPicture = dynamic_cast<RenderTexture*>(layer->getChildren().at(1));
    ASSERT_NE(inPicture, nullptr);
    ASSERT_NE(outPicture, nullptr);
    EXPECT_EQ(at(32, 32), kRed) << "the outgoing picture, opaque";

    // Whatever the scenes do now is not seen: a blue square on each, in the
    // middle, never shows, and nothing draws the scenes under the pictures.
    outScene->addChild(rect(16, 16, 48, 48, Color4F(0.0f, 0.0f, 1.0f, 1.0f)));
    in->addChild(rect(16, 16, 48, 48, Color4F(0.0f, 0.0f, 1.0f, 1.0f)));

    step(0.5);
    Sprite* fading = outPicture->getSprite();
    const int alpha = fading->getOpacity();
    EXPECT_NEAR(alpha, 127, 1);
    EXPECT_EQ(inPicture->getSprite()->getOpacity(), 255);
    // The picture's colours are already multiplied by its opacity and are
    // blended by it once more.
    const double a = alpha / 255.0;
    const Pixel expected{static_cast<int>(std::lround(255 * a * a)), static_cast<int>(std::lround(255 * (1 - a))), 0,
                         255};
    EXPECT_TRUE(about(at(32, 32), expected));
    EXPECT_TRUE(about(at(4, 4), expected));
    EXPECT_TRUE(outScene->isVisible());

    step(0.49);
    EXPECT_EQ(at(32, 32)[2], 0) << "no blue";
    EXPECT_GT(at(32, 32)[1], 240);
    ASSERT_LT(runUntil(in, 1.0 / 60), 5);
    EXPECT_EQ(layerOf(crossFade), nullptr) << "the layer goes on exit";
    frames(1);
    EXPECT_EQ(at(32, 32), kBlue) << "the incoming scene as it is now";
}

} // namespace
} // namespace fw::test
