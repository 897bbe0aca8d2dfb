// The widget tree helpers: searching a tree, cutting UTF-8 text by
// characters, and a node's box in the GL view's frame for native views.
#include <string>

#include "UiTestSupport.h"
#include "ui/Helper.h"

namespace fw::test {
namespace {

using ui::Helper;
using HelperTest = UiTest;
using HelperGLTest = UiGLTest;

Widget* tagged(Node* parent, int tag, const std::string& name, int actionTag)
{
    Widget* w = Widget::create();
    w->setTag(tag);
    w->setName(name);
    w->setActionTag(actionTag);
    if (parent) {
        parent->addChild(w);
    }
    return w;
}

TEST_F(HelperTest, SearchesGoDepthFirstThroughWidgetsOnlyAndTheRootComesFirst)
{
    // root(1, "root", 7)
    //   first(2, "first", 8)
    //     deep(3, "deep", 9)
    //   plain node
    //     hidden(4, "hidden", 10)
    //   second(3, "root", 9)
    Widget* root = tagged(nullptr, 1, "root", 7);
    Widget* first = tagged(root, 2, "first", 8);
    Widget* deep = tagged(first, 3, "deep", 9);
    Node* plain = Node::create();
    root->addChild(plain);
    tagged(plain, 4, "hidden", 10);
    Widget* second = tagged(root, 3, "root", 9);
    (void)second;

    struct Case {
        const char* what;
        Widget* found;
        Widget* expected;
    } cases[] = {
        {"tag of the root", Helper::seekWidgetByTag(root, 1), root},
        {"tag, first in depth-first order", Helper::seekWidgetByTag(root, 3), deep},
        {"tag below a plain node", Helper::seekWidgetByTag(root, 4), nullptr},
        {"name of the root, also carried by a child", Helper::seekWidgetByName(root, "root"), root},
        {"name, nested", Helper::seekWidgetByName(root, "deep"), deep},
        {"name below a plain node", Helper::seekWidgetByName(root, "hidden"), nullptr},
        {"name missing", Helper::seekWidgetByName(root, "nobody"), nullptr},
        {"action tag", Helper::seekActionWidgetByActionTag(root, 8), first},
        {"action tag, first in depth-first order", Helper::seekActionWidgetByActionTag(root, 9), deep},
        {"action tag below a plain node", Helper::seekActionWidgetByActionTag(root, 10), nullptr},
        {"no root", Helper::seekWidgetByTag(nullptr, 1), nullptr},
        {"from a subtree", Helper::seekWidgetByName(first, "root"), nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.found, c.expected) << c.what;
    }
}

TEST_F(HelperTest, SubstringsCountCharactersNotBytes)
{
    const std::string text = "a\xC3\xA9z"; // a, e with acute accent (two bytes), z
    struct Case {
        std::string text;
        unsigned start;
        unsigned length;
        std::string expected;
    } cases[] = {
        {text, 1, 1, "\xC3\xA9"},   {text, 0, 2, "a\xC3\xA9"},
        {text, 1, 10, "\xC3\xA9z"}, {text, 3, 1, ""}, // start at the end
        {text, 4, 1, ""},                             // start past the end
        {text, 0, 0, ""},           {"", 0, 5, ""},
        {"a\xC3", 0, 1, ""}, // cut in the middle of a character
        {"\xFFz", 1, 1, ""}, // not UTF-8 at all
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Helper::getSubStringOfUTF8String(c.text, c.start, c.length), c.expected)
            << "start " << c.start << ", length " << c.length;
    }
}

TEST_F(HelperGLTest, ANodesBoxInTheFrameGrowsDownwardAndIsScaledPerAxis)
{
    // 480 x 320 frame pixels over 240 x 80 design units: 2 across, 4 up.
    director->getOpenGLView()->setDesignResolutionSize(240, 80, ResolutionPolicy::EXACT_FIT);
    ASSERT_EQ(director->getWinSize(), Size(240, 80));
    Node* holder = Node::create();
    holder->setPosition(Vec2(10, 5));
    scene->addChild(holder);
    Node* node = Node::create();
    node->setContentSize(Size(40, 10));
    node->setPosition(Vec2(20, 15));
    holder->addChild(node);

    // Its world box: (30, 20) to (70, 30).
    EXPECT_EQ(Helper::convertBoundingBoxToScreen(node), Rect(240 + (30 - 120) * 2, 160 - (30 - 40) * 4, 80, 40));
    EXPECT_EQ(Helper::convertBoundingBoxToScreen(nullptr), Rect::ZERO);
}

TEST_F(HelperTest, WithoutAGLViewThereIsNoFrameToPlaceABoxIn)
{
    Node* node = Node::create();
    node->setContentSize(Size(40, 10));
    EXPECT_EQ(Helper::convertBoundingBoxToScreen(node), Rect::ZERO);
}

} // namespace
} // namespace fw::test
