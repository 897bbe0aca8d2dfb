// Clipping nodes, render textures, progress timers and motion streaks as
// scripts see them: the text each signature shape raises, the forms that
// overloads pick, and values that read back.
#include <filesystem>
#include <fstream>
#include <string>

#include "2d/RenderTexture.h"
#include "2d/core/Director.h"
#include "2d/nodes/MotionStreak.h"
#include "3d/MotionStreak3D.h"
#include "GLBindingTestSupport.h"
#include "LuaTestHelpers.h"
#include "platform/FileUtils.h"

namespace fw::test {
namespace {

class SpecialNodeBindingsTest : public GLBindingTest {
protected:
    void SetUp() override
    {
        GLBindingTest::SetUp();
        // A skip in the base only returns from the base's SetUp, so it must be asked for here, or
        // the steps below would run on a fixture that was never set up.
        if (IsSkipped()) {
            return;
        }
        writePicture("spot.png", 4, 4);
        // Saves of render textures land in the writable path, so pointing it at the test folder
        // lets the tests find the files.
        FileUtils::getInstance()->setWritablePath(_dir + "/");
        // A global shared by the streak scripts; its values are checked later as Color3B(255, 128,
        // 0).
        let("colour", "{r = 255, g = 128, b = 0}");
    }
};

TEST_F(SpecialNodeBindingsTest, EachSignatureShapeRaisesItsOwnText)
{
    // Instance methods need a live object before the colon. The streak comes from new() and has no
    // fade or texture yet, which is enough for calls that fail on their arguments.
    let("clip", "fw.ClippingNode:create()");
    let("streak", "fw.MotionStreak:new()");
    let("rt", "fw.RenderTexture:create(8, 8)");
    // wrongCountText takes the name, the count given, the count expected and the white space that
    // ends the message. So create(1, 2) reads 2 given, 0 expected. A right count with unusable
    // types gives either the "invalid arguments" text or, for initWithFade, a count text with 5
    // and 5.
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"fw.ClippingNode:create(1, 2)", wrongCountText("fw.ClippingNode:create", 2, 0, "")},
        {"clip:init()", wrongCountText("fw.ClippingNode:init", 0, 1, " \n")},
        {"clip:setInverted()", wrongCountText("fw.ClippingNode:setInverted", 0, 1, " \n")},
        {"fw.ClippingRectangleNode:create(1, 2)", wrongCountText("fw.ClippingRectangleNode:create", 2, 1, "")},
        {"fw.MotionStreak:create(0.5, -1, 8, colour)", wrongCountText("fw.MotionStreak:create", 4, 5, "")},
        // Neither the texture nor the file form converts a boolean.
        {"streak:initWithFade(0.5, -1, 8, colour, true)", wrongCountText("fw.MotionStreak:initWithFade", 5, 5, " \n")},
        {"streak:setStroke('wide')", "invalid arguments in function 'lua_fw_MotionStreak_setStroke'"},
        {"fw.ProgressTimer:create()", wrongCountText("fw.ProgressTimer:create", 0, 1, "\n ")},
        {"rt:saveToFile()", wrongCountText("fw.RenderTexture:saveToFile", 0, 1, " \n")},
        {"rt:endToLua(1)", wrongCountText("fw.RenderTexture:end", 1, 0, " \n")},
        {"rt:beginWithClear(1, 0, 0)", wrongCountText("fw.RenderTexture:beginWithClear", 3, 6, " \n")},
        {"fw.RenderTexture:create(8)", wrongCountText("fw.RenderTexture:create", 1, 2, "")},
        {"rt:setClearColor('red')", "invalid arguments in function 'lua_fw_RenderTexture_setClearColor'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        // Only the end is compared, as the text may have a script position in front.
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
}

TEST_F(SpecialNodeBindingsTest, ClippingNodesKeepTheirStencilAndRegion)
{
    let("stencil", "fw.Sprite:create('spot.png')");
    let("clip", "fw.ClippingNode:create(stencil)");
    // Comparing with == shows that the same user data comes back for the stencil, not a new
    // wrapper around it, and that it keeps its own type.
    EXPECT_TRUE(boolean("return clip:getStencil() == stencil and tolua.type(clip:getStencil()) == 'fw.Sprite'"));
    EXPECT_TRUE(boolean("return not clip:hasContent() and clip:getAlphaThreshold() == 1"));
    // nil is a valid argument that takes the stencil away; the setter returns its node so that
    // calls can be chained.
    EXPECT_TRUE(boolean("return clip:setStencil(nil) == clip and clip:getStencil() == nil"));
    let("box", "fw.ClippingRectangleNode:create({x = 1, y = 2, width = 30, height = 40})");
    EXPECT_TRUE(boolean("local r = box:getClippingRegion()\n"
                        "return r.x == 1 and r.y == 2 and r.width == 30 and r.height == 40"));
    EXPECT_TRUE(boolean("return box:setClippingEnabled(false) == box and not box:isClippingEnabled()"));
    EXPECT_TRUE(boolean("local r = box:getClippingRegion() return r.x == 1 and r.width == 30"))
        << "the region stays while clipping is off";
    // Clipping was switched off above, and setting a new region must not switch it on again.
    EXPECT_TRUE(
        boolean("return box:setClippingRegion({x = 0, y = 0, width = 5, height = 6}):isClippingEnabled() == false"));
    EXPECT_EQ(text("return tolua.type(fw.ClippingRectangleNode:create())"), "fw.ClippingRectangleNode");
}

TEST_F(SpecialNodeBindingsTest, StreaksComeFromATextureOrAFile)
{
    // The last argument picks the overload: a texture here, a file name in the next call.
    EXPECT_EQ(
        text(
            "return tolua.type(fw.MotionStreak:create(0.5, -1, 8, colour, fw.Sprite:create('spot.png'):getTexture()))"),
        "fw.MotionStreak");
    let("streak", "fw.MotionStreak:create(0.5, -1, 8, colour, 'spot.png')");
    EXPECT_TRUE(boolean("return streak:getTexture() ~= nil and streak:isFastMode()"));
    EXPECT_TRUE(boolean("return streak:setStroke(12) == streak and streak:getStroke() == 12"));
    // Read on the C++ side, so this checks how the colour table was converted on its way in,
    // without relying on a getter binding.
    EXPECT_EQ(object<MotionStreak>("streak")->getColor(), Color3B(255, 128, 0));
    // A nil texture takes the texture form, with no texture.
    EXPECT_TRUE(boolean("return fw.MotionStreak:create(0.5, -1, 8, colour, nil):getTexture() == nil"));
}

TEST_F(SpecialNodeBindingsTest, StreaksIn3DComeFromATextureOrAFileAndRaiseTheirTexts)
{
    let("streak3d", "fw.MotionStreak3D:create(0.5, -1, 10, colour, 'spot.png')");
    MotionStreak3D* streak = object<MotionStreak3D>("streak3d");
    ASSERT_NE(streak, nullptr);
    EXPECT_EQ(streak->getMaxPoints(), 32u);
    EXPECT_EQ(streak->getColor(), Color3B(255, 128, 0));
    EXPECT_TRUE(boolean("return streak3d:getTexture() ~= nil and streak3d:getStroke() == 10"));
    EXPECT_TRUE(boolean("return fw.MotionStreak3D:create(0.5, -1, 8, colour, nil):getTexture() == nil"));
    // On an object from new() the init call itself reports success as true, unlike create, which
    // returns the object.
    EXPECT_TRUE(boolean("return fw.MotionStreak3D:new():initWithFade(1, -1, 8, colour, 'spot.png')"));
    // A fade the streak refuses gives no object.
    EXPECT_TRUE(isNil("return fw.MotionStreak3D:create(0, -1, 8, colour, 'spot.png')"));
    // The sweep axis comes back as the unit vector of the one given.
    EXPECT_TRUE(boolean("local a = streak3d:setSweepAxis({x = 0, y = 0, z = 2}):getSweepAxis()\n"
                        "return a.x == 0 and a.y == 0 and a.z == 1"));
    // The setter returns the streak, so the value can be read back in the same expression.
    EXPECT_TRUE(boolean("return streak3d:setStartingPositionInitialized(true):isStartingPositionInitialized()"));
    // In the last case the dot call passes a plain node as self, so the type check on self fails
    // before anything is reset.
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"fw.MotionStreak3D:create(0.5, -1, 8, colour)", wrongCountText("fw.MotionStreak3D:create", 4, 5, "")},
        {"streak3d:initWithFade(0.5, -1, 8, colour, true)",
         wrongCountText("fw.MotionStreak3D:initWithFade", 5, 5, " \n")},
        {"streak3d:setSweepAxis('up')", "invalid arguments in function 'lua_fw_MotionStreak3D_setSweepAxis'"},
        {"fw.MotionStreak3D.reset(fw.Node:create())", "invalid 'self' in function 'lua_fw_MotionStreak3D_reset'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
}

TEST_F(SpecialNodeBindingsTest, ProgressTimersTakeTheirTypeAsANumber)
{
    let("progress", "fw.ProgressTimer:create(fw.Sprite:create('spot.png'))");
    EXPECT_EQ(number("return progress:getType()"), 0.0);
    // Scripts see the type as a plain number in both directions: 0 for a new timer, then the 1 set
    // here.
    run("progress:setType(1)");
    EXPECT_EQ(number("return progress:getType()"), 1.0);
    // The percentage is kept within 0 to 100.
    const struct {
        // `given` is Lua source pasted into the call, so "'60'" is a string in the script; it
        // shows that a numeric string is converted to 60.
        const char* given;
        double kept;
    } percentages[] = {{"150", 100}, {"-5", 0}, {"42.5", 42.5}, {"'60'", 60}};
    for (const auto& p : percentages) {
        SCOPED_TRACE(p.given);
        // For "150" the script reads "return progress:setPercentage(150):getPercentage()" and must
        // give 100.
        EXPECT_EQ(number(std::string("return progress:setPercentage(") + p.given + "):getPercentage()"), p.kept);
    }
    // The midpoint is limited per axis: x = 2 comes back as 1, while y = 0.25 is within range and
    // stays.
    EXPECT_TRUE(boolean("local m = progress:setMidpoint({x = 2, y = 0.25}):getMidpoint()\n"
                        "return m.x == 1 and m.y == 0.25"));
}

TEST_F(SpecialNodeBindingsTest, SavesPickTheirSignatureAndNeverCallTheScript)
{
    // Held past the frames below, as a scene would hold it.
    let("rt", "fw.RenderTexture:create(8, 8)");
    // Keeps the texture alive when the frame below empties the autorelease pool; the release at
    // the end of the test balances it.
    run("rt:retain()");
    EXPECT_TRUE(boolean("local c = {r = 1, g = 0.5, b = 0, a = 1}\n"
                        "local got = rt:setClearColor(c):getClearColor()\n"
                        "return got.r == 1 and got.g == 0.5 and got.b == 0 and got.a == 1"));
    run("rt:clear(1, 0, 0, 1)");
    EXPECT_TRUE(boolean("return rt:saveToFile('format.png', 0)"));
    // The function would raise an error if it were called, yet the save must still succeed: it is
    // accepted as an argument and left alone.
    EXPECT_TRUE(boolean("return rt:saveToFile('flag.png', false, function() error('called') end)"));
    EXPECT_TRUE(boolean("return rt:saveToFile('plain.jpg')"));
    // The name leads out of the writable folder, so the save is refused with false.
    EXPECT_FALSE(boolean("return rt:saveToFile('../out.png', true)"));
    // The files are looked for only after a full frame has run, and the pixels of the image below
    // are likewise read after one.
    Director::getInstance()->mainLoop();
    for (const char* name : {"format.png", "flag.png", "plain.jpg"}) {
        EXPECT_TRUE(std::filesystem::exists(_dir + "/" + name)) << name;
    }

    // The script owns the image until it releases it.
    let("image", "rt:newImage()");
    EXPECT_EQ(text("return tolua.type(image)"), "fw.Image");
    auto* image = object<Image>("image");
    Director::getInstance()->mainLoop();
    // After the frame only the script's reference is left. A count of 1 means the pool holds no
    // share, so the script's release below is what frees the image.
    ASSERT_EQ(image->getReferenceCount(), 1u);
    // The first byte is the red channel of the first pixel; the clear to (1, 0, 0, 1) makes it
    // 255.
    EXPECT_EQ(image->getData()[0], 255) << "red, read back";
    run("image:release() rt:release()");
}

TEST_F(SpecialNodeBindingsTest, SavedFilesTakeTheirKindFromTheNameAndAlphaFromTheForm)
{
    let("rt", "fw.RenderTexture:create(4, 4)");
    run("rt:retain() rt:clear(1, 0, 0, 1)");
    // A number in second place is the format form (RGBA unless given), a
    // boolean the file-name form; the name alone decides PNG or JPEG.
    const struct {
        // `png` and `alpha` are what the saved bytes must show; alpha is not checked for JPEG.
        // "UPPER.PNG" with format 0 and "format.png" with format 1 both give PNG, so neither the
        // number nor the letter case matters, and "plain.bmp" falls to JPEG.
        const char* call;
        const char* file;
        bool png;
        bool alpha;
    } cases[] = {
        {"rt:saveToFile('format.png', 1)", "format.png", true, true},
        {"rt:saveToFile('named.png', false)", "named.png", true, false},
        {"rt:saveToFile('kept.png', true, 'ignored')", "kept.png", true, true},
        {"rt:saveToFile('UPPER.PNG', 0, false)", "UPPER.PNG", true, false},
        {"rt:saveToFile('picture.jpg', 1, true, 'ignored')", "picture.jpg", false, false},
        {"rt:saveToFile('plain.bmp')", "plain.bmp", false, false},
    };
    for (const auto& c : cases) {
        // All the saves are requested before the one frame below, so they must not overwrite each
        // other's settings while they wait.
        EXPECT_TRUE(boolean(std::string("return ") + c.call)) << c.call;
    }
    Director::getInstance()->mainLoop();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        std::ifstream in(_dir + "/" + c.file, std::ios::binary);
        // 26 bytes reach just far enough in a PNG: 8 of signature, 8 of chunk length and type, 4
        // each of width and height, the bit depth at offset 24 and the colour type at offset 25.
        std::string head(26, '\0');
        // A missing or shorter file fails here, before the bytes are judged.
        ASSERT_TRUE(in.read(&head[0], static_cast<std::streamsize>(head.size())));
        if (c.png) {
            EXPECT_EQ(head.compare(0, 4, "\x89PNG"), 0);
            // The header's colour type: 6 with alpha, 2 without.
            EXPECT_EQ(head[25], c.alpha ? 6 : 2);
        } else {
            // FF D8 is the marker that opens a JPEG file.
            EXPECT_EQ(head.compare(0, 2, "\xFF\xD8"), 0);
        }
    }
    run("rt:release()");
}

TEST_F(SpecialNodeBindingsTest, WhatIsDrawnIntoARenderTextureReadsBackTopRowFirst)
{
    // Blue over all, a red layer over the lower half.
    let("rt", "fw.RenderTexture:create(4, 4)");
    // The layer is as wide as the texture but only 2 of its 4 rows high. It sits at the origin,
    // and y grows upwards, so it covers the lower half.
    let("layer", "fw.LayerColor:create({r = 255, g = 0, b = 0, a = 255}, 4, 2)");
    // The clear to blue and the layer have to stand between begin and end to go into the texture
    // instead of the screen. The frame that follows carries out the drawing before the images are
    // asked for.
    run("rt:retain() rt:beginWithClear(0, 0, 1, 1) layer:visit() rt:endToLua()");
    Director::getInstance()->mainLoop();

    let("flipped", "rt:newImage()");
    // Without an argument the rows are flipped so that the top one comes first; false keeps the
    // order in which GL reads them, bottom row first.
    let("asRead", "rt:newImage(false)");
    Director::getInstance()->mainLoop();
    // Rows 0 and 3 are the outermost ones. Flipped, row 0 is the blue top and row 3 the red
    // bottom; as read, the two change places.
    const struct {
        const char* image;
        int row;
        Color4B colour;
    } cases[] = {
        {"flipped", 0, Color4B(0, 0, 255, 255)},
        {"flipped", 3, Color4B(255, 0, 0, 255)},
        {"asRead", 0, Color4B(255, 0, 0, 255)},
        {"asRead", 3, Color4B(0, 0, 255, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.image) + " row " + std::to_string(c.row));
        auto* image = object<Image>(c.image);
        ASSERT_NE(image, nullptr);
        // The frame has ended: the script still holds the only reference.
        EXPECT_EQ(image->getReferenceCount(), 1u);
        // A row holds 4 pixels of 4 bytes each, so row 3 starts at byte 48.
        const unsigned char* pixel = image->getData() + c.row * 4 * 4;
        EXPECT_EQ(Color4B(pixel[0], pixel[1], pixel[2], pixel[3]), c.colour);
    }
    // Gives back the references the script owns: one for each image from newImage, and the one
    // retained on the texture.
    run("flipped:release() asRead:release() rt:release()");
}

} // namespace
} // namespace fw::test
