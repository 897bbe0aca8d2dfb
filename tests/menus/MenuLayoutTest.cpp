// The menu's layouts: a column and a row around its origin, and the two
// grids, including count lists that do not fit the items.
#include <cmath>
#include <vector>

#include "MenusTestSupport.h"

namespace fw::test {
namespace {

class MenuLayoutTest : public MenuTest {
protected:
    // A menu of items of these sizes, each first placed at a marker position
    // so that items a layout leaves alone can be told apart.
    Menu* menuOf(const std::vector<Size>& sizes)
    {
        Menu* menu = Menu::create();
        for (const Size& size : sizes) {
            MenuItem* item = MenuItem::create();
            item->setContentSize(size);
            item->setPosition(kUntouched);
            menu->addChild(item);
        }
        scene->addChild(menu);
        return menu;
    }
    static std::vector<Vec2> positions(Menu* menu)
    {
        std::vector<Vec2> result;
        for (Node* child : menu->getChildren()) {
            result.push_back(child->getPosition());
        }
        return result;
    }
    template <class... Counts>
    static ValueVector counts(Counts... values)
    {
        return ValueVector{Value(values)...};
    }

    static inline const Vec2 kUntouched{999, 999};
};

TEST_F(MenuLayoutTest, AColumnIsCentredOnTheOriginFirstItemOnTop)
{
    Menu* menu = menuOf({Size(30, 20), Size(50, 40)});
    menu->alignItemsVertically();
    EXPECT_EQ(positions(menu), (std::vector<Vec2>{Vec2(0, 22.5f), Vec2(0, -12.5f)}));

    // Scaled heights count; so does the padding asked for.
    menu->getChildren().at(0)->setScaleY(2.0f);
    menu->alignItemsVerticallyWithPadding(10);
    EXPECT_EQ(positions(menu), (std::vector<Vec2>{Vec2(0, 25), Vec2(0, -25)}));
}

TEST_F(MenuLayoutTest, ARowIsCentredOnTheOriginFirstItemAtTheLeft)
{
    Menu* menu = menuOf({Size(20, 30), Size(40, 10)});
    menu->alignItemsHorizontally();
    EXPECT_EQ(positions(menu), (std::vector<Vec2>{Vec2(-22.5f, 0), Vec2(12.5f, 0)}));
}

TEST_F(MenuLayoutTest, RowsSpreadTheirItemsOverTheWindowWidth)
{
    // Five items of height 30 in rows of 3 and 2: the block is 65 high (30,
    // 5, 30), halved in integers to 32.
    Menu* menu = menuOf(std::vector<Size>(5, Size(40, 30)));
    menu->alignItemsInColumnsWithArray(counts(3, 2));
    EXPECT_EQ(positions(menu),
              (std::vector<Vec2>{Vec2(-240, 17), Vec2(0, 17), Vec2(240, 17), Vec2(-160, -18), Vec2(160, -18)}));
}

TEST_F(MenuLayoutTest, ColumnsKeepTheirOwnSpacingsAcrossAndDown)
{
    // Columns of 2 and 1 items of 40 x 30: the first column 65 high, the
    // second 30; widths 40 + 10 + 40 - 10 = 90, halved to 45.
    Menu* menu = menuOf(std::vector<Size>(3, Size(40, 30)));
    menu->alignItemsInRowsWithArray(counts(2, 1));
    EXPECT_EQ(positions(menu), (std::vector<Vec2>{Vec2(-25, 65 - 320), Vec2(-25, 25 - 320), Vec2(20, 30 - 320)}));
}

TEST_F(MenuLayoutTest, GridCountsThatDoNotFitTheItemsPlaceOnlyWhatTheyCover)
{
    const std::vector<Vec2> rowsOf3And2{Vec2(-240, 17), Vec2(0, 17), Vec2(240, 17), Vec2(-160, -18), Vec2(160, -18)};
    struct Case {
        const char* what;
        ValueVector counts;
        std::vector<Vec2> expected;
    };
    const Case cases[] = {
        {"counts below 1 are skipped", counts(0, 3, -1, "2"), rowsOf3And2},
        {"items past the counts stay", counts(3), {Vec2(-240, 0), Vec2(0, 0), Vec2(240, 0), kUntouched, kUntouched}},
        {"no counts at all", counts(), std::vector<Vec2>(5, kUntouched)},
        // The short last row uses its count's spacing; as before, only full
        // rows make up the height the block is centred by.
        {"more places than items",
         counts(3, 3),
         {Vec2(-240, 0), Vec2(0, 0), Vec2(240, 0), Vec2(-240, -35), Vec2(0, -35)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Menu* menu = menuOf(std::vector<Size>(5, Size(40, 30)));
        menu->alignItemsInColumnsWithArray(c.counts);
        EXPECT_EQ(positions(menu), c.expected);
    }
}

TEST_F(MenuLayoutTest, ColumnCountsThatDoNotFitTheItemsPlaceOnlyWhatTheyCover)
{
    struct Case {
        const char* what;
        ValueVector counts;
        std::vector<Vec2> expected;
    };
    const Case cases[] = {
        {"counts below 1 are skipped",
         counts(-4, 2, 0, 1),
         {Vec2(-25, 65 - 320), Vec2(-25, 25 - 320), Vec2(20, 30 - 320)}},
        {"items past the counts stay", counts(2), {Vec2(0, 65 - 320), Vec2(0, 25 - 320), kUntouched}},
        // The short last column is measured as far as it goes; only full
        // columns make up the width the block is centred by.
        {"more places than items", counts(2, 2), {Vec2(0, 65 - 320), Vec2(0, 25 - 320), Vec2(45, 30 - 320)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Menu* menu = menuOf(std::vector<Size>(3, Size(40, 30)));
        menu->alignItemsInRowsWithArray(c.counts);
        EXPECT_EQ(positions(menu), c.expected);
    }
}

TEST_F(MenuLayoutTest, SizesThatAreNotNumbersLeaveTheGridsDefined)
{
    Menu* menu = menuOf({Size(NAN, NAN), Size(40, 30), Size(1e30f, 1e30f)});
    menu->alignItemsInColumnsWithArray(counts(2, 1));
    menu->alignItemsInRowsWithArray(counts(1, 2));
    EXPECT_EQ(menu->getChildrenCount(), 3);
}

} // namespace
} // namespace fw::test
