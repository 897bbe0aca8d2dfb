// How label glyphs are sampled: text that lands one texel to one window
// pixel is drawn with nearest sampling, which must leave its picture as the
// texture's linear filtering draws it, byte for byte; scaled, rotated and
// sub-pixel placed text keeps linear filtering. Frames are 8 bits a channel,
// so any difference between the two filters shows.
#include <gtest/gtest.h>

#include <vector>

#include "GLCallRecorder.h"
#include "LabelTestSupport.h"
#include "renderer/Renderer.h"

namespace fw::test {
namespace {

class LabelSamplingTest : public LabelFixture {
protected:
    LabelSamplingTest() { frameColour = HeadlessGL::Color::Texture; }

    void SetUp() override
    {
        LabelFixture::SetUp();
        if (!context) {
            return;
        }
        director->setClearColor(Color4F(0.2f, 0.3f, 0.4f, 1.0f));
    }

    void TearDown() override
    {
        if (context) {
            director->getRenderer()->setNearestWhenTexelAligned(true);
        }
        LabelFixture::TearDown();
    }

    // The whole frame drawn with or without nearest sampling of texel-aligned
    // batches, and whether any texture was switched to nearest on the way.
    struct Picture {
        std::vector<unsigned char> rgba;
        bool sampledNearest = false;
    };
    Picture draw(bool nearestWhenAligned)
    {
        director->getRenderer()->setNearestWhenTexelAligned(nearestWhenAligned);
        frame(0.02);
        GLCallRecorder::clear();
        frame(0.02);
        Picture picture;
        for (const GLCall& call : GLCallRecorder::callsNamed("glTexParameteri")) {
            if (call.ints[1] == GL_TEXTURE_MAG_FILTER && call.ints[2] == GL_NEAREST) {
                picture.sampledNearest = true;
            }
        }
        picture.rgba.resize(960 * 640 * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glReadPixels(0, 0, 960, 640, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
        return picture;
    }

    static Label* trueTypeLabel(const std::string& text, float size)
    {
        Label* label = Label::createWithTTF(text, dejaVuSans(), size);
        EXPECT_NE(label, nullptr);
        if (label) {
            label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        }
        return label;
    }
};

TEST_F(LabelSamplingTest, TextOnWholePixelsIsSampledNearestWithTheSamePicture)
{
    struct Case {
        const char* name;
        bool bitmapFont;
        const char* text;
        float size;
        Color4B colour;
        Vec2 position;
    };
    const Color4B white(255, 255, 255, 255);
    const Case cases[] = {
        {"TrueType", false, "Sample 0123 gjpqy", 24, white, Vec2(101, 303)},
        {"TrueType, coloured", false, "Colour 4567", 31, Color4B(250, 120, 30, 200), Vec2(17, 42)},
        {"bitmap font", true, "abc", 0, white, Vec2(300, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Label* label = c.bitmapFont ? gridLabel(c.text) : trueTypeLabel(c.text, c.size);
        ASSERT_NE(label, nullptr);
        label->setTextColor(c.colour);
        label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        label->setPosition(c.position);
        scene->addChild(label);
        const Picture linear = draw(false);
        const Picture nearest = draw(true);
        EXPECT_FALSE(linear.sampledNearest);
        EXPECT_TRUE(nearest.sampledNearest) << "text on whole pixels is sampled nearest";
        EXPECT_TRUE(nearest.rgba == linear.rgba) << "and looks as linear filtering draws it";
        label->removeFromParent();
    }
}

// Where a fragment falls between texels, linear filtering blends them and
// nearest would not: such text keeps linear filtering and its picture.
TEST_F(LabelSamplingTest, ScaledRotatedOrSubPixelTextKeepsLinearFiltering)
{
    struct Case {
        const char* name;
        void (*place)(Label*, Node* parent);
    };
    const Case cases[] = {
        {"scaled", [](Label* label, Node*) { label->setScale(1.5f); }},
        {"rotated", [](Label* label, Node*) { label->setRotation(30.0f); }},
        {"placed between pixels", [](Label* label, Node*) { label->setPosition(200.5f, 300.25f); }},
        {"in a parent placed between pixels", [](Label*, Node* parent) { parent->setPosition(0.0f, 0.5f); }},
        {"skewed", [](Label* label, Node*) { label->setSkewX(12.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        scene->addChild(parent);
        Label* label = trueTypeLabel("Sample 0123 gjpqy", 24);
        ASSERT_NE(label, nullptr);
        label->setPosition(200, 300);
        parent->addChild(label);
        c.place(label, parent);
        const Picture linear = draw(false);
        const Picture unchanged = draw(true);
        EXPECT_FALSE(unchanged.sampledNearest);
        EXPECT_TRUE(unchanged.rgba == linear.rgba);
        parent->removeFromParent();
    }
}

// A view that shows a design unit as two pixels magnifies the glyphs.
TEST_F(LabelSamplingTest, TextMagnifiedByTheViewKeepsLinearFiltering)
{
    view->setDesignResolutionSize(480, 320, ResolutionPolicy::SHOW_ALL);
    Label* label = trueTypeLabel("Sample 0123 gjpqy", 24);
    ASSERT_NE(label, nullptr);
    label->setPosition(50, 100);
    scene->addChild(label);
    const Picture linear = draw(false);
    const Picture unchanged = draw(true);
    EXPECT_FALSE(unchanged.sampledNearest);
    EXPECT_TRUE(unchanged.rgba == linear.rgba);
}

// A batch is sampled nearest only when every label in it may be.
TEST_F(LabelSamplingTest, ABatchWithOneScaledLabelKeepsLinearFiltering)
{
    Label* aligned = trueTypeLabel("Aligned 123", 24);
    Label* scaled = trueTypeLabel("Scaled 456", 24);
    ASSERT_NE(aligned, nullptr);
    ASSERT_NE(scaled, nullptr);
    aligned->setPosition(100, 100);
    scaled->setPosition(100, 300);
    scaled->setScale(1.25f);
    scene->addChild(aligned);
    scene->addChild(scaled);
    const Picture linear = draw(false);
    const Picture shared = draw(true);
    EXPECT_FALSE(shared.sampledNearest);
    EXPECT_TRUE(shared.rgba == linear.rgba);

    scaled->setScale(1.0f);
    EXPECT_TRUE(draw(true).sampledNearest) << "both on whole pixels";
}

// A letter handed to a script may be moved off the grid at any time.
TEST_F(LabelSamplingTest, ALabelWhoseLettersAreTakenKeepsLinearFiltering)
{
    Label* label = trueTypeLabel("Letters", 24);
    ASSERT_NE(label, nullptr);
    label->setPosition(100, 100);
    scene->addChild(label);
    EXPECT_TRUE(draw(true).sampledNearest);
    Sprite* letter = label->getLetter(1);
    ASSERT_NE(letter, nullptr);
    letter->setPosition(letter->getPosition() + Vec2(0.5f, 0.0f));
    const Picture linear = draw(false);
    const Picture moved = draw(true);
    EXPECT_FALSE(moved.sampledNearest);
    EXPECT_TRUE(moved.rgba == linear.rgba);
}

} // namespace
} // namespace fw::test
