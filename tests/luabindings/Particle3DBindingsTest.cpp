// The 3D particle systems as scripts see them: an effect built from a
// particle script and a material file the test writes, run and stepped from
// Lua, and the arguments the bindings refuse because the engine would use a
// null part or an affector index it does not have.
#include <string>

#include "BindingTestSupport.h"
#include "LuaTestHelpers.h"
#include "base/AutoreleasePool.h"
#include "extensions/Particle3D/PA/script/PAMaterialLibrary.h"

namespace fw::test {
namespace {

class Particle3DBindingsTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        writeFile("materials/glow.material", "material glow\n{\n technique\n {\n  pass\n  {\n   scene_blend add\n"
                                             "  }\n }\n}\n");
        writeFile("fx/sparks.pu", "system sparks\n{\n technique t\n {\n  visual_particle_quota 5\n  material glow\n"
                                  "  renderer Billboard\n  {\n  }\n"
                                  "  emitter Point\n  {\n   emission_rate 100\n   time_to_live 100\n  }\n"
                                  "  affector Colour\n  {\n   time_colour 0 1 1 1 1\n  }\n }\n}\n");
        let("script", "'" + _dir + "/fx/sparks.pu'");
        let("material", "'" + _dir + "/materials/glow.material'");
        run("fx = fw.PAParticleSystem3D:create(script)\n"
            "fx:retain()\n"
            "t = fx:getChildren()[1]");
    }

    void TearDown() override
    {
        run("fx:stopParticleSystem()\nfx:release()\nfx, t = nil, nil\ncollectgarbage()");
        PoolManager::getInstance()->getCurrentPool()->clear();
        PAMaterialLibrary::destroyInstance();
        BindingTest::TearDown();
    }
};

TEST_F(Particle3DBindingsTest, AnEffectFromItsScriptRunsPausesAndStopsFromLua)
{
    EXPECT_EQ(text("return tolua.type(fx)"), "fw.PAParticleSystem3D");
    EXPECT_EQ(text("return tolua.type(t)"), "fw.PAParticleSystem3D");
    EXPECT_TRUE(boolean("return getmetatable(fw.PAParticleSystem3D) == fw.ParticleSystem3D and "
                        "getmetatable(fw.ParticleSystem3D) == fw.Node"));
    EXPECT_EQ(number("return t:getParticleQuota()"), 5);
    EXPECT_EQ(text("return t:getMaterialName()"), "glow");
    EXPECT_TRUE(boolean("return t:getParentParticleSystem() == nil and fx:getState() == 0"));

    EXPECT_TRUE(boolean("return fx:startParticleSystem() == fx"));
    EXPECT_EQ(number("return t:getState()"), 1);
    EXPECT_TRUE(boolean("return t:getParentParticleSystem() == fx"));
    // A hundred a second for half a second, held to the quota of five.
    run("for i = 1, 5 do t:forceUpdate(0.1) end");
    EXPECT_EQ(number("return t:getAliveParticleCount()"), 5);
    EXPECT_GT(number("return t:getTimeElapsedSinceStart()"), 0.0);

    EXPECT_EQ(number("fx:pauseParticleSystem() return t:getState()"), 2);
    EXPECT_EQ(number("fx:resumeParticleSystem() return t:getState()"), 1);
    EXPECT_EQ(number("return t:clearAllParticles():getAliveParticleCount()"), 0);
    // The engine rotates its own copy of the vector; the script's table stays.
    EXPECT_TRUE(boolean("local v = {x = 1, y = 2, z = 3}\n"
                        "return t:rotationOffset(v) == t and v.x == 1 and v.y == 2 and v.z == 3"));
    EXPECT_EQ(number("fx:stopParticleSystem() return t:getState()"), 0);
}

TEST_F(Particle3DBindingsTest, SystemsAreMadeFromFilesOrRefuseThem)
{
    // The render is the engine's own: it has no Lua type, so scripts get nil.
    EXPECT_TRUE(isNil("return t:getRender()"));
    EXPECT_TRUE(boolean("local s = fw.PAParticleSystem3D:new()\n"
                        "return s:initWithFilePathAndMaterialPath(script, material) and s:getChildrenCount() == 1"));
    EXPECT_TRUE(isNil("return fw.PAParticleSystem3D:create(script .. '.missing')"));
    EXPECT_FALSE(boolean("return fw.PAParticleSystem3D:new():initWithFilePath(script .. '.missing')"));
    EXPECT_TRUE(boolean("local c = fw.PAParticleSystem3D:create()\n"
                        "return t:copyAttributesTo(c) == t and c:getMaterialName() == 'glow' and "
                        "c:getParticleQuota() == 5"));
    EXPECT_TRUE(boolean("local c = t:clone() return tolua.type(c) == 'fw.PAParticleSystem3D' and c ~= t and "
                        "c:getMaterialName() == 'glow'"));
}

TEST_F(Particle3DBindingsTest, NullPartsAndAffectorIndicesOutsideTheListAreRefused)
{
    const std::string system = "invalid arguments in function 'lua_fw_extension_ParticleSystem3D_";
    const std::string effect = "invalid arguments in function 'lua_fw_extension_PAParticleSystem3D_";
    const struct {
        const char* code;
        std::string error;
    } cases[] = {
        {"t:setEmitter(nil)", system + "setEmitter'"},
        {"t:setRender(nil)", system + "setRender'"},
        {"t:setEmitter(fw.Node:create())", system + "setEmitter'"},
        {"t:removeAffector(1)", system + "removeAffector'"},
        {"t:removeAffector(-1)", system + "removeAffector'"},
        {"fw.ParticleSystem3D:new():removeAffector(0)", system + "removeAffector'"},
        {"t:addObserver(nil)", effect + "addObserver'"},
        {"t:addBehaviourTemplate(nil)", effect + "addBehaviourTemplate'"},
        {"fx:startParticleSystem() t:forceEmission(nil, 3)", effect + "forceEmission'"},
        {"t:copyAttributesTo(nil)", effect + "copyAttributesTo'"},
        {"t:copyAttributesTo(fw.Node:create())", effect + "copyAttributesTo'"},
        {"t:makeParticleLocal({})", effect + "makeParticleLocal'"},
        {"fw.PAParticleSystem3D:create(1, {})", wrongCountText("fw.PAParticleSystem3D:create", 2, 2, "")},
    };
    for (const auto& c : cases) {
        const std::string error = errorOf(c.code);
        EXPECT_TRUE(endsWith(error, c.error)) << c.code << ": " << error;
    }
    // The affector from the script is the only one: index 0 goes, then
    // nothing is left to remove.
    EXPECT_EQ(errorOf("assert(t:removeAffector(0) == t)"), "");
    EXPECT_TRUE(endsWith(errorOf("t:removeAffector(0)"), system + "removeAffector'"));
    // The rows whose engine method ignores null take nil and change nothing.
    EXPECT_EQ(number("t:addAffector(nil) t:addEmitter(nil) t:addListener(nil) t:removeListener(nil)\n"
                     "fx:startParticleSystem() t:forceUpdate(0.1) return t:getAliveParticleCount()"),
              5);
}

} // namespace
} // namespace fw::test
