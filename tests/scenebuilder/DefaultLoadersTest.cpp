/*
 * Reads small documents built in memory with the default loaders and checks the class, properties
 * and log output of the nodes that come back. SetUp empties the fixture's library and fills it
 * with the default loaders, so every read in these tests starts from the same registrations. A
 * test lists properties as kind number, name and value writer; readRoot puts them on a document's
 * root node and hands the document to the fixture's read. Nested documents and images must be
 * written to the fixture's folder before the document naming them is read. Misplaced properties
 * and invalid choices are judged by counting captured log lines.
 */
#include <gtest/gtest.h>

#include "../support/LogCapture.h"
#include "2d/menus/LayerColor.h"
#include "2d/menus/Menu.h"
#include "2d/menus/MenuItem.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "2d/text/Label.h"
#include "HeadlessGL.h"
#include "SbiTestSupport.h"
#include "base/Configuration.h"
#include "editor-support/scenebuilder/SBSelectorResolver.h"
#include "editor-support/scenebuilder/SpriteLoader.h"
#include "extensions/controls/ControlButton.h"
#include "extensions/views/ScrollView.h"
#include "platform/Image.h"
#include "ui/Scale9Sprite.h"

namespace fw::test {
namespace scenebuilder_default_loaders_test {

namespace {

using extension::Control;
using extension::ControlButton;
using scenebuilder::NodeLoaderLibrary;

// The number goes into the document as the property's kind, so it has to agree with the value
// writer beside it: Point and FloatRange are given two floats, FloatKind one, and SizeKind two
// floats followed by an integer mode.
enum Kind {
    SizeKind = 1,
    Point = 2,
    FloatKind = 7,
    FloatRange = 8,
    Bool = 9,
    Texture = 11,
    Byte = 12,
    Color = 13,
    Blend = 16,
    Choice = 20,
    Callback = 21,
    SubFile = 23,
    StringKind = 24,
};

// Returns a writer that runs later, when the document is encoded; the channels are captured by
// value because the arguments are gone by then. The order red, green, blue is the order of the
// bytes in the document.
inline SbiValue sbiColor(uint8_t r, uint8_t g, uint8_t b)
{
    return [r, g, b](SbiBody& body) {
        body.byte(r);
        body.byte(g);
        body.byte(b);
    };
}

// An owner whose "onTap" handler records the sender.
class TappedOwner : public Ref, public scenebuilder::SBSelectorResolver {
public:
    // Only the exact name "onTap" gives a handler; any other name gives null. The cast is needed
    // because onTap is a member of this class, while the handler type is the general one shared by
    // all targets.
    scenebuilder::SEL_MenuHandler resolveMenuItemSelector(Ref*, const char* name) override
    {
        return std::string(name) == "onTap" ? static_cast<scenebuilder::SEL_MenuHandler>(&TappedOwner::onTap) : nullptr;
    }
    scenebuilder::SEL_CallFuncN resolveCallFuncSelector(Ref*, const char*) override { return nullptr; }
    scenebuilder::SEL_ControlHandler resolveControlSelector(Ref*, const char*) override { return nullptr; }
    void onTap(Ref* sender) { senders.push_back(sender); }
    // One entry is added per call, so the size counts the calls and the entries show who sent
    // them. The pointers are not retained and serve for comparison only.
    std::vector<Ref*> senders;
};

class DefaultLoadersTest : public SbiTest {
protected:
    void SetUp() override
    {
        SbiTest::SetUp();
        // Registration keeps the first loader of a name, so a loader already in the library under
        // a default name would win over the default one. Clearing has to come before registering.
        library->clearLoaders(true);
        library->registerDefaultLoaders();
    }
    // A document whose root is a node of that class with these properties.
    Node* readRoot(const std::string& className, std::vector<SbiProperty> properties, Ref* owner = nullptr)
    {
        // The document lives only for the length of this call. The result may be null, so callers
        // check it before use.
        SbiDocument doc;
        doc.root.className = className;
        doc.root.properties = std::move(properties);
        return read(doc, owner);
    }
    // Writes a 4 by 4 image with four bytes per pixel, 4 * 4 * 4 = 64 bytes, into the fixture's
    // folder and returns its full path. Failures are reported with EXPECT because the fatal ASSERT
    // macros need a function returning void.
    std::string writeImage(const std::string& name)
    {
        const unsigned char pixels[4 * 4 * 4] = {};
        auto* image = new Image();
        EXPECT_TRUE(image->initWithRawData(pixels, sizeof(pixels), 4, 4, 8));
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(image->saveToFile(path, false));
        // The image came from new, so this function owns the one reference and gives it back once
        // the file is written.
        image->release();
        return path;
    }
};

TEST_F(DefaultLoadersTest, SharedLibraryHoldsEveryEditorClassAndKeepsTheFirstLoaderOfAName)
{
    NodeLoaderLibrary* shared = NodeLoaderLibrary::getInstance();
    EXPECT_EQ(NodeLoaderLibrary::getInstance(), shared);
    for (const char* name : {"FWNode", "FWLayer", "FWLayerColor", "FWLayerGradient", "FWSprite", "FWLabelBMFont",
                             "FWLabelTTF", "FWScale9Sprite", "FWScrollView", "SBFile", "FWMenu", "FWMenuItemImage",
                             "FWControlButton", "FWParticleSystemQuad"}) {
        EXPECT_NE(shared->findLoader(name), nullptr) << name;
    }
    // These two names have no loader of their own, although the menu item image and the control
    // button do.
    EXPECT_EQ(shared->findLoader("FWMenuItem"), nullptr);
    EXPECT_EQ(shared->findLoader("FWControl"), nullptr);

    // The pointer is taken before the second registration: finding the same one afterwards shows
    // that the newcomer was dropped and did not replace it.
    scenebuilder::NodeLoader* first = library->findLoader("FWSprite");
    library->registerLoader("FWSprite", scenebuilder::SpriteLoader::create());
    EXPECT_EQ(library->findLoader("FWSprite"), first);
}

TEST_F(DefaultLoadersTest, EachClassMakesItsNode)
{
    // Each class name is paired with a cast to the node type it must produce. A cast also accepts
    // derived types, so a row proves "at least this class"; both label names, for instance, lead
    // to the same Label type.
    const struct {
        const char* className;
        std::function<bool(Node*)> isOfClass;
    } cases[] = {
        {"FWLayer", [](Node* n) { return dynamic_cast<Layer*>(n) != nullptr; }},
        {"FWLayerColor", [](Node* n) { return dynamic_cast<LayerColor*>(n) != nullptr; }},
        {"FWLayerGradient", [](Node* n) { return dynamic_cast<LayerGradient*>(n) != nullptr; }},
        {"FWSprite", [](Node* n) { return dynamic_cast<Sprite*>(n) != nullptr; }},
        {"FWLabelBMFont", [](Node* n) { return dynamic_cast<Label*>(n) != nullptr; }},
        {"FWLabelTTF", [](Node* n) { return dynamic_cast<Label*>(n) != nullptr; }},
        {"FWScale9Sprite", [](Node* n) { return dynamic_cast<ui::Scale9Sprite*>(n) != nullptr; }},
        {"FWScrollView", [](Node* n) { return dynamic_cast<extension::ScrollView*>(n) != nullptr; }},
        {"FWMenu", [](Node* n) { return dynamic_cast<Menu*>(n) != nullptr; }},
        {"FWMenuItemImage", [](Node* n) { return dynamic_cast<MenuItemImage*>(n) != nullptr; }},
        {"FWControlButton", [](Node* n) { return dynamic_cast<ControlButton*>(n) != nullptr; }},
        {"FWParticleSystemQuad", [](Node* n) { return dynamic_cast<ParticleSystemQuad*>(n) != nullptr; }},
    };
    for (const auto& c : cases) {
        // The property list is empty, so the node must be complete from what its loader creates
        // alone.
        Node* node = readRoot(c.className, {});
        ASSERT_NE(node, nullptr) << c.className;
        EXPECT_TRUE(c.isOfClass(node)) << c.className;
    }
}

TEST_F(DefaultLoadersTest, MenusStartWithoutSizeAndNineSlicesAtTheirCornerUnlessTheDocumentSays)
{
    Node* menu = readRoot("FWMenu", {});
    ASSERT_NE(menu, nullptr);
    // No contentSize is given, so the zero comes from the loader and not from the document.
    EXPECT_EQ(menu->getContentSize(), Size::ZERO);

    Node* plain = readRoot("FWScale9Sprite", {});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getAnchorPoint(), Vec2::ZERO);
    // The same class read with an explicit anchor must end at (0.5, 1) and not at the corner: the
    // loader's starting value may not overwrite what the document sets.
    Node* anchored = readRoot("FWScale9Sprite", {{Point, "anchorPoint", sbiFloats({0.5f, 1.0f})}});
    ASSERT_NE(anchored, nullptr);
    EXPECT_EQ(anchored->getAnchorPoint(), Vec2(0.5f, 1.0f));
}

TEST_F(DefaultLoadersTest, GradientTakesOnlyItsOwnColoursAndItsBasesProperties)
{
    LogCapture log;
    Node* node = readRoot("FWLayerGradient", {{Color, "color", sbiColor(1, 2, 3)},
                                              {Color, "startColor", sbiColor(10, 20, 30)},
                                              {Color, "endColor", sbiColor(40, 50, 60)},
                                              {Point, "anchorPoint", sbiFloats({0.25f, 0.75f})},
                                              {Point, "vector", sbiFloats({1.0f, 0.0f})},
                                              {Bool, "isTouchEnabled", sbiBool(true)},
                                              {Bool, "isKeyboardEnabled", sbiBool(true)}});
    auto* gradient = dynamic_cast<LayerGradient*>(node);
    ASSERT_NE(gradient, nullptr);
    // The two counts work together: the first finds the report about "color", the second matches a
    // report about any property and is still one. So the other six properties were accepted,
    // including isKeyboardEnabled, which has no check of its own below.
    EXPECT_EQ(LogCapture::countContaining("Unexpected property: 'color'!"), 1u);
    EXPECT_EQ(LogCapture::countContaining("Unexpected property"), 1u);
    EXPECT_EQ(gradient->getStartColor(), Color3B(10, 20, 30));
    EXPECT_EQ(gradient->getEndColor(), Color3B(40, 50, 60));
    EXPECT_EQ(gradient->getVector(), Vec2(1.0f, 0.0f));
    EXPECT_EQ(gradient->getAnchorPoint(), Vec2(0.25f, 0.75f));
    EXPECT_TRUE(gradient->isTouchEnabled());
}

TEST_F(DefaultLoadersTest, ScrollViewSizeIsItsViewSize)
{
    // The trailing 0 is the size mode that takes the numbers as written, so contentSize 120 by 80
    // must arrive unchanged as the size of the visible window.
    auto* view = dynamic_cast<extension::ScrollView*>(
        readRoot("FWScrollView",
                 {{SizeKind, "contentSize", sbiFloats({120.0f, 80.0f}, {0})}, {Bool, "bounces", sbiBool(false)}}));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewSize(), Size(120.0f, 80.0f));
    EXPECT_FALSE(view->isBounceable());
}

TEST_F(DefaultLoadersTest, NestedDocumentsReplaceTheirStandInAndFillScrollContainers)
{
    SbiDocument inner;
    inner.root.className = "FWSprite";
    // The inner file has to exist before the outer document is read, since both the sub-file and
    // the container refer to it by name.
    writeFile("inner.sbi", inner);

    SbiDocument outer;
    outer.root.className = "FWNode";
    SbiNode file;
    file.className = "SBFile";
    file.properties = {{SubFile, "sbFile", sbiStrings({"inner.sbi"})}};
    SbiNode view;
    view.className = "FWScrollView";
    view.properties = {{SubFile, "container", sbiStrings({"inner.sbi"})}};
    outer.root.children = {file, view};
    Node* root = read(outer);
    ASSERT_NE(root, nullptr);
    // Still two children: the nested sprite takes the place of the SBFile node at index 0, and the
    // scroll view stays at index 1. The container's sprite belongs to the scroll view and does not
    // appear here.
    ASSERT_EQ(root->getChildrenCount(), 2);
    EXPECT_NE(dynamic_cast<Sprite*>(root->getChildren().at(0)), nullptr);
    auto* scroll = dynamic_cast<extension::ScrollView*>(root->getChildren().at(1));
    ASSERT_NE(scroll, nullptr);
    EXPECT_NE(dynamic_cast<Sprite*>(scroll->getContainer()), nullptr);
}

TEST_F(DefaultLoadersTest, ButtonTitleSuffixesPickStatesAndOtherSuffixesStayCustom)
{
    // The number after the bar picks the button state: 1 is the normal title and 3 the disabled
    // one. 4 stands for no state here, so "title|4" is kept under its full name as a custom
    // property.
    Node* node = readRoot("FWControlButton", {{StringKind, "title|1", sbiStrings({"Play"})},
                                              {StringKind, "title|3", sbiStrings({"Wait"})},
                                              {StringKind, "title|4", sbiStrings({"Odd"})}});
    auto* button = dynamic_cast<ControlButton*>(node);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTitleForState(Control::NORMAL), "Play");
    EXPECT_EQ(button->getTitleForState(Control::DISABLED), "Wait");
    // The button's custom values are looked up on its loader, not on the node.
    const ValueMap& custom = library->findLoader("FWControlButton")->getCustomPropertyMap();
    ASSERT_EQ(custom.count("title|4"), 1u);
    EXPECT_EQ(custom.at("title|4").asString(), "Odd");
}

TEST_F(DefaultLoadersTest, ParticlesTurnAdditiveOnlyWithATexture)
{
    HeadlessGL gl; // a texture needs a context and its limits
    ASSERT_TRUE(gl.open(16, 16));
    // Reads the limits from the open context, so it has to follow gl.open and come before a
    // texture is loaded.
    Configuration::getInstance()->gatherGPUInfo();
    writeImage("spark.png");
    auto* bare = dynamic_cast<ParticleSystemQuad*>(readRoot("FWParticleSystemQuad", {}));
    ASSERT_NE(bare, nullptr);
    // The blend function of a system without a texture property is the baseline; the next system
    // must still have it.
    const BlendFunc before = bare->getBlendFunc();
    auto* missing =
        dynamic_cast<ParticleSystemQuad*>(readRoot("FWParticleSystemQuad", {{Texture, "texture", sbiStrings({""})}}));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getBlendFunc().src, before.src);
    EXPECT_EQ(missing->getBlendFunc().dst, before.dst);
    auto* textured = dynamic_cast<ParticleSystemQuad*>(
        readRoot("FWParticleSystemQuad", {{Texture, "texture", sbiStrings({"spark.png"})}}));
    ASSERT_NE(textured, nullptr);
    EXPECT_NE(textured->getTexture(), nullptr);
    EXPECT_TRUE(textured->isBlendAdditive());
}

TEST_F(DefaultLoadersTest, ParticleRangesSetTheValueAndItsVariance)
{
    // A FloatRange carries the value first and its variance second: "life" with 2 and 0.5 gives a
    // life of 2 and a life variance of 0.5. The emission rate has no variance and so uses the
    // single-float kind.
    auto* system = dynamic_cast<ParticleSystemQuad*>(
        readRoot("FWParticleSystemQuad", {{FloatRange, "life", sbiFloats({2.0f, 0.5f})},
                                          {FloatRange, "startSize", sbiFloats({8.0f, 3.0f})},
                                          {FloatRange, "angle", sbiFloats({90.0f, 10.0f})},
                                          {FloatKind, "emissionRate", sbiFloats({30.0f})},
                                          {Point, "gravity", sbiFloats({0.0f, -10.0f})}}));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getLife(), 2.0f);
    EXPECT_EQ(system->getLifeVar(), 0.5f);
    EXPECT_EQ(system->getStartSize(), 8.0f);
    EXPECT_EQ(system->getStartSizeVar(), 3.0f);
    EXPECT_EQ(system->getAngle(), 90.0f);
    EXPECT_EQ(system->getAngleVar(), 10.0f);
    EXPECT_EQ(system->getEmissionRate(), 30.0f);
    EXPECT_EQ(system->getGravity(), Vec2(0.0f, -10.0f));
}

TEST_F(DefaultLoadersTest, ChoicesOutsideTheirEnumerationAreLoggedAndIgnored)
{
    LogCapture log;
    auto* system =
        dynamic_cast<ParticleSystemQuad*>(readRoot("FWParticleSystemQuad", {{Choice, "emitterMode", sbiSint(1)}}));
    ASSERT_NE(system, nullptr);
    // 1 is a valid mode and must not be logged. 7 and -3 are not valid choices, so those nodes
    // keep GRAVITY and LEFT.
    EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    auto* odd =
        dynamic_cast<ParticleSystemQuad*>(readRoot("FWParticleSystemQuad", {{Choice, "emitterMode", sbiSint(7)}}));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
    auto* label = dynamic_cast<Label*>(readRoot("FWLabelTTF", {{Choice, "horizontalAlignment", sbiSint(-3)}}));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::LEFT);
    // The capture spans all three reads, so two lines means one for each bad choice and none for
    // the valid one.
    EXPECT_EQ(LogCapture::countContaining("out of range"), 2u);
}

TEST_F(DefaultLoadersTest, MenuItemBlockCallsTheOwnersHandlerWithTheItem)
{
    auto* owner = new TappedOwner();
    // The 2 beside the name directs the callback to the owner, which is asked for "onTap" while
    // the document is read.
    Node* node = readRoot("FWMenuItemImage", {{Callback, "block", sbiStringUint("onTap", 2)}}, owner);
    auto* item = dynamic_cast<MenuItemImage*>(node);
    ASSERT_NE(item, nullptr);
    // Activating stands in for a tap. The owner must still be alive here, which is why it is
    // released only at the end.
    item->activate();
    ASSERT_EQ(owner->senders.size(), 1u);
    EXPECT_EQ(owner->senders[0], item);
    owner->release();
}

} // namespace
} // namespace scenebuilder_default_loaders_test

} // namespace fw::test
