// The menus as scripts see them: the generated item and menu tables, the
// hand-written creators that take their items as separate arguments, the
// tap handler a script gives an item, and the grid layouts from counts.
#include <string>
#include <vector>

#include "2d/LabelAtlas.h"
#include "2d/core/Director.h"
#include "2d/menus/LayerMultiplex.h"
#include "2d/menus/Menu.h"
#include "2d/menus/MenuItem.h"
#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "LuaEngineTestSupport.h"
#include "platform/Image.h"
#include "scripting/lua-bindings/manual/LuaRegistrations.h"
#include "tolua++.h"

namespace fw::test {
namespace {

// Runs the menu bindings against a real GL context and a view of 96 by 64. Snippets share the
// state's globals, so a test can build objects in one errorOf call and question them with result
// in later ones.
class MenuBindingsTest : public LuaEngineTest {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at once, so on a machine without a context the base set-up
        // has never run. TearDown has to know this, and reads it from gl.context.
        if (!gl.open(96, 64)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        LuaEngineTest::SetUp();
        auto* view = new HeadlessGLView();
        view->setFrameSize(96, 64);
        Director::getInstance()->setOpenGLView(view);
        // Gives back the reference that new created, so the test itself keeps no claim on the
        // view.
        view->release();
        register_core_manual_bindings(L());
    }
    void TearDown() override
    {
        // Skips the base tear-down when its set-up did not run. Otherwise the base goes first,
        // while the context is still open, and the context is closed last.
        if (gl.context) {
            LuaEngineTest::TearDown();
            gl.close();
        }
    }

    // The error text code raises; "" when it runs.
    std::string errorOf(const std::string& code)
    {
        lua_settop(L(), 0);
        std::string error;
        // Catches both text that doesn't compile and code that raises. An error value with no text
        // form, such as a table, becomes "?", so that a failure is not mistaken for the "" that
        // stands for success.
        if (luaL_loadstring(L(), code.c_str()) != 0 || lua_pcall(L(), 0, 0, 0) != 0) {
            error = lua_tostring(L(), -1) ? lua_tostring(L(), -1) : "?";
        }
        lua_settop(L(), 0);
        return error;
    }
    // tostring of the first result of code.
    std::string result(const std::string& code)
    {
        lua_settop(L(), 0);
        // Wrapping the expression in tostring turns nil and booleans into text as well, so a
        // caller compares with "nil" or "true". It also means that code must be an expression, not
        // a statement.
        EXPECT_EQ(luaL_loadstring(L(), ("return tostring(" + code + ")").c_str()), 0) << code;
        if (lua_pcall(L(), 0, 1, 0) != 0) {
            // The failure is recorded without stopping the test; the caller gets "" and goes on to
            // its own comparison.
            ADD_FAILURE() << lua_tostring(L(), -1);
            lua_settop(L(), 0);
            return "";
        }
        std::string text = lua_tostring(L(), -1);
        lua_settop(L(), 0);
        return text;
    }

    HeadlessGL gl;
};

TEST_F(MenuBindingsTest, ATapHandlerIsCalledWithTheItemsTagAndTheItem)
{
    ASSERT_EQ(errorOf("item = fw.MenuItemImage:create() item:setTag(7)"
                      " item:registerScriptTapHandler(makeRecorder('tap'))"),
              "");
    ASSERT_EQ(errorOf("item:activate()"), "");
    // The recorded line is the recorder's name, then the tag 7 set above, then the type of the
    // item passed as second argument.
    EXPECT_EQ(calls(), std::vector<std::string>{"tap 7 fw.MenuItemImage"});

    clearCalls();
    // Taken while the handler is still registered, so the count afterwards must be exactly one
    // lower: unregistering has to let go of the Lua function as well as stop the calls.
    const int held = heldFunctions();
    ASSERT_EQ(errorOf("item:unregisterScriptTapHandler() item:activate()"), "");
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(heldFunctions(), held - 1);
    EXPECT_TRUE(
        errorEndsWith(errorOf("item:registerScriptTapHandler()"),
                      "fw.MenuItem:registerScriptTapHandler has wrong number of arguments: 0, was expecting 1\n"));
    EXPECT_TRUE(
        errorEndsWith(errorOf("item:unregisterScriptTapHandler(1)"),
                      "fw.MenuItem:unregisterScriptTapHandler has wrong number of arguments: 1, was expecting 0\n"));
}

TEST_F(MenuBindingsTest, CreatorsRaiseTheirTextsForCountsAndObjectsTheyDoNotTake)
{
    // These globals serve the rows below: n and s are plain nodes, valid for a sprite item but of
    // the wrong class for a menu or a layer list.
    ASSERT_EQ(errorOf("n = fw.Node:create() s = fw.Node:create() menu = fw.Menu:create()"), "");
    // Pairs a call with the exact end of its error text, line break included. The counts leave out
    // the class or object before the colon, which is why fw.Menu.create(), written with a dot and
    // so passing nothing at all, is reported as -1.
    const struct {
        const char* code;
        const char* text;
    } cases[] = {
        {"fw.MenuItemImage:create('a.png')",
         "fw.MenuItemImage:create has wrong number of arguments: 1, was expecting 0\n"},
        {"fw.MenuItemLabel:create()", "fw.MenuItemLabel:create has wrong number of arguments: 0, was expecting 1\n"},
        {"fw.MenuItemFont:create('a', 'b')",
         "fw.MenuItemFont:create has wrong number of arguments: 2, was expecting 1\n"},
        {"fw.MenuItemSprite:create(n, s, nil, 1)",
         "fw.MenuItemSprite:create has wrong number of arguments: 4, was expecting 3\n"},
        {"fw.MenuItemToggle:create()", "fw.MenuItemToggle:create has wrong number of arguments: 0, was expecting 1\n"},
        {"fw.LayerMultiplex:create()", "fw.LayerMultiplex:create has wrong number of arguments: 0, was expecting 1\n"},
        {"fw.Menu.create()", "create wrong number of arguments: -1, was expecting 0\n"},
        {"menu:alignItemsInRows()",
         "'alignItemsInRows' has wrong number of arguments in tolua_fw_Menu_alignItemsInRows: 0, was expecting 1\n"},
        {"menu:alignItemsInColumns()", "'alignItemsInColumns' has wrong number of arguments in "
                                       "tolua_fw_Menu_alignItemsInColumns: 0, was expecting 1\n"},
        {"fw.LayerMultiplex:create(fw.Layer:create(), io.stdout)", "error in tolua_fw_LayerMultiplex_create \n"},
        {"fw.LayerMultiplex:create(fw.Layer:create(), n)", "error in tolua_fw_LayerMultiplex_create \n"},
        // Any object of another class is refused: it would be used as the
        // class the creator takes.
        {"fw.Menu:create(fw.MenuItemFont:create('a'), n)", "invalid arguments in function 'lua_fw_Menu_create'"},
        {"fw.MenuItemToggle:create(io.stdout)", "invalid arguments in function 'lua_fw_MenuItemToggle_create'"},
        {"fw.MenuItemLabel:create(fw.Event:new(0))", "invalid arguments in function 'lua_fw_MenuItemLabel_create'"},
        {"fw.MenuItemSprite:create(n, s, io.stdout)", "invalid arguments in function 'lua_fw_MenuItemSprite_create'"},
    };
    for (const auto& c : cases) {
        // A call that wrongly succeeds fails here too, since errorOf then returns "" and that ends
        // with none of these texts.
        EXPECT_TRUE(errorEndsWith(errorOf(c.code), c.text)) << c.code;
    }
}

// A creator given an object of a class it does not take refuses the call before
// it makes anything: none of the objects it was given is held or parented.
TEST_F(MenuBindingsTest, ACreatorRefusingAnObjectOfAnotherClassTakesNoneOfItsArguments)
{
    // Several rows put an acceptable object before the wrong one. A creator that took its
    // arguments one at a time would already have held or parented the first by the time it met the
    // second.
    const struct {
        const char* call;
        const char* binding;
    } cases[] = {
        // A sprite where an item goes.
        {"fw.Menu:create(item, sprite)", "lua_fw_Menu_create"},
        {"fw.MenuItemToggle:create(item, sprite)", "lua_fw_MenuItemToggle_create"},
        // An action where a node goes.
        {"fw.MenuItemSprite:create(sprite, node, action)", "lua_fw_MenuItemSprite_create"},
        {"fw.MenuItemSprite:create(action, sprite)", "lua_fw_MenuItemSprite_create"},
        {"fw.MenuItemLabel:create(action)", "lua_fw_MenuItemLabel_create"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // The objects are made anew for each row, so one row can't disturb the next. holders()
        // joins the reference count and parent of the item, sprite and node into one text and adds
        // the action's count alone, so a change in any of them shows in a single comparison.
        ASSERT_EQ(errorOf("item = fw.MenuItemFont:create('a') sprite = fw.Sprite:create() node = fw.Node:create()"
                          " action = fw.DelayTime:create(1)"
                          " function holders() local s = '' for _, o in ipairs({item, sprite, node}) do"
                          " s = s .. o:getReferenceCount() .. tostring(o:getParent()) .. ' ' end"
                          " return s .. action:getReferenceCount() end"),
                  "");
        const std::string before = result("holders()");
        EXPECT_TRUE(errorEndsWith(errorOf(c.call), std::string("invalid arguments in function '") + c.binding + "'"));
        EXPECT_EQ(result("holders()"), before);
    }
}

TEST_F(MenuBindingsTest, ArgumentListsKeepTheirItemsInOrderAndSkipTheRest)
{
    // The nil stands between a and b on purpose: a creator that stopped at the first nil would
    // lose b. The text, the empty table and the number 5 are likewise passed over without an
    // error.
    ASSERT_EQ(errorOf("a = fw.MenuItemImage:create() b = fw.MenuItemFont:create('B')"
                      " menu = fw.Menu:create(a, nil, 'x', {}, b)"
                      " c = fw.MenuItemImage:create() d = fw.MenuItemImage:create()"
                      " toggle = fw.MenuItemToggle:create(c, 5, d)"
                      " sprite = fw.MenuItemSprite:create(fw.Sprite:create(), fw.Sprite:create())"),
              "");
    EXPECT_EQ(result("menu:getChildrenCount()"), "2");
    EXPECT_EQ(result("menu:getChildren()[1] == a and menu:getChildren()[2] == b"), "true");
    // The toggle starts on its first item, and that item is also its first child.
    EXPECT_EQ(result("toggle:getSelectedItem() == c and toggle:getChildren()[1] == c"), "true");
    EXPECT_EQ(result("toggle:getSelectedIndex()"), "0");
    // Activating moves the toggle from index 0 to 1. That is d only if the 5 between c and d took
    // no place in the list. The chained call also shows that activate returns the item.
    EXPECT_EQ(result("toggle:activate():getSelectedItem() == d"), "true") << "5 was skipped";
    EXPECT_EQ(result("tolua.type(fw.Menu:create())"), "fw.Menu");
    EXPECT_EQ(result("fw.Menu:create():getChildrenCount()"), "0");
    // Only two images were given above, so the third one stays unset and comes back as nil.
    EXPECT_EQ(result("sprite:getDisabledImage()"), "nil");
    EXPECT_EQ(result("tolua.type(fw.MenuItemLabel:create(fw.Label:create()):getLabel())"), "fw.Label");
    EXPECT_EQ(result("fw.LayerMultiplex:create(fw.Layer:create(), 'x', fw.Layer:create()):getDescription()"),
              "<LayerMultiplex | Tag = -1, Layers = 2");
}

TEST_F(MenuBindingsTest, GridCountsComeAsSeparateNumbersOrTexts)
{
    // The counts 3 and '2' add up to the five items added, giving one row of three and one of two.
    // The second is passed as text to show that a numeric string is taken like a number.
    ASSERT_EQ(errorOf("menu = fw.Menu:create()"
                      " for i = 1, 5 do local it = fw.MenuItem:new() it:setContentSize(40, 30) menu:addChild(it) end"
                      " menu:alignItemsInColumns(3, '2')"),
              "");
    std::vector<std::string> ys;
    for (int i = 1; i <= 5; ++i) {
        // Lua lists start at 1, so i runs from 1 to 5 and not from 0.
        ys.push_back(result("menu:getChildren()[" + std::to_string(i) + "]:getPositionY()"));
    }
    // The first three items share one height and the last two another. The rows lie 17 - (-18) =
    // 35 apart, which is the item height of 30 plus 5.
    EXPECT_EQ(ys, (std::vector<std::string>{"17", "17", "17", "-18", "-18"}));
}

TEST_F(MenuBindingsTest, GeneratedItemsStartUnusableAndChainTheirSetters)
{
    // An item straight from new has had no init call, and it reports itself as disabled until
    // setEnabled is called.
    EXPECT_EQ(result("fw.MenuItem:new():isEnabled()"), "false");
    // The setter returns the item, so the getter can be chained onto it.
    EXPECT_EQ(result("fw.MenuItem:new():setEnabled(true):isEnabled()"), "true");
    EXPECT_EQ(result("fw.MenuItemToggle:new():getSelectedItem()"), "nil");
    // This expects the class-wide default, so a test that changes the font size has to put it
    // back.
    EXPECT_EQ(result("fw.MenuItemFont:getFontSize()"), "32");
    EXPECT_EQ(result("fw.MenuItemLabel:new():initWithLabel(fw.Node:create(), 'not read')"), "true");
    EXPECT_TRUE(errorEndsWith(errorOf("fw.MenuItem:new():isEnabled(1)"),
                              "fw.MenuItem:isEnabled has wrong number of arguments: 1, was expecting 0 \n"));
    // The text in the list is skipped, and the menu still reports success.
    EXPECT_EQ(result("fw.Menu:new():initWithArray({fw.MenuItemImage:create(), 'x'})"), "true");
}

// The first character a character-map label was made with.
class StartCharacter : public LabelAtlas {
public:
    // Naming the field through the derived class satisfies the access rule for protected members.
    // The member pointer has the type of the class that declares the field, so it can be applied
    // to a plain LabelAtlas; no StartCharacter object is needed.
    static int of(const LabelAtlas* label) { return label->*(&StartCharacter::_mapStartChar); }
};

TEST_F(MenuBindingsTest, GeneratedRowsRaiseTheirTextsAndCountCallbacksTheyNeverRead)
{
    // The item is left without a label here, and the failing initWithLabel row below must leave it
    // usable for the successful call after the loop.
    ASSERT_EQ(errorOf("node = fw.Node:create() item = fw.MenuItemLabel:new()"), "");
    // The place of the last blank matters, as the texts are compared to their very end: class
    // functions such as setFontSize end in a line break and then a blank, while object methods and
    // new end in a blank and then a line break.
    const struct {
        const char* code;
        const char* text;
    } cases[] = {
        {"fw.MenuItemFont:setFontSize()",
         "fw.MenuItemFont:setFontSize has wrong number of arguments: 0, was expecting 1\n "},
        {"fw.MenuItemFont.getFontName()",
         "fw.MenuItemFont:getFontName has wrong number of arguments: -1, was expecting 0\n "},
        {"item:initWithLabel(node)",
         "fw.MenuItemLabel:initWithLabel has wrong number of arguments: 1, was expecting 2 \n"},
        {"fw.MenuItemAtlasFont:new():initWithString('1', 'digits.png', 4, 8, 48)",
         "fw.MenuItemAtlasFont:initWithString has wrong number of arguments: 5, was expecting 6 \n"},
        {"fw.MenuItemSprite:new():initWithNormalSprite(node, node, node)",
         "fw.MenuItemSprite:initWithNormalSprite has wrong number of arguments: 3, was expecting 4 \n"},
        {"fw.MenuItemToggle:new(1)",
         "fw.MenuItemToggle:MenuItemToggle has wrong number of arguments: 1, was expecting 0 \n"},
        {"item:setLabel(5)", "invalid arguments in function 'lua_fw_MenuItemLabel_setLabel'"},
        {"item:setDisabledColor('grey')", "invalid arguments in function 'lua_fw_MenuItemLabel_setDisabledColor'"},
        {"fw.Menu:new():initWithArray(fw.MenuItem:new())", "invalid arguments in function 'lua_fw_Menu_initWithArray'"},
        {"fw.MenuItemToggle:new():setSubItems(7)", "invalid arguments in function 'lua_fw_MenuItemToggle_setSubItems'"},
        {"fw.MenuItemToggle:new():setSelectedIndex('first')",
         "invalid arguments in function 'lua_fw_MenuItemToggle_setSelectedIndex'"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(errorEndsWith(errorOf(c.code), c.text)) << c.code;
    }

    // The callback is counted, never read: whatever it is, the item calls nothing.
    EXPECT_EQ(result("item:initWithLabel(node, nil)"), "true");
    // The explicit nil counted as the second argument, so the call that failed in the table with
    // one argument now goes through, and it enables the item.
    EXPECT_EQ(result("item:getLabel() == node and item:isEnabled()"), "true");
    EXPECT_EQ(result("fw.MenuItemLabel:new():initWithLabel(fw.Label:create(), 5)"), "true");
    ASSERT_EQ(errorOf("labelled = fw.MenuItemLabel:new() labelled:initWithLabel(fw.Label:create(), nil)"), "");
    EXPECT_EQ(result("tolua.type(labelled:getLabel())"), "fw.Label");
    // With nil given as the callback, activating has nothing to call and must raise no error.
    EXPECT_EQ(errorOf("labelled:activate()"), "");
    EXPECT_EQ(result("fw.MenuItem:new():isSelected()"), "false");
}

TEST_F(MenuBindingsTest, FontItemDefaultsBelongToTheClassAndAreCopiedAtInitialisation)
{
    // Class-wide: put back whatever the test leaves.
    struct Restore {
        // The initialisers read the current defaults when restore is created, before the first
        // setter runs. The destructor writes them back even when an ASSERT leaves the test early.
        int size = MenuItemFont::getFontSize();
        std::string name = MenuItemFont::getFontName();
        ~Restore()
        {
            MenuItemFont::setFontSize(size);
            MenuItemFont::setFontName(name);
        }
    } restore;
    // The setter is called on the class and returns the class table, so class functions can be
    // chained as well.
    EXPECT_EQ(result("fw.MenuItemFont:setFontSize(24) == fw.MenuItemFont"), "true");
    EXPECT_EQ(result("fw.MenuItemFont:getFontSize()"), "24");
    EXPECT_EQ(result("fw.MenuItemFont:setFontName('Sans'):getFontName()"), "Sans");
    ASSERT_EQ(errorOf("font = fw.MenuItemFont:new()"), "");
    // Before initialisation the item has size 0 and an empty name. The closing bar makes that
    // empty name visible, giving "0||".
    EXPECT_EQ(result("font:getFontSizeObj() .. '|' .. font:getFontNameObj() .. '|'"), "0||");
    EXPECT_EQ(result("font:initWithString('Play', function() error('called') end)"), "true");
    // Initialising copied the class defaults of that moment, 24 and Sans, into the item.
    EXPECT_EQ(result("font:getFontSizeObj() .. ' ' .. font:getFontNameObj()"), "24 Sans");
    ASSERT_EQ(errorOf("fw.MenuItemFont:setFontSize(40) font:setFontSizeObj(30)"), "");
    EXPECT_EQ(result("font:getFontSizeObj()"), "30") << "a later default leaves the item";
    // The function given to initWithString raises an error when called, so an empty result proves
    // that activating the item never reached it.
    EXPECT_EQ(errorOf("font:activate()"), "");
}

TEST_F(MenuBindingsTest, AtlasFontItemsTakeTheFirstCharacterAsASignedByte)
{
    // A picture of 40 by 8 pixels with 4 bytes each takes 1280 bytes. Cut into cells of 4 by 8 it
    // gives ten characters.
    std::vector<unsigned char> rgba(40 * 8 * 4, 255);
    auto* image = new Image();
    ASSERT_TRUE(image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), 40, 8, 8, false));
    ASSERT_TRUE(image->saveToFile(dir + "/digits.png", false));
    image->release();
    const struct {
        const char* given;
        int first;
    } cases[] = {{"48", 48}, {"304", 48}, {"200", -56}, {"-1", -1}};
    // Only the low byte of the number is kept and it is read as signed: 304 - 256 = 48, 200 is
    // above 127 and becomes 200 - 256 = -56, and -1 stays as it is.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        ASSERT_EQ(errorOf(std::string("atlasItem = fw.MenuItemAtlasFont:new()"
                                      " ok = atlasItem:initWithString('12', 'digits.png', 4, 8, ") +
                          c.given + ", nil)"),
                  "");
        EXPECT_EQ(result("ok and tolua.type(atlasItem:getLabel())"), "fw.LabelAtlas");
        lua_getglobal(L(), "atlasItem");
        auto* item = static_cast<MenuItemAtlasFont*>(tolua_tousertype(L(), -1, nullptr));
        // The pointer can still be used after the pop, because the global atlasItem keeps
        // referring to the object.
        lua_pop(L(), 1);
        ASSERT_NE(item, nullptr);
        // The cast to LabelAtlas counts on the label type compared a few lines above.
        EXPECT_EQ(StartCharacter::of(static_cast<LabelAtlas*>(item->getLabel())), c.first);
    }
}

TEST_F(MenuBindingsTest, ListsOfItemsSkipWhatHoldsNoItemAndKeepTheTogglesIndex)
{
    ASSERT_EQ(errorOf("a = fw.MenuItemImage:create() b = fw.MenuItemImage:create() c = fw.MenuItemImage:create()"
                      " menu = fw.Menu:new()"),
              "");
    EXPECT_EQ(result("menu:initWithArray({a, 7, 'x', {}, b})"), "true");
    // Of the five entries only a and b are items, so the number, the text and the empty table
    // leave no gap or placeholder among the children.
    EXPECT_EQ(result("menu:getChildrenCount()"), "2");
    EXPECT_EQ(result("fw.Menu:new():initWithArray({})"), "true");

    ASSERT_EQ(errorOf("toggle = fw.MenuItemToggle:create(a, b, c)"), "");
    // The toggle counts from 0, unlike Lua lists, so index 2 is the third item, c.
    EXPECT_EQ(result("toggle:setSelectedIndex(2):getSelectedItem() == c"), "true");
    // The text is skipped, so the new list holds b alone and its only valid index is 0.
    EXPECT_EQ(result("toggle:setSubItems({b, 'x'}) == toggle"), "true");
    // Replacing the items doesn't touch the index, which now lies past the end of the list; the
    // getter below has to cope with that.
    EXPECT_EQ(result("toggle:getSelectedIndex()"), "2") << "the index stays";
    // Past the shorter list there is no selected item (not a read past it).
    EXPECT_EQ(result("toggle:getSelectedItem()"), "nil");
    EXPECT_EQ(result("toggle:setSelectedIndex(0):getSelectedItem() == b"), "true");
    // The setter does check its range: 5 is refused for a list of one, and the 0 set on the line
    // above remains.
    EXPECT_EQ(result("toggle:setSelectedIndex(5):getSelectedIndex()"), "0") << "an index past the list is ignored";
}

} // namespace
} // namespace fw::test
