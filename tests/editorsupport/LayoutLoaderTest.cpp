// The layout loader: the choice of form by suffix, the walk that finds each
// node's reader by class name, page and list views, nested layout files, the
// handler stack that binds widget callbacks, and layouts that are not whole.
#include <algorithm>

#include "2d/SpriteFrameCache.h"
#include "2d/core/Director.h"
#include "LayoutTestSupport.h"
#include "editor-support/atelier/ComExtensionData.h"
#include "ui/scrollviews/ListView.h"
#include "ui/scrollviews/PageView.h"

namespace fw::test {
namespace editorsupport_layout_loader_test {

namespace {

using Entry = LayoutEntry;

// The dot is searched in the whole path, not just the file name: "res.old/layout" has its last dot
// in the folder, so the suffix is "old/layout". A name without a dot comes back whole, and one
// that ends in a dot gives an empty suffix.
TEST(LayoutSuffix, IsTheTextAfterTheLastDotOfTheWholeName)
{
    const struct {
        const char* name;
        const char* suffix;
    } cases[] = {
        {"ui/menu.atb", "atb"},           {"menu.ATB", "ATB"}, {"layout", "layout"}, {"res.old/layout", "old/layout"},
        {"a.b.ExportJson", "ExportJson"}, {"trailing.", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ATLoader::fileSuffix(c.name), c.suffix) << c.name;
    }
}

// The same loadable bytes go under every name, so a null result can only come from the suffix.
// "ATB" fails because case counts, and "menu.atb.bak" because only the text after the last dot
// does.
TEST_F(LayoutTest, OnlyExactSuffixesChooseAForm)
{
    const std::vector<uint8_t> bytes = writeLayout(Entry::named("Node", "root"));
    for (const char* name : {"menu.ATB", "menu", "res.old/layout", "menu.atb.bak"}) {
        // An output stream creates no folders, so "res.old" has to exist before its file is
        // written. For the other names the parent is the test folder itself and nothing happens.
        std::filesystem::create_directories(std::filesystem::path(full(name)).parent_path());
        writeFile(name, bytes);
        EXPECT_EQ(ATLoader::createNode(name), nullptr) << name;
    }
    writeFile("menu.atb", bytes);
    Node* node = ATLoader::createNode("menu.atb");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getName(), "root");
}

TEST_F(LayoutTest, APerNodeCallbackIsForBinaryLayoutsOnly)
{
    writeFile("menu.json", std::string("{}"));
    EXPECT_EQ(ATLoader::createNode("menu.json", [](Ref*) {}), nullptr);
    // The same kind of callback on a binary file loads, which ties the null above to the JSON
    // form.
    writeFile("menu.atb", writeLayout(Entry::named("Node", "root")));
    EXPECT_NE(ATLoader::createNode("menu.atb", [](Ref*) {}), nullptr);
}

// A missing file gives a null node, so the sizing step has to be skipped for it. The expected size
// is read from the Director because it depends on the view the tests run with.
TEST_F(LayoutTest, AFileThatYieldsNoNodeIsNotSizedToTheVisibleArea)
{
    EXPECT_EQ(ATLoader::createNodeWithVisibleSize("absent.atb"), nullptr);
    writeFile("menu.atb", writeLayout(Entry::named("Node", "root")));
    Node* node = ATLoader::createNodeWithVisibleSize("menu.atb");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getContentSize(), Director::getInstance()->getVisibleSize());
}

// Two ways to have no usable reader: nothing is registered for "Mystery", while "StrangerReader"
// exists but makes a plain Node that is no node reader. "lost" goes with its parent although its
// own class has a reader, and "b" proves the walk goes on after both drops.
TEST_F(LayoutTest, ANodeWithoutAReaderIsDroppedWithItsSubtreeAndItsSiblingsAreBuilt)
{
    Entry root =
        Entry::named("Node", "root",
                     {Entry::named("Node", "a"), Entry::named("Mystery", "gone", {Entry::named("Node", "lost")}),
                      Entry::named("Stranger", "not a reader"), Entry::named("Node", "b")});
    Node* node = load(writeLayout(root));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(shape(node), "root(a,b)");
}

// Old class names map to current readers: "Panel" to LayoutReader, "LabelBMFont" to
// TextBMFontReader, "TextButton" to ButtonReader. A custom class name takes the place of the
// class, so the "Layout" entry with "Handler" is built by HandlerReader and does not fall back to
// LayoutReader.
TEST_F(LayoutTest, TheReaderIsNamedAfterTheClassOrItsCustomClassOrItsOldName)
{
    Entry fancy = Entry::named("Layout", "fancy");
    fancy.customClassName = "Fancy";
    Entry handler = Entry::named("Layout", "handler");
    handler.customClassName = "Handler";
    Entry root = Entry::named("Node", "root",
                              {Entry::named("Panel", "panel"), Entry::named("LabelBMFont", "label"), fancy, handler,
                               Entry::named("TextButton", "button")});
    Node* node = load(writeLayout(root));
    ASSERT_NE(node, nullptr);
    std::vector<std::string> readers;
    // Pairs each name with its reader in child order, so one comparison covers the drop, the order
    // and the choice of reader.
    for (Node* child : node->getChildren()) {
        readers.push_back(child->getName() + " " + builtBy(child));
    }
    // No "FancyReader": that entry is dropped. "ButtonReader" serves the old "TextButton".
    EXPECT_EQ(readers, (std::vector<std::string>{"panel LayoutReader", "label TextBMFontReader",
                                                 "handler HandlerReader", "button ButtonReader"}));
}

// "plain" is a Node and not a Layout, so it becomes no page, yet the callback is still told of it.
// The page view is the root of this load and is not reported itself.
TEST_F(LayoutTest, APageViewTakesLayoutsAsPagesAndTheCallbackHearsEveryChild)
{
    Entry root =
        Entry::named("PageView", "pages",
                     {Entry::named("Layout", "p1"), Entry::named("Node", "plain"), Entry::named("Layout", "p2")});
    std::vector<std::string> heard;
    Node* node = load(writeLayout(root), [&](Ref* r) { heard.push_back(static_cast<Node*>(r)->getName()); });
    auto* pages = dynamic_cast<ui::PageView*>(node);
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->getItems().size(), 2);
    EXPECT_EQ(pages->getItems().at(0)->getName(), "p1");
    EXPECT_EQ(pages->getItems().at(1)->getName(), "p2");
    EXPECT_EQ(heard, (std::vector<std::string>{"p1", "plain", "p2"}));
}

// The Button reader of the tests makes a bare ui::Widget, which is enough to become an item. The
// plain Node is left out, so the list ends with one item and not two.
TEST_F(LayoutTest, AListViewTakesWidgetsOnly)
{
    Entry root = Entry::named("ListView", "list", {Entry::named("Node", "plain"), Entry::named("Button", "item")});
    auto* list = dynamic_cast<ui::ListView*>(load(writeLayout(root)));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems().size(), 1);
    EXPECT_EQ(list->getItems().at(0)->getName(), "item");
}

TEST_F(LayoutTest, TheCallbackHearsNestedRootsAndTheirNodesButNotTheRootAskedFor)
{
    writeFile("inner.atb", writeLayout(Entry::named("Node", "inner", {Entry::named("Node", "deep")})));
    Entry nested = Entry::named("ProjectNode", "entry");
    nested.nestedFile = "inner.atb";
    writeFile("outer.atb", writeLayout(Entry::named("Node", "outer", {nested, Entry::named("Node", "after")})));
    // Names are copied at the moment of the call, so the list also shows which name a node had by
    // then.
    std::vector<std::string> heard;
    Node* node = ATLoader::createNode("outer.atb", [&](Ref* r) { heard.push_back(static_cast<Node*>(r)->getName()); });
    ASSERT_NE(node, nullptr);
    // The entry's options land on the nested root, its name included.
    EXPECT_EQ(shape(node), "outer(entry(deep),after)");
    // "deep" is reported while the inner file loads. Its root follows once the entry's options are
    // on it, hence "entry" and not "inner". "outer" is the root asked for and is left out.
    EXPECT_EQ(heard, (std::vector<std::string>{"deep", "entry", "after"}));
}

// An absent or empty file name still leaves a node standing for the entry, so the tree keeps its
// place. A file that is found but cannot be loaded yields null, and the entry vanishes while its
// sibling stays.
TEST_F(LayoutTest, ANestedFileThatIsMissingOrUnnamedGivesAnEmptyNodeAndOneThatBuildsNothingDropsTheEntry)
{
    writeFile("broken.atb", std::string("not a layout"));
    const struct {
        const char* file;
        const char* shape;
    } cases[] = {
        {"absent.atb", "root(entry,after)"},
        {"", "root(entry,after)"},
        {"broken.atb", "root(after)"},
    };
    for (const auto& c : cases) {
        Entry nested = Entry::named("ProjectNode", "entry");
        nested.nestedFile = c.file;
        nested.options.position = atelier::PointStruct(12.0f, 34.0f);
        Node* node = load(writeLayout(Entry::named("Node", "root", {nested, Entry::named("Node", "after")})));
        ASSERT_NE(node, nullptr) << c.file;
        EXPECT_EQ(shape(node), c.shape) << c.file;
        // Two children means the entry was kept. Its position of 12, 34 shows that the entry's
        // options are applied even when no file was loaded for it.
        if (node->getChildrenCount() == 2) {
            EXPECT_EQ(node->getChildren().at(0)->getPosition(), Vec2(12.0f, 34.0f));
        }
    }
}

// Each load of self.atb meets one more entry for the same file, so only the nesting limit ends it.
TEST_F(LayoutTest, ALayoutThatNestsItselfEndsInAnEmptyNode)
{
    Entry nested = Entry::named("ProjectNode", "again");
    nested.nestedFile = "self.atb";
    writeFile("self.atb", writeLayout(Entry::named("Node", "self", {nested})));
    Node* node = ATLoader::createNode("self.atb");
    ASSERT_NE(node, nullptr);
    int depth = 0;
    // Each loaded "self" has a single child, so following the first child visits the whole chain.
    // The root and kMaxNestedLayouts nested loads each have a child, and the last one is the empty
    // node. With a limit of 2 that would be 3 steps, the limit plus one.
    for (Node* n = node; n->getChildrenCount() > 0; n = n->getChildren().at(0)) {
        ++depth;
    }
    EXPECT_EQ(depth, ATLoader::kMaxNestedLayouts + 1);
}

// Two entries for the same file double the work at each level, so a limit on depth alone does not
// keep the total small. The count of loads needs a bound of its own.
TEST_F(LayoutTest, NestedLayoutsThatFanOutStopAtABoundedNumberOfLoads)
{
    Entry nested = Entry::named("ProjectNode", "again");
    nested.nestedFile = "twice.atb";
    writeFile("twice.atb", writeLayout(Entry::named("Node", "twice", {nested, nested})));
    int built = 0;
    // The callback counts nodes as they are built. The check below is a loose ceiling and does not
    // pin the exact limit on loads.
    Node* node = ATLoader::createNode("twice.atb", [&](Ref*) { ++built; });
    ASSERT_NE(node, nullptr);
    // Without a bound this would be 2^33 nodes.
    EXPECT_LT(built, 5000);
}

// The outer file has a button before and after the nested entry. "c2" therefore shows that the
// outer handler is current again once the nested layout is done.
TEST_F(LayoutTest, WidgetCallbacksBindToTheInnermostEnclosingHandler)
{
    Entry innerRoot = Entry::named("Handler", "inner", {Entry::named("Button", "b3").callback("Click", "c3")});
    // A handler that also wants a callback must not look it up on itself, so its own name is
    // resolved before it becomes the current handler. That is why "innerRoot" comes before "c3" in
    // the lookups.
    innerRoot.callback("Click", "innerRoot");
    writeFile("inner.atb", writeLayout(innerRoot));
    Entry nested = Entry::named("ProjectNode", "entry");
    nested.nestedFile = "inner.atb";
    Entry outer = Entry::named("Handler", "outer",
                               {Entry::named("Button", "b1").callback("Click", "c1"), nested,
                                Entry::named("Button", "b2").callback("Touch", "c2")});
    writeFile("outer.atb", writeLayout(outer));

    // The instance is kept so that its handler state can be read after the load.
    ATLoader* loader = ATLoader::getInstance();
    Node* node = loader->createNodeWithFlatBuffersFile("outer.atb");
    ASSERT_NE(node, nullptr);
    // The nested root's own callback goes to the outer root; what lies inside
    // it to the nested root; the outer root has no handler above it.
    EXPECT_EQ(CallbackHandler::lookups(), (std::vector<std::string>{"outer:Click c1", "outer:Click innerRoot",
                                                                    "inner:Click c3", "outer:Touch c2"}));
    // Handlers pushed during a load must all be popped by its end. One left behind would still be
    // the current handler when the same loader starts its next layout.
    EXPECT_EQ(loader->getCallbackRoot(), nullptr);
    EXPECT_EQ(loader->getHandlerDepth(), 0);
}

// Without a handler the callback name is not looked up at all, so the list stays empty. The same
// file nested under a handler then gives exactly one lookup, made on the enclosing "outer".
TEST_F(LayoutTest, AWidgetRootBindsItsCallbackOnlyUnderAHandler)
{
    writeFile("button.atb", writeLayout(Entry::named("Button", "alone").callback("Click", "press")));
    Node* alone = ATLoader::createNode("button.atb");
    ASSERT_NE(alone, nullptr);
    EXPECT_TRUE(CallbackHandler::lookups().empty());

    Entry nested = Entry::named("ProjectNode", "entry");
    nested.nestedFile = "button.atb";
    writeFile("outer.atb", writeLayout(Entry::named("Handler", "outer", {nested})));
    ASSERT_NE(ATLoader::createNode("outer.atb"), nullptr);
    EXPECT_EQ(CallbackHandler::lookups(), (std::vector<std::string>{"outer:Click press"}));
}

TEST_F(LayoutTest, BindingACallbackNeedsAHandlerANameAndAnExactType)
{
    auto* handler = CallbackHandler::create();
    auto* plain = Node::create();
    auto* sender = ui::Widget::create();
    // The handler returns an empty callback for this name, so the lookup happens but nothing can
    // be bound.
    CallbackHandler::missing().push_back("unknown");
    ATLoader* loader = ATLoader::getInstance();
    // The first three rows bind. The others each break one condition: an empty name, a type in the
    // wrong case, a type that does not exist, a name without a callback, a node that is no
    // handler, and no node.
    const struct {
        const char* name;
        const char* type;
        Node* handler;
        bool bound;
    } cases[] = {
        {"ok", "Click", handler, true},       {"ok", "Touch", handler, true},  {"ok", "Event", handler, true},
        {"", "Click", handler, false},        {"ok", "click", handler, false}, {"ok", "Other", handler, false},
        {"unknown", "Click", handler, false}, {"ok", "Click", plain, false},   {"ok", "Click", nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(loader->bindCallback(c.name, c.type, sender, c.handler), c.bound) << c.name << " " << c.type;
    }
}

TEST_F(LayoutTest, TheLayoutsSpriteSheetsAreRegisteredButNotThoseOfABrokenLayout)
{
    // A sheet without frames is enough, since only its registration is checked.
    const std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<plist version=\"1.0\"><dict><key>frames</key><dict/></dict></plist>";
    // The sprite frame cache is shared by the whole process, so the sheet names carry the unique
    // tail of the test folder. A folder ending in "fw_layouts_ab12Cd" gives
    // "fw_layouts_ab12Cd_good.plist".
    const std::string good = folder.substr(folder.rfind('/') + 1) + "_good.plist";
    const std::string bad = folder.substr(folder.rfind('/') + 1) + "_bad.plist";
    writeFile(good, plist);
    writeFile(bad, plist);
    auto* sheets = SpriteFrameCache::getInstance();
    ASSERT_NE(load(writeLayout(Entry::named("Node", "root"), {good})), nullptr);
    EXPECT_TRUE(sheets->isSpriteFramesWithFileLoaded(good));

    std::vector<uint8_t> broken = writeLayout(Entry::named("Node", "root"), {bad});
    // Half of the bytes is no longer a valid layout. The sheet file itself exists, so its absence
    // from the cache shows that sheets wait until the layout has been accepted.
    broken.resize(broken.size() / 2);
    EXPECT_EQ(load(broken), nullptr);
    EXPECT_FALSE(sheets->isSpriteFramesWithFileLoaded(bad));
    // The cache outlives the test, while the sheet's file is removed with the folder.
    sheets->removeSpriteFramesFromFile(good);
}

// The files are not written and the returned node is ignored: the folder is recorded from the name
// alone. It keeps its trailing slash, and a name without a folder gives an empty path.
TEST_F(LayoutTest, AJsonFileRecordsItsFolderWhileRecordingIsOn)
{
    const struct {
        const char* file;
        bool recording;
        const char* path;
    } cases[] = {
        {"menu.json", true, ""},
        {"ui/menu.json", true, "ui/"},
        {"a/b/menu.ExportJson", true, "a/b/"},
        {"ui/menu.json", false, ""},
    };
    ATLoader* loader = ATLoader::getInstance();
    for (const auto& c : cases) {
        // A value from before makes each case prove a change. With recording off the old path is
        // cleared, not kept.
        loader->setJsonPath("before/");
        loader->setRecordJsonPath(c.recording);
        loader->createNodeFromJson(c.file);
        EXPECT_EQ(loader->getJsonPath(), c.path) << c.file << " " << c.recording;
    }
}

// The first case is a well-formed layout that holds no tree, the second has no bytes at all. Both
// must end in null, without a crash.
TEST_F(LayoutTest, ALayoutWithoutANodeTreeYieldsNoNode)
{
    EXPECT_EQ(load(writeLayout(nullptr)), nullptr);
    EXPECT_EQ(ATLoader::createNodeFromData(Data(), nullptr), nullptr);
}

} // namespace
} // namespace editorsupport_layout_loader_test

} // namespace fw::test
