// The listeners of the text field, the scroll, list and page views set from
// Lua: what each handler hears, which field answers on a list or page view,
// and which callback a later listener replaces.
#include <string>

#include "UiScriptTest.h"

namespace fw::test {
namespace {

// No scene or view is set up here, so the snippets drive the controls themselves through update,
// doLayout and jumpToBottom.
class ViewListenerBindingsTest : public UiScriptTest {};

// Three pages of 200 by 100 in a page view `p`; `log` collects what the
// handlers hear; `turn` scrolls to a page and lets the scroll end.
const char* const kListenedPages = "log = {}\n"
                                   "local function note(what) return function(sender, kind)\n"
                                   "  log[#log + 1] = what .. ' ' .. tolua.type(sender) .. ' ' .. kind end end\n"
                                   "p = fwui.PageView:create()\n"
                                   "p:setContentSize({ width = 200, height = 100 })\n"
                                   "for i = 1, 3 do p:addPage(fwui.Widget:create()) end\n"
                                   "p:doLayout()\n"
                                   "function turn(page) p:scrollToPage(page, 0.2); p:update(0.3); p:update(0.3) end\n";

TEST_F(ViewListenerBindingsTest, TextFieldHandlersHearTheKeyboardFlags)
{
    // The listener is set before the flags, and update is called by hand because no running scene
    // does it. The handler logs the sender's type as well, which shows that the field arrives
    // under its own class.
    run("log = {}\n"
        "f = fwui.TextField:create()\n"
        "f:addEventListener(function(sender, kind) log[#log + 1] = tolua.type(sender) .. ' ' .. kind end)\n"
        "f:setAttachWithIME(true):setInsertText(true)\n"
        "f:update(0)");
    // A single update yields two entries, one for each flag set, in a fixed order.
    EXPECT_EQ(value("table.concat(log, ' | ')"), "fwui.TextField 0 | fwui.TextField 2");
    // Unlike the flag setters above, which return the field and can be chained, this call gives
    // nil.
    EXPECT_EQ(value("f:addEventListener(print)"), "nil");
}

TEST_F(ViewListenerBindingsTest, ListViewsKeepListAndScrollEventsApart)
{
    // Both views need something to scroll: four items of 60 make at least 240 in a list 100 high,
    // and the scroll view's inner container is 300 high in a view of 100. The list is laid out
    // before the jump so that its items already count.
    run("log = {}\n"
        "l = fwui.ListView:create()\n"
        "l:setContentSize({ width = 100, height = 100 })\n"
        "for i = 1, 4 do local w = fwui.Widget:create(); w:setContentSize({ width = 100, height = 60 }); "
        "l:pushBackCustomItem(w) end\n"
        "l:doLayout()\n"
        "l:addEventListener(function(sender, kind) log[#log + 1] = 'list ' .. kind end)\n"
        "l:addScrollViewEventListener(function(sender, kind) log[#log + 1] = 'scroll ' .. tolua.type(sender) end)\n"
        "s = fwui.ScrollView:create()\n"
        "s:setInnerContainerSize({ width = 100, height = 300 })\n"
        "s:setContentSize({ width = 100, height = 100 })\n"
        "s:addEventListener(function(sender, kind) log[#log + 1] = 'view ' .. tolua.type(sender) end)\n"
        "l:jumpToBottom()\n"
        "s:jumpToBottom()");
    // One string holds the entries of all three handlers, told apart by their first word.
    const std::string log = value("table.concat(log, ' | ')");
    // The search minds case: the sender's type fwui.ListView, which the scroll handler logs, does
    // not match, so a hit could come only from the list handler's own word.
    EXPECT_EQ(log.find("list"), std::string::npos) << log;
    // The sender is the list view itself, not a plain scroll view.
    EXPECT_NE(log.find("scroll fwui.ListView"), std::string::npos) << log;
    // On a plain scroll view addEventListener is the field for scroll events; on the list view
    // above it is the one for list events.
    EXPECT_NE(log.find("view fwui.ScrollView"), std::string::npos) << log;
}

// A page view's scroll callback is the one its page events come from: a
// script's scroll listener takes it, and a later page listener takes it back.
TEST_F(ViewListenerBindingsTest, PageAndScrollListenersTakeTheSameCallback)
{
    // Everything runs as one chunk because note is local to the prelude and would be nil in a
    // later run. The count is stored under a string key of log, which leaves #log unchanged. Each
    // turn updates by 0.3, longer than the scroll time of 0.2.
    run(std::string(kListenedPages) + "p:addScrollViewEventListener(note('scroll'))\n"
                                      "turn(1)\n"
                                      "log.scrolled = #log\n"
                                      "p:addEventListener(note('page'))\n"
                                      "turn(2)");
    // The count must be above zero, or the scroll listener was never heard and its later silence
    // would prove nothing. The pattern also requires the event kind to be a number.
    EXPECT_EQ(value("log.scrolled > 0 and log[1]:match('^scroll fwui.PageView %d+$') ~= nil"), "true");
    // Looks only at what came after the page listener was set: with 3 entries stored by then, the
    // search starts at entry 4.
    EXPECT_EQ(value("(function() for i = log.scrolled + 1, #log do if log[i]:find('scroll') then return 'heard' "
                    "end end; return 'quiet' end)()"),
              "quiet");
}

TEST_F(ViewListenerBindingsTest, WrongCountsNameTheClass)
{
    // Made once as globals and shared by the cases, which is possible because a call with a wrong
    // count raises before it sets a listener.
    run("f = fwui.TextField:create()\ns = fwui.ScrollView:create()\nl = fwui.ListView:create()\n"
        "p = fwui.PageView:create()");
    struct Case {
        const char* code;
        // Only the ending of the raised text, with its closing line break.
        const char* expected;
    };
    // The object before the colon is not counted, so a call with print and 1 reports 2 arguments.
    // Both too few and too many are tried. The edit box texts carry the full Lua name in front,
    // unlike the others.
    const Case cases[] = {
        {"f:addEventListener()",
         "'addEventListener' function of TextField has wrong number of arguments: 0, was expecting 1\n"},
        {"s:addEventListener(print, 1)",
         "'addEventListener' function of ScrollView has wrong number of arguments: 2, was expecting 1\n"},
        {"l:addEventListener()",
         "'addEventListener' function of ListView has wrong number of arguments: 0, was expecting 1\n"},
        {"l:addScrollViewEventListener()",
         "'addScrollViewEventListener' function of ListView has wrong number of arguments: 0, was expecting 1\n"},
        {"p:addEventListener()",
         "'addEventListener' function of PageView has wrong number of arguments: 0, was expecting 1\n"},
        // Two blanks before "has".
        {"fwui.EditBox:new():registerScriptEditBoxHandler()",
         "fwui.EditBox:registerScriptEditBoxHandler function of EditBox  has wrong number of arguments: 0, was "
         "expecting 1\n"},
        {"fwui.EditBox:new():unregisterScriptEditBoxHandler(print)",
         "fwui.EditBox:unregisterScriptEditBoxHandler function of EditBox  has wrong number of arguments: 1, was "
         "expecting 0\n"},
    };
    for (const Case& c : cases) {
        const std::string error = errorOf(c.code);
        // Comparing the ending leaves open what Lua puts before the message; on a mismatch the
        // whole text is printed.
        EXPECT_TRUE(endsWith(error, c.expected)) << c.code << "\n  raised: " << error;
    }
}

} // namespace
} // namespace fw::test
