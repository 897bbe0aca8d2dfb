// The texture cache and the shared caches of sprite frames and frame
// animations as scripts see them: the texts bad calls raise, the form each
// overload takes, what the caches hold afterwards, and values a script kept
// from a shared cache that has since been destroyed.
#include <filesystem>
#include <string>

#include "2d/AnimationCache.h"
#include "2d/SpriteFrameCache.h"
#include "GLBindingTestSupport.h"
#include "LuaTestHelpers.h"
#include "platform/FileUtils.h"

namespace fw::test {
namespace {

// Runs Lua snippets against the bound texture, sprite frame and animation caches and checks both
// the returned values and the error texts. The fixture first writes two pictures and a sheet into
// the test's directory, which the snippets then load by bare file name. Snippets are separate
// chunks, so a test passes objects from one to the next through Lua globals set with let. The
// frame and animation caches are process-wide singletons, so the fixture destroys them around
// tests to keep entries from leaking into the next. A test that destroys a cache itself must fetch
// the instance again before using it.
class CacheBindingsTest : public GLBindingTest {
protected:
    void SetUp() override
    {
        GLBindingTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the rest
        // would run on a fixture that was not fully prepared.
        if (IsSkipped()) {
            return;
        }
        // A sheet of two frames side by side over "sheet.png", and a second
        // picture to put the same frames on.
        writePicture("sheet.png", 4, 2);
        writePicture("other.png", 8, 8);
        ValueMap frames;
        // The frames tile the 4 x 2 sheet: frame(0) covers columns 0 and 1, frame(2) covers
        // columns 2 and 3.
        frames["a.png"] = frame(0);
        frames["b.png"] = frame(2);
        ValueMap sheet;
        // The sheet has no entry besides its frames, so it names no texture. Loading it without
        // one therefore depends on sheet.png sharing its base name.
        sheet["frames"] = frames;
        ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(sheet, _dir + "/sheet.plist"));
        SpriteFrameCache::destroyInstance();
    }

    void TearDown() override
    {
        // This also runs when SetUp skipped. The caches go while the base fixture is still up,
        // since their frames refer to textures.
        SpriteFrameCache::destroyInstance();
        AnimationCache::destroyInstance();
        GLBindingTest::TearDown();
    }

    // A frame of the sheet's first format: 2 x 2 pixels from column x.
    static Value frame(int x)
    {
        ValueMap entry;
        entry["x"] = x;
        entry["y"] = 0;
        entry["width"] = 2;
        entry["height"] = 2;
        entry["originalWidth"] = 2;
        entry["originalHeight"] = 2;
        return Value(entry);
    }
};

TEST_F(CacheBindingsTest, EachSignatureShapeRaisesItsOwnText)
{
    // Globals rather than locals, because each call in the table below is compiled as a chunk of
    // its own.
    let("cache", "fw.TextureCache:new()");
    let("frames", "fw.SpriteFrameCache:getInstance()");
    let("animations", "fw.AnimationCache:getInstance()");
    // Three details decide the expected texts. The count named is that of the last form tried, so
    // addSpriteFrames({}) reports 1 and expects 2 although a one-argument form exists. Called with
    // a dot, setETC1AlphaFileSuffix finds its string in the place of self and so counts 0
    // arguments. Static methods end their text with a newline and a space, while instance methods
    // and constructors end with a space and a newline.
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"fw.TextureCache:new(1)", wrongCountText("fw.TextureCache:TextureCache", 1, 0, " \n")},
        // Two strings fit neither the image form nor the path form.
        {"cache:addImage('a', 'b')", wrongCountText("fw.TextureCache:addImage", 2, 1, " \n")},
        {"cache:addImage()", wrongCountText("fw.TextureCache:addImage", 0, 1, " \n")},
        {"cache:renameTextureWithKey('a')", wrongCountText("fw.TextureCache:renameTextureWithKey", 1, 2, " \n")},
        {"cache:getTextureFilePath(fw.Node:create())",
         "invalid arguments in function 'lua_fw_TextureCache_getTextureFilePath'"},
        {"fw.TextureCache.setETC1AlphaFileSuffix('@alpha')",
         wrongCountText("fw.TextureCache:setETC1AlphaFileSuffix", 0, 1, "\n ")},
        // The sheet loaders are named after the native methods.
        {"frames:addSpriteFrames({})", wrongCountText("fw.SpriteFrameCache:addSpriteFramesWithFile", 1, 2, " \n")},
        {"frames:addSpriteFrames('sheet.plist', {})",
         wrongCountText("fw.SpriteFrameCache:addSpriteFramesWithFile", 2, 2, " \n")},
        {"frames:addSpriteFrames('sheet.plist', 'other.png', 1)",
         wrongCountText("fw.SpriteFrameCache:addSpriteFramesWithFile", 3, 2, " \n")},
        {"frames:getSpriteFrame()", wrongCountText("fw.SpriteFrameCache:getSpriteFrameByName", 0, 1, " \n")},
        {"frames:getSpriteFrame(true)", "invalid arguments in function 'lua_fw_SpriteFrameCache_getSpriteFrameByName'"},
        {"frames:addSpriteFramesWithFileContent('<plist/>', 'other.png')",
         "invalid arguments in function 'lua_fw_SpriteFrameCache_addSpriteFramesWithFileContent'"},
        {"fw.SpriteFrameCache:getInstance(1)", wrongCountText("fw.SpriteFrameCache:getInstance", 1, 0, "\n ")},
        {"animations:addAnimations()", wrongCountText("fw.AnimationCache:addAnimationsWithFile", 0, 1, " \n")},
        {"animations:addAnimations('a.plist', 'b')",
         wrongCountText("fw.AnimationCache:addAnimationsWithFile", 2, 1, " \n")},
        {"animations:addAnimations({})", "invalid arguments in function 'lua_fw_AnimationCache_addAnimationsWithFile'"},
        {"animations:addAnimationsWithDictionary('x', 'y')",
         "invalid arguments in function 'lua_fw_AnimationCache_addAnimationsWithDictionary'"},
        {"fw.AnimationCache:new(1)", wrongCountText("fw.AnimationCache:AnimationCache", 1, 0, " \n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // Only the end is compared, because Lua may put the chunk name and line in front of the
        // message. The trace above names the failing call.
        const std::string error = errorOf(c.call);
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
    EXPECT_TRUE(isNil("return fw.SpriteFrameCache.new")) << "only the shared frame cache exists";
}

TEST_F(CacheBindingsTest, ATextureCacheOfTheScriptsOwnHoldsWhatItIsGiven)
{
    let("cache", "fw.TextureCache:new()");
    EXPECT_TRUE(boolean("return cache ~= fw.Director:getInstance():getTextureCache()"));
    let("texture", "cache:addImage('other.png')");
    EXPECT_EQ(text("return tolua.type(texture)"), "fw.Texture2D");
    EXPECT_TRUE(boolean("return cache:getTextureForKey('other.png') == texture"));
    EXPECT_TRUE(endsWith(text("return cache:getTextureFilePath(texture)"), "/other.png"));
    // The same key is absent from the director's cache, which shows that the two keep separate
    // entries.
    EXPECT_TRUE(isNil("return fw.Director:getInstance():getTextureCache():getTextureForKey('other.png')"));
    EXPECT_TRUE(isNil("return cache:addImage('missing.png')"));

    // The image form keeps the key as it is given.
    let("rt", "fw.RenderTexture:create(2, 2)");
    // The script releases the image it got from newImage once the cache has made its texture. The
    // variable snapshot is deliberately not local, since the following chunks read it.
    run("local image = rt:newImage() snapshot = cache:addImage(image, 'snapshot') image:release()");
    EXPECT_TRUE(boolean("return snapshot ~= nil and cache:getTextureForKey('snapshot') == snapshot"));
    EXPECT_TRUE(boolean("return cache:addImage(nil, 'snapshot') == snapshot")) << "a cached key needs no image";
    // Only the key moves: the old key finds nothing, and the new one gives the same texture object
    // the script already holds.
    run("cache:renameTextureWithKey('other.png', 'sheet.png')");
    EXPECT_TRUE(isNil("return cache:getTextureForKey('other.png')"));
    EXPECT_TRUE(boolean("return cache:getTextureForKey('sheet.png') == texture"));

    // Methods without a result chain.
    EXPECT_TRUE(boolean("return cache:removeTexture(snapshot) == cache and cache:getTextureForKey('snapshot') == nil"));
    EXPECT_TRUE(boolean("return cache:removeAllTextures() == cache and cache:getTextureForKey('sheet.png') == nil"));
    EXPECT_TRUE(boolean("return cache:waitForQuit() == cache and cache:unbindAllImageAsync() == cache"));
    // Called with a colon on the class, the static method has the class table at index one, and
    // that is what it returns.
    EXPECT_TRUE(boolean("return fw.TextureCache:setETC1AlphaFileSuffix('@alpha') == fw.TextureCache"));
    run("fw.TextureCache:setETC1AlphaFileSuffix('@alpha')");
}

TEST_F(CacheBindingsTest, SheetsLoadWithANamedTextureTheirOwnOrAGivenOne)
{
    let("frames", "fw.SpriteFrameCache:getInstance()");
    // The texture goes into the director's cache, not one of the script's own, and the frames must
    // then hand back this very object.
    let("other", "fw.Director:getInstance():getTextureCache():addImage('other.png')");
    // The two-string form fails on the texture object, the third form takes it.
    run("frames:addSpriteFrames('sheet.plist', other)");
    EXPECT_TRUE(boolean("return frames:getSpriteFrame('a.png'):getTexture() == other"));
    EXPECT_TRUE(boolean("return frames:isSpriteFramesWithFileLoaded('sheet.plist')"));

    // A number is a texture file name: "5" is a picture here.
    std::filesystem::copy_file(_dir + "/other.png", _dir + "/5");
    // Starting from a new instance keeps the sheet loaded above, with its other texture, from
    // influencing this load. The global still refers to the destroyed cache until the next line
    // replaces it, so removeSpriteFrames has to come before destroyInstance.
    run("frames:removeSpriteFrames() fw.SpriteFrameCache:destroyInstance()");
    let("frames", "fw.SpriteFrameCache:getInstance()");
    run("frames:addSpriteFrames('sheet.plist', 5)");
    // The path is looked up through the texture of a frame, which proves that the number 5 was
    // turned into the file name "5" and that the frames were cut from that picture.
    EXPECT_TRUE(endsWith(text("return "
                              "fw.Director:getInstance():getTextureCache():getTextureFilePath(frames:getSpriteFrame('b."
                              "png'):getTexture())"),
                         "/5"));

    // By itself: the picture beside the sheet.
    run("fw.SpriteFrameCache:destroyInstance()");
    let("frames", "fw.SpriteFrameCache:getInstance()");
    run("frames:addSpriteFrames('sheet.plist')");
    EXPECT_TRUE(endsWith(text("return "
                              "fw.Director:getInstance():getTextureCache():getTextureFilePath(frames:getSpriteFrame('a."
                              "png'):getTexture())"),
                         "/sheet.png"));
    // The values come from frame(2) in SetUp: b.png starts at column 2 and is 2 pixels wide.
    EXPECT_TRUE(boolean("local r = frames:getSpriteFrame('b.png'):getRect() return r.x == 2 and r.width == 2"));

    // A second init keeps what the cache knows (and leaks nothing).
    EXPECT_TRUE(boolean("return frames:init() and frames:isSpriteFramesWithFileLoaded('sheet.plist')"));
    run("frames:addSpriteFrame(fw.SpriteFrame:create('other.png', {x = 0, y = 0, width = 1, height = 1}), 'dot')");
    EXPECT_TRUE(boolean("return frames:getSpriteFrame('dot') ~= nil"));
    EXPECT_TRUE(
        boolean("return frames:removeSpriteFrameByName('dot') == frames and frames:getSpriteFrame('dot') == nil"));
    // Removal by sheet name takes the frames that sheet brought in, so a.png is gone without
    // having been named.
    EXPECT_TRUE(boolean("return frames:removeSpriteFramesFromFile('sheet.plist') == frames and "
                        "frames:getSpriteFrame('a.png') == nil"));
}

TEST_F(CacheBindingsTest, AnimationsComeFromCachedFramesByCodeADictionaryOrAFile)
{
    // This must come first: the animations below list their frames only by name, and a.png and
    // b.png are resolved in the shared frame cache.
    run("fw.SpriteFrameCache:getInstance():addSpriteFrames('sheet.plist')");
    let("animations", "fw.AnimationCache:getInstance()");
    EXPECT_TRUE(boolean("return animations == fw.AnimationCache:getInstance() and animations:init()"));
    run("animations:addAnimationsWithDictionary({animations = {walk = {frames = {'a.png', 'b.png'}, delay = 0.1}}}, "
        "'')");
    EXPECT_EQ(number("return #animations:getAnimation('walk'):getFrames()"), 2.0);

    // The same structure as the Lua dictionary above, but read from a file. It lists one frame, so
    // getFrames must have length 1 where walk had 2.
    ValueMap running;
    running["frames"] = ValueVector{Value("b.png")};
    running["delay"] = 0.2;
    ValueMap list;
    list["animations"] = ValueMap{{"run", Value(running)}};
    ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(list, _dir + "/moves.plist"));
    EXPECT_TRUE(boolean("return animations:addAnimations('moves.plist') == animations"));
    EXPECT_EQ(number("return #animations:getAnimation('run'):getFrames()"), 1.0);

    let("jump", "fw.Animation:create()");
    // addAnimation returns the cache itself, so the lookup can be chained to it in one expression.
    // The two lines below rely on the same rule.
    EXPECT_TRUE(boolean("return animations:addAnimation(jump, 'jump'):getAnimation('jump') == jump"));
    EXPECT_TRUE(boolean("return animations:removeAnimation('jump'):getAnimation('jump') == nil"));
    // A nil animation is accepted without an error, and looking up its name afterwards still gives
    // nil.
    EXPECT_TRUE(boolean("return animations:addAnimation(nil, 'none'):getAnimation('none') == nil"));
    // A cache of the script's own shares nothing with the shared one.
    EXPECT_TRUE(
        boolean("local own = fw.AnimationCache:new() return own ~= animations and own:getAnimation('walk') == nil"));
}

TEST_F(CacheBindingsTest, AValueKeptFromADestroyedCacheIsRefused)
{
    // Each row gives the class, a lookup, the binding function that the error must name, and the
    // snippet that fills the cache so the lookup succeeds at first. The binding for getSpriteFrame
    // carries the native method's name, getSpriteFrameByName.
    const struct {
        const char* type;
        const char* call;
        const char* binding;
        const char* remembered;
    } caches[] = {
        {"fw.AnimationCache", "getAnimation('walk')", "lua_fw_AnimationCache_getAnimation",
         "getInstance():addAnimation(fw.Animation:create(), 'walk')"},
        {"fw.SpriteFrameCache", "getSpriteFrame('a.png')", "lua_fw_SpriteFrameCache_getSpriteFrameByName",
         "getInstance():addSpriteFrames('sheet.plist')"},
    };
    for (const auto& c : caches) {
        SCOPED_TRACE(c.type);
        const std::string type = c.type;
        run(type + ":" + c.remembered);
        let("old", type + ":getInstance()");
        // The lookup has to work before the destruction; otherwise the later error could have a
        // cause other than the dead cache.
        EXPECT_FALSE(isNil("return old:" + std::string(c.call)));
        EXPECT_TRUE(boolean("return " + type + ":destroyInstance() == " + type));
        // The global old still holds its user data, but the native cache behind it is gone. The
        // call must raise an error on self rather than reach the destroyed object.
        const std::string error = errorOf("return old:" + std::string(c.call));
        EXPECT_TRUE(endsWith(error, std::string("invalid 'self' in function '") + c.binding + "'")) << error;
        // The next one is a new, empty cache.
        EXPECT_TRUE(isNil("return " + type + ":getInstance():" + c.call));
    }
}

} // namespace
} // namespace fw::test
