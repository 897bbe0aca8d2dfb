// The tab control: the selection that inserting, removing, selecting and
// tapping make and the listener hears of, where headers and containers go
// for each dock, the header size setters, and the header's title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "2d/text/Label.h"
#include "UiDrawTestSupport.h"
#include "ui/Layout.h"
#include "ui/widgets/TabControl.h"

namespace fw::test {
namespace {

using ui::Layout;
using ui::TabControl;
using ui::TabHeader;
using Code = EventTouch::EventCode;

// Checks a control that keeps headers and containers in pairs and has at most one of them
// selected. The set-up makes an empty control whose listener writes to the log, header() makes
// headers that write there too, and fill() adds three tabs and then empties the log. shows()
// compares the state of each tab with one expected index. The control joins the scene just for the
// tap test; elsewhere the autorelease pool holds it, so draining the pool in the middle of a test
// destroys it.
class TabControlTest : public UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        box = folder.png("box.png", 10, 10, Color4B(255, 0, 0, 255));
        cross = folder.png("cross.png", 4, 4, Color4B(0, 0, 255, 255));
        tabs = TabControl::create();
        tabs->setTabChangedEventListener([this](int index, TabControl::EventType type) {
            log.push_back("tab " + std::to_string(index) + " " + std::to_string(static_cast<int>(type)));
        });
    }

    // The listener holds its own copy of the title, because it runs long after this call has
    // returned. Its entries look like "b event 0", next to the control's "tab 1 0".
    TabHeader* header(const std::string& title)
    {
        TabHeader* made = TabHeader::create(title, box, cross);
        made->addGenericEventListener(
            [this, title](Ref*, int code) { log.push_back(title + " event " + std::to_string(code)); });
        return made;
    }

    // Three tabs "a", "b", "c" in order.
    void fill()
    {
        for (const char* title : {"a", "b", "c"}) {
            // An index equal to the count appends. The first insertion also selects its tab and
            // logs "tab 0 0", which is why the log is emptied after the loop.
            tabs->insertTab(tabs->getTabCount(), header(title), Layout::create());
        }
        log.clear();
    }

    // True if the tab at the index, and no other, looks selected and the control reports the same
    // index. With -1 no tab matches, so each container has to be hidden and each header
    // unselected.
    bool shows(int index)
    {
        for (int i = 0; i < tabs->getTabCount(); ++i) {
            const bool selected = i == index;
            TabHeader* h = tabs->getTabHeader(i);
            // The selected header is 0.1 larger and one step higher in z-order, so it is drawn
            // over its neighbours.
            if (tabs->getTabContainer(i)->isVisible() != selected || h->isSelected() != selected ||
                h->getScale() != (selected ? 1.1f : 1.0f) || h->getLocalZOrder() != (selected ? -1 : -2)) {
                return false;
            }
        }
        return tabs->getSelectedTabIndex() == index;
    }

    ScratchFolder folder;
    std::string box, cross;
    TabControl* tabs = nullptr;
    Log log;
};

TEST_F(TabControlTest, TheFirstTabIsSelectedAndLaterOnesKeepTheSelection)
{
    EXPECT_EQ(tabs->getContentSize(), Size(200, 200));
    EXPECT_EQ(tabs->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(tabs->getDescription(), "TabControl");
    EXPECT_EQ(tabs->getSelectedTabIndex(), -1);

    TabHeader* first = header("a");
    Layout* firstPage = Layout::create();
    tabs->insertTab(0, first, firstPage);
    // The first tab to arrive is selected by the insertion itself, and the listener is told.
    EXPECT_EQ(log, (Log{"tab 0 0"}));
    EXPECT_TRUE(shows(0));

    log.clear();
    // Inserting in front pushes "a" from 0 to 1. The selection belongs to the tab and not to the
    // number, so the index follows without an event.
    tabs->insertTab(0, header("b"), Layout::create());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(tabs->getSelectedTabIndex(), 1) << "the selected tab moved along";
    EXPECT_TRUE(shows(1));
    EXPECT_EQ(tabs->getTabHeader(1), first);
    EXPECT_EQ(tabs->getTabContainer(1), firstPage);
    EXPECT_EQ(first->getIndexInTabControl(), 1);

    // With two tabs the valid places are 0 to 2, so -1 and 3 lie just outside on either side.
    for (int bad : {-1, 3}) {
        tabs->insertTab(bad, header("x"), Layout::create());
    }
    // A missing header is refused as well, so the count below is still 2.
    tabs->insertTab(0, nullptr, Layout::create());
    EXPECT_EQ(tabs->getTabCount(), 2);
    EXPECT_EQ(tabs->getTabHeader(2), nullptr);
    EXPECT_EQ(tabs->getTabHeader(-1), nullptr);
    EXPECT_EQ(tabs->getTabContainer(2), nullptr);
    EXPECT_EQ(tabs->indexOfTabHeader(header("y")), -1);
}

TEST_F(TabControlTest, HeadersAndContainersFollowTheDock)
{
    fill();
    // The control is 200 x 200 and a header 50 x 20. Docked left, headers hang from the top with
    // their right edge at x 50: the first is centred at 200 - 10 = 190, the next 20 lower, and the
    // containers get the remaining 150 of the width. Docked on top, their lower edge is at 200 -
    // 20 = 180 and their centres are at 25, 75 and 125.
    struct Case {
        TabControl::Dock dock;
        Vec2 anchor;
        std::vector<Vec2> headers;
        Vec2 containerAt;
        Size containerSize;
    } cases[] = {
        {TabControl::Dock::LEFT, {1, 0.5f}, {{50, 190}, {50, 170}, {50, 150}}, {50, 0}, {150, 200}},
        {TabControl::Dock::BOTTOM, {0.5f, 1}, {{25, 20}, {75, 20}, {125, 20}}, {0, 20}, {200, 180}},
        {TabControl::Dock::RIGHT, {0, 0.5f}, {{150, 190}, {150, 170}, {150, 150}}, {0, 0}, {150, 200}},
        {TabControl::Dock::TOP, {0.5f, 0}, {{25, 180}, {75, 180}, {125, 180}}, {0, 0}, {200, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.dock));
        tabs->setHeaderDockPlace(c.dock);
        EXPECT_EQ(tabs->getHeaderDockPlace(), c.dock);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(tabs->getTabHeader(i)->getPosition(), c.headers[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(tabs->getTabHeader(i)->getAnchorPoint(), c.anchor) << i;
            EXPECT_EQ(tabs->getTabHeader(i)->getContentSize(), Size(50, 20)) << i;
            EXPECT_EQ(tabs->getTabContainer(i)->getPosition(), c.containerAt) << i;
            EXPECT_EQ(tabs->getTabContainer(i)->getContentSize(), c.containerSize) << i;
        }
    }

    // The header size counts in whole points and moves what depends on it.
    tabs->setHeaderWidth(60.9f);
    // The fraction is dropped, not rounded: 60.9 becomes 60.
    EXPECT_EQ(tabs->getHeaderWidth(), 60);
    // The last case left the dock on top. With slots 60 wide, the second header is centred at 60 +
    // 30 = 90.
    EXPECT_EQ(tabs->getTabHeader(1)->getPosition(), Vec2(90, 180));
    EXPECT_EQ(tabs->getTabHeader(1)->getContentSize(), Size(50, 20)) << "existing headers keep their size";
    tabs->setHeaderHeight(30.5f);
    EXPECT_EQ(tabs->getHeaderHeight(), 30);
    // The containers get what the headers leave: 200 - 30 = 170.
    EXPECT_EQ(tabs->getTabContainer(0)->getContentSize(), Size(200, 170));
    tabs->setContentSize(Size(300, 100));
    // Resizing the control lays everything out again: the first header is centred at 60 / 2 = 30
    // and starts at 100 - 30 = 70.
    EXPECT_EQ(tabs->getTabHeader(0)->getPosition(), Vec2(30, 70));
    EXPECT_EQ(tabs->getTabContainer(2)->getContentSize(), Size(300, 70));
}

TEST_F(TabControlTest, SelectingAlwaysTellsTheListener)
{
    fill();
    // The cases run in order on one control, each starting from the selection the one before left.
    // Selecting by index reports even an index that is already selected, while selecting by the
    // selected header stays silent. An index out of range or a header from elsewhere clears the
    // selection and reports -1.
    struct Case {
        const char* what;
        std::function<void()> call;
        int selected;
        Log expected;
    } cases[] = {
        {"another index", [&] { tabs->setSelectTab(2); }, 2, {"tab 2 0"}},
        {"the selected index again", [&] { tabs->setSelectTab(2); }, 2, {"tab 2 0"}},
        {"the selected header", [&] { tabs->setSelectTab(tabs->getTabHeader(2)); }, 2, {}},
        {"another header", [&] { tabs->setSelectTab(tabs->getTabHeader(1)); }, 1, {"tab 1 0"}},
        {"an index out of range", [&] { tabs->setSelectTab(7); }, -1, {"tab -1 0"}},
        {"a header from elsewhere", [&] { tabs->setSelectTab(header("z")); }, -1, {"tab -1 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so an entry from the case before cannot count for this one.
        log.clear();
        c.call();
        EXPECT_EQ(log, c.expected);
        EXPECT_TRUE(shows(c.selected));
    }
}

TEST_F(TabControlTest, RemovingTheSelectedTabLeavesNoneSelectedSilently)
{
    fill();
    TabHeader* removed = tabs->getTabHeader(0);
    // Removal gives up the control's hold on the header. This reference keeps it alive for the
    // checks below and is given back by release().
    removed->retain();
    tabs->removeTab(0);
    EXPECT_TRUE(log.empty());
    // The selection does not pass to a neighbour, and the listener hears nothing of the loss.
    EXPECT_EQ(tabs->getSelectedTabIndex(), -1);
    EXPECT_EQ(tabs->getTabCount(), 2);
    EXPECT_EQ(removed->getParent(), nullptr);
    // A removed header no longer knows an index.
    EXPECT_EQ(removed->getIndexInTabControl(), -1);
    // "b" takes the first slot, centred at 50 / 2 = 25.
    EXPECT_EQ(tabs->getTabHeader(0)->getPosition(), Vec2(25, 180)) << "the rest moved up";
    removed->release();

    // Two tabs are left, so -1 and 2 are the nearest indices outside the range, and both are
    // ignored.
    for (int bad : {-1, 2}) {
        tabs->removeTab(bad);
    }
    EXPECT_EQ(tabs->getTabCount(), 2);
}

TEST_F(TabControlTest, ATapSelectsAnotherHeaderButNotTheSelectedOne)
{
    tabs->setPosition(0, 0);
    tabs->setContentSize(Size(64, 64));
    // The header size has to be set before fill(), because headers that already exist keep theirs.
    tabs->setHeaderWidth(20);
    tabs->setHeaderHeight(10);
    fill();
    scene->addChild(tabs);
    frames();
    ASSERT_TRUE(shows(0));

    Touch finger;
    // Headers of 20 x 10 along the top of a control of 64 put "a" at x 0 to 20 and y 54 to 64, so
    // this is its centre. The centre of "b" is 20 further right.
    touch(finger, Code::BEGAN, Vec2(10, 59)); // over "a", the selected one
    touch(finger, Code::ENDED, Vec2(10, 59));
    // Tapping the selected header raises neither the control's event nor the header's own.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(shows(0));

    touch(finger, Code::BEGAN, Vec2(30, 59)); // over "b"
    touch(finger, Code::ENDED, Vec2(30, 59));
    EXPECT_EQ(log, (Log{"tab 1 0", "b event 0"})) << "the control hears first";
    EXPECT_TRUE(shows(1));
}

TEST_F(TabControlTest, AHeaderThatOutlivesItsControlNoLongerReachesIt)
{
    fill();
    TabHeader* kept = tabs->getTabHeader(1);
    // Without this reference the header would go together with its control in the next step.
    kept->retain();
    // The control was never added to the scene, so draining the pool destroys it. The member tabs
    // must not be used after this line.
    drainPool(); // the control is gone
    // The control's end also cleared the header's link to it, which is what makes a later tap
    // harmless.
    EXPECT_EQ(kept->getIndexInTabControl(), -1);
    scene->addChild(kept);
    kept->setPosition(32, 20);
    frames();
    log.clear();
    Touch finger;
    // The header stands on its lower edge at y 20 and is 20 high, so this touch hits its centre.
    touch(finger, Code::BEGAN, Vec2(32, 30));
    touch(finger, Code::ENDED, Vec2(32, 30));
    // Empty means that the header's own listener stays silent too, not just the control's.
    EXPECT_TRUE(log.empty());
    kept->release();
}

TEST_F(TabControlTest, TheHeaderTitle)
{
    TabHeader* plain = TabHeader::create();
    EXPECT_EQ(plain->getDescription(), "TabHeader");
    EXPECT_EQ(plain->getTitleText(), "");
    EXPECT_EQ(plain->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_FALSE(plain->getRendererFrontCross()->isVisible());
    EXPECT_EQ(plain->getTitleColor(), Color4B(255, 255, 255, 255));

    TabHeader* titled = header("Items");
    EXPECT_EQ(titled->getTitleText(), "Items");
    titled->setTitleColor(Color4B(10, 20, 30, 255));
    EXPECT_EQ(titled->getTitleColor(), Color4B(10, 20, 30, 255));
    titled->ignoreContentAdaptWithSize(false);
    titled->setContentSize(Size(40, 16));
    EXPECT_EQ(titled->getTitleRenderer()->getPosition(), Vec2(20, 8)) << "centred";

    titled->setTitleFontName("no such font");
    // A name that does not lead to a font file counts as a system font and is kept as it was
    // given.
    EXPECT_EQ(titled->getFontType(), TabHeader::FontType::SYSTEM);
    EXPECT_EQ(titled->getTitleFontName(), "no such font");
    titled->setTitleFontSize(20);
    EXPECT_FLOAT_EQ(titled->getTitleFontSize(), 20);

    // A bitmap font by an upper-case extension keeps its own size.
    const std::string font = folder.path() + "/title.FNT";
    {
        // An empty file is enough, because the kind of font is told from the name's extension and
        // not from the contents.
        FILE* f = std::fopen(font.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    titled->setTitleFontName(font);
    EXPECT_EQ(titled->getFontType(), TabHeader::FontType::BMFONT);
    const Size before = titled->getContentSize();
    titled->setTitleFontSize(30);
    EXPECT_EQ(titled->getContentSize(), before);

    auto* copy = dynamic_cast<TabHeader*>(titled->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getFontType(), TabHeader::FontType::BMFONT);
    // The size asked for is still stored and cloned, although a bitmap font does not follow it.
    EXPECT_FLOAT_EQ(copy->getTitleFontSize(), 30);
    EXPECT_EQ(copy->getIndexInTabControl(), -1);
}

TEST_F(TabControlTest, AClonedControlKeepsItsSettingsButNotItsTabs)
{
    fill();
    tabs->setHeaderWidth(30);
    tabs->setHeaderDockPlace(TabControl::Dock::LEFT);
    tabs->setHeaderSelectedZoom(0.5f);
    auto* copy = dynamic_cast<TabControl*>(tabs->clone());
    ASSERT_NE(copy, nullptr);
    // Settings and listener are cloned, but the tabs are not, so the copy starts with none.
    EXPECT_EQ(copy->getTabCount(), 0);
    EXPECT_EQ(copy->getHeaderWidth(), 30);
    EXPECT_EQ(copy->getHeaderDockPlace(), TabControl::Dock::LEFT);
    EXPECT_FLOAT_EQ(copy->getHeaderSelectedZoom(), 0.5f);
    copy->insertTab(0, header("n"), Layout::create());
    EXPECT_EQ(log, (Log{"tab 0 0"})) << "the listener came along";
    // The zoom is added to 1, so 0.5 gives 1.5, just as the 1.1 in shows() comes from a zoom of
    // 0.1.
    EXPECT_FLOAT_EQ(copy->getTabHeader(0)->getScale(), 1.5f);
}

} // namespace
} // namespace fw::test
