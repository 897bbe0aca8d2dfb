// Script numbers that no widget size or mode can be (NaN, the infinities,
// 2^31) reach integer settings through the checked conversion: the widget
// keeps a clamped value or refuses it, and the process goes on.
#include <string>

#include "UiScriptTest.h"

namespace fw::test {
namespace {

class WidgetNumberArgumentsTest : public UiScriptTest {};

TEST_F(WidgetNumberArgumentsTest, FontSizesHeaderSizesAndWrapModesTakeAnyNumber)
{
    run("field = fwui.TextField:create('name', 'Arial', 20)\n"
        "field:setString('abc')\n"
        "box = fwui.EditBox:create({width = 100, height = 20}, fwui.Scale9Sprite:create())\n"
        "tabs = fwui.TabControl:create()\n"
        "tabs:insertTab(0, fwui.TabHeader:create(), fwui.Layout:create())\n"
        "rich = fwui.RichText:create()\n"
        "rich:pushBackElement(fwui.RichElementText:create(1, {r = 255, g = 255, b = 255}, 255, 'ab', 'Arial', 10))");
    const char* calls[] = {
        "field:setFontSize(math.huge)",     "field:setFontSize(-math.huge)", "field:setFontSize(0/0)",
        "field:setFontSize(2^31)",          "box:setFontSize(math.huge)",    "box:setFontSize(2^31)",
        "tabs:setHeaderWidth(0/0)",         "tabs:setHeaderHeight(0/0)",     "tabs:setHeaderWidth(math.huge)",
        "tabs:setHeaderHeight(-math.huge)", "rich:setWrapMode(2^31)",        "rich:setWrapMode(-2^31)",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        run("pcall(function() " + std::string(call) + " end)");
        // A frame's layout and drawing use what was set.
        run("field:setString('abcd') tabs:setSelectTab(0) rich:formatText()");
    }
    EXPECT_EQ(value("field:getString()"), "abcd");
}

} // namespace
} // namespace fw::test
