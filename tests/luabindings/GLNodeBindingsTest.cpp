// The GL node as scripts use it in a running scene: its four functions and
// the texts their checks raise, the draw handler called from the renderer
// with the node's transform and flags in global-Z order, replacing and
// removing the handler, and the node's type on its way back to Lua.
#include <string>
#include <vector>

#include "2d/Node.h"
#include "GLScripts.h"
#include "ScriptSceneTest.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/fw/GLNode.h"

namespace fw::test {
namespace {

// Registers Lua draw handlers on nodes and looks at what a frame makes of them. Registering calls
// nothing: drawing a node queues a command, the renderer orders the commands by global Z, and
// executing one calls the node's function. Most tests therefore add the node to the global scene,
// call drawFrame and then read calls() or a pixel. One test leaves the director out and executes
// the commands of its own renderer by hand, to see each step alone.
class GLNodeBindingsTest : public ScriptSceneTest {
protected:
    // By the time this returns, the frame's commands have been executed, so calls() can be read
    // straight away.
    static void drawFrame() { Director::getInstance()->mainLoop(); }
};

TEST_F(GLNodeBindingsTest, ChecksRaiseTheTextsOfTheFunctions)
{
    run("node = fw.GLNode:create()");
    // A user data of the class that a released node leaves behind.
    *static_cast<void**>(lua_newuserdata(L(), sizeof(void*))) = nullptr;
    // With the class's metatable the null pointer passes the type check and gets as far as the
    // test of self. lua_setmetatable takes the metatable off the stack and lua_setglobal the user
    // data, so the stack ends as it began.
    luaL_getmetatable(L(), "fw.GLNode");
    lua_setmetatable(L(), -2);
    lua_setglobal(L(), "dead");
    // Arguments are counted with self as #1, so create(1) complains about #2, while create called
    // with a dot and a node finds the wrong thing in place #1.
    const struct {
        const char* call;
        const char* error;
    } cases[] = {
        {"fw.GLNode:create(1)", "error in function 'create'.\n     argument #2"},
        {"fw.GLNode.create(node)", "error in function 'create'.\n     argument #1"},
        {"node:setShaderProgram(1)", "error in function 'setShaderProgram'.\n     argument #2"},
        {"fw.GLNode.setShaderProgram(fw.Node:create(), nil)",
         "error in function 'setShaderProgram'.\n     argument #1"},
        {"node:registerScriptDrawHandler()", "error in function 'registerScriptDrawHandler'.\n     argument #2"},
        {"node:registerScriptDrawHandler(print, 1)",
         "error in function 'registerScriptDrawHandler'.\n     argument #3"},
        {"node:unregisterScriptDrawHandler(1)", "error in function 'unregisterScriptDrawHandler'.\n     argument #2"},
        {"dead:setShaderProgram(nil)", "invalid 'self' in function 'setShaderProgram'"},
        {"dead:registerScriptDrawHandler(print)", "invalid 'self' in function 'registerScriptDrawHandler'"},
        {"dead:unregisterScriptDrawHandler()", "invalid 'self' in function 'unregisterScriptDrawHandler'"},
    };
    for (const auto& c : cases) {
        const std::string error = errorOf(c.call);
        // Searched for instead of compared whole, because the message goes on after the argument
        // number to name the types.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.call << ": " << error;
    }
    EXPECT_EQ(value("tolua.type(node)"), "fw.GLNode");
    EXPECT_EQ(value("node:getReferenceCount()"), "1") << "autoreleased, not retained";
}

TEST_F(GLNodeBindingsTest, TheHandlerGetsTheTransformAndFlagsInGlobalZOrder)
{
    // The node with global Z 2 is added before the one with 1, so the order of adding cannot
    // produce the expected result by chance. The handler counts the table's keys and compares all
    // 16 entries with the node's own transform; entries 13 and 14 hold the translation, 10 and 20.
    // The parameter named extra must be nil, as only two arguments are passed.
    run(R"(
        first = fw.GLNode:create()
        first:setPosition(10, 20)
        first:setGlobalZOrder(2)
        scene:addChild(first)
        second = fw.GLNode:create()
        second:setGlobalZOrder(1)
        scene:addChild(second)
        -- No handler: its command is queued and calls nothing.
        scene:addChild(fw.GLNode:create())
        first:registerScriptDrawHandler(function(t, flags, extra)
            local keys = 0
            for k in pairs(t) do keys = keys + 1 end
            local world = first:getNodeToWorldTransform()
            local same = true
            for i = 1, 16 do same = same and t[i] == world[i] end
            calls[#calls + 1] = string.format('first %d %s %g %g %s %s', keys, tostring(same), t[13], t[14],
                                              type(flags), tostring(extra))
            t[13] = 999
        end)
        second:registerScriptDrawHandler(record('second'))
    )");
    drawFrame();
    std::vector<std::string> seen = calls();
    ASSERT_EQ(seen.size(), 2u);
    // rfind with position 0 can match only at the start, which makes it a prefix test; the rest of
    // the line is the recorded transform.
    EXPECT_EQ(seen[0].rfind("second {", 0), 0u) << "the lower global Z runs first: " << seen[0];
    EXPECT_EQ(seen[1], "first 16 true 10 20 number nil");
    // The handler's change to its table reached nothing.
    drawFrame();
    seen = calls();
    ASSERT_EQ(seen.size(), 2u);
    // Entry 13 reads 10 again and not the 999 written during the first frame: each call gets a
    // table filled anew.
    EXPECT_EQ(seen[1], "first 16 true 10 20 number nil");
}

TEST_F(GLNodeBindingsTest, ANodeWithoutHandlerQueuesItsCommandAndCallsNoScript)
{
    // Made with new, so the test owns one reference to each node and has to release it at the end.
    auto* quiet = new GLNode();
    auto* drawing = new GLNode();
    engine->getLuaStack()->pushObject(drawing, "fw.GLNode");
    lua_setglobal(L(), "drawing");
    run("drawing:registerScriptDrawHandler(record('drawing'))");

    Renderer renderer;
    // The negative Z sends this node's command to GLOBALZ_NEG while the other's stays in
    // GLOBALZ_ZERO, so each can be picked out and executed on its own.
    quiet->setGlobalZOrder(-1);
    quiet->draw(&renderer, Mat4::IDENTITY, 0);
    drawing->draw(&renderer, Mat4::IDENTITY, 0);
    const RenderQueue& queue = renderer.getRenderQueue(0);
    ASSERT_EQ(queue.getSubQueueSize(RenderQueue::GLOBALZ_NEG), 1u);
    ASSERT_EQ(queue.getSubQueueSize(RenderQueue::GLOBALZ_ZERO), 1u);
    // The command exists and can be executed although no function is registered; it simply logs
    // nothing.
    static_cast<CustomCommand*>(queue.getSubQueue(RenderQueue::GLOBALZ_NEG)[0])->execute();
    EXPECT_TRUE(calls().empty());
    static_cast<CustomCommand*>(queue.getSubQueue(RenderQueue::GLOBALZ_ZERO)[0])->execute();
    EXPECT_EQ(calls().size(), 1u);
    // The queues hold plain pointers to the commands, so they are emptied before the nodes that
    // queued them are released.
    renderer.clean();
    quiet->release();
    drawing->release();
}

TEST_F(GLNodeBindingsTest, ASecondHandlerReplacesTheFirstAndRemovingItStopsTheCalls)
{
    run("node = fw.GLNode:create() scene:addChild(node) node:registerScriptDrawHandler(record('old'))");
    // Counted with 'old' in place, so an equal count after the replacement means one function came
    // and one went.
    const int references = functionReferences();
    run("node:registerScriptDrawHandler(record('new'))");
    EXPECT_EQ(functionReferences(), references) << "the first handler's function is let go";
    drawFrame();
    const std::vector<std::string> seen = calls();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rfind("new {", 0), 0u) << seen[0];
    // The second call finds no handler to remove and must be harmless.
    run("node:unregisterScriptDrawHandler() node:unregisterScriptDrawHandler()");
    drawFrame();
    EXPECT_TRUE(calls().empty());
}

TEST_F(GLNodeBindingsTest, AFailingHandlerLeavesTheFrameToTheOthers)
{
    // The negative global Z makes the failing handler run before the other one in the same frame.
    // If its error stopped the renderer, 'fine' would be missing.
    run(R"(
        broken = fw.GLNode:create()
        broken:setGlobalZOrder(-1)
        scene:addChild(broken)
        broken:registerScriptDrawHandler(function() error('broken handler') end)
        fine = fw.GLNode:create()
        scene:addChild(fine)
        fine:registerScriptDrawHandler(function() calls[#calls + 1] = 'fine' end)
    )");
    drawFrame();
    EXPECT_EQ(calls(), std::vector<std::string>{"fine"});
    // An error message or a half-finished call left on the Lua stack would show up here, and would
    // pile up with every frame.
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(GLNodeBindingsTest, TheEngineDrawsRightAfterAHandlerThatUsedRawGL)
{
    // The handler leaves its own program, texture, blending and an array
    // enabled; the blue layer drawn after it still comes out blue, on the
    // second frame too, when the engine's state cache would take its program
    // for the one in place.
    run(kGLPrelude);
    // The layer's global Z of 1 places it after the handler's node, which stays at 0. Each
    // leftover could spoil it: the handler's program would paint it red, and a blend function of
    // zero for both source and destination would turn it black.
    run(std::string(kFlatProgram) + R"(
        local node = fw.GLNode:create()
        scene:addChild(node)
        node:registerScriptDrawHandler(function()
            gl._useProgram(flat)
            gl.uniform4f(gl._getUniformLocation(flat, 'u_color'), 1, 0, 0, 1)
            gl._bindTexture(GL.TEXTURE_2D, gl._createTexture())
            gl.blendFunc(0, 0)
            gl.enableVertexAttribArray(5)
        end)
        local layer = fw.LayerColor:create({r = 0, g = 0, b = 255, a = 255}, 40, 40)
        layer:setGlobalZOrder(1)
        scene:addChild(layer)
    )");
    for (int frame = 0; frame < 3; ++frame) {
        drawFrame();
        // The layer covers 40 x 40 from the corner, so (20, 20) lies well inside it.
        const auto p = HeadlessGL::pixel(20, 20);
        EXPECT_EQ(p[0], 0) << "frame " << frame;
        EXPECT_EQ(p[2], 255) << "frame " << frame;
    }
}

TEST_F(GLNodeBindingsTest, TheProgramIsStoredAndTheTypeKeptThroughOtherBindings)
{
    // Once the local is cleared and collected, the script's own handle on the node is gone and the
    // parent keeps it alive. The checks below reach it through getChildren, a binding of the base
    // class, which must still hand it out as a GL node.
    run(R"(
        program = fw.Sprite:create():getGLProgram()
        parent = fw.Node:create()
        local node = fw.GLNode:create()
        node:setShaderProgram(program)
        parent:addChild(node)
        node = nil
        collectgarbage()
    )");
    // Comparing with == also shows that the same program object comes back, not merely an equal
    // one.
    EXPECT_EQ(value("parent:getChildren()[1]:getGLProgram() == program"), "true");
    EXPECT_EQ(value("tolua.type(parent:getChildren()[1])"), "fw.GLNode");
    // Looked up on the returned child, so a node handed out with only the base's type would fail
    // here.
    for (const char* name :
         {"create", "setShaderProgram", "registerScriptDrawHandler", "unregisterScriptDrawHandler"}) {
        EXPECT_EQ(value(std::string("type(parent:getChildren()[1].") + name + ")"), "function") << name;
    }
    EXPECT_EQ(value("type(fw.GLNode.registerScriptDrawHandler)"), "function");
}

} // namespace
} // namespace fw::test
