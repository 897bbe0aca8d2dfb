// Widget classes defined by scripts through atl.CustomGUIReader: the layout
// reader makes their widgets with the script's create function and hands
// their custom properties to its property function as compact JSON.
#include "AtelierScriptTest.h"
#include "editor-support/atelier/readers/GUIReader.h"
#include "scripting/lua-bindings/manual/ui/lua_fw_ui_manual.hpp"
#include "ui/Widget.h"

namespace fw::test {
namespace {

// Each test registers script functions for a widget class, loads a layout that names the class and
// then looks at what the functions recorded. The script helpers maker and taker return functions
// that append to the tables made and props, with a tag telling which registration was called. A
// class must be registered before load is called for it. The tests use class names of their own,
// which keeps their registrations apart.
class CustomWidgetReaderTest : public AtelierScriptTest {
protected:
    void SetUp() override
    {
        AtelierScriptTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The functions built by maker call fwui.Layout:create, so the ui module must be
        // registered before a layout is loaded.
        register_ui_module(L());
        run("made = {} props = {}\n"
            "function maker(tag) return function() local w = fwui.Layout:create() made[#made + 1] = tag return w "
            "end end\n"
            "function taker(tag) return function(name, widget, json)\n"
            "  props[#props + 1] = tag .. '|' .. name .. '|' .. tolua.type(widget) .. '|' .. json end end");
    }
    void TearDown() override
    {
        // The layout reader is a singleton. Destroying it here gives the next test a new one, and
        // it goes while the base fixture is still standing.
        atelier::GUIReader::destroyInstance();
        AtelierScriptTest::TearDown();
    }

    // A layout whose root is a widget of the class, with custom properties
    // written with spaces and line breaks.
    ui::Widget* load(const std::string& className)
    {
        // customProperty is a JSON string that itself holds JSON. In the raw literals the
        // backslashes reach the file unchanged, so parsing the layout turns them into the quotes
        // and line breaks of the inner text.
        write(className + ".json",
              R"({"version":"0.2.5.0","widgetTree":{"classname":")" + className +
                  R"(","options":{"width":30,"height":20,"customProperty":)"
                  R"("{ \"speed\" : 3,\n \"name\" : \"x\",\n \"list\" : [1, 2.5, true, null] }"},"children":[]}})");
        return atelier::GUIReader::getInstance()->widgetFromJsonFile((dir + "/" + className + ".json").c_str());
    }
};

TEST_F(CustomWidgetReaderTest, TheScriptMakesTheWidgetAndReadsItsPropertiesAsCompactJson)
{
    run("reader = atl.CustomGUIReader:create('ScriptPanelA', maker('make'), taker('props'))");
    EXPECT_EQ(value("tolua.type(reader)"), "atl.CustomGUIReader");
    ui::Widget* widget = load("ScriptPanelA");
    ASSERT_NE(widget, nullptr);
    // The width of 30 comes from the layout's options, so the widget made by the script is also
    // given its standard properties.
    EXPECT_EQ(widget->getContentSize().width, 30);
    EXPECT_EQ(value("table.concat(made, ',')"), "make");
    // The spaces and line breaks of the inner text are gone, while the order of the keys, the null
    // and the forms 1 and 2.5 stay.
    EXPECT_EQ(value("table.concat(props, ',')"),
              R"(props|ScriptPanelA|fwui.Layout|{"speed":3,"name":"x","list":[1,2.5,true,null]})");
}

TEST_F(CustomWidgetReaderTest, ASecondRegistrationKeepsTheFirstCreateAndTakesTheSecondProperties)
{
    run("atl.CustomGUIReader:create('ScriptPanelB', maker('make1'), taker('props1'))\n"
        "atl.CustomGUIReader:create('ScriptPanelB', maker('make2'), taker('props2'))");
    ASSERT_NE(load("ScriptPanelB"), nullptr);
    EXPECT_EQ(value("table.concat(made, ',')"), "make1");
    // The first seven characters are the tag and its separator, 'props2|'. The count of 1 shows
    // that the first property function was not called as well.
    EXPECT_EQ(value("#props == 1 and props[1]:sub(1, 7)"), "props2|");
}

TEST_F(CustomWidgetReaderTest, ACreateFunctionThatGivesNothingGetsNoPropertyCall)
{
    // C gives nil and D a string, neither of which is a widget, so their loads end in null. E
    // makes a widget but has no property function.
    run("atl.CustomGUIReader:create('ScriptPanelC', function() return nil end, taker('props'))\n"
        "atl.CustomGUIReader:create('ScriptPanelD', function() return 'text' end, taker('props'))\n"
        "atl.CustomGUIReader:create('ScriptPanelE', maker('make'), nil)");
    EXPECT_EQ(load("ScriptPanelC"), nullptr);
    EXPECT_EQ(load("ScriptPanelD"), nullptr);
    EXPECT_NE(load("ScriptPanelE"), nullptr) << "no property function: the widget is still made";
    // C and D had a property function that must not be called without a widget, so nothing at all
    // was recorded.
    EXPECT_EQ(value("#props"), "0");
}

TEST_F(CustomWidgetReaderTest, CreateTakesANameAndTwoFunctions)
{
    const std::string error = countText("atl.CustomGUIReader:create", 2, 1, "");
    EXPECT_EQ(errorText("atl.CustomGUIReader:create('ScriptPanelF', function() end)"), error);
    // The count is right here, but the number 7 is not taken as a class name, so the call fails
    // like one with too few arguments.
    EXPECT_EQ(errorText("atl.CustomGUIReader:create(7, function() end, function() end)"),
              countText("atl.CustomGUIReader:create", 3, 1, ""));
    EXPECT_EQ(value("atl.CustomGUIReader.new"), "nil");
    // Nil is allowed for both functions, and the object still comes back with its methods.
    EXPECT_EQ(value("tolua.type(atl.CustomGUIReader:create('ScriptPanelG', nil, nil).retain)"), "function");
}

} // namespace
} // namespace fw::test
