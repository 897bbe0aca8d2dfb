// The tab control readers: the editor's XML tab control written as its
// options table (header settings, tabs with their header and container
// tree), and that table built into a tab control by the layout loader.
#include <tinyxml2.h>

#include <string>

#include "LayoutTestSupport.h"
#include "base/ObjectFactory.h"
#include "editor-support/atelier/readers/ScrollViewReader.h"
#include "editor-support/atelier/readers/TabControlReader.h"
#include "editor-support/atelier/readers/TabHeaderReader.h"
#include "ui/Layout.h"
#include "ui/widgets/TabControl.h"

namespace fw::test {
namespace editorsupport_tab_control_reader_test {

namespace {

using atelier::TabControlOptionsTable;
using atelier::TabControlReader;
using ui::TabControl;

// A tab of the editor's XML with a header titled `title` and a container.
std::string tab(const std::string& title, const std::string& inside = "")
{
    // The title also names the container: tab("a") gives a header titled "a" and a container
    // called "page_a". `inside` lands next to the container, as a child of the tab item and not of
    // the container. Nothing is escaped, so both arguments must already be valid XML text.
    return R"(<AbstractNodeData ctype="TabItemObjectData"><Header TitleText=")" + title +
           R"("/><Container Name="page_)" + title + R"("/>)" + inside + "</AbstractNodeData>";
}

// The tests share one builder per fixture. Pointers from fromXml and raw point into its buffer, so
// they stay usable only until the next fromXml or built call clears it.
class TabControlReaderTest : public LayoutTest {
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        // The loader registers the readers that write a container's children.
        ASSERT_NE(ATLoader::getInstance(), nullptr);
    }

    // The tab control's options table for one XML object, in its own buffer.
    const TabControlOptionsTable* fromXml(const std::string& xml)
    {
        // The document may die at the end of this function, because the builder copies the strings
        // it is given into its own buffer.
        tinyxml2::XMLDocument document;
        EXPECT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
        // A finished builder has to be cleared before it can build again. This is what ends the
        // life of tables returned by earlier calls.
        builder.Clear();
        builder.Finish(TabControlReader::getInstance()->buildOptionsFromXml(document.RootElement(), &builder));
        flatbuffers::Verifier verifier(builder.GetBufferPointer(), builder.GetSize());
        // Each table made here must also pass the reader's own check, so a writer and verifier
        // that disagree show up in whichever test uses the XML. EXPECT is used because the ASSERT
        // macros cannot be used in a function that returns a value.
        EXPECT_TRUE(TabControlReader::getInstance()->verifyBinaryOptions(verifier, raw())) << xml;
        return flatbuffers::GetRoot<TabControlOptionsTable>(builder.GetBufferPointer());
    }
    // The same root as fromXml returns, typed as the generic table that the reader's verify and
    // create calls take. The builder must be finished first.
    const flatbuffers::Table* raw() const
    {
        return flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer());
    }
    // fromXml is called for its effect on the builder, and the node is then created from raw().
    // The result is null when the reader returns no node or one of another type, so callers check
    // it before use.
    TabControl* built(const std::string& xml)
    {
        fromXml(xml);
        return dynamic_cast<TabControl*>(TabControlReader::getInstance()->createNodeFromBinaryOptions(raw()));
    }

    flatbuffers::FlatBufferBuilder builder;
};

TEST_F(TabControlReaderTest, AnXmlControlThatNamesNothingGetsTheEditorsDefaults)
{
    const TabControlOptionsTable* options = fromXml("<O/>");
    EXPECT_EQ(options->header_place(), 0);
    EXPECT_EQ(options->header_width(), 50);
    EXPECT_EQ(options->header_height(), 20);
    EXPECT_EQ(options->selected_tab_zoom(), 0.0f);
    EXPECT_EQ(options->selected_tab_index(), 0);
    EXPECT_TRUE(options->ignore_header_texture_size());
    // The vector is dereferenced without a null check: the reader has to write an empty list even
    // when the XML has no Children element.
    EXPECT_EQ(options->tab_items()->size(), 0u);

    // This call clears the builder, so `options` must not be read from here on.
    TabControl* control = built("<O/>");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->getHeaderWidth(), 50.0f);
    EXPECT_EQ(control->getHeaderHeight(), 20);
    EXPECT_EQ(control->getHeaderSelectedZoom(), 0.0f);
    EXPECT_TRUE(control->isIgnoreHeadersTextureSize());
    EXPECT_EQ(control->getTabCount(), 0);
}

// Each row names only some attributes, and the remaining columns hold the defaults of the previous
// test. The BOTTOM row, for example, sets place 2, tab 2 and zoom 0.25 and still expects a header
// of 50 by 20.
TEST_F(TabControlReaderTest, XmlAttributesSetTheHeaderPlaceSizesAndSelection)
{
    // The last row holds the odd spellings. The unknown place "MIDDLE" falls back to 0, and
    // lowercase "true" reads as false, which differs from the true that an absent attribute gives.
    const struct {
        const char* attributes;
        int place, width, height, selected;
        float zoom;
        bool ignore;
    } cases[] = {
        {R"(HeaderPlace="LEFT" HeaderWidth="80" HeaderHeight="30")", 1, 80, 30, 0, 0.0f, true},
        {R"(HeaderPlace="BOTTOM" SelectedTabIndex="2" SelectedTabZoom="0.25")", 2, 50, 20, 2, 0.25f, true},
        {R"(HeaderPlace="RIGHT" IgnoreHeaderTextureSize="False")", 3, 50, 20, 0, 0.0f, false},
        {R"(HeaderPlace="MIDDLE" IgnoreHeaderTextureSize="true")", 0, 50, 20, 0, 0.0f, false},
    };
    for (const auto& c : cases) {
        const TabControlOptionsTable* options = fromXml(std::string("<O ") + c.attributes + "/>");
        EXPECT_EQ(options->header_place(), c.place) << c.attributes;
        EXPECT_EQ(options->header_width(), c.width) << c.attributes;
        EXPECT_EQ(options->header_height(), c.height) << c.attributes;
        EXPECT_EQ(options->selected_tab_index(), c.selected) << c.attributes;
        // Exact comparison works because 0.25 and 0 have exact binary float values.
        EXPECT_EQ(options->selected_tab_zoom(), c.zoom) << c.attributes;
        EXPECT_EQ(options->ignore_header_texture_size(), c.ignore) << c.attributes;
    }
}

// The untyped element is passed over, "a" and "b" are taken, and the panel element ends the scan.
// "lost" comes after it and "c" sits in a second Children element, so neither is read and two tabs
// remain.
TEST_F(TabControlReaderTest, TabsEndAtTheFirstChildOfAnotherTypeAndUntypedOnesAreSkipped)
{
    const TabControlOptionsTable* options =
        fromXml("<O><Children><AbstractNodeData Name=\"untyped\"/>" + tab("a") + tab("b") +
                R"(<AbstractNodeData ctype="PanelObjectData"/>)" + tab("lost") + "</Children><Children>" + tab("c") +
                "</Children></O>");
    ASSERT_EQ(options->tab_items()->size(), 2u);
    EXPECT_EQ(options->tab_items()->Get(0)->header()->title_text()->str(), "a");
    EXPECT_EQ(options->tab_items()->Get(1)->header()->title_text()->str(), "b");
    // The container is stored as a whole layout node with its own class name and options, which is
    // why SetUp needs the loader's registered readers.
    const atelier::NodeTreeTable* container = options->tab_items()->Get(0)->container();
    EXPECT_EQ(container->classname()->str(), "Panel");
    ASSERT_NE(container->options(), nullptr) << "written by the layout reader";
}

// Four tab items go in: "a", one without a header, one without a container, and "b". Two come out
// and the indices close up, so "b" is tab 1 and not tab 3.
TEST_F(TabControlReaderTest, ATabWithoutHeaderOrContainerIsLeftOutAndTheOthersStay)
{
    const std::string xml =
        "<O><Children>" + tab("a") +
        R"(<AbstractNodeData ctype="TabItemObjectData"><Container Name="page_headless"/></AbstractNodeData>)"
        R"(<AbstractNodeData ctype="TabItemObjectData"><Header TitleText="empty"/></AbstractNodeData>)" +
        tab("b") + "</Children></O>";
    // The count is taken from the table, which shows that the incomplete tabs are dropped when the
    // XML is written and not later when the control is built.
    EXPECT_EQ(fromXml(xml)->tab_items()->size(), 2u);
    TabControl* control = built(xml);
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->getTabCount(), 2);
    EXPECT_EQ(control->getTabHeader(1)->getTitleText(), "b");
    EXPECT_EQ(control->getTabContainer(1)->getName(), "page_b");
}

// fromXml keeps its document to itself, so this test parses its own and prints it before and after
// the write. Equal text shows that moving the children under the container happens without editing
// the XML tree.
TEST_F(TabControlReaderTest, ATabsChildrenGoIntoItsContainerWithoutChangingTheDocument)
{
    const std::string children = R"(<Children><AbstractNodeData Name="inner" ctype="PanelObjectData"/></Children>)";
    tinyxml2::XMLDocument document;
    document.Parse(("<O><Children>" + tab("a", children) + "</Children></O>").c_str());
    tinyxml2::XMLPrinter before;
    document.Print(&before);
    // No Clear is needed, since the fixture is new for each test and this is the builder's first
    // use.
    builder.Finish(TabControlReader::getInstance()->buildOptionsFromXml(document.RootElement(), &builder));
    tinyxml2::XMLPrinter after;
    document.Print(&after);
    EXPECT_STREQ(before.CStr(), after.CStr());

    auto* control = dynamic_cast<TabControl*>(TabControlReader::getInstance()->createNodeFromBinaryOptions(raw()));
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->getTabCount(), 1);
    // In the XML "inner" belongs to the tab item, beside the container; in the built tree it is a
    // child of "page_a".
    EXPECT_EQ(shape(control->getTabContainer(0)), "page_a(inner)");
}

TEST_F(TabControlReaderTest, HeadersTakeTheirTitleWithAFontOfTwelveInWhiteByDefault)
{
    // The first tab gives only a title and so shows the defaults. The second sets size and colour
    // and names an image and a font that do not exist, which must not stop the control from being
    // built.
    TabControl* control =
        built("<O SelectedTabIndex=\"1\"><Children>" + tab("plain") +
              R"(<AbstractNodeData ctype="TabItemObjectData"><Header TitleText="Go" FontSize="20">)"
              R"(<TextColor R="10" G="20" B="30"/><NormalBackFileData Path="missing.png" Type="Normal"/>)"
              R"(<FontResource Path="missing.ttf"/></Header><Container/></AbstractNodeData></Children></O>)");
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->getTabCount(), 2);
    ui::TabHeader* plain = control->getTabHeader(0);
    EXPECT_EQ(plain->getTitleText(), "plain");
    EXPECT_EQ(plain->getTitleFontSize(), 12.0f);
    EXPECT_EQ(plain->getTitleColor(), Color4B(255, 255, 255, 255));
    ui::TabHeader* styled = control->getTabHeader(1);
    EXPECT_EQ(styled->getTitleFontSize(), 20.0f);
    // The colour in the XML has no A attribute, and the alpha then reads as 255.
    EXPECT_EQ(styled->getTitleColor(), Color4B(10, 20, 30, 255));
    EXPECT_NE(styled->getTitleFontName(), "missing.ttf") << "a font file that does not exist is not used";
    EXPECT_EQ(control->getSelectedTabIndex(), 1);
}

// A layout whose root is the tab control of `xml`, written through the
// registered readers, with the container trees nested inside.
std::vector<uint8_t> tabLayout(const std::string& xml)
{
    // Where fromXml stops at the bare options table, this goes on to wrap it in a node and a
    // layout root, so that load can take the bytes through the whole loader.
    tinyxml2::XMLDocument document;
    document.Parse(xml.c_str());
    flatbuffers::FlatBufferBuilder b;
    const auto options = TabControlReader::getInstance()->buildOptionsFromXml(document.RootElement(), &b);
    const auto wrapper =
        atelier::CreateOptionsWrapperTable(b, flatbuffers::Offset<atelier::OptionsDataTable>(options.o));
    // The node itself gets no children: the tabs and their container trees live inside the options
    // table.
    std::vector<flatbuffers::Offset<atelier::NodeTreeTable>> none;
    const auto tree = atelier::CreateNodeTreeTableDirect(b, "TabControl", &none, wrapper, "");
    std::vector<flatbuffers::Offset<flatbuffers::String>> sheets;
    std::vector<flatbuffers::Offset<atelier::AnimationInfoTable>> animations;
    b.Finish(atelier::CreateLayoutRootTableDirect(b, "2.3.2.3", &sheets, &sheets, tree, 0, &animations));
    return std::vector<uint8_t>(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
}

// A layout node: a tab control whose only tab holds, in its container, the
// same again, `depth` controls deep (the innermost has no tab).
flatbuffers::Offset<atelier::NodeTreeTable> nestedTabControl(flatbuffers::FlatBufferBuilder& b, int depth)
{
    // Recurses from the outside in but writes from the inside out, because a parent needs the
    // offset of its finished child. Depth 3 gives a control, a scroll view, a control, a scroll
    // view and a last control with an empty tab list.
    std::vector<flatbuffers::Offset<atelier::NodeTreeTable>> none;
    std::vector<flatbuffers::Offset<atelier::TabItemTable>> items;
    if (depth > 1) {
        std::vector<flatbuffers::Offset<atelier::NodeTreeTable>> inside = {nestedTabControl(b, depth - 1)};
        // A scroll view is a panel too; this program's "LayoutReader" is a
        // test reader, the scroll view's is the engine's.
        tinyxml2::XMLDocument panel;
        panel.Parse("<O/>");
        const auto panelOptions =
            atelier::ScrollViewReader::getInstance()->buildOptionsFromXml(panel.RootElement(), &b);
        const auto wrapper =
            atelier::CreateOptionsWrapperTable(b, flatbuffers::Offset<atelier::OptionsDataTable>(panelOptions.o));
        const auto container = atelier::CreateNodeTreeTableDirect(b, "ScrollView", &inside, wrapper, "");
        items.push_back(atelier::CreateTabItemTable(b, atelier::CreateTabHeaderOptionsTable(b), container));
    }
    // The values 50, 20, 0.0, 0 and true match what the reader writes for an XML control without
    // attributes.
    const auto options = atelier::CreateTabControlOptionsTableDirect(b, 0, 0, 50, 20, 0.0f, 0, true, &items);
    const auto wrapper =
        atelier::CreateOptionsWrapperTable(b, flatbuffers::Offset<atelier::OptionsDataTable>(options.o));
    return atelier::CreateNodeTreeTableDirect(b, "TabControl", &none, wrapper, "");
}

std::vector<uint8_t> nestedTabLayout(int depth)
{
    flatbuffers::FlatBufferBuilder b;
    const auto tree = nestedTabControl(b, depth);
    std::vector<flatbuffers::Offset<flatbuffers::String>> sheets;
    std::vector<flatbuffers::Offset<atelier::AnimationInfoTable>> animations;
    b.Finish(atelier::CreateLayoutRootTableDirect(b, "2.3.2.3", &sheets, &sheets, tree, 0, &animations));
    return std::vector<uint8_t>(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
}

TEST_F(TabControlReaderTest, TheLoaderBuildsTabControlsThroughTheRegisteredReader)
{
    // The factory has to hand back the reader singleton itself, not a fresh object.
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("TabControlReader"), TabControlReader::getInstance());
    auto* control =
        dynamic_cast<TabControl*>(load(tabLayout("<O><Children>" + tab("a") + tab("b") + "</Children></O>")));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->getTabCount(), 2);
    EXPECT_EQ(control->getSelectedTabIndex(), 0);

    auto* nested = dynamic_cast<TabControl*>(load(nestedTabLayout(3)));
    ASSERT_NE(nested, nullptr);
    ASSERT_EQ(nested->getTabCount(), 1);
    // shape writes a node's name and then its children in brackets, as in "page_a(inner)". This
    // container has no name, so a leading bracket means that it has a child.
    EXPECT_EQ(shape(nested->getTabContainer(0)).substr(0, 1), "(") << "the inner control is in the container";
}

// The outermost control is not nested in anything, so kMaxNestedLayouts + 1 controls make exactly
// kMaxNestedLayouts levels of nesting and pass. One more control is refused.
TEST_F(TabControlReaderTest, TabControlsInsideTabsAreCheckedAsDeepAsNestedLayoutsGo)
{
    const struct {
        int depth;
        bool accepted;
    } cases[] = {{ATLoader::kMaxNestedLayouts + 1, true}, {ATLoader::kMaxNestedLayouts + 2, false}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = nestedTabLayout(c.depth);
        flatbuffers::Verifier verifier(bytes.data(), bytes.size());
        const auto* root = atelier::GetLayoutRootTable(bytes.data());
        // The generated check accepts both depths, so the refusal expected below can come only
        // from the reader's own check.
        ASSERT_TRUE(root->Verify(verifier));
        // Undoes the cast made when the wrapper was written, giving the reader its options as a
        // generic table again.
        const auto* options = reinterpret_cast<const flatbuffers::Table*>(root->node_tree()->options()->data());
        EXPECT_EQ(TabControlReader::getInstance()->verifyBinaryOptions(verifier, options), c.accepted) << c.depth;
    }
}

// Only the innermost table is incomplete, while the header, tab item, outer control and root are
// all well formed. The load must still return null as a whole, and not a control with that tab
// left out.
TEST_F(TabControlReaderTest, AContainerWhoseOptionsAreNotWholeRefusesTheLayout)
{
    flatbuffers::FlatBufferBuilder b;
    // Scroll view options without the widget options its table requires.
    const auto empty = b.EndTable(b.StartTable());
    const auto wrapper = atelier::CreateOptionsWrapperTable(b, flatbuffers::Offset<atelier::OptionsDataTable>(empty));
    std::vector<flatbuffers::Offset<atelier::NodeTreeTable>> none;
    const auto container = atelier::CreateNodeTreeTableDirect(b, "ScrollView", &none, wrapper, "");
    // A header with no field set is enough here, so the refusal cannot be put down to a missing
    // header.
    const auto header = atelier::CreateTabHeaderOptionsTable(b);
    std::vector<flatbuffers::Offset<atelier::TabItemTable>> items = {atelier::CreateTabItemTable(b, header, container)};
    const auto options = atelier::CreateTabControlOptionsTableDirect(b, 0, 0, 50, 20, 0.0f, 0, true, &items);
    const auto outer = atelier::CreateOptionsWrapperTable(b, flatbuffers::Offset<atelier::OptionsDataTable>(options.o));
    const auto tree = atelier::CreateNodeTreeTableDirect(b, "TabControl", &none, outer, "");
    std::vector<flatbuffers::Offset<flatbuffers::String>> sheets;
    std::vector<flatbuffers::Offset<atelier::AnimationInfoTable>> animations;
    b.Finish(atelier::CreateLayoutRootTableDirect(b, "2.3.2.3", &sheets, &sheets, tree, 0, &animations));
    EXPECT_EQ(load({b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize()}), nullptr);
}

} // namespace
} // namespace editorsupport_tab_control_reader_test

} // namespace fw::test
