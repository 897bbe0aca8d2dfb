// The binary layout's frame pinned by bytes assembled by hand, and layouts
// that are not whole: truncated, pointing outside themselves, missing what
// every writer stores, or unfolding a small file into a huge tree.
#include <cstring>

#include "LayoutTestSupport.h"
#include "editor-support/atelier/ComExtensionData.h"
#include "ui/LayoutComponent.h"

namespace fw::test {
namespace editorsupport_layout_format_test {

namespace {

// Root table at 20 with an empty sheet list and animation list (one shared
// empty vector), a "Node" whose options wrapper holds a node options table
// with only name "n" (field 0), visible false (4), alpha 0x80 (5), tag 7 (6).
const std::vector<uint8_t> kHandMadeLayout = {
    0x14, 0,    0,    0,                                                         // root table at 20
    0x10, 0,    0x10, 0, 0,   0,   4,   0,   0,    0, 8,    0, 0,    0, 0x0c, 0, // root vtable: fields 1, 3, 5
    0x10, 0,    0,    0,                                                         // root: vtable 16 bytes back
    0x0c, 0,    0,    0,                                                         // 1 sheets -> 36
    0x18, 0,    0,    0,                                                         // 3 node tree -> 52
    0x04, 0,    0,    0,                                                         // 5 animations -> 36
    0,    0,    0,    0,                                                         // 36: empty vector
    0x0c, 0,    0x14, 0, 4,   0,   8,   0,   0x0c, 0, 0x10, 0,                   // 40: node vtable: fields 0..3
    0x0c, 0,    0,    0,                                                         // 52: node
    0x1c, 0,    0,    0,                                                         // 0 class name -> 84
    0x0c, 0,    0,    0,                                                         // 1 children -> 72
    0x28, 0,    0,    0,                                                         // 2 options -> 104
    0x08, 0,    0,    0,                                                         // 3 custom class name -> 76
    0,    0,    0,    0,                                                         // 72: no children
    0,    0,    0,    0, 0,   0,   0,   0,                                       // 76: ""
    4,    0,    0,    0, 'N', 'o', 'd', 'e', 0,    0, 0,    0,                   // 84: "Node"
    6,    0,    8,    0, 4,   0,   0,   0,                                       // 96: wrapper vtable
    8,    0,    0,    0,                                                         // 104: wrapper
    0x18, 0,    0,    0,                                                         // 0 options -> 132
    0x12, 0,    0x10, 0, 4,   0,   0,   0,   0,    0, 0,    0, 0x0c, 0, 0x0d, 0, 8, 0, 0, 0, // 112: options vtable
    0x14, 0,    0,    0,                                                                     // 132: options
    0x0c, 0,    0,    0,                                                                     // 0 name -> 148
    7,    0,    0,    0,                                                                     // 6 tag
    0,    0x80, 0,    0,                                                                     // 4 visible, 5 alpha
    1,    0,    0,    0, 'n', 0,   0,   0,                                                   // 148: "n"
};

TEST_F(LayoutTest, AHandMadeLayoutReadsItsFieldsByIndex)
{
    Node* node = load(kHandMadeLayout);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getName(), "n");
    EXPECT_EQ(node->getTag(), 7);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getOpacity(), 0x80);
    EXPECT_EQ(node->getChildrenCount(), 0);
    auto* extension = dynamic_cast<atelier::ComExtensionData*>(node->getComponent("ComExtensionData"));
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->getActionTag(), 0);
    // No field 20: no layout component.
    EXPECT_EQ(node->getComponent(ui::LayoutComponent::kName), nullptr);
}

TEST_F(LayoutTest, TheWrittenNodeOptionsSitAtTheirFieldIndices)
{
    atelier::NodeOptionValues values;
    values.name = "x";
    values.actionTag = 5;
    values.zOrder = 3;
    values.visible = false;
    values.alpha = 9;
    values.tag = 4;
    values.touchEnabled = true;
    atelier::LayoutComponentOptionValues layout;
    flatbuffers::FlatBufferBuilder b;
    b.Finish(atelier::NodeReader::writeNodeOptions(&b, values, layout));
    const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer());
    auto field = [](int index) { return static_cast<flatbuffers::voffset_t>(4 + 2 * index); };
    EXPECT_EQ(table->GetField<int32_t>(field(1), 0), 5);
    EXPECT_EQ(table->GetField<int32_t>(field(3), 0), 3);
    EXPECT_EQ(table->GetField<uint8_t>(field(4), 1), 0);
    EXPECT_EQ(table->GetField<uint8_t>(field(5), 255), 9);
    EXPECT_EQ(table->GetField<int32_t>(field(6), 0), 4);
    EXPECT_EQ(table->GetField<uint8_t>(field(15), 0), 1);
    EXPECT_EQ(table->GetPointer<const flatbuffers::String*>(field(0))->str(), "x");
    // Always written: every struct, the three strings and the layout component;
    // the callback strings only for widgets.
    for (int always : {0, 2, 7, 8, 9, 10, 11, 16, 17, 20}) {
        EXPECT_NE(table->GetOptionalFieldOffset(field(always)), 0) << always;
    }
    for (int absent : {18, 19}) {
        EXPECT_EQ(table->GetOptionalFieldOffset(field(absent)), 0) << absent;
    }
    const auto* struct8 = table->GetStruct<const atelier::PointStruct*>(field(8));
    EXPECT_EQ(struct8->x(), 1.0f);
}

TEST_F(LayoutTest, EveryTruncationOfALayoutGivesNoNode)
{
    // The last two bytes pad the final string; cutting them loses nothing.
    const size_t used = kHandMadeLayout.size() - 2;
    ASSERT_NE(load(std::vector<uint8_t>(kHandMadeLayout.begin(), kHandMadeLayout.begin() + used)), nullptr);
    for (size_t size = 0; size < used; ++size) {
        std::vector<uint8_t> part(kHandMadeLayout.begin(), kHandMadeLayout.begin() + static_cast<ptrdiff_t>(size));
        EXPECT_EQ(load(part), nullptr) << size;
    }
}

TEST_F(LayoutTest, ALayoutThatPointsOutsideItselfOrLacksARequiredFieldGivesNoNode)
{
    const struct {
        const char* what;
        size_t at;
        uint8_t value;
    } cases[] = {
        {"root beyond the end", 0, 0xf0},
        {"class name beyond the end", 56, 0xf0},
        {"options beyond the end", 108, 0x7c},
        {"name without its terminator", 153, 'x'},
        {"no class name", 44, 0},
        {"no children", 46, 0},
        {"no sheet list", 10, 0},
        {"no options for a class with a reader", 48, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = kHandMadeLayout;
        bytes[c.at] = c.value;
        EXPECT_EQ(load(bytes), nullptr) << c.what;
    }
}

TEST_F(LayoutTest, SubtreesSharedOverAndOverAreRefusedBeforeAnythingIsBuilt)
{
    flatbuffers::FlatBufferBuilder b;
    atelier::NodeOptionValues values;
    atelier::LayoutComponentOptionValues layout;
    auto options = atelier::CreateOptionsWrapperTable(
        b, flatbuffers::Offset<atelier::OptionsDataTable>(atelier::NodeReader::writeNodeOptions(&b, values, layout).o));
    std::vector<flatbuffers::Offset<atelier::NodeTreeTable>> none;
    auto node = atelier::CreateNodeTreeTableDirect(b, "Node", &none, options, "");
    // 40 levels of two references to the level below: 2^40 nodes in a few kilobytes.
    for (int level = 0; level < 40; ++level) {
        std::vector<flatbuffers::Offset<atelier::NodeTreeTable>> twice{node, node};
        node = atelier::CreateNodeTreeTableDirect(b, "Node", &twice, options, "");
    }
    std::vector<flatbuffers::Offset<flatbuffers::String>> sheets;
    std::vector<flatbuffers::Offset<atelier::AnimationInfoTable>> animations;
    b.Finish(atelier::CreateLayoutRootTableDirect(b, nullptr, &sheets, nullptr, node, 0, &animations));
    std::vector<uint8_t> bytes(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
    int built = 0;
    EXPECT_EQ(load(bytes, [&](Ref*) { ++built; }), nullptr);
    EXPECT_EQ(built, 0);
}

TEST_F(LayoutTest, AnOptionsTableIsCheckedAsTheTableOfItsClass)
{
    // A node options table whose layout component offset points past the end:
    // the wrapper alone looks fine, the node reader's table does not.
    flatbuffers::FlatBufferBuilder b;
    atelier::NodeOptionValues values;
    atelier::LayoutComponentOptionValues layout;
    auto nodeOptions = atelier::NodeReader::writeNodeOptions(&b, values, layout);
    auto wrapper = atelier::CreateOptionsWrapperTable(b, flatbuffers::Offset<atelier::OptionsDataTable>(nodeOptions.o));
    std::vector<flatbuffers::Offset<atelier::NodeTreeTable>> none;
    auto tree = atelier::CreateNodeTreeTableDirect(b, "Node", &none, wrapper, "");
    std::vector<flatbuffers::Offset<flatbuffers::String>> sheets;
    std::vector<flatbuffers::Offset<atelier::AnimationInfoTable>> animations;
    b.Finish(atelier::CreateLayoutRootTableDirect(b, nullptr, &sheets, nullptr, tree, 0, &animations));
    std::vector<uint8_t> bytes(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
    ASSERT_NE(load(bytes), nullptr);

    const auto* root = atelier::GetLayoutRootTable(bytes.data());
    const auto* options = reinterpret_cast<const atelier::NodeOptionsTable*>(root->node_tree()->options()->data());
    const auto* slot = reinterpret_cast<const uint8_t*>(options) +
                       reinterpret_cast<const flatbuffers::Table*>(options)->GetOptionalFieldOffset(
                           atelier::NodeOptionsTable::VT_LAYOUT_COMPONENT);
    const size_t at = static_cast<size_t>(slot - bytes.data());
    const uint32_t far = 0x7fff0000u;
    std::memcpy(&bytes[at], &far, sizeof(far));
    EXPECT_EQ(load(bytes), nullptr);
}

} // namespace
} // namespace editorsupport_layout_format_test

} // namespace fw::test
