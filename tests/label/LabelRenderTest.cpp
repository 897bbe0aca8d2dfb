// Drawing labels into a real frame: the command each kind queues, the passes
// of outlines and shadows, the programs of the effects, colours on the
// quads, culling, system-font sprites and underlines.
#include <gtest/gtest.h>

#include "2d/DrawNode.h"
#include "2d/Sprite.h"
#include "2d/text/FontAtlas.h"
#include "GLCallRecorder.h"
#include "LabelTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"

namespace fw::test {
namespace {

// Puts labels into real frames and judges them by the recorded GL calls and the pixels read back.
// Draw counts are compared with those of a frame taken before the label is added, so the scene's
// own draws do not matter.
class LabelRenderTest : public LabelFixture {
protected:
    void SetUp() override
    {
        LabelFixture::SetUp();
        // The base SetUp can return without a context, and its return does not end this override,
        // so the director is left alone in that case.
        if (!context) {
            return;
        }
        // Mid-grey, about 128 a channel, differs from white text, black shadows and the pure
        // colours alike, so a pixel tells which of them covers it.
        director->setClearColor(Color4F(0.5f, 0.5f, 0.5f, 1.0f));
    }

    // Adds the label at the middle of the screen and draws two frames; the
    // GL calls of the second are kept.
    void show(Label* label)
    {
        label->setPosition(480, 320);
        scene->addChild(label);
        frame(0.02);
        // Drops the calls of the first frame, so that work done only once for a new label is not
        // counted.
        GLCallRecorder::clear();
        frame(0.02);
    }

    // Counts what was recorded since the last clear, so a test has to clear right before the frame
    // it wants to measure.
    static int drawCalls() { return static_cast<int>(GLCallRecorder::draws()); }

    // Draw calls of a frame without the label (the scene's own).
    int emptyFrameDraws()
    {
        // Call this before the label joins the scene, or its draws end up in the base count.
        GLCallRecorder::clear();
        frame(0.02);
        return drawCalls();
    }

    // The gaps between the limits leave out the grey background and most blended edge pixels: at
    // 128, grey is neither above 160 nor below 80.
    static bool isRed(int r, int g, int b) { return r > 160 && g < 80 && b < 80; }
    static bool isBlue(int r, int g, int b) { return b > 160 && r < 80 && g < 80; }
    static bool isLight(int r, int g, int b) { return r > 200 && g > 200 && b > 200; }
};

TEST_F(LabelRenderTest, OutlinedTrueTypeTextDrawsTheOutlineThenTheText)
{
    TTFConfig config;
    config.fontFilePath = dejaVuSans();
    config.fontSize = 40;
    config.outlineSize = 3;
    Label* label = Label::createWithTTF(config, "Hello");
    ASSERT_NE(label, nullptr);
    label->setTextColor(Color4B(255, 0, 0, 255));
    label->enableOutline(Color4B(0, 0, 255, 255));
    EXPECT_EQ(label->getLabelEffectType(), TextEffect::OUTLINE);
    show(label);

    const GLint effectType = label->getGLProgram()->getUniformLocation("u_effectType");
    // A uniform the program lacks has location -1; stopping here keeps that value from being
    // compared with the recorded calls.
    ASSERT_GE(effectType, 0);
    std::vector<int> sequence; // effect types set, and -1 for each draw after the first type
    // Draws before the first effect type belong to something else and are skipped. Draws after the
    // label's own passes are still added, so only the first four entries are compared below.
    for (const GLCall& call : GLCallRecorder::calls()) {
        if (call.name == "glUniform1i" && call.ints[0] == effectType) {
            sequence.push_back(static_cast<int>(call.ints[1]));
        } else if ((call.name == "glDrawElements" || call.name == "glDrawArrays") && !sequence.empty()) {
            sequence.push_back(-1);
        }
    }
    ASSERT_GE(sequence.size(), 4u);
    // Effect type 1 and its draw are the outline, 0 and its draw the text. In the other order the
    // outline would cover the edges of the letters.
    EXPECT_EQ(std::vector<int>(sequence.begin(), sequence.begin() + 4), (std::vector<int>{1, -1, 0, -1}))
        << "outline pass, then text pass, over the same quads";

    // The area is 200 x 60 around (480, 320), where show puts the label.
    EXPECT_GT(countPixels(380, 290, 200, 60, isRed), 100) << "the text";
    EXPECT_GT(countPixels(380, 290, 200, 60, isBlue), 100) << "its outline";
}

TEST_F(LabelRenderTest, BitmapFontIsOneQuadCommandUntilItHasAShadow)
{
    // Taken while the label is not yet in the scene.
    const int base = emptyFrameDraws();
    Label* label = gridLabel("a");
    show(label);
    EXPECT_EQ(drawCalls(), base + 1) << "one batched quad command";
    EXPECT_TRUE(isLight(pixel(480, 320)[0], pixel(480, 320)[1], pixel(480, 320)[2]));

    label->enableShadow(Color4B(0, 0, 0, 255), Size(5, -5));
    // The label is in the scene already, so the frame is drawn directly; show would add it a
    // second time.
    GLCallRecorder::clear();
    frame(0.02);
    EXPECT_EQ(drawCalls(), base + 2) << "the shadow pass, then the text";
    // The cell spans x 475..485, y 310..330; the shadow is 5 right, 5 down.
    const auto text = pixel(478, 320);
    // The shadow covers x 480..490 and y 305..325, so (488, 307) lies in it but outside the text,
    // and (470, 320) lies outside both.
    const auto shadowOnly = pixel(488, 307);
    const auto background = pixel(470, 320);
    EXPECT_TRUE(isLight(text[0], text[1], text[2])) << "the text is drawn over its shadow";
    EXPECT_LT(shadowOnly[0], 40);
    EXPECT_NEAR(background[0], 128, 20);

    label->disableEffect(TextEffect::SHADOW);
    GLCallRecorder::clear();
    frame(0.02);
    // Back to a single draw: the shadow pass goes away with the effect.
    EXPECT_EQ(drawCalls(), base + 1);
}

TEST_F(LabelRenderTest, PlainTrueTypeLabelsShareDrawsInSceneOrder)
{
    const int base = emptyFrameDraws();
    struct Case {
        const char* name;
        Color4B middleColour;
        bool middleOutlined;
        int draws;
    };
    // Expected draws: three plain labels share one. With the outlined label in the middle, the
    // first label takes one, the outline and text passes two, and the last label one, since it
    // cannot join the first across them.
    const Color4B white(255, 255, 255, 255);
    const Color4B red(255, 0, 0, 255);
    for (const Case& c : {Case{"one colour", white, false, 1},
                          // The text colour travels in the vertices, so
                          // labels of different colours share the draw.
                          Case{"a red one between", red, false, 1},
                          // Its outline and text passes in between.
                          Case{"an outlined one between", white, true, 4}}) {
        SCOPED_TRACE(c.name);
        std::vector<Label*> labels;
        for (int i = 0; i < 3; ++i) {
            TTFConfig config;
            config.fontFilePath = dejaVuSans();
            config.fontSize = 40;
            // enableOutline is not called here; the outline size in the config is enough to give
            // the middle label its second pass.
            config.outlineSize = i == 1 && c.middleOutlined ? 2 : 0;
            Label* label = Label::createWithTTF(config, "Hello");
            ASSERT_NE(label, nullptr);
            label->setTextColor(i == 1 ? c.middleColour : white);
            // The labels stand at x 160, 480 and 800, and each pixel area below reaches 80 to
            // either side of its label.
            label->setPosition(static_cast<float>(160 + 320 * i), 320);
            scene->addChild(label);
            labels.push_back(label);
        }
        frame(0.02);
        GLCallRecorder::clear();
        frame(0.02);
        EXPECT_EQ(drawCalls(), base + c.draws);
        for (int i = 0; i < 3; ++i) {
            // This flag hides the colour of the same name, which is why the colour is spelled out
            // again.
            const bool red = i == 1 && c.middleColour == Color4B(255, 0, 0, 255);
            EXPECT_GT(countPixels(80 + 320 * i, 290, 160, 60, red ? isRed : isLight), 100) << "label " << i;
        }
        // Leftover labels would add to the draws of the next case, while base was measured once
        // for all of them.
        for (Label* label : labels) {
            label->removeFromParent();
        }
    }
}

// A batched label's glyphs are its text colour times its own colour and
// opacity: where a glyph covers a pixel fully, their product.
TEST_F(LabelRenderTest, BatchedTextIsItsTextColourTimesItsOwnColour)
{
    const int base = emptyFrameDraws();
    TTFConfig config;
    config.fontFilePath = dejaVuSans();
    config.fontSize = 60;
    Label* label = Label::createWithTTF(config, "HHH");
    ASSERT_NE(label, nullptr);
    label->setTextColor(Color4B(200, 100, 50, 255));
    label->setColor(Color3B(128, 255, 255));
    // Replaces the fixture's grey before anything is drawn. A background of 128 would break the
    // upper limits checked at the end, while black stays under them.
    director->setClearColor(Color4F(0, 0, 0, 1));
    show(label);
    EXPECT_EQ(drawCalls(), base + 1);
    // 200 x 128 / 255 = 100.4, 100, 50, which the frame's 4 bits a channel
    // keep as 102, 102, 51 (the text colour alone would be 204, 102, 51).
    EXPECT_GT(countPixels(330, 270, 300, 100, [](int r, int g, int b) { return r == 102 && g == 102 && b == 51; }),
              200);
    // Edge pixels blend towards black and can only be darker, so a single brighter pixel would
    // mean that one of the two colours was left out.
    EXPECT_EQ(countPixels(330, 270, 300, 100, [](int r, int g, int b) { return r > 102 || g > 102 || b > 51; }), 0);
}

TEST_F(LabelRenderTest, GlowIsForTrueTypeLabelsOnly)
{
    Label* bitmap = gridLabel("a");
    // Kept to show that the refused glow leaves the bitmap label's program state untouched, not
    // just its effect type.
    GLProgramState* before = bitmap->getGLProgramState();
    bitmap->enableGlow(Color4B(255, 255, 0, 255));
    EXPECT_EQ(bitmap->getLabelEffectType(), TextEffect::NORMAL);
    EXPECT_EQ(bitmap->getGLProgramState(), before);

    Label* ttf = Label::createWithTTF("Glow", dejaVuSans(), 40);
    ASSERT_NE(ttf, nullptr);
    // The label was created without a distance field; turning the glow on switches its config
    // over.
    ttf->enableGlow(Color4B(255, 255, 0, 255));
    EXPECT_EQ(ttf->getLabelEffectType(), TextEffect::GLOW);
    EXPECT_TRUE(ttf->getTTFConfig().distanceFieldEnabled) << "glow needs a distance-field atlas";
    EXPECT_EQ(
        ttf->getGLProgram(),
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW)->getGLProgram());
    show(ttf);
    // Grey background and white letters have equal channels, so only a yellow tint, with red and
    // green more than 15 above blue, is counted.
    EXPECT_GT(countPixels(380, 280, 200, 80, [](int r, int g, int b) { return r > b + 15 && g > b + 15; }), 50)
        << "the glow's yellow around the white letters";
    ttf->disableEffect(TextEffect::GLOW);
    EXPECT_EQ(
        ttf->getGLProgram(),
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL)->getGLProgram())
        << "the distance-field atlas stays";
}

TEST_F(LabelRenderTest, TrueTypeTextIsDrawnInItsColour)
{
    struct Case {
        const char* name;
        bool distanceField;
    };
    // Both kinds of glyph texture must give the same result: enough red and no blue at all.
    for (const Case& c : {Case{"coverage", false}, Case{"distance field", true}}) {
        SCOPED_TRACE(c.name);
        TTFConfig config;
        config.fontFilePath = dejaVuSans();
        config.fontSize = 40;
        config.distanceFieldEnabled = c.distanceField;
        Label* label = Label::createWithTTF(config, "Hello");
        ASSERT_NE(label, nullptr);
        label->setTextColor(Color4B(255, 0, 0, 255));
        show(label);
        EXPECT_GT(countPixels(380, 290, 200, 60, isRed), 200);
        EXPECT_EQ(countPixels(380, 290, 200, 60, isBlue), 0);
        // The next case draws at the same place, and its pixels must not come from this label.
        label->removeFromParent();
    }
}

TEST_F(LabelRenderTest, ColourAndOpacityReachTheQuads)
{
    Label* label = gridLabel("ab");
    // Lays the letters out before the colour is set, so the change has to reach quads that exist
    // already.
    label->getContentSize();
    label->setColor(Color3B(255, 0, 0));
    label->setOpacity(128);
    for (const V3F_C4B_T2F_Quad& quad : quads(label)) {
        EXPECT_EQ(quad.tl.colors.a, 128);
        EXPECT_EQ(quad.br.colors.g, 0);
        // Red is only required to be above 0, which holds whether the quad stores 255 or a value
        // already multiplied by the opacity.
        EXPECT_GT(quad.bl.colors.r, 0);
    }
}

TEST_F(LabelRenderTest, LabelOutsideTheViewQueuesNothing)
{
    const int base = emptyFrameDraws();
    Label* label = gridLabel("abc");
    // Placed by hand, since show would move the label to the middle of the screen.
    label->setPosition(5000, 5000);
    scene->addChild(label);
    frame(0.02);
    GLCallRecorder::clear();
    frame(0.02);
    EXPECT_EQ(drawCalls(), base);
    // One frame after the move is enough for the label to be drawn again, so being outside is not
    // remembered.
    label->setPosition(480, 320);
    GLCallRecorder::clear();
    frame(0.02);
    EXPECT_EQ(drawCalls(), base + 1);
}

TEST_F(LabelRenderTest, SystemFontTextIsASpriteAndItsShadowSharesItWhenAlike)
{
    Label* label = Label::createWithSystemFont("Hello", "DejaVu Sans", 30);
    label->setTextColor(Color4B(255, 0, 0, 255));
    label->enableShadow(Color4B(255, 0, 0, 255), Size(2, -2));
    // The text and shadow sprites are made by the layout, which this call brings about.
    label->getContentSize();
    ASSERT_NE(label->getTextSprite(), nullptr);
    ASSERT_NE(label->getShadowSprite(), nullptr);
    // Text and shadow are both opaque red, so one picture serves for both.
    EXPECT_EQ(label->getShadowSprite()->getTexture(), label->getTextSprite()->getTexture());
    EXPECT_EQ(label->getContentSize(), label->getTextSprite()->getContentSize());

    label->enableShadow(Color4B(0, 0, 0, 255), Size(2, -2));
    EXPECT_NE(label->getShadowSprite()->getTexture(), label->getTextSprite()->getTexture())
        << "a shadow of another colour is its own picture";
    show(label);
    EXPECT_GT(countPixels(380, 290, 200, 60, isRed), 100);

    // The label is on screen by now, so a plain frame must pick up the new outline.
    label->enableOutline(Color4B(0, 0, 255, 255), 3);
    frame(0.02);
    EXPECT_GT(countPixels(380, 290, 200, 60, isBlue), 50) << "the outline is the texture's stroke";

    for (const char* name : {"Helvetica", "Marker Felt"}) {
        // A width above 0 shows that some face was used to lay out the text.
        EXPECT_GT(Label::createWithSystemFont("Hi", name, 20)->getContentSize().width, 0.0f)
            << name << " stands for an installed face";
    }
}

TEST_F(LabelRenderTest, UnderlineIsALineUnderEachLine)
{
    Label* label = gridLabel("ab\nabcd");
    label->enableUnderline();
    ASSERT_NE(label->getUnderlineNode(), nullptr);
    show(label);
    // Content 40 x 40 centred at (480, 320): both lines start at x 460; the
    // first is 20 wide with its underline at y 320, the second 40 wide with
    // its underline at y 300, just below its letters.
    const auto underSecond = pixel(485, 299);
    EXPECT_TRUE(isLight(underSecond[0], underSecond[1], underSecond[2])) << "under the second line";
    // y 321 is above the letters of the second line, which end at 320, so nothing but background
    // is left here.
    EXPECT_NEAR(pixel(485, 321)[0], 128, 20) << "the first line's underline ends at x 480";
    // x 455 is left of where both lines start.
    EXPECT_NEAR(pixel(455, 299)[0], 128, 20);

    // The strikethrough stays on while the underline is removed, and must not keep the underline's
    // node.
    label->enableStrikethrough();
    label->disableEffect(TextEffect::UNDERLINE);
    EXPECT_EQ(label->getUnderlineNode(), nullptr);
}

} // namespace
} // namespace fw::test
