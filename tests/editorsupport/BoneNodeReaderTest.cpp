// The bone and skeleton node readers: the editor's XML bone written as the
// bone options table, that table applied to bones and skeletons, and a
// skeleton layout whose bones join their skeleton as the loader builds it.
#include <tinyxml2.h>

#include <string>

#include "LayoutTestSupport.h"
#include "base/ObjectFactory.h"
#include "editor-support/atelier/ActionTimeline/BoneNode.h"
#include "editor-support/atelier/ActionTimeline/SkeletonNode.h"
#include "editor-support/atelier/readers/BoneNodeReader.h"
#include "editor-support/atelier/readers/SkeletonNodeReader.h"

namespace fw::test {
namespace editorsupport_bone_node_reader_test {

namespace {

using atelier::BoneNodeReader;
using atelier::BoneOptionsTable;
using atelier::SkeletonNodeReader;
using atelier::timeline::BoneNode;
using atelier::timeline::SkeletonNode;

// The bone options table of one XML object, in its own buffer.
struct BoneXml {
    explicit BoneXml(const std::string& xml)
    {
        // The ASSERT macros cannot be used in a constructor, so a failed parse is recorded and the
        // building goes on.
        EXPECT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
        builder.Finish(BoneNodeReader::getInstance()->buildOptionsFromXml(document.RootElement(), &builder));
    }
    // Points into the builder's buffer, so the table is usable only as long as this object lives.
    const BoneOptionsTable* table() const { return flatbuffers::GetRoot<BoneOptionsTable>(builder.GetBufferPointer()); }
    // The readers take the untyped table; the cast changes the type alone, not the address.
    const flatbuffers::Table* raw() const { return reinterpret_cast<const flatbuffers::Table*>(table()); }
    // Takes the reader as a parameter because bone and skeleton readers share this table. A new
    // verifier for each call keeps the checks independent.
    bool verified(atelier::NodeReaderProtocol* reader) const
    {
        flatbuffers::Verifier verifier(builder.GetBufferPointer(), builder.GetSize());
        return reader->verifyBinaryOptions(verifier, raw());
    }

    tinyxml2::XMLDocument document;
    flatbuffers::FlatBufferBuilder builder;
};

// Each row gives the XML and what must come out of it. Absent attributes fall back one by one:
// with Src alone, Dst is still 771. A Length that is no number reads as 0, an explicit Dst of 0 is
// kept rather than taken as absent, and the Src of an unrelated child element is ignored.
TEST_F(LayoutTest, BoneXmlGivesTheRackLengthAndTheBlendFunction)
{
    const struct {
        const char* xml;
        float length;
        uint32_t src, dst;
    } cases[] = {
        {"<O/>", 0.0f, 1, 771},
        {R"(<O Length="35.5"><BlendFunc Src="770" Dst="1"/></O>)", 35.5f, 770, 1},
        {R"(<O Length="x"><BlendFunc Src="772"/></O>)", 0.0f, 772, 771},
        {R"(<O><BlendFunc Dst="0"/><Other Src="5"/></O>)", 0.0f, 1, 0},
    };
    for (const auto& c : cases) {
        BoneXml options(c.xml);
        ASSERT_TRUE(options.verified(BoneNodeReader::getInstance())) << c.xml;
        // The table keeps the fraction, 35.5, while the bone further down reports the whole part,
        // 35.
        EXPECT_EQ(options.table()->length(), c.length) << c.xml;
        // The blend function is written even when the XML has none, which is how a bone ends up
        // with 1 and 771 instead of its own default.
        ASSERT_NE(options.table()->blend_func(), nullptr) << c.xml;
        auto* bone = dynamic_cast<BoneNode*>(BoneNodeReader::getInstance()->createNodeFromBinaryOptions(options.raw()));
        ASSERT_NE(bone, nullptr) << c.xml;
        // A bone without "Length" loses the 50 a new bone has.
        EXPECT_EQ(bone->getDebugDrawLength(), static_cast<float>(static_cast<int>(c.length))) << c.xml;
        EXPECT_EQ(bone->getBlendFunc(), (BlendFunc{c.src, c.dst})) << c.xml;
    }
}

// Uses the bone reader's XML output for the skeleton reader, which shows that both read the same
// table. Length is a bone option, name and position are common ones, and both kinds must arrive.
TEST_F(LayoutTest, ASkeletonIsReadAsABoneAndTakesTheCommonOptionsLast)
{
    BoneXml options(R"(<O Name="root" Length="8"><Position X="3" Y="4"/></O>)");
    auto* skeleton =
        dynamic_cast<SkeletonNode*>(SkeletonNodeReader::getInstance()->createNodeFromBinaryOptions(options.raw()));
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->getDebugDrawLength(), 8.0f) << "the 20 of a new skeleton is replaced";
    EXPECT_EQ(skeleton->getName(), "root");
    EXPECT_EQ(skeleton->getPosition(), Vec2(3.0f, 4.0f));
    // A skeleton is its own root skeleton.
    EXPECT_EQ(skeleton->getRootSkeletonNode(), skeleton);
}

// The table is built by hand because the XML path always writes a blend function. The 0 leaves out
// the common options and the null pointer leaves out the blend function, so only the length of 12
// is applied.
TEST_F(LayoutTest, BoneOptionsWithoutABlendFunctionKeepTheBones)
{
    flatbuffers::FlatBufferBuilder b;
    b.Finish(atelier::CreateBoneOptionsTable(b, 0, 12.0f, nullptr));
    const auto* raw = flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer());
    auto* bone = dynamic_cast<BoneNode*>(BoneNodeReader::getInstance()->createNodeFromBinaryOptions(raw));
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->getDebugDrawLength(), 12.0f);
    EXPECT_EQ(bone->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);

    // Another kind of node, or no table, is left alone.
    Node* node = Node::create();
    BoneNodeReader::getInstance()->applyBinaryOptions(node, raw);
    BoneNodeReader::getInstance()->applyBinaryOptions(bone, nullptr);
    // The null table was applied last, so the 12 still standing shows that it did not reset the
    // bone.
    EXPECT_EQ(bone->getDebugDrawLength(), 12.0f);
}

// Field by field at the format's voffsets, apart from the generated builder.
TEST_F(LayoutTest, BoneTableFieldsSitAtTheirFormatOffsets)
{
    flatbuffers::FlatBufferBuilder b;
    // The start mark has to be handed to EndTable, which uses it to work out the table's extent.
    const auto start = b.StartTable();
    // Field offsets start at 4 and go up by 2, so 6 and 8 are the second and third fields; the
    // first is left out. The builder drops a value equal to the given default, which 42 is not.
    b.AddElement<float>(6, 42.0f, 0.0f);
    const atelier::BlendFuncStruct blend(770, 772);
    b.AddStruct(8, &blend);
    b.Finish(flatbuffers::Offset<void>(b.EndTable(start)));
    const auto* table = flatbuffers::GetRoot<BoneOptionsTable>(b.GetBufferPointer());
    EXPECT_EQ(table->length(), 42.0f);
    ASSERT_NE(table->blend_func(), nullptr);
    EXPECT_EQ(table->blend_func()->src(), 770);
    EXPECT_EQ(table->blend_func()->dst(), 772);
}

// A layout node of the given class whose options the bone reader writes
// from the XML object.
flatbuffers::Offset<atelier::NodeTreeTable> boneEntry(flatbuffers::FlatBufferBuilder& b, const char* className,
                                                      const char* xml,
                                                      std::vector<flatbuffers::Offset<atelier::NodeTreeTable>> children)
{
    tinyxml2::XMLDocument document;
    document.Parse(xml);
    // A flatbuffer table cannot be started inside another, so the options are finished first, then
    // the wrapper, then the node. The children come in as finished offsets for the same reason.
    const auto options = BoneNodeReader::getInstance()->buildOptionsFromXml(document.RootElement(), &b);
    // Only the offset's type changes here: the wrapper's field is declared for another table type,
    // but it points at the bone options just written.
    const auto wrapper =
        atelier::CreateOptionsWrapperTable(b, flatbuffers::Offset<atelier::OptionsDataTable>(options.o));
    return atelier::CreateNodeTreeTableDirect(b, className, &children, wrapper, "");
}

TEST_F(LayoutTest, TheLoaderBuildsASkeletonWhoseBonesJoinItByName)
{
    ASSERT_NE(ATLoader::getInstance(), nullptr);
    // The class names in the layout lead to readers through this factory, which must give back the
    // shared instances.
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("BoneNodeReader"), BoneNodeReader::getInstance());
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("SkeletonNodeReader"), SkeletonNodeReader::getInstance());

    flatbuffers::FlatBufferBuilder b;
    // Built from the innermost bone outwards, since each parent needs its child's finished offset.
    auto hand = boneEntry(b, "BoneNode", R"(<O Name="hand" Length="5"/>)", {});
    auto arm = boneEntry(b, "BoneNode", R"(<O Name="arm" Length="30"/>)", {hand});
    auto root = boneEntry(b, "SkeletonNode", R"(<O Name="body"/>)", {arm});
    std::vector<flatbuffers::Offset<flatbuffers::String>> none;
    std::vector<flatbuffers::Offset<atelier::AnimationInfoTable>> animations;
    b.Finish(atelier::CreateLayoutRootTableDirect(b, "2.3.2.3", &none, &none, root, 0, &animations));

    auto* skeleton = dynamic_cast<SkeletonNode*>(load({b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize()}));
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(shape(skeleton), "body(arm(hand))");
    // The hand hangs below the arm, not directly below the skeleton, so finding it by name shows
    // that deeper bones join as well.
    ASSERT_NE(skeleton->getBoneNode("hand"), nullptr);
    EXPECT_EQ(skeleton->getBoneNode("hand")->getDebugDrawLength(), 5.0f);
    EXPECT_EQ(skeleton->getBoneNode("arm")->getRootSkeletonNode(), skeleton);
}

} // namespace
} // namespace editorsupport_bone_node_reader_test

} // namespace fw::test
