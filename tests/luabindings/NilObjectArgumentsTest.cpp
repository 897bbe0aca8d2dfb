// Nil passes every object conversion as "no object". The nodes scripts make
// take it where it means something (the empty sprite, no stencil, no label)
// and refuse it quietly where it does not: an initialiser answers false, a
// creator nil, a setter leaves the node as it was. None of them uses it.
#include <string>

#include "GLBindingTestSupport.h"

namespace fw::test {
namespace {

class NilObjectArgumentsTest : public GLBindingTest {
protected:
    void SetUp() override
    {
        GLBindingTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        writePicture("img.png", 8, 8);
        run("s = fw.Sprite:create('img.png') callback = function() end");
    }
};

TEST_F(NilObjectArgumentsTest, SpritesProgressTimersProtectedAtlasAndClippingNodes)
{
    const struct {
        const char* call;
        const char* result; // tostring of the first result
    } cases[] = {
        // A sprite without texture is the empty sprite, drawn in white.
        {"fw.Sprite:new():initWithTexture(nil)", "true"},
        {"fw.Sprite:createWithTexture(nil, {x = 0, y = 0, width = 1, height = 1}, true):getTexture():getPixelsWide()",
         "2"},
        {"fw.Sprite:new():initWithSpriteFrame(nil)", "false"},
        {"fw.Sprite:createWithSpriteFrame(nil)", "nil"},
        {"s:isFrameDisplayed(nil)", "false"},
        {"fw.ProgressTimer:create(nil):getSprite()", "nil"},
        {"fw.ProgressTimer:create(s):setSprite(nil):getSprite()", "nil"},
        {"fw.ProtectedNode:create():addProtectedChild(nil, 1, 2):getProtectedChildByTag(2)", "nil"},
        {"fw.ProtectedNode:create():reorderProtectedChild(nil, 1):getChildrenCount()", "0"},
        {"fw.ProtectedNode:create():removeProtectedChild(nil):getChildrenCount()", "0"},
        {"fw.AtlasNode:new():initWithTexture(nil, 1, 1, 1)", "false"},
        {"fw.AtlasNode:new():setTexture(nil):getTexture()", "nil"},
        {"fw.ClippingNode:create(nil):getStencil()", "nil"},
        {"fw.ClippingNode:create():init(nil)", "true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(text(std::string("return tostring(") + c.call + ")"), c.result);
    }
}

TEST_F(NilObjectArgumentsTest, LabelsLayersAndMenus)
{
    const struct {
        const char* call;
        const char* result; // tostring of the first result
    } cases[] = {
        {"fw.Label:create():setCharMap(nil, 4, 8, 48)", "false"},
        {"fw.Label:createWithCharMap(nil, 4, 8, 48)", "nil"},
        {"fw.LabelAtlas:new():initWithString('1', nil, 4, 8, 48)", "false"},
        {"fw.LayerMultiplex:new():addLayer(nil):getChildrenCount()", "0"},
        {"fw.MenuItemLabel:new():setLabel(nil):getLabel()", "nil"},
        {"fw.MenuItemLabel:new():initWithLabel(nil, callback)", "true"},
        {"fw.MenuItemSprite:new():setNormalImage(nil):getNormalImage()", "nil"},
        {"fw.MenuItemSprite:new():initWithNormalSprite(nil, nil, nil, callback)", "true"},
        {"fw.MenuItemImage:new():setNormalSpriteFrame(nil):getNormalImage()", "nil"},
        {"fw.MenuItemToggle:new():initWithItem(nil)", "true"},
        {"fw.MenuItemToggle:new():addSubItem(nil):getSelectedItem()", "nil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(text(std::string("return tostring(") + c.call + ")"), c.result);
    }
}

TEST_F(NilObjectArgumentsTest, ParallaxNodesTileMapsAndMaterials)
{
    run("m = fw.Material:createWithGLStateProgram(nil)");
    const struct {
        const char* call;
        const char* result; // tostring of the first result
    } cases[] = {
        {"fw.ParallaxNode:create():addChild(nil, 1, {x = 1, y = 1}, {x = 0, y = 0}):getChildrenCount()", "0"},
        {"fw.TMXLayer:new():setTileSet(nil):getTileSet()", "nil"},
        {"fw.TMXTiledMap:new():setObjectGroups({nil}):getObjectGroups()[1]", "nil"},
        // A material of a pass without a program state draws with none.
        {"m:getTechnique():getPassByIndex(0):getGLProgramState()", "nil"},
        {"m:addTechnique(nil):getTechniqueCount()", "1"},
        {"m:getTechnique():addPass(nil):getPassCount()", "1"},
        {"m:setTexture(nil):getTexture()", "nil"},
        {"m:bind(nil) == m", "true"},
        {"fw.Pass:create(nil):getTopmost(nil) ~= nil", "true"},
        {"fw.Technique:createWithGLProgramState(nil, nil):getPassCount()", "1"},
        {"fw.Material:createWithProperties(nil)", "nil"},
        {"fw.GLProgramCache:new():addGLProgram(nil, 'k'):getGLProgram('k')", "nil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(text(std::string("return tostring(") + c.call + ")"), c.result);
    }
}

} // namespace
} // namespace fw::test
