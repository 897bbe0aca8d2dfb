// The menu items driven directly: the label item's zoom and disabled colour,
// activation and the script's menu-clicked event, the toggle's cycle, the
// font item's class-wide defaults, and the image item's pictures.
#include "../fonts/FontTestSupport.h"
#include "2d/LabelAtlas.h"
#include "2d/Sprite.h"
#include "2d/text/Label.h"
#include "FakeScriptEngine.h"
#include "MenusTestSupport.h"

namespace fw::test {
namespace {

class MenuItemTest : public MenuTest {
protected:
    // A plain node standing for a label of that size.
    static Node* box(float width, float height)
    {
        Node* node = Node::create();
        node->setContentSize(Size(width, height));
        return node;
    }
};

TEST_F(MenuItemTest, ALabelItemPressedAgainWhileZoomingKeepsItsRestingScale)
{
    MenuItemLabel* item = MenuItemLabel::create(box(40, 20));
    scene->addChild(item);
    item->setScale(2.0f);

    // An action's first step starts it; the next ones advance it.
    item->selected();
    frame();
    frame(0.2); // the zoom to 1.2 times has finished
    EXPECT_FLOAT_EQ(item->getScale(), 2.4f);
    item->unselected();
    frame();
    frame(0.05); // half way back
    const float halfWay = item->getScale();
    EXPECT_GT(halfWay, 2.0f);
    EXPECT_LT(halfWay, 2.4f);

    item->selected(); // stops the zoom back instead of resting at halfWay
    // The new zoom must be running straight after the press, before any frame has passed.
    EXPECT_NE(item->getActionByTag(MenuItemLabel::kZoomActionTag), nullptr);
    frame();
    frame(0.2);
    EXPECT_FLOAT_EQ(item->getScale(), 2.4f);
    item->activate();
    EXPECT_FLOAT_EQ(item->getScale(), 2.0f) << "activation rests the item at once";
    // A zoom left running would move the scale away from its resting value again in the next
    // frame.
    EXPECT_EQ(item->getNumberOfRunningActions(), 0);
}

TEST_F(MenuItemTest, ADisabledLabelItemIsGreyAndGetsItsColourBackWhenEnabled)
{
    MenuItemLabel* item = MenuItemLabel::create(box(40, 20));
    EXPECT_EQ(item->getDisabledColor(), Color3B(126, 126, 126));
    item->setColor(Color3B(200, 100, 50));
    item->setEnabled(false);
    EXPECT_EQ(item->getColor(), Color3B(126, 126, 126));
    // A second backup would save the grey itself, and enabling would then bring back 126, 126, 126
    // instead of 200, 100, 50.
    item->setEnabled(false);
    EXPECT_EQ(item->getColor(), Color3B(126, 126, 126)) << "disabling twice keeps the first backup";
    item->setEnabled(true);
    EXPECT_EQ(item->getColor(), Color3B(200, 100, 50));

    // A disabled item neither zooms nor activates.
    int calls = 0;
    item->setCallback([&calls](Ref*) { ++calls; });
    item->setEnabled(false);
    // Both calls reach the item directly, without a menu in between, so it is the item that has to
    // check whether it is enabled.
    item->selected();
    item->activate();
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->getActionByTag(MenuItemLabel::kZoomActionTag), nullptr);
    EXPECT_EQ(calls, 0);
}

TEST_F(MenuItemTest, ALabelItemTakesItsLabelsSizeAndText)
{
    Label* label = Label::createWithSystemFont("Play", "DejaVu Sans", 24);
    MenuItemLabel* item = MenuItemLabel::create(label);
    // With its anchor at zero the label's lower left corner sits on the item's origin, so the
    // label covers exactly the area the item reports as its size.
    EXPECT_EQ(label->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(item->getContentSize(), label->getContentSize());
    const float shortWidth = item->getContentSize().width;
    EXPECT_GT(shortWidth, 0.0f);

    // Changing the text through the item must also measure the label again, or the item would keep
    // the width of the shorter text.
    item->setString("Play again");
    EXPECT_EQ(item->getString(), "Play again");
    EXPECT_GT(item->getContentSize().width, shortWidth);

    // The same label again is kept; a new one replaces it.
    item->setLabel(label);
    // Setting the label it already has must not take the label out, since removing it first could
    // drop the last reference to it.
    EXPECT_EQ(item->getLabel(), label);
    EXPECT_EQ(label->getParent(), item);
    Node* other = box(10, 10);
    item->setLabel(other);
    // One child means the old label has left; otherwise both would be drawn on top of each other.
    EXPECT_EQ(item->getChildrenCount(), 1);
    EXPECT_EQ(item->getContentSize(), Size(10, 10));
    EXPECT_EQ(item->getString(), "") << "a node that is no label has no text";
}

TEST_F(MenuItemTest, ActivationCallsTheCallbackBeforeTheScriptHearsOfIt)
{
    // The engine has to be in place before the item is made, because an item created without one
    // sends no events later, as the end of this test shows.
    FakeScriptEngine* engine = FakeScriptEngine::install();
    Log order;
    engine->onEvent = [&order](const FakeScriptEngine::Received& r) {
        // Other kinds of event are left out of the log, so it holds only the order of callback and
        // click.
        if (r.kind == kMenuClickedEvent) {
            order.push_back("script");
        }
    };
    MenuItem* item = MenuItem::create([&order](Ref*) { order.push_back("callback"); });
    item->activate();
    EXPECT_EQ(order, (Log{"callback", "script"}));
    // Calling back() on an empty list is undefined, so the test stops here if nothing arrived.
    ASSERT_FALSE(engine->events.empty());
    EXPECT_EQ(engine->events.back().object, item);

    order.clear();
    // Disabling silences both receivers: neither the callback nor the script hears of the
    // activation.
    item->setEnabled(false);
    item->activate();
    EXPECT_EQ(order, Log{});

    // An item made without the Lua host sends nothing.
    ScriptEngineManager::getInstance()->removeScriptEngine();
    MenuItem* native = MenuItem::create([&order](Ref*) { order.push_back("native"); });
    // Installing an engine afterwards makes no difference to an item that already exists.
    FakeScriptEngine* later = FakeScriptEngine::install();
    native->activate();
    EXPECT_EQ(order, Log{"native"});
    EXPECT_TRUE(later->events.empty());
}

TEST_F(MenuItemTest, AnItemWhoseCallbackRemovesItStillReachesTheScript)
{
    FakeScriptEngine* engine = FakeScriptEngine::install();
    Menu* menu = Menu::create();
    scene->addChild(menu);
    // The menu's reference goes away in the middle of activate(), yet the item must last until the
    // event with it as object has been sent.
    MenuItem* item = MenuItem::create([](Ref* sender) { static_cast<Node*>(sender)->removeFromParent(); });
    menu->addChild(item);
    item->activate();
    EXPECT_EQ(menu->getChildrenCount(), 0);
    int clicks = 0;
    for (const FakeScriptEngine::Received& r : engine->events) {
        // The item is compared by address only and never read, since it may be gone by now.
        clicks += r.kind == kMenuClickedEvent && r.object == item;
    }
    EXPECT_EQ(clicks, 1);
}

TEST_F(MenuItemTest, AToggleCyclesThroughItsItemsAndItsCallbackSeesTheNewOne)
{
    MenuItemToggle* toggle = MenuItemToggle::create();
    MenuItem* items[3];
    for (int i = 0; i < 3; ++i) {
        items[i] = MenuItem::create();
        // The widths 10, 20 and 30 tell the items apart when the toggle takes over the size of the
        // shown one.
        items[i]->setContentSize(Size(10.0f * (i + 1), 20));
        toggle->addSubItem(items[i]);
    }
    // The starting index matters: a toggle with nothing shown goes to index 0 on its first
    // activation, so the callback would see 0, 1, 2, 0.
    toggle->setSelectedIndex(0);
    std::vector<unsigned int> seen;
    toggle->setCallback(
        [&seen](Ref* sender) { seen.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); });
    for (int i = 0; i < 4; ++i) {
        toggle->activate();
    }
    // From index 0, four activations pass 1 and 2, wrap to 0 and reach 1. The callback runs after
    // the index has moved, so it reads the new value.
    EXPECT_EQ(seen, (std::vector<unsigned int>{1, 2, 0, 1}));

    // Only the shown item is a child; the toggle takes its size and centres it.
    EXPECT_EQ(toggle->getChildrenCount(), 1);
    EXPECT_EQ(toggle->getSelectedItem(), items[1]);
    EXPECT_EQ(items[1]->getParent(), toggle);
    // A hidden item has no parent, so the toggle's own list has to keep it for its next turn.
    EXPECT_EQ(items[0]->getParent(), nullptr);
    EXPECT_EQ(toggle->getContentSize(), Size(20, 20));
    // The shown item is 20 x 20, and half of that is (10, 10).
    EXPECT_EQ(items[1]->getPosition(), Vec2(10, 10));

    // The pressed state is passed on to the item on show, which is the one that has to look
    // pressed.
    toggle->selected();
    EXPECT_TRUE(items[1]->isSelected());
    toggle->unselected();
    EXPECT_FALSE(items[1]->isSelected());
    toggle->setEnabled(false);
    EXPECT_FALSE(items[0]->isEnabled()) << "every sub-item, shown or not";
}

TEST_F(MenuItemTest, AnEmptyToggleIgnoresWhatItCannotShow)
{
    MenuItemToggle* toggle = MenuItemToggle::create();
    int calls = 0;
    toggle->setCallback([&calls](Ref*) { ++calls; });
    toggle->activate();
    toggle->selected();
    toggle->unselected();
    toggle->setSelectedIndex(2);
    // Activating an empty toggle still runs the callback, so a callback must be ready for
    // getSelectedItem() to return null.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(toggle->getSelectedItem(), nullptr);
    EXPECT_EQ(toggle->getChildrenCount(), 0);

    // An index past the list is ignored too; activation starts at the first.
    MenuItem* only = MenuItem::create();
    toggle->addSubItem(only);
    // The index is not clamped to the last item; the call leaves the toggle showing nothing.
    toggle->setSelectedIndex(5);
    EXPECT_EQ(toggle->getChildrenCount(), 0);
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->getSelectedItem(), only);

    // Taking the shown item away by hand, then replacing the list, leaves
    // nothing dangling.
    toggle->removeAllChildren();
    toggle->setSubItems(Vector<MenuItem*>{MenuItem::create(), MenuItem::create()});
    toggle->setSelectedIndex(1);
    EXPECT_EQ(toggle->getChildrenCount(), 1);
}

// The class-wide defaults are put back whatever the test does.
struct FontDefaults {
    // The defaults are static and outlive a test. Restoring them in a destructor also covers a
    // test that an assertion ends early.
    ~FontDefaults()
    {
        MenuItemFont::setFontName("Marker Felt");
        MenuItemFont::setFontSize(32);
    }
};

TEST_F(MenuItemTest, FontItemsTakeTheDefaultsOfTheirMakingOnly)
{
    FontDefaults restore;
    MenuItemFont* first = MenuItemFont::create("Start");
    EXPECT_EQ(first->getFontNameObj(), "Marker Felt");
    EXPECT_EQ(first->getFontSizeObj(), 32);

    MenuItemFont::setFontSize(20);
    MenuItemFont::setFontName("DejaVu Sans");
    // The defaults are read when an item is made; the first item keeps its size of 32 while the
    // next one starts at 20.
    EXPECT_EQ(first->getFontSizeObj(), 32);
    MenuItemFont* second = MenuItemFont::create("Start");
    EXPECT_EQ(second->getFontNameObj(), "DejaVu Sans");
    EXPECT_EQ(second->getFontSizeObj(), 20);
    EXPECT_LT(second->getContentSize().height, first->getContentSize().height);

    // Per item: the label and the item's size follow.
    second->setFontSizeObj(40);
    auto* label = static_cast<Label*>(second->getLabel());
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 40.0f);
    EXPECT_EQ(second->getContentSize(), label->getContentSize());
    EXPECT_GT(second->getContentSize().height, first->getContentSize().height);
}

class ImageItemTest : public MenuItemTest {
protected:
    Sprite* sprite(int width, int height)
    {
        // The size is part of the file name, so images of different sizes never share a file: 30
        // by 20 becomes image30x20.png.
        const std::string file = dir / ("image" + std::to_string(width) + "x" + std::to_string(height) + ".png");
        writePageImage(file, width, height);
        return Sprite::create(file);
    }
    // Names the visible images in a fixed order, separated by spaces. Two showing at once read as
    // "normal selected", so a comparison with a single name also proves that the others are
    // hidden.
    static std::string shown(MenuItemSprite* item)
    {
        std::string names;
        for (auto [node, name] : {std::pair<Node*, const char*>{item->getNormalImage(), "normal"},
                                  {item->getSelectedImage(), "selected"},
                                  {item->getDisabledImage(), "disabled"}}) {
            if (node && node->isVisible()) {
                names += names.empty() ? name : std::string(" ") + name;
            }
        }
        return names;
    }
    ScratchDir dir;
};

TEST_F(ImageItemTest, EachStateShowsItsImageOrTheNormalOne)
{
    struct Case {
        bool withDisabled;
        const char* normal;
        const char* pressed;
        const char* disabled;
    };
    for (const Case& c : {Case{true, "normal", "selected", "disabled"}, Case{false, "normal", "selected", "normal"}}) {
        SCOPED_TRACE(c.withDisabled);
        // The widths 30, 31 and 32 differ so that the item's size shows which image it came from:
        // the normal one.
        MenuItemSprite* item =
            MenuItemSprite::create(sprite(30, 20), sprite(31, 20), c.withDisabled ? sprite(32, 20) : nullptr);
        EXPECT_EQ(item->getContentSize(), Size(30, 20));
        EXPECT_EQ(shown(item), c.normal);
        item->selected();
        EXPECT_EQ(shown(item), c.pressed);
        item->unselected();
        EXPECT_EQ(shown(item), c.normal);
        // Without a disabled image the item falls back to the normal one instead of vanishing.
        item->setEnabled(false);
        EXPECT_EQ(shown(item), c.disabled);
        item->setEnabled(true);
        EXPECT_EQ(shown(item), c.normal);
    }
}

TEST_F(ImageItemTest, ImageSettersKeepEveryImageTheyHoldAlive)
{
    Sprite* normal = sprite(30, 20);
    Sprite* selected = sprite(31, 20);
    MenuItemSprite* item = MenuItemSprite::create(normal, selected);

    // The normal image offered as the selected one: nothing happens.
    item->setSelectedImage(normal);
    EXPECT_EQ(item->getSelectedImage(), selected);
    EXPECT_EQ(selected->getParent(), item);
    // The current selected image again: still held, still a child.
    item->setSelectedImage(selected);
    EXPECT_EQ(item->getSelectedImage(), selected);
    EXPECT_EQ(selected->getParent(), item);
    item->selected();
    EXPECT_TRUE(selected->isVisible());

    // A node of another parent is refused; a new one replaces the old.
    Node* elsewhere = Node::create();
    scene->addChild(elsewhere);
    Sprite* owned = sprite(33, 20);
    elsewhere->addChild(owned);
    // A node can have only one parent, so taking this one would mean pulling it out of elsewhere.
    item->setDisabledImage(owned);
    EXPECT_EQ(item->getDisabledImage(), nullptr);
    EXPECT_EQ(owned->getParent(), elsewhere);
    Sprite* replacement = sprite(34, 20);
    item->setSelectedImage(replacement);
    // The two children are the normal image and the replacement; the former selected image has
    // been removed.
    EXPECT_EQ(item->getChildrenCount(), 2);
    EXPECT_EQ(replacement->getAnchorPoint(), Vec2::ZERO);

    // One node in two slots stays until neither shows it.
    item->setDisabledImage(replacement);
    // Clearing one slot must first check the other: removing the node here would leave the
    // disabled slot pointing at an image that is no longer a child.
    item->setSelectedImage(nullptr);
    EXPECT_EQ(replacement->getParent(), item);
    item->setDisabledImage(nullptr);
    EXPECT_EQ(item->getChildrenCount(), 1);
}

TEST_F(ImageItemTest, ImageFilesBecomeSpritesAndMissingOnesNothing)
{
    writePageImage(dir / "play.png", 64, 32);
    writePageImage(dir / "play-down.png", 64, 32);
    MenuItemImage* item = MenuItemImage::create(dir / "play.png", dir / "play-down.png");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getContentSize(), Size(64, 32));
    EXPECT_NE(item->getSelectedImage(), nullptr);
    EXPECT_EQ(item->getDisabledImage(), nullptr);

    MenuItemImage* missing = MenuItemImage::create(dir / "none.png", "");
    // A missing picture does not make creation fail. The caller gets an item of size zero without
    // a normal image, so a null check on the item does not reveal the problem.
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getNormalImage(), nullptr);
    EXPECT_EQ(missing->getContentSize(), Size::ZERO);
    EXPECT_NE(MenuItemImage::create(), nullptr);
}

TEST_F(ImageItemTest, AnAtlasFontItemShowsItsTextFromTheCharacterMap)
{
    writePageImage(dir / "digits.png", 100, 16);
    // The 100 x 16 picture holds ten cells of 10 x 16, the first for '0', so it covers the digits
    // 0 to 9. Four characters make the item 40 wide.
    MenuItemAtlasFont* item = MenuItemAtlasFont::create("2048", dir / "digits.png", 10, 16, '0');
    ASSERT_NE(item, nullptr);
    auto* label = dynamic_cast<LabelAtlas*>(item->getLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(item->getContentSize(), Size(40, 16));
    item->setString("7");
    EXPECT_EQ(item->getContentSize(), Size(10, 16));
}

TEST_F(MenuItemTest, EveryKindDescribesItselfAsAMenuItem)
{
    MenuItem* items[] = {MenuItem::create(), MenuItemLabel::create(box(1, 1)), MenuItemFont::create("x"),
                         MenuItemToggle::create(), MenuItemImage::create()};
    // The derived kinds share one description, so the text alone does not tell a toggle from a
    // label item.
    for (MenuItem* item : items) {
        item->setTag(7);
        EXPECT_EQ(item->getDescription(), "<MenuItem | tag = 7>");
    }
    MenuItem* item = MenuItem::create();
    item->setContentSize(Size(40, 20));
    item->setPosition(100, 50);
    // The position marks the item's centre: 100 - 40 / 2 = 80 and 50 - 20 / 2 = 40.
    EXPECT_EQ(item->rect(), Rect(80, 40, 40, 20));
}

} // namespace
} // namespace fw::test
