// The generated 3D classes as scripts see them: a model read from an OBJ
// file written here, its meshes and materials, billboards, 3D animation,
// the rows that can never succeed, the values Lua owns, and the scene
// lights' rows (on a headless context, for the models' materials).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "3d/Animate3D.h"
#include "3d/BillBoard.h"
#include "3d/Light.h"
#include "3d/Mesh.h"
#include "3d/Sprite3D.h"
#include "3d/Sprite3DCache.h"
#include "3d/Sprite3DMaterial.h"
#include "3d/Terrain.h"
#include "DirectorFixture.h"
#include "GLBindingTestSupport.h"
#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "LuaTestHelpers.h"
#include "base/ScriptSupport.h"
#include "platform/FileUtils.h"
#include "scripting/lua-bindings/manual/3d/lua_fw_3d_manual.hpp"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

namespace fw::test {
namespace {

// A unit quad with normals, so lit and unlit materials differ.
const char* const kQuadObj = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                             "f 1/1/1 2/2/1 3/3/1 4/4/1\n";

// Builds the text a binding raises when an argument of the right count cannot be converted:
// invalid3d("Mesh_draw") gives "invalid arguments in function 'lua_fw_3d_Mesh_draw'". The name
// must be spelled as the C function is, with an underscore between class and method.
std::string invalid3d(const std::string& binding)
{
    return "invalid arguments in function 'lua_fw_3d_" + binding + "'";
}

// Gives each test a Lua global "sprite" that holds the quad model, and takes the model caches down
// again, so that a test does not meet the models or materials of the one before.
class Model3DBindingsTest : public GLBindingTest {
protected:
    void SetUp() override
    {
        GLBindingTest::SetUp();
        // A skip in the base class returns only from the base's own SetUp, so it has to be asked
        // for here; otherwise the model would be made without a context.
        if (IsSkipped()) {
            return;
        }
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the next one reads the file.
        std::ofstream(_dir + "/quad.obj") << kQuadObj;
        let("sprite", "fw.Sprite3D:create('quad.obj')");
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // sprite's pointer without checking it.
        ASSERT_NE(object<Sprite3D>("sprite"), nullptr);
    }

    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, and then there is no model or cache to take
        // down. The script's reference goes first, then the caches, and the base class's own
        // TearDown comes last.
        if (gl.context) {
            lua_pushnil(L());
            lua_setglobal(L(), "sprite");
            Sprite3DCache::destroyInstance();
            Sprite3DMaterial::releaseBuiltInMaterial();
            Sprite3DMaterial::releaseCachedMaterial();
        }
        GLBindingTest::TearDown();
    }

    // The code raises the text (after the chunk's position).
    void expectRaises(const std::string& code, const std::string& error)
    {
        const std::string got = errorOf(code);
        EXPECT_TRUE(endsWith(got, error)) << code << "\n  raised: " << got << "\n  wanted: " << error;
    }

    // The kind of material on the sprite's mesh. A material of another class, or none, is reported
    // as CUSTOM, so a test that waits for DIFFUSE or UNLIT fails with a readable value instead of
    // reading through a null pointer.
    Sprite3DMaterial::MaterialType materialType()
    {
        auto* material = dynamic_cast<Sprite3DMaterial*>(object<Sprite3D>("sprite")->getMesh()->getMaterial());
        return material ? material->getMaterialType() : Sprite3DMaterial::MaterialType::CUSTOM;
    }
};

TEST_F(Model3DBindingsTest, WrongCountsAndRefusedArgumentsRaiseTheirTexts)
{
    // The wrong-count texts do not all end alike: methods and constructors called here end in a
    // space and a newline, createWithTexture and createWithFrames in a newline and a space, and
    // the create functions in nothing.
    const std::string member = " \n";
    const std::string single = "\n ";
    // A count error does not always mean a wrong count. setTexture({}) passes one argument where
    // one is wanted, but the table fits none of its forms, so the text reads 1 against 1;
    // genMaterial('x') raises the invalid-arguments text instead.
    struct Case {
        const char* code;
        std::string error;
    } cases[] = {
        {"sprite:genMaterial(true, 1)", wrongCountText("fw.Sprite3D:genMaterial", 2, 0, member)},
        {"sprite:genMaterial('x')", invalid3d("Sprite3D_genMaterial")},
        {"sprite:setTexture({})", wrongCountText("fw.Sprite3D:setTexture", 1, 1, member)},
        {"sprite:setMaterial(sprite:getMaterial(0), 'x')", wrongCountText("fw.Sprite3D:setMaterial", 2, 1, member)},
        {"fw.Sprite3D:create(1, 2, 3)", wrongCountText("fw.Sprite3D:create", 3, 2, "")},
        {"fw.Mesh:new(1)", wrongCountText("fw.Mesh:Mesh", 1, 0, member)},
        {"fw.BillBoard:create({}, {}, {}, {})", wrongCountText("fw.BillBoard:create", 4, 2, "")},
        {"fw.BillBoard:createWithTexture()", wrongCountText("fw.BillBoard:createWithTexture", 0, 1, single)},
        {"fw.Animate3D:create(fw.Animation3D:new(), 1)", wrongCountText("fw.Animate3D:create", 2, 1, "")},
        {"fw.Animate3D:createWithFrames(fw.Animation3D:new(), 0)",
         wrongCountText("fw.Animate3D:createWithFrames", 2, 3, single)},
        {"fw.Skybox:create('a')", wrongCountText("fw.Skybox:create", 1, 0, "")},
        // Drawing needs a renderer: nil is refused, not handed on.
        {"sprite:getMesh():draw(nil, 0, {}, 0, 0, {x = 1, y = 1, z = 1, w = 1}, false)", invalid3d("Mesh_draw")},
    };
    for (const Case& c : cases) {
        expectRaises(c.code, c.error);
    }
}

TEST_F(Model3DBindingsTest, RowsWhoseRecordsHaveNoLuaFormNeverSucceed)
{
    // The three objects stay globals because the rows below name them in separate chunks.
    run("terrain = fw.Terrain:new() bundle = fw.Bundle3D:new() animation = fw.Animation3D:new()");
    const std::string member = " \n";
    // The expected count includes the fixed arguments of the row: setDetailMap(0, %s) takes 2.
    struct Case {
        const char* call;
        const char* binding;
        const char* display;
        int expected;
    } cases[] = {
        {"animation:init(%s)", "Animation3D_init", "fw.Animation3D:init", 1},
        {"terrain:setDetailMap(0, %s)", "Terrain_setDetailMap", "fw.Terrain:setDetailMap", 2},
        {"terrain:initWithTerrainData(%s, 0)", "Terrain_initWithTerrainData", "fw.Terrain:initWithTerrainData", 2},
        {"bundle:loadSkinData('id', %s)", "Bundle3D_loadSkinData", "fw.Bundle3D:loadSkinData", 2},
        {"bundle:loadMaterials(%s)", "Bundle3D_loadMaterials", "fw.Bundle3D:loadMaterials", 1},
        {"bundle:loadNodes(%s)", "Bundle3D_loadNodes", "fw.Bundle3D:loadNodes", 1},
        {"bundle:loadAnimationData('id', %s)", "Bundle3D_loadAnimationData", "fw.Bundle3D:loadAnimationData", 2},
    };
    for (const Case& c : cases) {
        char call[128];
        // The row's call is itself the format, so it must hold exactly one %s and no other percent
        // sign. The empty table put there has the right count but cannot be converted.
        std::snprintf(call, sizeof call, c.call, "{}");
        expectRaises(call, invalid3d(c.binding));
        // One more argument than the row takes.
        std::string longer = call;
        // Inserted just before the closing parenthesis, which must therefore be the call's last
        // character: "animation:init({})" becomes "animation:init({}, 1)", 2 arguments where 1 is
        // expected.
        longer.insert(longer.size() - 1, ", 1");
        expectRaises(longer, wrongCountText(c.display, c.expected + 1, c.expected, member));
    }
}

TEST_F(Model3DBindingsTest, ModelSpriteRowsReachTheSprite)
{
    auto* sprite = object<Sprite3D>("sprite");
    EXPECT_EQ(number("return sprite:getMeshCount()"), 1);
    EXPECT_EQ(text("return tolua.type(sprite:getMesh())"), "fw.Mesh");
    EXPECT_TRUE(boolean("local meshes = sprite:getMeshes() return #meshes == 1 and meshes[1] == sprite:getMesh()"));

    // No argument is false: the unlit material.
    run("sprite:genMaterial(true)");
    EXPECT_EQ(materialType(), Sprite3DMaterial::MaterialType::DIFFUSE);
    run("sprite:genMaterial()");
    EXPECT_EQ(materialType(), Sprite3DMaterial::MaterialType::UNLIT);

    // A number passes as the file's name.
    writePicture("picture.png", 2, 2);
    // The picture loses its extension here, so that the number 42, turned into text, is the name
    // of an existing file.
    ASSERT_EQ(std::rename((_dir + "/picture.png").c_str(), (_dir + "/42").c_str()), 0);
    run("sprite:setTexture(42)");
    const std::string file = sprite->getMesh()->getTextureFileName();
    // The mesh reports a longer path than the script gave, so only its last three characters are
    // compared.
    EXPECT_EQ(file.substr(file.size() - 3), "/42");

    // Two numbers are the hand-written form; a table reaches the generated one.
    EXPECT_EQ(attempt("return select('#', sprite:setBlendFunc(1, 'x'))"), "");
    // The second argument is not a number, yet the call neither raises nor returns anything:
    // select('#') counts 0 results. attempt leaves that count on the stack, hence the lua_settop
    // that follows.
    EXPECT_EQ(lua_tonumber(L(), -1), 0);
    lua_settop(L(), 0);
    run("sprite:setBlendFunc(770, 772)");
    EXPECT_EQ(sprite->getBlendFunc().src, 770u);
    EXPECT_EQ(sprite->getBlendFunc().dst, 772u);
    run("sprite:setBlendFunc({src = 1, dst = 771})");
    EXPECT_EQ(sprite->getBlendFunc().src, 1u);
    EXPECT_EQ(sprite->getBlendFunc().dst, 771u);
    EXPECT_TRUE(boolean("local b = sprite:getBlendFunc() return b.src == 1 and b.dst == 771"));
    // The largest 32-bit unsigned value. A Lua number holds it exactly, but a conversion by way of
    // a signed int would not keep it.
    run("sprite:setLightMask(4294967295)");
    EXPECT_EQ(sprite->getLightMask(), 4294967295u);
    // The first attribute is the position: 3 floats of 4 bytes make the 12 bytes.
    EXPECT_TRUE(boolean("local a = sprite:getMesh():getMeshVertexAttribute(0) "
                        "return a.size == 3 and a.vertexAttrib == 0 and a.attribSizeBytes == 12"));
    // Outside the layout: an empty entry, never a read past it.
    EXPECT_TRUE(boolean("return sprite:getMesh():getMeshVertexAttribute(99).size == 0"));
    EXPECT_TRUE(isNil("return fw.Sprite3D:create('missing.obj')"));
    EXPECT_EQ(text("return tolua.type(fw.Sprite3D:create())"), "fw.Sprite3D");
}

TEST_F(Model3DBindingsTest, BillBoardCreatorsPickTheirFormByCountAndKind)
{
    writePicture("leaf.png", 4, 4);
    // The second argument decides the form by its kind: a number is the mode, a table is the
    // rectangle, and the mode may then follow as the third. Where the mode is left out, it reads
    // 0.
    struct Case {
        const char* code;
        bool made;
        int mode;
    } cases[] = {
        {"fw.BillBoard:create()", true, 0},
        {"fw.BillBoard:create('leaf.png')", true, 0},
        {"fw.BillBoard:create('leaf.png', 1)", true, 1},
        {"fw.BillBoard:create('leaf.png', {x = 0, y = 0, width = 2, height = 2})", true, 0},
        {"fw.BillBoard:create('leaf.png', {x = 0, y = 0, width = 2, height = 2}, 1)", true, 1},
        // A single number is a file name, and no file has that name.
        {"fw.BillBoard:create(1)", false, 0},
        {"fw.BillBoard:createWithTexture(fw.Director:getInstance():getTextureCache():addImage('leaf.png'))", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // One expression answers both questions: it gives nil when nothing was created, and the
        // mode otherwise. The mode in a row marked as not made is never read.
        ASSERT_EQ(attempt(std::string("local b = ") + c.code + " return b and b:getMode()"), "");
        if (c.made) {
            EXPECT_EQ(lua_tonumber(L(), -1), c.mode);
        } else {
            EXPECT_TRUE(lua_isnil(L(), -1));
        }
        lua_settop(L(), 0);
    }
}

TEST_F(Model3DBindingsTest, AnimateFromFramesDefaultsToThirtyFramesASecond)
{
    run("animation = fw.Animation3D:new()");
    // The two calls differ only in the fourth argument, the frame rate; without it the rate must
    // be 30.
    let("byDefault", "fw.Animate3D:createWithFrames(animation, 0, 30)");
    let("given", "fw.Animate3D:createWithFrames(animation, 0, 30, 60)");
    ASSERT_NE(object<Animate3D>("byDefault"), nullptr);
    ASSERT_NE(object<Animate3D>("given"), nullptr);
    EXPECT_FLOAT_EQ(object<Animate3D>("byDefault")->getFrameRate(), 30.0f);
    EXPECT_FLOAT_EQ(object<Animate3D>("given")->getFrameRate(), 60.0f);
    // The transition time belongs to the class and not to one animation, so it would outlast this
    // test. It is kept here and put back at the end.
    const double before = number("return fw.Animate3D:getTransitionTime()");
    // A negative time is ignored and leaves the old value, while 0, the smallest value accepted,
    // is stored.
    run("fw.Animate3D:setTransitionTime(-1)");
    EXPECT_DOUBLE_EQ(number("return fw.Animate3D:getTransitionTime()"), before);
    run("fw.Animate3D:setTransitionTime(0)");
    EXPECT_DOUBLE_EQ(number("return fw.Animate3D:getTransitionTime()"), 0.0);
    run(std::string("fw.Animate3D:setTransitionTime(") + std::to_string(before) + ")");
}

TEST_F(Model3DBindingsTest, ValuesOfNewBelongToLuaAndSharedOnesDoNot)
{
    // Collected with their user data (ASan reports a leak or a double free).
    run("local cache = fw.Sprite3DCache:new() cache:removeAllSprite3DData() "
        "local bundle = fw.Bundle3D:new() fw.Bundle3D:destroyBundle(bundle) "
        "cache, bundle = nil, nil collectgarbage() collectgarbage()");
    // The shared cache outlives collection of its value.
    Sprite3DCache* shared = Sprite3DCache::getInstance();
    // Collected twice because one full cycle runs the finalizer of a user data and only a later
    // one frees its memory.
    run("local c = fw.Sprite3DCache:getInstance() c = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(Sprite3DCache::getInstance(), shared);
    // The pointer alone proves little, since getInstance would make a new cache if the old one
    // were gone, perhaps at the same address. The model loaded in SetUp is still listed only if
    // the cache was never destroyed.
    EXPECT_NE(Sprite3DCache::getInstance()->findEntry("quad.obj"), nullptr);
    // A value of the shared cache refuses calls once that cache is gone;
    // one that Lua owns goes on.
    run("shared = fw.Sprite3DCache:getInstance() own = fw.Sprite3DCache:new()");
    Sprite3DCache::destroyInstance();
    // Written out because the complaint is about 'self', not about the arguments, so invalid3d
    // does not fit.
    expectRaises("shared:removeAllSprite3DData()",
                 "invalid 'self' in function 'lua_fw_3d_Sprite3DCache_removeAllSprite3DData'");
    EXPECT_EQ(attempt("own:removeSprite3DData('quad.obj')"), "");
    lua_settop(L(), 0);
    run("shared, own = nil, nil collectgarbage()");
    // A bundle of createBundle is freed once, however often it is passed.
    EXPECT_EQ(attempt("local b = fw.Bundle3D:createBundle() fw.Bundle3D:destroyBundle(b) "
                      "fw.Bundle3D:destroyBundle(b) fw.Bundle3D:destroyBundle(nil)"),
              "");
}

TEST_F(Model3DBindingsTest, LightRowsReadAndWriteTheLightsFields)
{
    // Five arguments, one short of the six that the next call passes; the range is the one left
    // out.
    expectRaises("fw.SpotLight:create({x = 0, y = 0, z = -1}, {x = 0, y = 0, z = 0}, {r = 1, g = 2, b = 3}, 0, 1)",
                 wrongCountText("fw.SpotLight:create", 5, 6, "\n "));
    let("spot", "fw.SpotLight:create({x = 0, y = 0, z = -1}, {x = 0, y = 0, z = 0}, {r = 1, g = 2, b = 3}, 0.5, "
                "1, 10)");
    auto* spot = object<SpotLight>("spot");
    ASSERT_NE(spot, nullptr);
    EXPECT_FLOAT_EQ(spot->getRange(), 10.0f);
    run("spot:setRange(0.1)");
    // The light stores a float, so Lua gets back 0.1f widened to a double, which is not the double
    // 0.1. The comparison is exact and needs the same widening.
    EXPECT_EQ(number("return spot:getRange()"), static_cast<double>(0.1f));
    run("spot:setInnerAngle(0)");
    EXPECT_EQ(number("return spot:getCosInnerAngle()"), 1.0);
    // nil counts as false, and the setter returns the light itself, so calls can be chained.
    EXPECT_TRUE(boolean("return spot:setEnabled(nil) == spot"));
    EXPECT_FALSE(spot->isEnabled());
    run("spot:setLightFlag(4)");
    EXPECT_EQ(spot->getLightFlag(), 4u);
    EXPECT_EQ(number("return spot:getLightType()"), static_cast<double>(LightType::SPOT));

    // The blue part is left out of the table on purpose: it must arrive as 0.
    let("ambient", "fw.AmbientLight:create({r = 10, g = 20})");
    auto* ambient = object<AmbientLight>("ambient");
    ASSERT_NE(ambient, nullptr);
    EXPECT_EQ(ambient->getColor().b, 0);
    EXPECT_EQ(ambient->getColor().g, 20);
    EXPECT_EQ(text("return tolua.type(fw.PointLight:new())"), "fw.PointLight");
    expectRaises("fw.PointLight:new(1)", wrongCountText("fw.PointLight:PointLight", 1, 0, " \n"));
}

TEST_F(Model3DBindingsTest, BoxFieldsAreCopiesReadAndConvertedOnAssignment)
{
    run("box = fw.AABB:new({x = -1, y = -2, z = -3}, {x = 1, y = 2, z = 3})");
    // Each read of the field builds a new table, so two reads are never equal even though they
    // hold the same numbers.
    EXPECT_TRUE(boolean("return box._min ~= box._min and box._min.y == -2"));
    // This writes into a copy that is dropped at once, so the box still answers -1. Only assigning
    // a whole table to the field changes the box.
    run("box._min.x = 5");
    EXPECT_EQ(number("return box._min.x"), -1);
    // An assigned table replaces the corner whole: the y and z it leaves out become 0 and do not
    // keep -2 and -3.
    run("box._min = {x = 5}");
    EXPECT_TRUE(boolean("local m = box._min return m.x == 5 and m.y == 0 and m.z == 0"));
    // A value that is not a table is ignored without an error, so the corner keeps z = 3.
    run("box._max = 7");
    EXPECT_EQ(number("return box._max.z"), 3);
    // A corner that is not a table changes nothing, silently.
    EXPECT_EQ(attempt("box:set({x = 1}, 5)"), "");
    lua_settop(L(), 0);
    EXPECT_EQ(number("return box._max.y"), 2);
    expectRaises("box:set({})", wrongCountText("fw.AABB:set", 1, 2, " \n"));
    run("box:set({x = -1, y = -1, z = -1}, {x = 1, y = 1, z = 1})");
    // Coordinates left out are 0, so the points tested are (0.5, 0, 0), inside the box from -1 to
    // 1, and (5, 0, 0), outside it.
    EXPECT_TRUE(boolean("return box:containPoint({x = 0.5}) and not box:containPoint({x = 5}) and not box:isEmpty()"));
    // A failed conversion returns no value at all, which differs from false or nil; select('#') is
    // what tells them apart.
    EXPECT_EQ(number("return select('#', box:containPoint(5))"), 0);
    EXPECT_TRUE(boolean("return fw.AABB:new():isEmpty()"));
    run("ray = fw.Ray:new({x = 0, y = 0, z = -10}, {x = 0, y = 0, z = 5})");
    // The ray scales its direction to length 1, so (0, 0, 5) is read back as (0, 0, 1).
    EXPECT_EQ(number("return ray._direction.z"), 1);
    // The ray starts at z = -10 and meets the box's near face at z = -1, a distance of 9.
    EXPECT_TRUE(boolean("local hit, d = ray:intersects(fw.OBB:new(fw.AABB:new({x = -1, y = -1, z = -1}, "
                        "{x = 1, y = 1, z = 1}))) return hit and math.abs(d - 9) < 1e-4"));
    // The ray takes an fw.OBB here; an fw.AABB or nil gives no results instead of an error.
    EXPECT_EQ(number("return select('#', ray:intersects(box))"), 0);
    EXPECT_EQ(number("return select('#', ray:intersects(nil))"), 0);
}

TEST_F(Model3DBindingsTest, CornerListsAndVectorArraysAreServedSafely)
{
    run("obb = fw.OBB:new(fw.AABB:new({x = -1, y = -1, z = -1}, {x = 1, y = 1, z = 1}))");
    expectRaises("obb:getCorners({})", "Table's len equal 0");
    // The entries only set the length of the list and are not read as corners, so plain numbers
    // will do.
    EXPECT_EQ(number("return #obb:getCorners({1, 2, 3, 4, 5, 6, 7, 8})"), 8);
    // Fewer entries than corners: the box still writes eight, into room of
    // its own.
    EXPECT_TRUE(boolean("local c = obb:getCorners({{}, {}}) return #c == 2 and math.abs(c[1].x) == 1"));
    // "fw.Vec3" arrays: only nil arrives, and it is refused.
    struct Case {
        const char* code;
        std::string error;
    } refused[] = {
        {"fw.AABB:new():getCorners(nil)", "invalid arguments in function 'lua_fw_3d_AABB_getCorners'"},
        {"fw.AABB:new():updateMinMax(nil, 3)", "invalid arguments in function 'lua_fw_3d_AABB_updateMinMax'"},
        {"fw.OBB:new(nil, 2)", "invalid arguments in function 'lua_fw_3d_OBB_constructor'"},
        {"fw.OBB:new(nil)", wrongCountText("fw.OBB:OBB", 1, 2, " \n")},
        {"fw.AABB:new({}, 1)", wrongCountText("fw.AABB:AABB", 2, 0, " \n")},
    };
    for (const Case& c : refused) {
        expectRaises(c.code, c.error);
    }
    // With a count of 0 the nil array is accepted, whereas a count of 3 was refused above.
    EXPECT_EQ(attempt("fw.AABB:new():updateMinMax(nil, 0)"), "");
    lua_settop(L(), 0);
}

TEST_F(Model3DBindingsTest, SpriteBoxIsTheSpritesOwnAndKeepsItAlive)
{
    run("box = sprite:getAABB()");
    EXPECT_EQ(number("return box._max.x"), 1);
    // The second getAABB call makes the sprite bring its box up to date. The box fetched earlier
    // then reads 1 + 10 = 11, so it is the sprite's own and not a copy.
    run("sprite:setPosition3D({x = 10, y = 0, z = 0}) sprite:getAABB()");
    EXPECT_EQ(number("return box._max.x"), 11);
    // The script drops the sprite; the box still reads a live sprite's box.
    run("sprite = nil collectgarbage() collectgarbage()");
    // Emptying the pool drops the reference that create left there. With the global gone too, only
    // the box's hold keeps the sprite alive.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(number("return box._min.x"), 10);
    run("box = nil collectgarbage() collectgarbage()");
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST_F(Model3DBindingsTest, TerrainTableReadsEachKeyAtItsDefault)
{
    // The amount is cut toward zero, not rounded down: 2.9 gives 2 and -2.9 gives -2, not -3.
    struct Case {
        const char* table;
        int amount;
    } cases[] = {{"{}", 0}, {"{_detailMapAmount = 2.9}", 2}, {"{_detailMapAmount = -2.9}", -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        ASSERT_EQ(attempt(std::string("return ") + c.table), "");
        // A new record for each table, so that a value from an earlier turn cannot pass for a
        // default.
        Terrain::TerrainData data;
        // Reads the table that attempt left on top of the stack, so the stack may be cleared only
        // afterwards.
        ASSERT_TRUE(luaval_to_terraindata(L(), -1, &data));
        lua_settop(L(), 0);
        EXPECT_EQ(data._chunkSize, Size(32, 32));
        EXPECT_EQ(data._heightMapSrc, "");
        EXPECT_EQ(data._alphaMapSrc, "");
        EXPECT_FLOAT_EQ(data._mapHeight, 2.0f);
        EXPECT_FLOAT_EQ(data._mapScale, 0.1f);
        EXPECT_FLOAT_EQ(data._skirtHeightRatio, 1.0f);
        EXPECT_EQ(data._detailMapAmount, c.amount);
    }
    // Maps past the fourth are ignored; a number path is its text.
    ASSERT_EQ(attempt("local maps = {} for i = 1, 6 do maps[i] = {_detailMapSrc = 'd' .. i, _detailMapSize = i} end "
                      "return {_detailMaps = maps, _heightMapSrc = 7, _chunkSize = {width = 8, height = 4}}"),
              "");
    Terrain::TerrainData data;
    ASSERT_TRUE(luaval_to_terraindata(L(), -1, &data));
    lua_settop(L(), 0);
    // Six maps are passed; index 3 is the fourth, made with i = 4, hence "d4" and size 4.
    EXPECT_EQ(data._detailMaps[3]._detailMapSrc, "d4");
    EXPECT_FLOAT_EQ(data._detailMaps[3]._detailMapSize, 4.0f);
    EXPECT_EQ(data._heightMapSrc, "7");
    EXPECT_EQ(data._chunkSize, Size(8, 4));
}

TEST_F(Model3DBindingsTest, TerrainHeightGivesANewNormalAndBundleListsTriangles)
{
    writePicture("height.png", 9, 9);
    let("terrain", "fw.Terrain:create({_heightMapSrc = 'height.png', _chunkSize = {width = 8, height = 8}})");
    ASSERT_NE(object<Terrain>("terrain"), nullptr);
    // The normal comes back as a second result in a new table. The table passed in is only an
    // argument, and the checks below see that it stays at zero.
    run("given = {x = 0, y = 0, z = 0} height, normal = terrain:getHeight(0, 0, given)");
    EXPECT_TRUE(boolean("return type(height) == 'number' and type(normal) == 'table' and normal ~= given"));
    EXPECT_TRUE(boolean("return given.x == 0 and given.y == 0 and given.z == 0"));
    // Inside a comparison a Lua call yields only its first result, so just the heights are
    // compared, for a point table and for two numbers.
    EXPECT_TRUE(boolean("return terrain:getHeight({x = 0, y = 0}) == height and terrain:getHeight(0, 0) == height"));
    expectRaises("terrain:getHeight({x = 0, y = 0}, nil)", wrongCountText("fw.Terrain:getHeight", 2, 2, " \n"));
    expectRaises("fw.Terrain:create({}, 'x')", "invalid arguments in function 'lua_fw_3d_Terrain_create'");

    // The quad's four corners make two triangles of three points each, so 6 entries.
    EXPECT_EQ(number("return #fw.Bundle3D:getTrianglesList('quad.obj')"), 6);
    expectRaises("fw.Bundle3D:getTrianglesList()", wrongCountText("fw.Bundle3D:getTrianglesList", 0, 1, "\n "));
}

// createAsync calls its handler through the script engine, so these run on
// the engine's own state, with a director on a headless context.
class Sprite3DAsyncBindingsTest : public ::testing::Test {
protected:
    // The order matters: the context comes before the view, the model file and search path before
    // any script runs, and the engine before the registration, because L() reads it.
    void SetUp() override
    {
        if (!gl.open(64, 64)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        // mkdtemp writes the chosen name over the X characters, so this must be an array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/fw-async3d-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        std::ofstream(dir + "/quad.obj") << kQuadObj;
        FileUtils::getInstance()->addSearchPath(dir + "/");
        auto* view = new HeadlessGLView();
        view->setFrameSize(64, 64);
        Director::getInstance()->setOpenGLView(view);
        // Gives up the reference that new made; from here on the director holds the view.
        view->release();
        engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        register_all_fw_3d_manual(L());
    }

    void TearDown() override
    {
        // After a skipped SetUp nothing was built, and engine and dir are still unset.
        if (!gl.context) {
            return;
        }
        // Caches and pooled objects go first, while the director and the context are still there,
        // then the director, the script engine and the file utilities with their search path. The
        // context is closed last.
        Sprite3DCache::destroyInstance();
        Sprite3DMaterial::releaseBuiltInMaterial();
        Sprite3DMaterial::releaseCachedMaterial();
        PoolManager::getInstance()->getCurrentPool()->clear();
        purgeDirector();
        ScriptEngineManager::getInstance()->removeScriptEngine();
        FileUtils::destroyInstance();
        std::error_code ignored;
        // This form reports failure through the error code and does not throw, so a leftover
        // directory cannot break the teardown.
        std::filesystem::remove_all(dir, ignored);
        gl.close();
    }

    lua_State* L() const { return engine->getLuaStack()->getLuaState(); }

    // Evaluates an expression by way of the global "result", since executeString hands back only a
    // status. Anything that is not a number or numeric text reads as 0, which is why callers write
    // conditions as "x and 1 or 0".
    double number(const std::string& code)
    {
        EXPECT_EQ(engine->executeString(("result = " + code).c_str()), 0) << code;
        lua_getglobal(L(), "result");
        const double value = lua_tonumber(L(), -1);
        lua_settop(L(), 0);
        return value;
    }

    // Frames until the flag global is true; the loading worker keeps its own
    // pace, so the bound only keeps a broken build from hanging.
    void frameUntil(const char* flag)
    {
        // The bound is 20000 turns of at least 1 ms each, so at least 20 seconds. Running out of
        // turns is not reported here; the caller's next expectation has to fail.
        for (int i = 0; i < 20000 && number(std::string("(") + flag + ") and 1 or 0") == 0; ++i) {
            Director::getInstance()->mainLoop();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    HeadlessGL gl;
    LuaEngine* engine = nullptr;
    std::string dir;
};

TEST_F(Sprite3DAsyncBindingsTest, CachedModelCallsBackBeforeReturningNil)
{
    // The first create puts the model in the cache, so createAsync finds it there. The global
    // wasNil is needed because the result is compared within the chunk.
    engine->executeString("fw.Sprite3D:create('quad.obj') calls = 0 "
                          "returned = fw.Sprite3D:createAsync('quad.obj', function(s) calls = calls + 1 "
                          "meshes = s:getMeshCount() end) wasNil = returned == nil");
    // No frame has run since the call, so the handler can only have been called from inside
    // createAsync.
    EXPECT_EQ(number("calls"), 1);
    EXPECT_EQ(number("meshes"), 1);
    EXPECT_EQ(number("wasNil and 1 or 0"), 1);
}

TEST_F(Sprite3DAsyncBindingsTest, FailedLoadCallsBackOnceWithAnEmptySprite)
{
    engine->executeString("loads = {} fw.Sprite3D:createAsync('missing.obj', 'leaf.png', function(s) "
                          "loads[#loads + 1] = s:getMeshCount() end)");
    // Nothing may have arrived yet: with a model that is not cached, the handler waits for a later
    // frame even though the file is missing.
    EXPECT_EQ(number("#loads"), 0);
    frameUntil("#loads > 0");
    // Further frames after the first call, to show up a handler that is called a second time.
    for (int i = 0; i < 5; ++i) {
        Director::getInstance()->mainLoop();
    }
    EXPECT_EQ(number("#loads"), 1);
    EXPECT_EQ(number("loads[1]"), 0);
    // No handler: the count error.
    engine->executeString("ok, message = pcall(fw.Sprite3D.createAsync, fw.Sprite3D, 'quad.obj')");
    // The class passed as self is not counted, so the text says 1. The last argument of find turns
    // patterns off, so the dot in the name matches only a dot, and the chunk position before the
    // text does no harm.
    EXPECT_EQ(number("not ok and message:find('fw.Sprite3D:createAsync has wrong number of arguments: 1, was "
                     "expecting 3', 1, true) and 1 or 0"),
              1);
}

} // namespace
} // namespace fw::test
