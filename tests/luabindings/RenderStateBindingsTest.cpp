// The program cache and the material family as scripts see them: a cache of
// the script's own beside the shared one, the lists and look-ups that answer
// nil or an empty table, each level's own name, the parent link, the state
// block a level hands out and its effect on the GL when a pass binds, and the
// texts each binding shape raises.
#include <string>

#include "BindingErrorTexts.h"
#include "GLBindingTestSupport.h"
#include "LuaTestHelpers.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Material.h"
#include "renderer/Pass.h"
#include "renderer/Technique.h"

namespace fw::test {
namespace {

// A 4x4 identity matrix written as a Lua table of sixteen numbers, so that it can be spliced into
// the text of a pass:bind call. The binding does not take a shorter table: {1, 2, 3} is refused in
// the error cases at the end.
const char* const kIdentity = "{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}";

// Every test starts from the same small chain, held in Lua globals: program p, material m, its one
// technique t and that technique's one pass. The tests drive it with Lua text and then fetch the
// same objects natively through object<T>(name), so a result can be checked on both sides of the
// binding.
class RenderStateBindingsTest : public GLBindingTest {
protected:
    void SetUp() override
    {
        GLBindingTest::SetUp();
        // A skip inside the base SetUp returns from that function alone, so this one has to ask
        // and leave by itself. Without the check the lines below would run with no GL context
        // behind them.
        if (IsSkipped()) {
            return;
        }
        // The doubled backslash reaches Lua as the escape \n inside a quoted string. A real line
        // break there would end the Lua string early and the chunk would not parse.
        let("p", "fw.GLProgram:createWithByteArrays('attribute vec4 a_position;\\n"
                 "void main() { gl_Position = a_position; }', 'void main() { gl_FragColor = vec4(1.0); }')");
        // A fatal failure in SetUp keeps the test body from running, so the tests need not check
        // again that the program compiled. The same holds for the pass below.
        ASSERT_NE(object<GLProgram>("p"), nullptr);
        let("m", "fw.Material:createWithGLStateProgram(fw.GLProgramState:create(p))");
        let("t", "m:getTechnique()");
        let("pass", "t:getPassByIndex(0)");
        ASSERT_NE(object<Pass>("pass"), nullptr);
    }
};

TEST_F(RenderStateBindingsTest, AScriptsCacheIsItsOwnAndTheSharedOneHoldsTheBuiltInPrograms)
{
    let("shared", "fw.GLProgramCache:getInstance()");
    let("own", "fw.GLProgramCache:new()");
    // getInstance hands back an equal value on each call, while new makes a cache that the engine
    // does not know.
    EXPECT_TRUE(boolean("return shared == fw.GLProgramCache:getInstance() and own ~= shared"));
    EXPECT_EQ(text("return tolua.type(shared:getGLProgram('ShaderPositionColor'))"), "fw.GLProgram");
    // A cache made by new starts empty; the built-in programs come only with the
    // loadDefaultGLPrograms call further down.
    EXPECT_TRUE(isNil("return own:getGLProgram('ShaderPositionColor')"));

    // What a script adds under a key is what the engine finds there.
    EXPECT_TRUE(boolean("return shared:addGLProgram(p, 'mine') == shared and shared:getGLProgram('mine') == p"));
    EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram("mine"), object<GLProgram>("p"));
    // The reverse direction: a key added to the script's cache must not show up in the shared one,
    // whether asked natively or from Lua.
    run("own:addGLProgram(p, 'theirs')");
    EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram("theirs"), nullptr);
    EXPECT_TRUE(isNil("return shared:getGLProgram('theirs')"));

    // A script's cache may load the built-in programs too; reloading keeps
    // each program object and links it again.
    EXPECT_TRUE(boolean("return own:loadDefaultGLPrograms() == own"));
    let("builtIn", "own:getGLProgram('ShaderPositionTextureColor')");
    // Each cache builds its own program objects, so one key gives different objects in the two
    // caches.
    EXPECT_TRUE(boolean("return builtIn ~= nil and builtIn ~= shared:getGLProgram('ShaderPositionTextureColor')"));
    // Scripts may hold a program across a reload, so the key must still lead to the same object
    // afterwards. Chaining the two calls also shows that the first returns the cache.
    EXPECT_TRUE(boolean("own:reloadDefaultGLPrograms():reloadDefaultGLProgramsRelativeToLights() "
                        "return own:getGLProgram('ShaderPositionTextureColor') == builtIn"));
    // A non-zero GL name shows that the kept object has a program behind it after the reloads.
    EXPECT_NE(object<GLProgram>("builtIn")->getProgram(), 0u);

    // The shared cache goes: the script's value of it is refused, and the
    // next one has the built-in programs again without the script's own.
    EXPECT_TRUE(boolean("return fw.GLProgramCache:destroyInstance() == fw.GLProgramCache"));
    // The global still holds a value after the native cache is gone, so the binding has to reject
    // it as self before any method runs on it.
    EXPECT_TRUE(
        raises("shared:getGLProgram('mine')", "invalid 'self' in function 'lua_fw_GLProgramCache_getGLProgram'"));
    EXPECT_TRUE(isNil("return fw.GLProgramCache:getInstance():getGLProgram('mine')"));
    EXPECT_FALSE(isNil("return fw.GLProgramCache:getInstance():getGLProgram('ShaderPositionColor')"));
}

TEST_F(RenderStateBindingsTest, ListsAndLookUpsAnswerEmptyOrNil)
{
    EXPECT_TRUE(boolean("return m:getTechniqueCount() == 1 and t:getPassCount() == 1"));
    // Lua lists count from 1, whereas getTechniqueByIndex and getPassByIndex count from 0. The
    // same technique is l[1] here and index 0 there, which is why index 1 is already out of range
    // below.
    EXPECT_TRUE(boolean("local l = m:getTechniques() return #l == 1 and l[1] == t"));
    EXPECT_TRUE(boolean("local l = t:getPasses() return #l == 1 and l[1] == pass and tolua.type(l[1]) == 'fw.Pass'"));
    // A technique made by create has no pass yet. The answer must still be a table, because a
    // script would fail on #l or ipairs if it were nil.
    EXPECT_TRUE(boolean("local l = fw.Technique:create(m):getPasses() return type(l) == 'table' and next(l) == nil"));

    // Indexes outside the lists, and names nothing has, give nil.
    for (const char* lookUp : {"t:getPassByIndex(1)", "t:getPassByIndex(-1)", "t:getPassByIndex(1e15)",
                               "m:getTechniqueByIndex(1)", "m:getTechniqueByIndex(-2)", "m:getTechniqueByName('lit')",
                               "fw.Material:createWithFilename('absent.material')"}) {
        SCOPED_TRACE(lookUp);
        EXPECT_TRUE(isNil(std::string("return ") + lookUp));
    }

    // A technique a script adds is listed and chosen by its name.
    writeFile("box.material", "material box\n{\n  technique lit\n  {\n    pass {}\n    pass {}\n  }\n}\n");
    // The file gives the material the name box and one technique, lit, with two empty passes.
    let("box", "fw.Material:createWithFilename('box.material')");
    EXPECT_EQ(text("return box:getName()"), "box");
    let("lit", "box:getTechniqueByName('lit')");
    EXPECT_EQ(number("return lit:getPassCount()"), 2);
    // The technique lands behind t, which holds index 0, so it is found at index 1.
    EXPECT_TRUE(boolean("return m:addTechnique(lit) == m and m:getTechniqueByIndex(1) == lit"));
    EXPECT_TRUE(boolean("return m:setTechnique('lit'):getTechnique() == lit"));
    EXPECT_EQ(object<Material>("m")->getTechnique(), object<Technique>("lit"));
    // An unknown name changes nothing: lit was chosen on the line before and stays the current
    // technique, and the call still returns the material.
    EXPECT_TRUE(boolean("return m:setTechnique('none'):getTechnique() == lit"));
    // Nil is accepted without an error and adds nothing: t keeps its one pass, and m keeps t and
    // lit.
    EXPECT_TRUE(boolean("return t:addPass(nil):getPassCount() == 1 and m:addTechnique(nil):getTechniqueCount() == 2"));

    // A copy is a new material of copies.
    EXPECT_TRUE(boolean("local c = m:clone() return tolua.type(c) == 'fw.Material' and c ~= m and "
                        "c:getTechniqueCount() == 2 and c:getTechnique():getName() == 'lit' and "
                        "c:getTechnique() ~= lit"));
    EXPECT_EQ(text("return tolua.type(pass:clone())"), "fw.Pass");
    EXPECT_EQ(text("return tolua.type(t:clone())"), "fw.Technique");
}

TEST_F(RenderStateBindingsTest, EachLevelAnswersWithItsOwnName)
{
    // The setter returns the material itself, which is what lets scripts chain calls, as the last
    // line of this test does.
    EXPECT_TRUE(boolean("return m:setName('stone') == m"));
    EXPECT_EQ(text("return m:getName()"), "stone");
    EXPECT_EQ(object<Material>("m")->getName(), "stone");
    // The render state's own name is another field, which nothing sets.
    EXPECT_EQ(text("return fw.RenderState.getName(m)"), "");
    // Naming the material does not reach down the chain; the pass still answers with an empty
    // name.
    EXPECT_EQ(text("return pass:getName()"), "");
    // Lua numbers pass as text, so 7 is stored as "7". A table does not, as the error cases show
    // for setName({}).
    EXPECT_EQ(text("return m:setName(7):getName()"), "7");
}

TEST_F(RenderStateBindingsTest, AParentLinkIsSetClearedAndNeverALoop)
{
    // The native pointer lets the test read the parent link directly, apart from what the bindings
    // answer.
    auto* pass = object<Pass>("pass");
    // getTopmost climbs the parent links and stops below the render state it is given. From pass
    // the chain is pass, t, m: with nil the climb ends at m, with m it ends one step earlier at t.
    EXPECT_TRUE(boolean("return pass:getTopmost(nil) == m and pass:getTopmost(m) == t"));
    EXPECT_TRUE(boolean("return pass:setParent(nil) == pass and pass:getTopmost(nil) == pass"));
    EXPECT_EQ(pass->getParent(), nullptr);
    // Linking the pass straight to m, past the technique, sets up the next check:
    // m:setParent(pass) would then close the loop m, pass, m.
    run("pass:setParent(m)");
    EXPECT_EQ(pass->getParent(), object<Material>("m"));
    EXPECT_TRUE(raises("m:setParent(pass)", invalidArguments("lua_fw_RenderState_setParent")));
    // The shortest loop, an object that is its own parent, is refused with the same text.
    EXPECT_TRUE(raises("pass:setParent(pass)", invalidArguments("lua_fw_RenderState_setParent")));
    // A refused call must leave the link as it was, so m still has no parent.
    EXPECT_EQ(object<Material>("m")->getParent(), nullptr);

    // The parent is not kept alive by its child, which forgets it.
    run("m:retain() pass:setParent(fw.Material:createWithGLStateProgram(nil))");
    // The new material is still held by the autorelease pool, so the link is valid until the pool
    // is cleared.
    EXPECT_NE(pass->getParent(), nullptr);
    // Clearing the pool drops the temporary material. The retain on m beforehand keeps m, and with
    // it the pass under test, out of reach of the same clear; the release at the end of the test
    // balances it.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(pass->getParent(), nullptr);
    EXPECT_TRUE(boolean("return pass:getTopmost(nil) == pass"));
    run("m:release()");
}

TEST_F(RenderStateBindingsTest, AStateBlockIsHandedOutAndBindingAPassAppliesIt)
{
    EXPECT_EQ(text("return tolua.type(m:getStateBlock())"), "fw.StateBlock");
    // The block belongs to the material and is the same one on each call. Were it a copy, the
    // chained setters below would change something the material does not use.
    EXPECT_TRUE(boolean("return m:getStateBlock() ~= m and m:getStateBlock() == m:getStateBlock()"));
    auto* material = object<Material>("m");
    run("m:getStateBlock():setDepthTest(true):setBlend(false)"
        ":setBlendFunc({src = 1, dst = 0x303}):setCullFace(true):setCullFaceSide(0x404)");
    // This pointer is read again after the later setState call, which works because that call
    // changes the same block.
    RenderState::StateBlock* block = material->getStateBlock();
    EXPECT_TRUE(block->isDepthTest());
    EXPECT_FALSE(block->isBlend());
    EXPECT_EQ(block->getBlendFunc().src, 1u);
    EXPECT_EQ(block->getBlendFunc().dst, 0x303u);
    EXPECT_EQ(block->getCullFaceSide(), static_cast<GLenum>(GL_FRONT));
    EXPECT_TRUE(boolean("local b = m:getStateBlock() return b:isCullFace() and b:getBlendFunc().dst == 0x303"));
    // setState takes both the state's name and its value as text, unlike the typed setters above.
    run("m:getStateBlock():setState('depthWrite', 'true')");
    EXPECT_TRUE(block->isDepthWrite());

    // A pass binds the blocks of its whole chain and unbinds to the defaults.
    glEnable(GL_BLEND);
    // Blending was switched on by hand just before, so the block's setBlend(false) has a visible
    // effect. The state was set on the material and the pass is what gets bound, so the checks
    // also show that the parent's block is applied.
    EXPECT_TRUE(boolean(std::string("return pass:bind(") + kIdentity + ", false) == pass"));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(boolean("return pass:unbind() == pass"));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    // The flag after the matrix may be left out.
    run(std::string("pass:bind(") + kIdentity + ") pass:unbind()");

    // A pass without a mesh has no attribute binding: nil, never the pass.
    EXPECT_TRUE(isNil("return pass:getVertexAttributeBinding()"));
    // Nil is a legal binding here, whereas an object of another class is refused in the error
    // cases.
    EXPECT_TRUE(boolean("return pass:setVertexAttribBinding(nil) == pass"));
    EXPECT_TRUE(boolean("return type(pass:getHash()) == 'number' and fw.RenderState:initialize() == fw.RenderState"));
}

TEST_F(RenderStateBindingsTest, TexturesAndProgramStatesReachTheNativeLevels)
{
    writePicture("white.png", 4, 4);
    let("texture", "fw.Sprite:create('white.png'):getTexture()");
    // A texture set on the material stays at that level; the pass does not report it as its own.
    EXPECT_TRUE(boolean("return m:setTexture(texture):getTexture() == texture and pass:getTexture() == nil"));
    EXPECT_EQ(object<Material>("m")->getTexture(), object<Texture2D>("texture"));
    run("m:setTexture(nil)");
    EXPECT_EQ(object<Material>("m")->getTexture(), nullptr);
    EXPECT_EQ(text("return tolua.type(pass:getGLProgramState())"), "fw.GLProgramState");
    // The technique given to the factory becomes the parent, so the climb from q runs through t
    // and ends at m.
    EXPECT_TRUE(boolean("local s = fw.GLProgramState:create(p) local q = fw.Pass:createWithGLProgramState(t, s) "
                        "return q:getGLProgramState() == s and q:getTopmost(nil) == m"));
    // This factory makes a technique with one pass already inside, while a pass made by plain
    // create carries no program state and answers nil.
    EXPECT_TRUE(boolean("local e = fw.Technique:createWithGLProgramState(m, fw.GLProgramState:create(p)) "
                        "return e:getPassCount() == 1 and fw.Pass:create(e):getGLProgramState() == nil"));
    // A program state keeps its bound node as a Ref: scripts still bind a
    // node and get it back as its own class.
    EXPECT_TRUE(boolean("local s = fw.GLProgramState:create(p) local n = fw.Sprite:create('white.png') "
                        "s:setNodeBinding(n) local b = s:getNodeBinding() "
                        "return rawequal(b, n) and tolua.type(b) == 'fw.Sprite'"));
}

TEST_F(RenderStateBindingsTest, EachBindingShapeRaisesItsOwnText)
{
    // Two texts are possible: a wrong count, or arguments that do not convert. The count text ends
    // in " \n" for methods and constructors and in "\n " for static functions. Where a method has
    // several forms, a failed conversion can also end in the count text: pass:bind({1, 2, 3})
    // reports 1 given and 1 expected.
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"pass:bind()", wrongCountText("fw.Pass:bind", 0, 1, " \n")},
        {"pass:bind({1, 2, 3})", wrongCountText("fw.Pass:bind", 1, 1, " \n")},
        {"pass:bind({1, 2, 3}, true)", wrongCountText("fw.Pass:bind", 2, 1, " \n")},
        {"pass:setVertexAttribBinding(pass)", invalidArguments("lua_fw_Pass_setVertexAttribBinding")},
        {"fw.Pass:createWithGLProgramState(t)", wrongCountText("fw.Pass:createWithGLProgramState", 1, 2, "\n ")},
        {"fw.Pass:create(m)", invalidArguments("lua_fw_Pass_create")},
        {"fw.Technique:create(t)", invalidArguments("lua_fw_Technique_create")},
        {"t:getPassByIndex('first')", invalidArguments("lua_fw_Technique_getPassByIndex")},
        {"t:addPass(m)", invalidArguments("lua_fw_Technique_addPass")},
        {"m:setName({})", invalidArguments("lua_fw_Material_setName")},
        {"fw.GLProgramState:create(p):setNodeBinding(m)", invalidArguments("lua_fw_GLProgramState_setNodeBinding")},
        {"m:getTechniqueByIndex()", wrongCountText("fw.Material:getTechniqueByIndex", 0, 1, " \n")},
        {"fw.Material:createWithProperties(m)", invalidArguments("lua_fw_Material_createWithProperties")},
        {"fw.Material:createWithFilename()", wrongCountText("fw.Material:createWithFilename", 0, 1, "\n ")},
        {"m:getTopmost(p)", invalidArguments("lua_fw_RenderState_getTopmost")},
        {"m:getStateBlock():setBlendFunc(1)", invalidArguments("lua_fw_StateBlock_setBlendFunc")},
        {"m:getStateBlock():setState('blend')", wrongCountText("fw.StateBlock:setState", 1, 2, " \n")},
        {"fw.GLProgramCache:new(1)", wrongCountText("fw.GLProgramCache:GLProgramCache", 1, 0, " \n")},
        {"fw.GLProgramCache:getInstance():addGLProgram('x', 'k')",
         invalidArguments("lua_fw_GLProgramCache_addGLProgram")},
        {"fw.GLProgramCache:getInstance():getGLProgram()",
         wrongCountText("fw.GLProgramCache:getGLProgram", 0, 1, " \n")},
        {"fw.GLProgramCache:getInstance(1)", wrongCountText("fw.GLProgramCache:getInstance", 1, 0, "\n ")},
        {"p:initWithByteArrays('void main() {}', {})", wrongCountText("fw.GLProgram:initWithByteArrays", 2, 4, " \n")},
    };
    for (const auto& c : cases) {
        // Names the failing Lua call in the output, since the assertion is shared by the whole
        // table.
        SCOPED_TRACE(c.call);
        EXPECT_TRUE(raises(c.call, c.error));
    }
}

} // namespace
} // namespace fw::test
