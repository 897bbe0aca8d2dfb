// The 3D node, model, particle, light, camera and 3D scene readers: the
// editor's XML written into their options tables, the tables' field numbers,
// and the nodes they create. Models and sky boxes need GL: Reader3DDrawTest.
#include <cmath>
#include <functional>

#include "2d/Camera.h"
#include "2d/CameraBackgroundBrush.h"
#include "3d/Animation3D.h"
#include "3d/Light.h"
#include "3d/Sprite3D.h"
#include "LayoutTestSupport.h"
#include "ModelBundleWriter.h"
#include "Reader3DTestSupport.h"
#include "editor-support/atelier/ComExtensionData.h"
#include "editor-support/atelier/readers/GameNode3DReader.h"
#include "editor-support/atelier/readers/Light3DReader.h"
#include "editor-support/atelier/readers/Node3DReader.h"
#include "editor-support/atelier/readers/Particle3DReader.h"
#include "editor-support/atelier/readers/Sprite3DReader.h"
#include "editor-support/atelier/readers/UserCameraReader.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw::test {
namespace editorsupport_reader3_d_test {

namespace {

using atelier::GameNode3DReader;
using atelier::Light3DReader;
using atelier::Node3DReader;
using atelier::Particle3DReader;
using atelier::Sprite3DReader;
using atelier::UserCameraReader;

// The raw field of a table by its number, as the format numbers them.
template <class T>
T fieldOf(const flatbuffers::Table* table, int field, T absent)
{
    // A vtable begins with two 16-bit sizes, so field 0 has its slot at byte 4 and each further
    // field 2 bytes later: field 3 is at 4 + 2 * 3 = 10. A field missing from the table gives the
    // absent value, which is why callers pass one that the expected result cannot equal.
    return table->GetField<T>(static_cast<flatbuffers::voffset_t>(4 + 2 * field), absent);
}
// A struct is stored inline in its table, so the pointer leads straight into the table's data. It
// is null when the field is absent.
template <class T>
const T* structOf(const flatbuffers::Table* table, int field)
{
    return table->GetStruct<const T*>(static_cast<flatbuffers::voffset_t>(4 + 2 * field));
}
// Follows the stored offset to another table and gives null when the field is absent. The result
// is untyped, so callers cast it to reach named members.
const flatbuffers::Table* tableOf(const flatbuffers::Table* table, int field)
{
    return table->GetPointer<const flatbuffers::Table*>(static_cast<flatbuffers::voffset_t>(4 + 2 * field));
}

// Gives null for a missing component as well as for one of another type.
atelier::ComExtensionData* extensionOf(Node* node)
{
    return dynamic_cast<atelier::ComExtensionData*>(node->getComponent("ComExtensionData"));
}

class Reader3DTest : public LayoutTest {
protected:
    void TearDown() override
    {
        // No scene's sky box outlives the test.
        XmlBuilt(GameNode3DReader::getInstance(), "<O/>").create();
        // The animation cache is shared by the whole process; destroying it keeps an animation
        // loaded from one test's files from being found by the next test.
        Animation3DCache::destroyInstance();
        LayoutTest::TearDown();
    }
};

// Reads by number and not through the named accessors, because reordering the fields would change
// both the writer and the accessors together and go unnoticed, while existing files would no
// longer be read correctly.
TEST_F(Reader3DTest, TablesKeepTheirFieldNumbers)
{
    XmlBuilt light(Light3DReader::getInstance(), R"(<O Type="SPOT" Flag="LIGHT2" Intensity="0.5" Range="7"
        OuterAngle="40" Enable="True" CameraFlagMode="6"><Position3D X="1" Y="2" Z="3"/><Rotation3D Y="90"/></O>)");
    const flatbuffers::Table* t = light.raw();
    // FlatBuffers stores a bool as one byte, hence uint8_t.
    EXPECT_TRUE(fieldOf<uint8_t>(t, 1, 0));
    EXPECT_EQ(fieldOf<int32_t>(t, 2, -1), 2);
    // LIGHT2 is stored as a bit, 1 << 2 = 4, and not as the number 2.
    EXPECT_EQ(fieldOf<int32_t>(t, 3, -1), 4);
    EXPECT_EQ(fieldOf<float>(t, 4, -1), 0.5f);
    EXPECT_EQ(fieldOf<float>(t, 5, -1), 7.0f);
    EXPECT_EQ(fieldOf<float>(t, 6, -1), 40.0f);
    // Field 0 leads from the light to its 3D placement table, and field 0 of that table leads on
    // to the common node options.
    const flatbuffers::Table* node3D = tableOf(t, 0);
    ASSERT_NE(node3D, nullptr);
    ASSERT_NE(tableOf(node3D, 0), nullptr);
    const auto* position = structOf<atelier::Vec3Struct>(node3D, 1);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->z(), 3.0f);
    EXPECT_EQ(structOf<atelier::Vec3Struct>(node3D, 2)->y(), 90.0f);
    // CameraFlagMode belongs to the placement table, not to the light's own fields.
    EXPECT_EQ(fieldOf<int32_t>(node3D, 4, -1), 6);

    XmlBuilt camera(UserCameraReader::getInstance(), R"(<O Fov="45" CameraFlagData="8" SkyBoxEnabled="True">
        <ClipPlane X="2" Y="300"/><BackImage Path="back.png"/></O>)");
    t = camera.raw();
    EXPECT_EQ(fieldOf<float>(t, 1, -1), 45.0f);
    // X of ClipPlane is the near distance and Y the far one.
    EXPECT_EQ(fieldOf<float>(t, 2, -1), 2.0f);
    EXPECT_EQ(fieldOf<float>(t, 3, -1), 300.0f);
    EXPECT_EQ(fieldOf<int32_t>(t, 4, -1), 8);
    EXPECT_TRUE(fieldOf<uint8_t>(t, 5, 0));
    EXPECT_EQ(reinterpret_cast<const atelier::ResourceRefTable*>(tableOf(t, 11))->path()->str(), "back.png");

    XmlBuilt scene(GameNode3DReader::getInstance(), R"(<O Name="world" UserData="u" FrameEvent="e"
        UseDefaultLight="True"><LeftImage Path="left.png"/></O>)");
    t = scene.raw();
    // Slot 4 is field 0, the scene's name.
    EXPECT_EQ(t->GetPointer<const flatbuffers::String*>(4)->str(), "world");
    EXPECT_EQ(fieldOf<int32_t>(t, 1, -1), 1);
    EXPECT_EQ(reinterpret_cast<const atelier::ResourceRefTable*>(tableOf(t, 3))->path()->str(), "left.png");
    // Field 9 has its slot at byte 22 and field 10 at byte 24.
    EXPECT_EQ(t->GetPointer<const flatbuffers::String*>(4 + 2 * 9)->str(), "e");
    EXPECT_EQ(t->GetPointer<const flatbuffers::String*>(4 + 2 * 10)->str(), "u");
    EXPECT_TRUE(fieldOf<uint8_t>(t, 11, 0));

    XmlBuilt model(Sprite3DReader::getInstance(), R"(<O RunAction3D="True" IsFlipped="True" LightFlag="LIGHT1">
        <FileData Path="m.obj" Type="Normal"/></O>)");
    t = model.raw();
    EXPECT_EQ(reinterpret_cast<const atelier::ResourceRefTable*>(tableOf(t, 1))->path()->str(), "m.obj");
    EXPECT_TRUE(fieldOf<uint8_t>(t, 2, 0));
    EXPECT_TRUE(fieldOf<uint8_t>(t, 3, 0));
    // LIGHT1 gives 1 << 1 = 2.
    EXPECT_EQ(fieldOf<int32_t>(t, 4, -1), 2);
}

TEST_F(Reader3DTest, A3DObjectIsPlacedInThreeAxesAndItsCommonOptionsFollow)
{
    // The object carries both the 3D placement and the 2D attributes, so the checks can tell which
    // of the two the reader takes.
    XmlBuilt options(Node3DReader::getInstance(),
                     R"(<O Name="n3" Tag="7" Alpha="128" VisibleForFrame="False" UserData="hp" ZOrder="5"
                          RotationSkewX="30" CameraFlagMode="2">
                          <Position3D X="1" Y="2" Z="3"/><Rotation3D X="10" Y="20" Z="30"/>
                          <Scale3D X="2" Y="3" Z="4"/><Position X="50" Y="60"/><CColor R="10" G="20" B="30"/></O>)");
    Node* node = options.create();
    ASSERT_NE(node, nullptr);
    // Position3D decides, although Position gives X 50 and Y 60.
    EXPECT_EQ(node->getPosition3D(), Vec3(1, 2, 3));
    EXPECT_EQ(node->getRotation3D(), Vec3(10, 20, 30));
    EXPECT_EQ(node->getScaleX(), 2.0f);
    EXPECT_EQ(node->getScaleY(), 3.0f);
    EXPECT_EQ(node->getScaleZ(), 4.0f);
    EXPECT_EQ(node->getCameraMask(), 2);
    EXPECT_EQ(node->getName(), "n3");
    EXPECT_EQ(node->getTag(), 7);
    EXPECT_EQ(node->getOpacity(), 128);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(extensionOf(node)->getCustomProperty(), "hp");
    // What a 3D object does not read: 2D position, Z order, skew; the anchor
    // and size are zero.
    EXPECT_EQ(node->getLocalZOrder(), 0);
    // The skew of 30 is already missing from the table, so it is dropped while writing and not
    // only when the options are applied.
    EXPECT_EQ(options.table<atelier::Node3DOptionsTable>()->node_options()->rotation_skew()->x(), 0.0f);
    EXPECT_EQ(node->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(node->getContentSize(), Size(0, 0));
}

// The 3D scale and the common scale have different defaults, 0 and 1. The node ends up with the 3D
// one, so an object without Scale3D is shrunk to nothing.
TEST_F(Reader3DTest, WhatA3DObjectLeavesOutIsWrittenAsZero)
{
    XmlBuilt options(Node3DReader::getInstance(), "<O/>");
    const auto* table = options.table<atelier::Node3DOptionsTable>();
    ASSERT_NE(table->scale(), nullptr);
    EXPECT_EQ(table->scale()->x(), 0.0f);
    EXPECT_EQ(table->node_options()->scale()->x(), 1.0f);
    EXPECT_EQ(table->camera_mask(), 0);
    Node* node = options.create();
    EXPECT_EQ(node->getScaleX(), 0.0f);
    EXPECT_EQ(node->getScaleZ(), 0.0f);
    EXPECT_EQ(node->getPosition3D(), Vec3(0, 0, 0));
}

TEST_F(Reader3DTest, NoCameraFlagModeGivesCameraMaskZeroDownTheSubtree)
{
    Node* node = Node::create();
    Node* child = Node::create();
    Node* grandChild = Node::create();
    node->addChild(child);
    child->addChild(grandChild);
    // Gives the whole subtree mask 4 first, so the zeros below show that applying the options
    // reaches the child and the grandchild too.
    node->setCameraMask(4, true);
    XmlBuilt(Node3DReader::getInstance(), "<O/>").applied(node);
    EXPECT_EQ(node->getCameraMask(), 0);
    EXPECT_EQ(child->getCameraMask(), 0);
    EXPECT_EQ(grandChild->getCameraMask(), 0);
}

// LIGHTn becomes 1 << n for n from 0 to 12, so LIGHT12 is 4096. LIGHT13, a leading zero and
// lower-case letters do not match a name and give 0. In the row with two FileData elements the
// unknown "Sheet" leaves the 1 that "Normal" set before it.
TEST_F(Reader3DTest, ModelOptionsReadTheEditorsNames)
{
    const struct {
        const char* xml;
        int32_t lightFlag;
        int32_t type;
    } cases[] = {
        {"<O/>", 0, 0},
        {R"(<O LightFlag="LIGHT0"><FileData Path="a.obj" Type="Normal"/></O>)", 1, 1},
        {R"(<O LightFlag="LIGHT12"><FileData Path="a.obj" Type="Default"/></O>)", 4096, 0},
        {R"(<O LightFlag="LIGHT13"><FileData Type="Normal"/><FileData Type="Sheet"/></O>)", 0, 1},
        {R"(<O LightFlag="LIGHT3" Other="x"><FileData Type="Sheet" Plist="s.plist"/></O>)", 8, 0},
        {R"(<O LightFlag="LIGHT03"/>)", 0, 0},
        {R"(<O LightFlag="light3"/>)", 0, 0},
    };
    for (const auto& c : cases) {
        XmlBuilt options(Sprite3DReader::getInstance(), c.xml);
        const auto* table = options.table<atelier::Sprite3DOptionsTable>();
        EXPECT_EQ(table->light_flag(), c.lightFlag) << c.xml;
        EXPECT_EQ(table->file_data()->resource_type(), c.type) << c.xml;
        // A model's Plist attribute is not carried over: the string is present in the table but
        // empty, even in the row that names one.
        EXPECT_EQ(table->file_data()->plist_file()->str(), "") << c.xml;
    }
}

TEST_F(Reader3DTest, AModelWithoutItsFileIsAnEmptyModelWithItsOptions)
{
    XmlBuilt options(Sprite3DReader::getInstance(),
                     R"(<O Name="m" RunAction3D="True" Alpha="100"><CColor R="1" G="2" B="3"/>
                          <Position3D X="5" Y="6" Z="7"/><FileData Path="missing.obj" Type="Normal"/></O>)");
    auto* sprite = options.create<Sprite3D>();
    ASSERT_NE(sprite, nullptr);
    // A missing file does not fail the creation. The sprite has no mesh, runs no action although
    // RunAction3D is set, and still takes its name, place and colour.
    EXPECT_EQ(sprite->getMeshCount(), 0);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0);
    EXPECT_EQ(sprite->getName(), "m");
    EXPECT_EQ(sprite->getPosition3D(), Vec3(5, 6, 7));
    EXPECT_EQ(sprite->getOpacity(), 100);
    EXPECT_EQ(sprite->getColor(), Color3B(1, 2, 3));
}

TEST_F(Reader3DTest, AModelPlaysItsFilesAnimationForeverOnlyWhenAsked)
{
    F3bWriter writer(0, 7);
    // One track with a single key is enough to give the file an animation that can be played.
    writer.addAnimations({BundleAnimation{"walk", 2.0f, {BundleTrack{"hip", {BundleKey{}}}}}});
    writeFile("walk.f3b", writer.build());
    writeFile("still.obj", std::string("v 0 0 0\n"));
    // An action runs only if it is asked for and the file has an animation. The other rows each
    // lack something: the request, an animation in the file, or the file itself.
    const struct {
        const char* xml;
        ssize_t actions;
    } cases[] = {
        {R"(<O RunAction3D="True"><FileData Path="walk.f3b"/></O>)", 1},
        {R"(<O><FileData Path="walk.f3b"/></O>)", 0},
        {R"(<O RunAction3D="True"><FileData Path="still.obj"/></O>)", 0},
        {R"(<O RunAction3D="True"><FileData Path="gone.f3b"/></O>)", 0},
    };
    for (const auto& c : cases) {
        auto* sprite = XmlBuilt(Sprite3DReader::getInstance(), c.xml).create<Sprite3D>();
        ASSERT_NE(sprite, nullptr) << c.xml;
        EXPECT_EQ(sprite->getNumberOfRunningActions(), c.actions) << c.xml;
        // The action manager would keep the model and its animation alive.
        sprite->stopAllActions();
    }
}

// The stored flag is used as the mask but never goes below 1: no flag gives 1, and LIGHT5 gives 1
// << 5 = 32.
TEST_F(Reader3DTest, AModelsLightMaskIsItsFlagRaisedToOne)
{
    const struct {
        const char* flag;
        uint32_t mask;
    } cases[] = {{"", 1}, {"LIGHT0", 1}, {"LIGHT5", 32}, {"LIGHT12", 4096}};
    for (const auto& c : cases) {
        XmlBuilt options(Sprite3DReader::getInstance(), std::string("<O LightFlag=\"") + c.flag + "\"/>");
        EXPECT_EQ(options.create<Sprite3D>()->getLightMask(), c.mask) << c.flag;
    }
    // A table from elsewhere may hold a negative flag.
    flatbuffers::FlatBufferBuilder b;
    // The names in the XML give 0 or a single positive bit, so a negative flag has to be put into
    // a table built by hand.
    auto nodeOptions =
        atelier::NodeReader::writeNodeOptions(&b, atelier::NodeOptionValues{}, atelier::LayoutComponentOptionValues{});
    auto node3D = atelier::CreateNode3DOptionsTable(b, nodeOptions);
    auto file = atelier::CreateResourceRefTableDirect(b, "", "", 0);
    b.Finish(atelier::CreateSprite3DOptionsTable(b, node3D, file, false, false, -4));
    Sprite3D* sprite = Sprite3D::create();
    // A preset of 77 shows that the 1 below was written by the reader and is not left over from
    // creation.
    sprite->setLightMask(77);
    Sprite3DReader::getInstance()->applyBinaryOptions(sprite,
                                                      flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer()));
    // Taken as unsigned, -4 would be 4294967292 and would pass as a large mask, so the lower limit
    // has to be applied while the flag is still signed.
    EXPECT_EQ(sprite->getLightMask(), 1u);
}

// The reader returns a plain node that carries the placement, with the light as its single child,
// so the light's own values have to be looked up one level down.
TEST_F(Reader3DTest, LightsAreWhiteChildrenOfTheirTypeUnderAPlacedNode)
{
    const struct {
        const char* xml;
        LightType type;
        std::function<void(BaseLight*)> check;
    } cases[] = {
        {"<O/>", LightType::DIRECTIONAL,
         [](BaseLight* l) {
             // With no attributes at all the light is directional, enabled, of intensity 1 and
             // without a flag.
             EXPECT_TRUE(l->isEnabled());
             EXPECT_EQ(l->getIntensity(), 1.0f);
             EXPECT_EQ(l->getLightFlag(), 0u);
         }},
        {R"(<O Type="POINT" Range="12" Intensity="0.25" Enable="False" Flag="LIGHT4"/>)", LightType::POINT,
         [](BaseLight* l) {
             EXPECT_EQ(static_cast<PointLight*>(l)->getRange(), 12.0f);
             EXPECT_EQ(l->getIntensity(), 0.25f);
             EXPECT_FALSE(l->isEnabled());
             // LIGHT4 gives 1 << 4 = 16.
             EXPECT_EQ(l->getLightFlag(), 16u);
         }},
        {R"(<O Type="SPOT"/>)", LightType::SPOT,
         [](BaseLight* l) {
             auto* spot = static_cast<SpotLight*>(l);
             EXPECT_NEAR(spot->getOuterAngle(), 0.2618f, 1e-4f);
             // The outer angle defaults to 30 degrees, is halved and then turned into radians: 30
             // * 0.5 * 0.017453292 is about 0.2618. The exact comparison holds only while the
             // reader multiplies in a way that rounds to the same float.
             EXPECT_EQ(spot->getOuterAngle(), 30.0f * 0.5f * 0.017453292f);
             EXPECT_EQ(spot->getInnerAngle(), 0.0f);
             EXPECT_EQ(spot->getRange(), 5.0f);
         }},
        {R"(<O Type="AMBIENT" Enable="true"/>)", LightType::AMBIENT,
         [](BaseLight* l) { EXPECT_FALSE(l->isEnabled()); }},
        // An unknown name keeps the type read so far.
        {R"(<O Type="POINT" Type2="x"/>)", LightType::POINT, [](BaseLight*) {}},
        {R"(<O Type="LASER"/>)", LightType::DIRECTIONAL, [](BaseLight*) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        Node* node = XmlBuilt(Light3DReader::getInstance(), c.xml).create();
        ASSERT_NE(node, nullptr);
        // The returned node itself must not be a light.
        EXPECT_EQ(dynamic_cast<BaseLight*>(node), nullptr);
        ASSERT_EQ(node->getChildrenCount(), 1);
        auto* light = dynamic_cast<BaseLight*>(node->getChildren().at(0));
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->getLightType(), c.type);
        EXPECT_EQ(light->getDisplayedColor(), Color3B(255, 255, 255));
        c.check(light);
    }
}

// The table gives type 9, which matches none of the light types. Verification accepts it, because
// it checks the structure and not this value, and creation then leaves out the light child but
// still places the node.
TEST_F(Reader3DTest, ALightOfAnUnknownTypeGivesThePlacedNodeAlone)
{
    flatbuffers::FlatBufferBuilder b;
    // The common options repeat the placement's X and Y, as the readers write them.
    atelier::NodeOptionValues common;
    common.position = atelier::PointStruct(4, 0);
    auto nodeOptions = atelier::NodeReader::writeNodeOptions(&b, common, atelier::LayoutComponentOptionValues{});
    atelier::Vec3Struct position(4, 0, 0);
    auto node3D = atelier::CreateNode3DOptionsTable(b, nodeOptions, &position);
    b.Finish(atelier::CreateLight3DOptionsTable(b, node3D, true, 9));
    const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer());
    flatbuffers::Verifier verifier(b.GetBufferPointer(), b.GetSize());
    ASSERT_TRUE(Light3DReader::getInstance()->verifyBinaryOptions(verifier, table));
    Node* node = Light3DReader::getInstance()->createNodeFromBinaryOptions(table);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getChildrenCount(), 0);
    // The placement arrives even though no light was made.
    EXPECT_EQ(node->getPosition3D(), Vec3(4, 0, 0));
}

TEST_F(Reader3DTest, AnEffectWithoutItsScriptIsCreatedEmptyAndRunning)
{
    XmlBuilt options(Particle3DReader::getInstance(),
                     R"(<O Name="fx"><Position3D X="1" Y="2" Z="3"/><FileData Path="none.pu" Type="Normal"/></O>)");
    // The type stays stored as 1 whether or not the script can be found, since writing the table
    // does not depend on the file.
    EXPECT_EQ(options.table<atelier::Particle3DOptionsTable>()->file_data()->resource_type(), 1);
    auto* effect = options.create<PAParticleSystem3D>();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getName(), "fx");
    EXPECT_EQ(effect->getPosition3D(), Vec3(1, 2, 3));
    // An effect with nothing in it is started all the same, so its state is the same as that of a
    // loaded one.
    EXPECT_EQ(effect->getState(), static_cast<int>(ParticleSystem3D::State::RUNNING));
}

TEST_F(Reader3DTest, AnEffectIsBuiltFromItsScriptAndRunsAtOnce)
{
    // The script goes into a subfolder, which has to exist before the file is written.
    std::filesystem::create_directories(full("fx"));
    // A small script: one system holding one empty technique, which accounts for the single child
    // expected below.
    writeFile("fx/spark.pu", std::string("system spark\n{\n technique t\n {\n }\n}\n"));
    auto* effect = XmlBuilt(Particle3DReader::getInstance(), R"(<O><FileData Path="fx/spark.pu"/></O>)")
                       .create<PAParticleSystem3D>();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getChildrenCount(), 1);
    EXPECT_EQ(effect->getState(), static_cast<int>(ParticleSystem3D::State::RUNNING));
}

TEST_F(Reader3DTest, AFolderIsNeitherAModelNorAScript)
{
    // The file lookup reports folders as existing; reading one as a script
    // would walk the whole tree above it for materials.
    std::filesystem::create_directories(full("fx.pu"));
    std::filesystem::create_directories(full("m.obj"));
    // The folder is named through the search paths, by its full path, and as the root of the file
    // system, so the test for a folder has to hold for relative and absolute paths alike.
    for (const std::string& path : {std::string("fx.pu"), full("fx.pu"), std::string("/")}) {
        auto* effect = XmlBuilt(Particle3DReader::getInstance(), "<O><FileData Path=\"" + path + "\"/></O>")
                           .create<PAParticleSystem3D>();
        ASSERT_NE(effect, nullptr) << path;
        // No child means that nothing was read as a script; the effect still exists.
        EXPECT_EQ(effect->getChildrenCount(), 0) << path;
    }
    auto* model = XmlBuilt(Sprite3DReader::getInstance(), R"(<O RunAction3D="True"><FileData Path="m.obj"/></O>)")
                      .create<Sprite3D>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getMeshCount(), 0);
    EXPECT_EQ(model->getNumberOfRunningActions(), 0);
}

// DEFAULT is 1 and USERn is 1 << n, so USER2 gives 4 and USER4 gives 16. A CameraFlagData other
// than 0 wins over the name in either attribute order: USER1 with 8 gives 8 and not 2. A
// CameraFlagData of 0 counts as not given, so USER3 keeps its 8. Without ClipPlane the distances
// are 1 and 1000, but inside a ClipPlane element a missing X or Y is 0.
TEST_F(Reader3DTest, CameraFlagsAndClipPlanesReadTheEditorsWay)
{
    const struct {
        const char* xml;
        unsigned short flag;
        float nearPlane;
        float farPlane;
    } cases[] = {
        {"<O/>", 0, 1, 1000},
        {R"(<O UserCameraFlagMode="USER2"><ClipPlane X="2" Y="300"/></O>)", 4, 2, 300},
        {R"(<O UserCameraFlagMode="DEFAULT"><ClipPlane/></O>)", 1, 0, 0},
        {R"(<O UserCameraFlagMode="USER4"><ClipPlane Y="50"/></O>)", 16, 0, 50},
        {R"(<O UserCameraFlagMode="USER1" CameraFlagData="8"/>)", 8, 1, 1000},
        {R"(<O CameraFlagData="8" UserCameraFlagMode="USER1"/>)", 8, 1, 1000},
        {R"(<O CameraFlagData="0" UserCameraFlagMode="USER3"/>)", 8, 1, 1000},
        {R"(<O UserCameraFlagMode="USER3" CameraFlagData="0"/>)", 8, 1, 1000},
        {R"(<O UserCameraFlagMode="USER9"/>)", 0, 1, 1000},
        {R"(<O UserCameraFlagMode="user1"/>)", 0, 1, 1000},
    };
    for (const auto& c : cases) {
        auto* camera = XmlBuilt(UserCameraReader::getInstance(), c.xml).create<Camera>();
        ASSERT_NE(camera, nullptr) << c.xml;
        EXPECT_EQ(camera->getType(), Camera::Type::PERSPECTIVE) << c.xml;
        EXPECT_EQ(camera->getCameraFlag(), c.flag) << c.xml;
        EXPECT_EQ(camera->getNearPlane(), c.nearPlane) << c.xml;
        EXPECT_EQ(camera->getFarPlane(), c.farPlane) << c.xml;
    }
}

TEST_F(Reader3DTest, ASkyBoxIsWrittenEnabledOnlyWhenEnabledAndValid)
{
    // SkyBoxValid counts as true when it is left out, so SkyBoxEnabled alone is enough. Once
    // given, it must be exactly "True": the lower-case "true" switches the sky box off.
    // SkyBoxValid without SkyBoxEnabled enables nothing.
    const struct {
        const char* attributes;
        bool enabled;
    } cases[] = {
        {"", false},
        {R"(SkyBoxEnabled="True")", true},
        {R"(SkyBoxEnabled="True" SkyBoxValid="True")", true},
        {R"(SkyBoxEnabled="True" SkyBoxValid="False")", false},
        {R"(SkyBoxValid="true" SkyBoxEnabled="True")", false},
        {R"(SkyBoxValid="True")", false},
    };
    // Both readers are held to the same table of cases, so a change to the rule in one has to be
    // made in the other.
    for (const auto& c : cases) {
        const std::string xml = std::string("<O ") + c.attributes + "/>";
        EXPECT_EQ(
            XmlBuilt(UserCameraReader::getInstance(), xml).table<atelier::UserCameraOptionsTable>()->skybox_enabled(),
            c.enabled)
            << xml;
        EXPECT_EQ(
            XmlBuilt(GameNode3DReader::getInstance(), xml).table<atelier::GameNode3DOptionsTable>()->skybox_enabled(),
            c.enabled)
            << xml;
    }
}

TEST_F(Reader3DTest, ACameraWithoutAnySkyBoxKeepsItsBackground)
{
    Camera* camera = Camera::createPerspective(60, 1, 1, 100);
    // Whatever brush the camera starts with is remembered, so the last check compares with that
    // and assumes no particular default.
    CameraBackgroundBrush* before = camera->getBackgroundBrush();
    // The scene names one of six pictures, which is not enough for a sky box, so no scene brush is
    // set for cameras to fall back to.
    XmlBuilt(GameNode3DReader::getInstance(), R"(<O SkyBoxEnabled="True"><LeftImage Path="x.png"/></O>)").create();
    EXPECT_EQ(GameNode3DReader::getSceneSkyBoxBrush(), nullptr);
    // The camera asks for a sky box but names no pictures, and the scene has none to lend, so its
    // background must stay as it was.
    XmlBuilt(UserCameraReader::getInstance(), R"(<O SkyBoxEnabled="True"/>)").applied(camera);
    EXPECT_EQ(camera->getBackgroundBrush(), before);
}

TEST_F(Reader3DTest, ASceneRootIsNamedAndItsExtensionDataReplaced)
{
    Node* root = Node::create();
    // The old component gets both a text and an action tag, so that anything carried over from it
    // would show.
    auto* old = atelier::ComExtensionData::create();
    old->setCustomProperty("old");
    old->setActionTag(5);
    root->addComponent(old);
    XmlBuilt(GameNode3DReader::getInstance(), R"(<O Name="world" UserData="weather=rain" Tag="3"/>)").applied(root);
    EXPECT_EQ(root->getName(), "world");
    ASSERT_NE(extensionOf(root), nullptr);
    EXPECT_NE(extensionOf(root), old);
    EXPECT_EQ(extensionOf(root)->getCustomProperty(), "weather=rain");
    // The scene's options hold no action tag, so the new component has 0; a 5 here would mean that
    // the old component had been updated in place.
    EXPECT_EQ(extensionOf(root)->getActionTag(), 0);
    // Tag="3" is not read for a scene root. The unary plus turns the constant into a temporary
    // value, which EXPECT_EQ can bind by reference without needing a separate definition of the
    // constant.
    EXPECT_EQ(root->getTag(), +Node::INVALID_TAG);
}

TEST_F(Reader3DTest, ALayoutOf3DObjectsBuildsThroughTheLoader)
{
    // Each entry is a class name, the XML of its options and its children, so one layout takes all
    // six 3D readers and the plain node reader through the loader.
    const std::vector<uint8_t> bytes = writeXmlLayout(
        {"GameNode3D",
         R"(<O Name="world"/>)",
         {{"UserCamera", R"(<O Name="eye" UserCameraFlagMode="USER1"><Position3D Z="10"/></O>)", {}},
          {"Light3D", R"(<O Name="sun" Type="AMBIENT"/>)", {}},
          {"Sprite3D", R"(<O Name="model"><FileData Path="none.obj"/></O>)", {}},
          {"Particle3D", R"(<O Name="fx"/>)", {}},
          {"Node3D", R"(<O Name="pivot" CameraFlagMode="2"/>)", {{"Node", R"(<O Name="leaf"/>)", {}}}}}});
    Node* root = load(bytes);
    ASSERT_NE(root, nullptr);
    // The parentheses after "sun" hold the light itself, an unnamed child of the placed node.
    // "model" and "fx" have no children, since neither has a file to load.
    EXPECT_EQ(shape(root), "world(eye,sun(),model,fx,pivot(leaf))");
    EXPECT_NE(dynamic_cast<Camera*>(root->getChildByName("eye")), nullptr);
    EXPECT_EQ(root->getChildByName("eye")->getPosition3D(), Vec3(0, 0, 10));
    EXPECT_NE(dynamic_cast<Sprite3D*>(root->getChildByName("model")), nullptr);
    EXPECT_NE(dynamic_cast<PAParticleSystem3D*>(root->getChildByName("fx")), nullptr);
    EXPECT_EQ(root->getChildByName("pivot")->getCameraMask(), 2);
}

TEST_F(Reader3DTest, ALayoutWhose3DOptionsLackAlwaysWrittenMembersIsRefused)
{
    flatbuffers::FlatBufferBuilder b;
    // A model whose table has no placement and no file: only its light flag.
    const auto start = b.StartTable();
    // The default passed as the last argument is 0, so the value 2 differs from it and is really
    // stored, which makes this the table's only field.
    b.AddElement<int32_t>(atelier::Sprite3DOptionsTable::VT_LIGHT_FLAG, 2, 0);
    const flatbuffers::Offset<flatbuffers::Table> options(b.EndTable(start));
    std::vector<flatbuffers::Offset<atelier::NodeTreeTable>> none;
    // Apart from the options, the tree is well formed, so a refusal can only come from the model's
    // own table.
    auto tree = atelier::CreateNodeTreeTableDirect(
        b, "Sprite3D", &none,
        atelier::CreateOptionsWrapperTable(b, flatbuffers::Offset<atelier::OptionsDataTable>(options.o)), "");
    std::vector<flatbuffers::Offset<flatbuffers::String>> sheets;
    std::vector<flatbuffers::Offset<atelier::AnimationInfoTable>> animations;
    // The one empty list serves for both string vectors.
    b.Finish(atelier::CreateLayoutRootTableDirect(b, "2.3.2.3", &sheets, &sheets, tree, 0, &animations));
    // The missing members make the loader refuse the whole layout and return null, where a missing
    // model file would still have given an empty model.
    EXPECT_EQ(load(std::vector<uint8_t>(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize())), nullptr);
}

} // namespace
} // namespace editorsupport_reader3_d_test

} // namespace fw::test
