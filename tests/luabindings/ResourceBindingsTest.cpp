// The hand-written resource and platform functions as scripts see them:
// polygon records and property trees that the script owns, TrueType labels in
// both forms, whole files as text, the user-defaults singleton, the
// application's platform questions, the view's touches and the camera's
// unprojection.
#include <string>
#include <vector>

#include "../fonts/FontTestSupport.h"
#include "2d/Camera.h"
#include "2d/autopolygon/fwAutoPolygon.h"
#include "2d/core/Director.h"
#include "2d/text/Label.h"
#include "GLBindingTestSupport.h"
#include "SandboxRoot.h"
#include "app/Application.h"
#include "plat/ScreenSettings.h"
#include "platform/GLView.h"
#include "platform/UserDefault.h"
#include "renderer/Properties.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"

namespace fw::test {
namespace {

// Collectors that count what they delete, put in place of a class's own.
int g_collected = 0;
// Lua calls a collector through a plain function pointer with no room for a type, so each class
// gets its own instance of this template. It still hands over to the real collector, so the object
// is freed as usual and the count is an addition.
template <class T>
int countingCollector(lua_State* L)
{
    ++g_collected;
    return luabind::collect<T>(L);
}

// Prepares what the tests share: a small picture on disk and the Lua globals font, files, camera
// and view. It can also swap a class's collector for a counting one, which is how the ownership
// tests prove that an object the script owns is deleted exactly once.
class ResourceBindingsTest : public GLBindingTest {
protected:
    void SetUp() override
    {
        GLBindingTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // The counter is a global and outlives a test, so each test starts it from zero.
        g_collected = 0;
        // Eight by four pixels; the polygon tests trace this picture both natively and from Lua.
        writePicture("img.png", 8, 4);
        font = dejaVuSans();
        run("font = '" + font +
            "'\n"
            "files = fw.FileUtils:getInstance()\n"
            "camera = fw.Scene:create():getDefaultCamera()\n"
            "view = fw.Director:getInstance():getOpenGLView()");
    }

    // Runs even after a skipped SetUp. The user defaults are a process-wide singleton, so it is
    // destroyed here to keep one test's values object from passing on to the next.
    void TearDown() override
    {
        UserDefault::destroyInstance();
        GLBindingTest::TearDown();
    }

    // Replaces the collector stored in the metatable registered under luaType. The entry is looked
    // up when an object is collected, not when it is made: the polygon test installs the counter
    // after creating its record and still sees it counted. T must be the class that luaType names,
    // because the collector frees the object as a T.
    template <class T>
    void countCollections(const char* luaType)
    {
        luaL_getmetatable(L(), luaType);
        lua_pushstring(L(), ".collector");
        lua_pushcfunction(L(), countingCollector<T>);
        // With key and value pushed, the metatable sits at -3. The raw form stores the entry
        // without running any __newindex handler, and the pop afterwards leaves the stack as it
        // was found.
        lua_rawset(L(), -3);
        lua_pop(L(), 1);
    }

    std::string font;
    fwtest::SandboxRoot sandbox;
};

TEST_F(ResourceBindingsTest, EachHandWrittenShapeRaisesItsOwnText)
{
    // For functions with optional arguments the expected number is the smallest count accepted:
    // generatePolygon reports 1 although it also takes four, and createWithTTF reports 2 although
    // it also takes six. Some bindings report a failed conversion through the count text as well,
    // so getStringFromFile({}) reads 1 given, 1 expected.
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"fw.AutoPolygon:generatePolygon()", wrongCountText("fw.AutoPolygon:generatePolygon", 0, 1, "\n ")},
        {"fw.AutoPolygon:generatePolygon('img.png', nil, 1, 2, 3)",
         wrongCountText("fw.AutoPolygon:generatePolygon", 5, 1, "\n ")},
        {"fw.AutoPolygon:generatePolygon('img.png', 'wide')",
         "invalid arguments in function 'lua_fw_AutoPolygon_generatePolygon'"},
        {"fw.Properties:createNonRefCounted()", wrongCountText("fw.Properties:createNonRefCounted", 0, 1, "\n ")},
        {"fw.Properties:createNonRefCounted({})",
         "invalid arguments in function 'lua_fw_Properties_createNonRefCounted'"},
        {"fw.Label:createWithTTF({fontFilePath = font})", wrongCountText("fw.Label:createWithTTF", 1, 2, "\n ")},
        {"fw.Label:createWithTTF('a', font, 12, nil, 0, 0, 0)", wrongCountText("fw.Label:createWithTTF", 7, 2, "\n ")},
        {"files:getStringFromFile()",
         "fw.FileUtils:getStringFromFile has wrong number of arguments: 0, was expecting 1\n"},
        {"files:getStringFromFile({})",
         "fw.FileUtils:getStringFromFile has wrong number of arguments: 1, was expecting 1\n"},
        {"files.getStringFromFile(nil, 'a')", "invalid 'self' in function 'lua_fw_FileUtils_getStringFromFile'"},
        {"fw.UserDefault:getInstance(1)",
         "fw.UserDefault:getInstance has wrong number of arguments: 1, was expecting 0\n"},
        {"camera:unproject(5)", "invalid arguments in function 'lua_fw_Camera_project'"},
        {"camera:unproject({x = 0, y = 0, z = 0}, 1)", wrongCountText("fw.Camera:unproject", 2, 3, " \n")},
        {"camera.unproject(view, {x = 0, y = 0, z = 0})", "invalid 'self' in function 'lua_fw_Camera_unproject'"},
        {"view:getAllTouches(1)", wrongCountText("fw.GLView:getAllTouches", 1, 0, " \n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        // Lua puts the chunk's position in front of the message, so only the tail is compared. The
        // full text is printed when it does not match.
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
}

TEST_F(ResourceBindingsTest, TracedPolygonsBelongToTheScript)
{
    // The native trace is the reference for the script's one. It is given the full path, while the
    // script passes the bare name and relies on the file search.
    const PolygonInfo traced = AutoPolygon::generatePolygon(_dir + "/img.png");
    // Without triangles the comparisons below could pass on two empty polygons.
    ASSERT_GT(traced.getTrianglesCount(), 0u);
    let("info", "fw.AutoPolygon:generatePolygon('img.png')");
    EXPECT_EQ(text("return tolua.type(info)"), "fw.PolygonInfo");
    EXPECT_EQ(number("return info:getVertCount()"), traced.getVertCount());
    EXPECT_EQ(number("return info:getArea()"), traced.getArea());
    // The defaults: the whole picture, epsilon 2, threshold 0.05.
    EXPECT_TRUE(boolean("local same = fw.AutoPolygon:generatePolygon('img.png', {x = 0, y = 0, width = 0, height = 0}, "
                        "2, 0.05) return same:getArea() == info:getArea() and same ~= info"));
    EXPECT_EQ(text("return tolua.type(fw.Sprite:create(info))"), "fw.Sprite");
    // A number is a file name before it could be anything else.
    writePicture("12", 3, 5);
    // The height of 5 identifies the picture named 12; img.png is 4 high.
    EXPECT_EQ(number("return fw.Sprite:create(12):getContentSize().height"), 5);

    // The two fields read and write the record; a value that does not convert
    // writes the empty value.
    EXPECT_EQ(number("return info.rect.width"), traced.getRect().size.width);
    // Assigning to the fields must reach the native record, so the next lines read it back through
    // the getters instead of the fields.
    run("info.rect = {x = 1, y = 2, width = 3, height = 4} info.filename = 'other.png'");
    EXPECT_TRUE(boolean("local r = info:getRect() return r.x == 1 and r.y == 2 and r.width == 3 and r.height == 4"));
    EXPECT_EQ(text("return info:getFilename()"), "other.png");
    // Neither value converts: the text is no rectangle and the table is no text. The earlier 1, 2,
    // 3, 4 and other.png are overwritten, not kept.
    run("info.rect = 'wide' info.filename = {}");
    EXPECT_TRUE(boolean("local r = info.rect return r.x == 0 and r.width == 0 and info.filename == ''"));

    // Clears out the second record made for the comparison above before the counter goes in.
    // Otherwise it could be counted together with info.
    run("collectgarbage() collectgarbage()");
    countCollections<PolygonInfo>("fw.PolygonInfo");
    run("info = nil collectgarbage() collectgarbage()");
    // Exactly one: zero would mean the record leaked, two that something else was deleted or the
    // record was freed twice.
    EXPECT_EQ(g_collected, 1);
}

TEST_F(ResourceBindingsTest, PropertyTreesBelongToTheScript)
{
    writeFile("look.material", "material m\n{\n    tint = 1,2,3,4\n}\n");
    countCollections<Properties>("fw.Properties");
    // The tree is stored in a global so that it outlives the call, because the namespace fetched
    // from it is a part of it. That inner value is garbage as well by the time of the count, yet
    // it adds nothing: the script owns the root alone.
    EXPECT_EQ(text("tree = fw.Properties:createNonRefCounted('look.material') return tree:getNamespace('m'):getId()"),
              "m");
    // An empty path gives nil and no tree, so it leaves nothing to collect.
    EXPECT_TRUE(isNil("return fw.Properties:createNonRefCounted('')"));
    run("tree = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(g_collected, 1);
}

TEST_F(ResourceBindingsTest, TrueTypeLabelsComeFromAFontFileOrAConfig)
{
    // Each row is the argument list of one call followed by what the finished label must report.
    // Alignments are passed as numbers: 2 is RIGHT horizontally and 1 is CENTER vertically. The
    // defaults differ by form, LEFT for a font file and CENTER for a config table.
    const struct {
        const char* call;
        std::string text;
        float size;
        TextHAlignment horizontal;
        TextVAlignment vertical;
        float lineWidth;
        Size box;
    } cases[] = {
        {"'Hi', font, 24", "Hi", 24, TextHAlignment::LEFT, TextVAlignment::TOP, 0, Size::ZERO},
        // A box wraps at its width.
        {"'Hi', font, '24', {width = 100, height = 50}, 2, 1", "Hi", 24, TextHAlignment::RIGHT, TextVAlignment::CENTER,
         100, Size(100, 50)},
        // A number passes the text test.
        {"12, font, 24", "12", 24, TextHAlignment::LEFT, TextVAlignment::TOP, 0, Size::ZERO},
        // A config table: centred, no line width, unless given.
        {"{fontFilePath = font, fontSize = 20}, 'Hi'", "Hi", 20, TextHAlignment::CENTER, TextVAlignment::TOP, 0,
         Size::ZERO},
        {"{fontFilePath = font, fontSize = 20}, 'Hi', 2, 100", "Hi", 20, TextHAlignment::RIGHT, TextVAlignment::TOP,
         100, Size::ZERO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        let("label", std::string("fw.Label:createWithTTF(") + c.call + ")");
        auto* label = object<Label>("label");
        // Stops here on a nil label, since the checks below read through the pointer.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), c.text);
        EXPECT_EQ(label->getTTFConfig().fontFilePath, font);
        EXPECT_EQ(label->getTTFConfig().fontSize, c.size);
        EXPECT_EQ(label->getHorizontalAlignment(), c.horizontal);
        EXPECT_EQ(label->getVerticalAlignment(), c.vertical);
        EXPECT_EQ(label->getMaxLineWidth(), c.lineWidth);
        EXPECT_EQ(label->getDimensions(), c.box);
    }
    // A font that cannot be found gives nil, not an error, so scripts have to test the result.
    EXPECT_TRUE(isNil("return fw.Label:createWithTTF('Hi', 'nowhere.ttf', 24)"));
    EXPECT_TRUE(isNil("return fw.Label:createWithTTF({fontFilePath = font}, {})"));
    // A box that is no table does not fit the font-file form; as a config
    // form the text is no table either.
    EXPECT_TRUE(isNil("return fw.Label:createWithTTF('Hi', font, 24, 'box')"));
}

TEST_F(ResourceBindingsTest, FilesReadAsTextUpToTheirFirstZeroByte)
{
    writeFile("plain.txt", "hello\nworld");
    // The explicit length of 5 is needed: built from the literal alone, the string would stop at
    // the zero byte and the file would hold just "ab", which would prove nothing about the cut.
    writeFile("zero.txt", std::string("ab\0cd", 5));
    EXPECT_EQ(text("return files:getStringFromFile('plain.txt')"), "hello\nworld");
    EXPECT_EQ(text("return files:getStringFromFile('zero.txt')"), "ab");
    // A missing file reads as empty text, so a script cannot tell it from an empty file by this
    // answer.
    EXPECT_EQ(text("return files:getStringFromFile('missing.txt')"), "");
}

TEST_F(ResourceBindingsTest, UserDefaultsComeAsTheSingleton)
{
    let("ud", "fw.UserDefault:getInstance()");
    EXPECT_EQ(text("return tolua.type(ud)"), "fw.UserDefault");
    EXPECT_EQ(object<UserDefault>("ud"), UserDefault::getInstance());
    // Dropping the last Lua value and collecting must not delete the singleton, unlike the polygon
    // records and property trees above. The value 7 is then read natively from the same instance.
    run("ud:setIntegerForKey('level', 7) ud = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("level"), 7) << "collection leaves the singleton alone";
}

// The smallest concrete application: the launch callbacks are filled in so that an object can be
// created, and the test does not run it.
class PlatformApp : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

TEST_F(ResourceBindingsTest, TheApplicationAnswersForPhonesAndPads)
{
    // Before an application object exists there is no instance to hand out.
    EXPECT_TRUE(isNil("return fw.Application:getInstance()"));
    // The idiom is process-wide and the loop below overwrites it, so the original is kept for
    // restoring. The checks in between are EXPECTs, which carry on after a failure, so the restore
    // is still reached.
    const plat::DeviceIdiom idiom = plat::ScreenSettings::getIdiom();
    {
        // The inner block limits the application's life. The Lua global app stays behind when it
        // ends, which is what the last two checks need.
        PlatformApp app;
        let("app", "fw.Application:getInstance()");
        EXPECT_EQ(text("return tolua.type(app)"), "fw.Application");
        EXPECT_TRUE(isNil("return app.retain")) << "not reference counted";
        for (const plat::DeviceIdiom device : {plat::DeviceIdiom::Phone, plat::DeviceIdiom::Pad}) {
            plat::ScreenSettings::setIdiom(device);
            SCOPED_TRACE(static_cast<int>(device));
            // The target platform follows the idiom set a moment before, 4 for a phone and 5 for a
            // pad, so it is computed on each call and not remembered.
            EXPECT_EQ(number("return app:getTargetPlatform()"), device == plat::DeviceIdiom::Pad ? 5 : 4);
            EXPECT_TRUE(boolean("return app:isIOS64bit() and app:is64BitIOSDevice()"));
        }
        EXPECT_TRUE(endsWith(errorOf("app:isIOS64bit(1)"), wrongCountText("fw.Application:isIOS64bit", 1, 0, " \n")));
    }
    plat::ScreenSettings::setIdiom(idiom);
    // A value kept from an application that has gone reaches nothing.
    EXPECT_TRUE(endsWith(errorOf("app:isIOS64bit()"), "invalid 'self' in function 'lua_fw_Application_isIOS64bit'"));
    EXPECT_TRUE(endsWith(errorOf("app:getVersion()"), "invalid 'self' in function 'lua_fw_Application_getVersion'"));
}

TEST_F(ResourceBindingsTest, TheViewListsItsCurrentTouches)
{
    EXPECT_EQ(number("return #view:getAllTouches()"), 0);
    GLView* glview = Director::getInstance()->getOpenGLView();
    // Touches are matched by these ids, so the end call has to pass the same 3 and 9. The ids need
    // not be consecutive or start at zero.
    intptr_t ids[] = {3, 9};
    float xs[] = {10, 20};
    float ys[] = {30, 40};
    glview->handleTouchesBegin(2, ids, xs, ys);
    EXPECT_TRUE(boolean("local t = view:getAllTouches()\n"
                        "return #t == 2 and tolua.type(t[1]) == 'fw.Touch' and tolua.type(t[2]) == 'fw.Touch'\n"
                        "   and t[1] ~= t[2]"));
    // Ending both touches empties the list again, which shows that it holds current touches and
    // not a history.
    glview->handleTouchesEnd(2, ids, xs, ys);
    EXPECT_EQ(number("return #view:getAllTouches()"), 0);
}

TEST_F(ResourceBindingsTest, TheCameraUnprojectsScreenPoints)
{
    auto* camera = object<Camera>("camera");
    ASSERT_NE(camera, nullptr);
    const Vec3 source(16, 24, 0.5f);
    // The native answer is the reference, taken from the same camera object that the script uses.
    const Vec3 expected = camera->unproject(source);
    // The numbers travel into the Lua text with six decimals, hence a tolerance in place of
    // equality.
    EXPECT_TRUE(boolean("local p = camera:unproject({x = 16, y = 24, z = 0.5})\n"
                        "return math.abs(p.x - " +
                        std::to_string(expected.x) + ") < 1e-3 and math.abs(p.y - " + std::to_string(expected.y) +
                        ") < 1e-3"));
    Vec3 written;
    // The long form takes the viewport size explicitly and natively writes its result through the
    // last pointer. In Lua the third vector has to be passed too, but the result is read from the
    // return value: the nines are filler, and p must match written instead.
    camera->unproject(Size(32, 32), &source, &written);
    EXPECT_TRUE(boolean("local p = camera:unproject({width = 32, height = 32}, {x = 16, y = 24, z = 0.5}, "
                        "{x = 9, y = 9, z = 9})\n"
                        "return math.abs(p.x - " +
                        std::to_string(written.x) + ") < 1e-3 and math.abs(p.z - " + std::to_string(written.z) +
                        ") < 1e-3"));
    // A viewport or vector that does not convert answers nothing.
    EXPECT_EQ(number("return select('#', camera:unproject(5, {x = 0, y = 0, z = 0}, {x = 0, y = 0, z = 0}))"), 0);
}

} // namespace
} // namespace fw::test
