// The particle classes as scripts see them: the error each signature shape
// raises, properties that read back, the Lua-owned particle arrays, batch
// nodes, the two-factor blend forms and the built-in effects.
#include <filesystem>
#include <string>
#include <vector>

#include "2d/particles/ParticleBatchNode.h"
#include "2d/particles/ParticleData.h"
#include "2d/particles/ParticleExamples.h"
#include "GLBindingTestSupport.h"
#include "LuaTestHelpers.h"
#include "platform/FileUtils.h"
#include "renderer/TextureAtlas.h"

namespace fw::test {
namespace {

class ParticleBindingsTest : public GLBindingTest {
protected:
    void SetUp() override
    {
        GLBindingTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        writePicture("spot.png", 4, 4);
        let("effect", "{maxParticles = 5, emitterType = 0, particleLifespan = 1}");
    }
};

TEST_F(ParticleBindingsTest, EachSignatureShapeRaisesItsOwnText)
{
    let("ps", "fw.ParticleSystem:createWithTotalParticles(4)");
    let("batch", "fw.ParticleBatchNode:create('spot.png')");
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"ps:initWithDictionary(effect, true)", wrongCountText("fw.ParticleSystem:initWithDictionary", 2, 1, " \n")},
        {"ps:initWithDictionary()", wrongCountText("fw.ParticleSystem:initWithDictionary", 0, 1, " \n")},
        {"ps:setDuration('x')", "invalid arguments in function 'lua_fw_ParticleSystem_setDuration'"},
        {"fw.ParticleBatchNode:create()", wrongCountText("fw.ParticleBatchNode:create", 0, 1, "\n ")},
        {"fw.ParticleSystemQuad:create(1, 2)", wrongCountText("fw.ParticleSystemQuad:create", 2, 1, "")},
        {"fw.ParticleSystemQuad:create(true)", wrongCountText("fw.ParticleSystemQuad:create", 1, 1, "")},
        {"fw.ParticleFire:create(1)", wrongCountText("fw.ParticleFire:create", 1, 0, "\n ")},
        {"fw.ParticleFire:createWithTotalParticles('x')",
         "invalid arguments in function 'lua_fw_ParticleFire_createWithTotalParticles'"},
        {"ps:setBlendFunc(1, 'x')", "invalid arguments in function 'lua_fw_ParticleSystem_setBlendFunc'"},
        {"ps:setBlendFunc(1, 2, 3)", wrongCountText("fw.ParticleSystem:setBlendFunc", 3, 1, " \n")},
        {"batch:setBlendFunc()", wrongCountText("fw.ParticleBatchNode:setBlendFunc", 0, 1, " \n")},
        // The emitter writes into its batch node's atlas: only a batch node
        // that holds it will do.
        {"ps:setBatchNode(batch)", "invalid arguments in function 'lua_fw_ParticleSystem_setBatchNode'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
}

TEST_F(ParticleBindingsTest, PropertiesReadBackAndSettersYieldTheEmitter)
{
    let("ps", "fw.ParticleSystem:new()");
    EXPECT_TRUE(boolean("return ps:setDuration(2.5) == ps and ps:getDuration() == 2.5"));
    EXPECT_EQ(text("return ps:getResourceFile()"), "");
    EXPECT_TRUE(isNil("return ps:getBatchNode()"));
    EXPECT_TRUE(boolean("return ps:initWithTotalParticles(3)"));
    run("ps:setStartColor({r = 1, g = 0.5, b = 0, a = 1})");
    EXPECT_TRUE(boolean("local c = ps:getStartColor(); c.r = 0; return ps:getStartColor().r == 1 and "
                        "ps:getStartColor() ~= ps:getStartColor()"));
    run("ps:setEmitterMode(1)");
    auto* ps = object<ParticleSystem>("ps");
    EXPECT_EQ(ps->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    EXPECT_EQ(number("return ps:getEmitterMode()"), 1.0);
    run("ps:setLife(10) ps:addParticles(10)");
    EXPECT_EQ(number("return ps:getParticleCount()"), 3.0);
    EXPECT_TRUE(boolean("return ps:isFull()"));
    run("ps:setBlendFunc(770, 1)");
    EXPECT_TRUE(ps->isBlendAdditive());
    run("ps:setBlendFunc({src = 1, dst = 771})");
    EXPECT_EQ(ps->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    run("ps:setTexture(nil)");
    EXPECT_EQ(ps->getTexture(), nullptr);

    let("quad", "fw.ParticleSystemQuad:create(effect)");
    EXPECT_EQ(number("return quad:getTotalParticles()"), 5.0);
    EXPECT_TRUE(isNil("return fw.ParticleSystemQuad:create('missing/none.plist'):getTexture()"));
    EXPECT_EQ(text("return tolua.type(fw.ParticleSystemQuad:create())"), "fw.ParticleSystemQuad");
}

TEST_F(ParticleBindingsTest, ParticleArraysBelongToLuaAndCopyOnlyBetweenTheirSlots)
{
    let("data", "fw.ParticleData:new()");
    EXPECT_EQ(number("return data:getMaxCount()"), 0.0);
    EXPECT_TRUE(boolean("return data:init(100)"));
    EXPECT_EQ(number("return data:getMaxCount()"), 100.0);
    auto* data = object<ParticleData>("data");
    data->forEachArray([](auto* array) {
        for (int i = 0; i < 100; ++i) {
            array[i] = static_cast<std::remove_pointer_t<decltype(array)>>(i);
        }
    });
    run("data:copyParticle(3, 7)");
    data->forEachArray([](auto* array) {
        EXPECT_EQ(array[3], array[7]);
        EXPECT_EQ(array[7], static_cast<std::remove_pointer_t<decltype(array)>>(7));
    });
    const std::string refused = "invalid arguments in function 'lua_fw_ParticleData_copyParticle'";
    EXPECT_TRUE(endsWith(errorOf("data:copyParticle(100, 0)"), refused));
    EXPECT_TRUE(endsWith(errorOf("data:copyParticle(0, -1)"), refused));
    run("data:release()");
    EXPECT_EQ(number("return data:getMaxCount()"), 100.0) << "the count stays";
    EXPECT_TRUE(endsWith(errorOf("data:copyParticle(1, 2)"), refused));
    // Collected with its arrays (ASan's leak check).
    EXPECT_TRUE(boolean("return data:init(10)"));
    EXPECT_EQ(errorOf("data = nil; collectgarbage('collect'); collectgarbage('collect')"), "");
}

TEST_F(ParticleBindingsTest, QuadSystemsComeFromAFileATableOrNothing)
{
    // A property list in a folder of its own, with its texture beside it.
    std::filesystem::create_directories(_dir + "/fx");
    writePicture("fx/drop.png", 2, 2);
    ValueMap list;
    list["maxParticles"] = 12;
    list["particleLifespan"] = 2.0;
    list["textureFileName"] = "drop.png";
    ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(list, _dir + "/fx/drops.plist"));

    let("file", "fw.ParticleSystemQuad:create('fx/drops.plist')");
    EXPECT_EQ(text("return tolua.type(file)"), "fw.ParticleSystemQuad");
    EXPECT_EQ(number("return file:getTotalParticles()"), 12.0);
    EXPECT_TRUE(endsWith(text("return file:getResourceFile()"), "fx/drops.plist"));
    EXPECT_TRUE(boolean("return file:getTexture() ~= nil")) << "found beside the list";
    EXPECT_EQ(number("return fw.ParticleSystemQuad:create(effect):getTotalParticles()"), 5.0);
    EXPECT_EQ(number("return fw.ParticleSystemQuad:create():getTotalParticles()"), 150.0);

    // The directory names where the texture lies; nil stands for none.
    let("named", "{maxParticles = 3, textureFileName = 'spot.png'}");
    let("ps", "fw.ParticleSystemQuad:new()");
    EXPECT_TRUE(boolean("return ps:initWithDictionary(named, 'elsewhere/') and ps:getTexture() == nil"));
    EXPECT_TRUE(boolean("return ps:initWithDictionary(named, nil) and ps:getTexture() ~= nil"));
}

TEST_F(ParticleBindingsTest, BatchNodesTakeACapacityOf500UnlessGiven)
{
    let("batch", "fw.ParticleBatchNode:create('spot.png')");
    EXPECT_EQ(object<ParticleBatchNode>("batch")->getTextureAtlas()->getCapacity(), 500);
    let("small", "fw.ParticleBatchNode:create('spot.png', 10)");
    EXPECT_EQ(object<ParticleBatchNode>("small")->getTextureAtlas()->getCapacity(), 10);
    EXPECT_EQ(text("return tolua.type(fw.ParticleBatchNode:createWithTexture(small:getTexture()))"),
              "fw.ParticleBatchNode");

    let("ps", "fw.ParticleSystemQuad:create(effect)");
    run("small:addChild(ps)");
    EXPECT_TRUE(boolean("return ps:getBatchNode() == small and ps:getAtlasIndex() == 0"));
    run("ps:setBatchNode(small)"); // its own batch: accepted
    run("small:removeChildAtIndex(0, true)");
    EXPECT_TRUE(isNil("return ps:getBatchNode()"));
    run("small:setBlendFunc(770, 1)");
    EXPECT_EQ(object<ParticleBatchNode>("small")->getBlendFunc(), BlendFunc::ADDITIVE);
}

TEST_F(ParticleBindingsTest, EffectsAreMadeWithTheirOwnOrAGivenCount)
{
    EXPECT_EQ(text("return tolua.type(fw.ParticleFire:create())"), "fw.ParticleFire");
    EXPECT_EQ(number("return fw.ParticleFire:create():getTotalParticles()"), 250.0);
    EXPECT_EQ(number("return fw.ParticleSun:createWithTotalParticles(10):getTotalParticles()"), 10.0);
    let("galaxy", "fw.ParticleGalaxy:new()");
    EXPECT_TRUE(boolean("return galaxy:init() and galaxy:getTotalParticles() == 200 and galaxy:isBlendAdditive()"));
    // Each comes with its effect's settings, whichever way it was made.
    const struct {
        const char* make;
        double total;
        double speed;
    } effects[] = {
        {"fw.ParticleSnow:createWithTotalParticles(500)", 500, 5},
        {"(function() local r = fw.ParticleRain:new() assert(r:init() == true) return r end)()", 1000, 130},
        {"(function() local r = fw.ParticleRain:new() assert(r:initWithTotalParticles(8)) return r end)()", 8, 130},
    };
    for (const auto& e : effects) {
        SCOPED_TRACE(e.make);
        let("effect", e.make);
        EXPECT_EQ(number("return effect:getTotalParticles()"), e.total);
        EXPECT_EQ(number("return effect:getSpeed()"), e.speed);
    }
    // The fire's init comes from fw.Node and reaches the fire's own.
    let("fire", "fw.ParticleFire:new()");
    EXPECT_TRUE(boolean("return fire:init() and fire:getTotalParticles() == 250"));
    EXPECT_TRUE(boolean("return fire:initWithTotalParticles(12) and fire:getTotalParticles() == 12 and "
                        "fire:getTexture() ~= nil"));
}

} // namespace
} // namespace fw::test
