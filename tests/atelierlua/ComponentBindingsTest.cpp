// The studio components from scripts: the rows whose defaults, overloads and
// names differ from the generated rules the conformance walk covers.
#include "AtelierScriptTest.h"

namespace fw::test {
namespace {

using ComponentBindingsTest = AtelierScriptTest;

// A getter's optional second argument comes back when the key is absent: 7 for a missing integer,
// where the call without it gives 0. Stored values come back through the getter of their own type.
TEST_F(ComponentBindingsTest, AttributeGettersPassTheirDefaultsAndSettersConvert)
{
    // setInt converts 2.9 by dropping the fraction, so 'whole' reads back as 2. The other setters
    // are chained, which also shows that they return the component.
    run("attr = atl.ComAttribute:create()\n"
        "attr:setInt('whole', 2.9)\n"
        "attr:setFloat('ratio', 0.5):setString('name', 'hero'):setBool('alive', true)");
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"attr:getFloat('missing')", "0"}, {"attr:getString('missing')", ""},  {"attr:getBool('missing')", "false"},
        {"attr:getInt('missing')", "0"},   {"attr:getInt('missing', 7)", "7"}, {"attr:getString('missing', 'x')", "x"},
        {"attr:getInt('whole')", "2"},     {"attr:getFloat('ratio')", "0.5"},  {"attr:getString('name')", "hero"},
        {"attr:getBool('alive')", "true"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(value(c.expression), c.value) << c.expression;
    }
}

TEST_F(ComponentBindingsTest, FactoriesGiveEachComponentItsOwnType)
{
    const struct {
        const char* expression;
        const char* type;
    } cases[] = {
        {"atl.ComAttribute:createInstance()", "atl.ComAttribute"},
        {"atl.ComAudio:createInstance()", "atl.ComAudio"},
        {"atl.ComController:createInstance()", "atl.ComController"},
        {"atl.ComRender:createInstance()", "atl.ComRender"},
        {"atl.ComController:new()", "atl.ComController"},
        {"atl.ComAudio:create()", "atl.ComAudio"},
    };
    // Every expression is wrapped in tolua.type, so a component pushed under a base class's name
    // would fail its row.
    for (const auto& c : cases) {
        EXPECT_EQ(value(std::string("tolua.type(") + c.expression + ")"), c.type) << c.expression;
    }
}

TEST_F(ComponentBindingsTest, OverloadedAudioRowsReportAFailedConversionAsAWrongCount)
{
    run("audio = atl.ComAudio:create()");
    // An empty error means that the call must succeed. stopBackgroundMusic takes no argument or a
    // boolean, so the number 1 fails its conversion and is reported as a count of 1 where 1 was
    // expected. endToLua names itself 'end' in its error, and preloadEffect gives the invalid
    // arguments text.
    const struct {
        const char* code;
        std::string error;
    } cases[] = {
        {"audio:stopBackgroundMusic(1)", countText("atl.ComAudio:stopBackgroundMusic", 1, 1, " \n")},
        {"audio:stopBackgroundMusic(true)", ""},
        {"audio:stopBackgroundMusic()", ""},
        {"audio:playEffect('a.wav', true, 3)", countText("atl.ComAudio:playEffect", 3, 0, " \n")},
        {"audio:playBackgroundMusic({})", countText("atl.ComAudio:playBackgroundMusic", 1, 0, " \n")},
        {"audio:endToLua(1)", countText("atl.ComAudio:end", 1, 0, " \n")},
        {"audio:endToLua()", ""},
        {"audio:preloadEffect({})", "invalid arguments in function 'lua_fw_studio_ComAudio_preloadEffect'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorText(c.code), c.error) << c.code;
    }
    // A file that does not exist raises no error: the script still gets a number back.
    EXPECT_EQ(value("type(audio:playEffect('missing.wav', true))"), "number");
    // The doubled backslash leaves \0 for Lua to turn into a zero byte, so the string given is
    // longer than the path that comes back.
    EXPECT_EQ(value("audio:setFile('a\\0b.wav'):getFile()"), "a") << "a path is text up to its first zero";
    EXPECT_EQ(value("audio:setLoop(true):isLoop()"), "true");
}

TEST_F(ComponentBindingsTest, RenderComponentsWrapANodeUnderAName)
{
    // The second argument becomes the component's name, and the node comes back equal to the one
    // given.
    run("node = fw.Node:create()\n"
        "render = atl.ComRender:create(node, 'skin')");
    EXPECT_EQ(value("render:getName()"), "skin");
    EXPECT_EQ(value("render:getNode() == node"), "true");
    // Nil is accepted here and clears the node, unlike a missing second argument to create, which
    // the next line refuses.
    EXPECT_EQ(value("render:setNode(nil):getNode()"), "nil");
    EXPECT_EQ(errorText("atl.ComRender:create(node)"), countText("atl.ComRender:create", 1, 0, ""));
    EXPECT_EQ(value("tolua.type(atl.ComRender:create())"), "atl.ComRender");
    // Scripts have no new on this class, so its instances come from create or createInstance.
    EXPECT_EQ(value("atl.ComRender.new"), "nil");
}

} // namespace
} // namespace fw::test
