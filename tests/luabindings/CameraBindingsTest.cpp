// Cameras and their background brushes as scripts see them: the texts each
// signature shape raises, the fields that keep only their low bits, the brush
// a camera starts with and the ones a script gives it, the viewport as a
// rectangle table, and the nil arguments that are refused.
#include <cmath>
#include <string>

#include "2d/Camera.h"
#include "2d/CameraBackgroundBrush.h"
#include "BindingErrorTexts.h"
#include "GLBindingTestSupport.h"
#include "LuaTestHelpers.h"

namespace fw::test {
namespace {

// Runs script snippets against the camera, brush, cube texture and box bindings, then checks the
// answer Lua sees and often the C++ object behind it. A test puts objects in Lua globals with let,
// reads them back through number, text, boolean, isNil or object, and takes the message of a
// failing call from errorOf. The sky box and cube tests unpack the shared faces table, whose
// pictures are written before each test. The default viewport is static state that outlives a
// test, so it is saved on the way in and put back on the way out.
class CameraBindingsTest : public GLBindingTest {
protected:
    void SetUp() override
    {
        GLBindingTest::SetUp();
        // A skip inside the base set-up only leaves that function, so the flag has to be checked
        // here before anything below runs.
        if (IsSkipped()) {
            return;
        }
        // Has to be read before the test body, since the viewport tests overwrite this static
        // value with 1, 2, 30, 40.
        _savedViewport = Camera::getDefaultViewport();
        // The pictures are square and of one size because OpenGL demands that of the six faces of
        // a cube map.
        for (const char* face : {"px.png", "nx.png", "py.png", "ny.png", "pz.png", "nz.png"}) {
            writePicture(face, 4, 4);
        }
        // Scripts write unpack(faces) to turn this table into the six separate arguments that the
        // cube and sky box creators take.
        let("faces", "{'px.png', 'nx.png', 'py.png', 'ny.png', 'pz.png', 'nz.png'}");
    }

    // GoogleTest calls this after a skipped SetUp too, so it can't assume that the set-up ran to
    // its end.
    void TearDown() override
    {
        // Without this check a skipped test would write back a viewport that was never saved.
        if (gl.context) {
            Camera::setDefaultViewport(_savedViewport.x, _savedViewport.y, _savedViewport.width, _savedViewport.height);
        }
        GLBindingTest::TearDown();
    }

    // The default viewport as it stood before the test; it holds nothing useful if SetUp was
    // skipped.
    CameraViewport _savedViewport;
};

// Makes each call with a wrong number or a wrong type of arguments and compares only the end of
// the message, so that a script position in front of the text doesn't matter.
TEST_F(CameraBindingsTest, EachSignatureShapeRaisesItsOwnText)
{
    let("camera", "fw.Camera:create()");
    // In wrongCountText the numbers are the arguments given and the count the message names:
    // createPerspective with three gives 3 and 4. The named count need not be the only one
    // accepted, as lookAt also takes two arguments and still reports 1. The last part is the white
    // space in the text: " \n" for methods and constructors here, "\n " for static functions, and
    // nothing for the sky box's create. That create also answers a wrong type with the count text,
    // so six arguments ending in a table report 6 and 6.
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"camera:lookAt({x = 0, y = 0, z = 0}, {x = 0, y = 1, z = 0}, 3)",
         wrongCountText("fw.Camera:lookAt", 3, 1, " \n")},
        {"camera:lookAt({x = 0, y = 0, z = 0}, 'up')", invalidArguments("lua_fw_Camera_lookAt")},
        {"camera:getDepthInView({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})",
         invalidArguments("lua_fw_Camera_getDepthInView")},
        {"camera:setAdditionalProjection({})", invalidArguments("lua_fw_Camera_setAdditionalProjection")},
        {"camera:isVisibleInFrustum(fw.Node:create())", invalidArguments("lua_fw_Camera_isVisibleInFrustum")},
        {"camera:setFrameBufferObject(camera)", invalidArguments("lua_fw_Camera_setFrameBufferObject")},
        {"camera:setViewport(5)", invalidArguments("lua_fw_Camera_setViewport")},
        {"fw.Camera:new(1)", wrongCountText("fw.Camera:Camera", 1, 0, " \n")},
        {"fw.Camera:createPerspective(60, 1.5, 1)", wrongCountText("fw.Camera:createPerspective", 3, 4, "\n ")},
        {"fw.CameraBackgroundBrush:createDepthBrush(1, 2)",
         wrongCountText("fw.CameraBackgroundBrush:createDepthBrush", 2, 0, "\n ")},
        {"fw.CameraBackgroundBrush:createDepthBrush('deep')",
         invalidArguments("lua_fw_CameraBackgroundBrush_createDepthBrush")},
        {"fw.CameraBackgroundBrush:createColorBrush({r = 1})",
         wrongCountText("fw.CameraBackgroundBrush:createColorBrush", 1, 2, "\n ")},
        {"fw.CameraBackgroundBrush:createSkyboxBrush('a', 'b', 'c', 'd', 'e', {})",
         invalidArguments("lua_fw_CameraBackgroundBrush_createSkyboxBrush")},
        {"fw.CameraBackgroundSkyBoxBrush:create('a', 'b', 'c', 'd', 'e')",
         wrongCountText("fw.CameraBackgroundSkyBoxBrush:create", 5, 6, "")},
        {"fw.CameraBackgroundSkyBoxBrush:create('a', 'b', 'c', 'd', 'e', {})",
         wrongCountText("fw.CameraBackgroundSkyBoxBrush:create", 6, 6, "")},
        {"fw.CameraBackgroundColorBrush:new():setColor('red')",
         invalidArguments("lua_fw_CameraBackgroundColorBrush_setColor")},
        {"fw.TextureCube:create('a', 'b')", wrongCountText("fw.TextureCube:create", 2, 6, "\n ")},
        {"fw.AABB:new({x = 0, y = 0, z = 0})", wrongCountText("fw.AABB:AABB", 1, 0, " \n")},
    };
    for (const auto& c : cases) {
        // All rows share one expectation, so the trace is what tells which call failed.
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
}

// The setters return the camera, which lets each row set and read in one expression. Depth keeps
// eight signed bits, so 200 comes back as 200 - 256 = -56. The flag keeps sixteen unsigned bits,
// so 65537 = 65536 + 1 comes back as 1, and -1 as 65535. A numeric string such as '4' is taken as
// a number.
TEST_F(CameraBindingsTest, DepthAndFlagKeepTheirLowBits)
{
    let("camera", "fw.Camera:create()");
    const struct {
        const char* call;
        double read;
    } cases[] = {
        {"return camera:setDepth(200):getDepth()", -56},
        {"return camera:setDepth(-1):getDepth()", -1},
        {"return camera:setDepth(127):getDepth()", 127},
        {"return camera:setCameraFlag(65537):getCameraFlag()", 1},
        {"return camera:setCameraFlag(-1):getCameraFlag()", 65535},
        {"return camera:setCameraFlag('4'):getCameraFlag()", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(number(c.call), c.read);
    }
    // Reads what the last row left on the shared camera, so this 4 must change along with that
    // row.
    EXPECT_EQ(object<Camera>("camera")->getCameraFlag(), 4);
}

// Compares a camera made by "new", which has only its starting values, with cameras from the
// creators, which also have a type, planes and a projection.
TEST_F(CameraBindingsTest, ANewCameraIsUnsetWithADepthBrushAndCreatorsSetItUp)
{
    let("camera", "fw.Camera:new()");
    EXPECT_EQ(number("return camera:getCameraFlag()"), 1);
    EXPECT_EQ(number("return camera:getDepth()"), -1);
    EXPECT_FALSE(boolean("return camera:isViewProjectionUpdated()"));
    // The getter's result carries the name of the brush's own class, not that of the brush base
    // class.
    EXPECT_EQ(text("return tolua.type(camera:getBackgroundBrush())"), "fw.CameraBackgroundDepthBrush");
    EXPECT_EQ(number("return camera:getBackgroundBrush():getBrushType()"), 1);
    EXPECT_TRUE(isNil("return fw.Camera:getDefaultCamera()")) << "no running scene";
    EXPECT_TRUE(isNil("return fw.Camera:getVisitingCamera()"));

    // Near plane 1 and far plane 1000 are the third and fourth arguments, and both are read back
    // below.
    let("perspective", "fw.Camera:createPerspective(60, 1.5, 1, 1000)");
    EXPECT_EQ(number("return perspective:getType()"), 1);
    EXPECT_EQ(number("return perspective:getNearPlane()"), 1);
    EXPECT_EQ(number("return perspective:getFarPlane()"), 1000);
    const Mat4& projection = object<Camera>("perspective")->getProjectionMatrix();
    for (int i = 0; i < 16; ++i) {
        // Lua tables count from 1 and the C++ array from 0, so m[0] is compared with entry 1 and
        // m[15] with entry 16.
        EXPECT_FLOAT_EQ(number("return perspective:getProjectionMatrix()[" + std::to_string(i + 1) + "]"),
                        projection.m[i])
            << i;
    }
    // The loop would not notice entries past the sixteenth; the length check does.
    EXPECT_EQ(number("return #perspective:getProjectionMatrix()"), 16);
    // Orthographic cameras report type 2, where the perspective camera above reports 1.
    EXPECT_EQ(number("return fw.Camera:createOrthographic(64, 64, -1, 1):getType()"), 2);
    EXPECT_TRUE(boolean("return fw.Camera:new():initOrthographic(64, 64, -1, 1)"));
}

// Three cameras stand at the same place and look at the same point, and differ only in the up
// vector: none, Y and Z. The first has to match the second and differ from the third; without that
// difference the match would prove nothing.
TEST_F(CameraBindingsTest, LookAtTurnsTheCameraWithUpAlongYUnlessGivenAnother)
{
    // The text is pasted into each function below, so every camera is a fresh local with the same
    // lens and position.
    const std::string setup =
        "local c = fw.Camera:createPerspective(60, 1, 1, 100) c:setPosition3D({x = 0, y = 0, z = 10}) ";
    // Here the function returns what lookAt returns, not c, so this also shows that lookAt hands
    // back the camera. The wrapping function is needed because let takes a single expression.
    let("plain", "(function() " + setup + "return c:lookAt({x = 5, y = 0, z = 0}) end)()");
    let("upY", "(function() " + setup + "c:lookAt({x = 5, y = 0, z = 0}, {x = 0, y = 1, z = 0}) return c end)()");
    let("upZ", "(function() " + setup + "c:lookAt({x = 5, y = 0, z = 0}, {x = 0, y = 0, z = 1}) return c end)()");
    const Mat4& plain = object<Camera>("plain")->getViewMatrix();
    const Mat4& upY = object<Camera>("upY")->getViewMatrix();
    const Mat4& upZ = object<Camera>("upZ")->getViewMatrix();
    // Both flags start true and one entry that differs by 1e-6 or more turns them false for good.
    // So sameAsY needs all sixteen entries to agree, while a single difference is enough for
    // sameAsZ.
    bool sameAsY = true;
    bool sameAsZ = true;
    for (int i = 0; i < 16; ++i) {
        sameAsY = sameAsY && std::abs(plain.m[i] - upY.m[i]) < 1e-6f;
        sameAsZ = sameAsZ && std::abs(plain.m[i] - upZ.m[i]) < 1e-6f;
    }
    EXPECT_TRUE(sameAsY);
    EXPECT_FALSE(sameAsZ);
    // The point looked at lies straight ahead: in the middle of the view.
    EXPECT_TRUE(boolean("local p = plain:projectGL({x = 5, y = 0, z = 0})\n"
                        "local size = fw.Director:getInstance():getWinSize()\n"
                        "return math.abs(p.x - size.width / 2) < 1e-3 and math.abs(p.y - size.height / 2) < 1e-3"));
}

// Sets each kind of brush on one camera and checks the Lua type name and the kind number: 0 for
// none, 1 for depth, 2 for color, 3 for sky box.
TEST_F(CameraBindingsTest, BrushesAnswerForTheirOwnKind)
{
    let("camera", "fw.Camera:create()");
    let("depth", "fw.CameraBackgroundBrush:createDepthBrush()");
    EXPECT_EQ(text("return tolua.type(depth)"), "fw.CameraBackgroundDepthBrush");
    // A depth brush made without an argument starts at depth 1.
    EXPECT_FLOAT_EQ(object<CameraBackgroundDepthBrush>("depth")->getDepth(), 1.0f);
    run("depth:setDepth(0.25)");
    EXPECT_FLOAT_EQ(object<CameraBackgroundDepthBrush>("depth")->getDepth(), 0.25f);

    // The rows mix the creators of the base class with those of the brush classes, and both ways
    // must give the same type and number. The sky box made without faces is expected to be valid
    // as well.
    const struct {
        const char* make;
        const char* type;
        double kind;
    } brushes[] = {
        {"fw.CameraBackgroundBrush:createNoneBrush()", "fw.CameraBackgroundBrush", 0},
        {"fw.CameraBackgroundDepthBrush:create(0.5)", "fw.CameraBackgroundDepthBrush", 1},
        {"fw.CameraBackgroundBrush:createColorBrush({r = 1, g = 0, b = 0, a = 1}, 1)", "fw.CameraBackgroundColorBrush",
         2},
        {"fw.CameraBackgroundColorBrush:create({r = 0, g = 1, b = 0, a = 1}, 0.5)", "fw.CameraBackgroundColorBrush", 2},
        {"fw.CameraBackgroundSkyBoxBrush:create()", "fw.CameraBackgroundSkyBoxBrush", 3},
        {"fw.CameraBackgroundBrush:createSkyboxBrush(unpack(faces))", "fw.CameraBackgroundSkyBoxBrush", 3},
    };
    for (const auto& b : brushes) {
        SCOPED_TRACE(b.make);
        // The global keeps its last value after the loop, and the check that switches a sky box
        // off relies on that, so a sky box must stay last in the table.
        let("brush", b.make);
        EXPECT_TRUE(boolean("return camera:setBackgroundBrush(brush) == camera"));
        EXPECT_EQ(text("return tolua.type(camera:getBackgroundBrush())"), b.type);
        EXPECT_EQ(number("return camera:getBackgroundBrush():getBrushType()"), b.kind);
        EXPECT_TRUE(boolean("return camera:isBrushValid()"));
        run("camera:clearBackground()");
    }
    // A sky box that is switched off is no valid brush.
    EXPECT_FALSE(boolean("brush:setActived(false) return brush:isActived() or camera:isBrushValid()"));

    // Nil takes the brush away. The camera then has no valid brush, yet clearing the background
    // still works and returns the camera.
    run("camera:setBackgroundBrush(nil)");
    EXPECT_TRUE(isNil("return camera:getBackgroundBrush()"));
    EXPECT_FALSE(boolean("return camera:isBrushValid()"));
    EXPECT_TRUE(boolean("return camera:clearBackground() == camera"));
    EXPECT_EQ(object<Camera>("camera")->getBackgroundBrush(), nullptr);
}

// Covers the cube texture itself, then which brushes need a camera to draw: a sky box refuses nil,
// the other kinds accept it.
TEST_F(CameraBindingsTest, SkyBoxesTakeACubeTextureAndRefuseANilCamera)
{
    let("cube", "fw.TextureCube:create(unpack(faces))");
    EXPECT_EQ(text("return tolua.type(cube)"), "fw.TextureCube");
    // Five faces exist and 'none.png' was never written; one missing face is enough for the result
    // to be nil.
    EXPECT_TRUE(isNil("return fw.TextureCube:create('px.png', 'nx.png', 'py.png', 'ny.png', 'pz.png', 'none.png')"));
    let("camera", "fw.Camera:create()");
    const std::string refused = invalidArguments("lua_fw_CameraBackgroundBrush_drawBackground");
    // Made without init, with one and made whole: none may take a nil camera.
    for (const char* make : {"fw.CameraBackgroundSkyBoxBrush:new()", "fw.CameraBackgroundSkyBoxBrush:create()"}) {
        SCOPED_TRACE(make);
        let("sky", make);
        // Comparing each result with sky shows that the setters return the brush for chaining.
        EXPECT_TRUE(boolean("return sky:setTexture(cube) == sky and sky:setTextureValid(true) == sky"));
        EXPECT_TRUE(endsWith(errorOf("sky:drawBackground(nil)"), refused));
        // The same brush draws with a real camera, so the refusal above came from the nil alone.
        EXPECT_TRUE(boolean("return sky:drawBackground(camera) == sky"));
    }
    // The global sky is still the brush from the last pass, already made by create, so this calls
    // init on it a second time.
    EXPECT_TRUE(boolean("return sky:init() and sky:isValid()"));
    // The other brushes never look at the camera.
    for (const char* make : {"fw.CameraBackgroundBrush:new()", "fw.CameraBackgroundDepthBrush:new()",
                             "fw.CameraBackgroundColorBrush:create({r = 1, g = 1, b = 1, a = 1}, 1)"}) {
        SCOPED_TRACE(make);
        // errorOf gives an empty text when the snippet raises nothing.
        EXPECT_EQ(errorOf("local b = " + std::string(make) + " b:drawBackground(nil)"), "");
    }
}

// The camera stands at z = 10 and looks at the origin, down the negative z axis. With planes at 1
// and 100 it covers z = 9 to z = -90, so a box from -1 to 1 is in view and one from 20 to 22 is
// not.
TEST_F(CameraBindingsTest, BoxesAreTestedAgainstTheViewAndNilIsRefused)
{
    let("camera", "fw.Camera:createPerspective(60, 1, 1, 100)");
    // The position is set first because lookAt works out the turn from where the camera stands at
    // that moment.
    run("camera:setPosition3D({x = 0, y = 0, z = 10}) camera:lookAt({x = 0, y = 0, z = 0})");
    EXPECT_TRUE(boolean("local box = fw.AABB:new({x = -1, y = -1, z = -1}, {x = 1, y = 1, z = 1})\n"
                        "return camera:isVisibleInFrustum(box)"));
    EXPECT_FALSE(boolean("local box = fw.AABB:new({x = -1, y = -1, z = 20}, {x = 1, y = 1, z = 22})\n"
                         "return camera:isVisibleInFrustum(box)"))
        << "behind the camera";
    EXPECT_EQ(text("return tolua.type(fw.AABB:new())"), "fw.AABB");
    // An explicit nil counts as an argument and fails on its type, while leaving it out, as in the
    // next check, fails on the count with 0 and 1.
    EXPECT_TRUE(
        endsWith(errorOf("camera:isVisibleInFrustum(nil)"), invalidArguments("lua_fw_Camera_isVisibleInFrustum")));
    EXPECT_TRUE(
        endsWith(errorOf("camera:isVisibleInFrustum()"), wrongCountText("fw.Camera:isVisibleInFrustum", 0, 1, " \n")));
    // Nil detaches the target; nothing else can be given.
    EXPECT_TRUE(boolean("return camera:setFrameBufferObject(nil) == camera"));
}

// Sends viewports in both directions, first the static default one and then a camera's own.
TEST_F(CameraBindingsTest, ViewportsCrossAsRectangleTables)
{
    // The static setter returns the class table, hence the comparison with fw.Camera.
    EXPECT_TRUE(boolean("return fw.Camera:setDefaultViewport({x = 1, y = 2, width = 30, height = 40}) == fw.Camera"));
    const CameraViewport& set = Camera::getDefaultViewport();
    EXPECT_EQ(set.x, 1);
    EXPECT_EQ(set.y, 2);
    EXPECT_EQ(set.width, 30);
    EXPECT_EQ(set.height, 40);
    EXPECT_TRUE(boolean("local v = fw.Camera:getDefaultViewport()\n"
                        "return type(v) == 'table' and v.x == 1 and v.y == 2 and v.width == 30 and v.height == 40"));
    // Called with a dot, it still answers the viewport, not its argument.
    EXPECT_EQ(text("return type(fw.Camera.getDefaultViewport(fw.Camera))"), "table");
    EXPECT_TRUE(
        endsWith(errorOf("fw.Camera:setDefaultViewport('all')"), invalidArguments("lua_fw_Camera_setDefaultViewport")));

    let("camera", "fw.Camera:create()");
    // The table leaves out y on purpose; a missing field is read as 0, which is checked below.
    run("camera:setViewport({x = 0.5, width = 0.5, height = 1})");
    const CameraViewport& own = object<Camera>("camera")->getViewport();
    EXPECT_EQ(own.x, 0.5f);
    EXPECT_EQ(own.y, 0.0f);
    EXPECT_EQ(own.width, 0.5f);
    EXPECT_EQ(own.height, 1.0f);
}

// Starts from a known good viewport, so that a refused one shows by leaving those four numbers as
// they were.
TEST_F(CameraBindingsTest, AViewportGLCannotTakeIsRefused)
{
    run("fw.Camera:setDefaultViewport({x = 1, y = 2, width = 30, height = 40})");
    // 0/0 is not a number, and 2^40 = 1099511627776 is far above 2147483647, the largest value of
    // the integers glViewport takes.
    for (const char* viewport :
         {"{x = 0/0, y = 0, width = 30, height = 40}", "{x = 0, y = 0, width = 1e308, height = 2^40}"}) {
        SCOPED_TRACE(viewport);
        run(std::string("fw.Camera:setDefaultViewport(") + viewport + ")");
        EXPECT_TRUE(boolean("local v = fw.Camera:getDefaultViewport()\n"
                            "return v.x == 1 and v.y == 2 and v.width == 30 and v.height == 40"));
    }
}

} // namespace
} // namespace fw::test
