// The 3D readers on a real GL view: a model loaded from its file and drawn,
// and the 3D scene's sky box, which cameras built in later frames still take
// and which draws behind them.
#include <fstream>
#include <string>
#include <vector>

#include "2d/Camera.h"
#include "2d/CameraBackgroundBrush.h"
#include "3d/Mesh.h"
#include "3d/Sprite3D.h"
#include "FreshProcess.h"
#include "Reader3DTestSupport.h"
#include "UiDrawTestSupport.h"
#include "editor-support/atelier/readers/GameNode3DReader.h"
#include "editor-support/atelier/readers/Sprite3DReader.h"
#include "editor-support/atelier/readers/UserCameraReader.h"
#include "platform/FileUtils.h"
#include "renderer/Material.h"

namespace fw::test {
namespace editorsupport_reader3_d_draw_test {

namespace {

using atelier::GameNode3DReader;
using atelier::Sprite3DReader;
using atelier::UserCameraReader;

// A square of side 2 around the origin, facing +z.
const char* const kSquareObj = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3 4\n";

class Reader3DDrawTest : public UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        // Names in layouts are relative to the game's folders.
        savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(folder.path(), true);
    }
    void TearDown() override
    {
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        FileUtils::getInstance()->purgeCachedEntries();
        // No scene's sky box outlives the GL context.
        XmlBuilt(GameNode3DReader::getInstance(), "<O/>").create();
        UiSceneTest::TearDown();
    }

    // The six face elements, each naming a picture of the folder (one name
    // left out when `missing` is set).
    std::string faces(const char* missing = "")
    {
        std::string xml;
        for (const char* face : {"Left", "Right", "Up", "Down", "Forward", "Back"}) {
            folder.png(std::string(face) + ".png", 4, 4, Color4B(255, 0, 0, 255));
            if (std::string(face) != missing) {
                xml += std::string("<") + face + "Image Path=\"" + face + ".png\"/>";
            }
        }
        return xml;
    }

    ScratchFolder folder;
    std::vector<std::string> savedSearchPaths;
};

TEST(Reader3DDraw, AModelIsLoadedFromItsFileAndDrawn)
{
    EXPECT_EQ(runInFreshProcess("Reader3DDrawTest.DISABLED_ModelDrawn"), 0);
}

TEST_F(Reader3DDrawTest, DISABLED_ModelDrawn)
{
    const std::string model = "square.obj";
    std::ofstream(folder.path() + "/" + model) << kSquareObj;
    XmlBuilt options(Sprite3DReader::getInstance(), "<O Name=\"m\" IsFlipped=\"True\" CameraFlagMode=\"1\"><Position3D "
                                                    "X=\"32\" Y=\"32\"/><Scale3D X=\"20\" Y=\"20\" "
                                                    "Z=\"1\"/><CColor R=\"0\" G=\"255\" B=\"0\"/><FileData Path=\"" +
                                                        model + "\" Type=\"Normal\"/></O>");
    auto* sprite = options.create<Sprite3D>();
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->getMeshCount(), 1);
    // Flipped: its front faces are culled.
    RenderState::StateBlock* state = sprite->getMesh()->getMaterial()->getStateBlock();
    EXPECT_TRUE(state->isCullFace());
    EXPECT_EQ(state->getCullFaceSide(), static_cast<GLenum>(GL_FRONT));
    sprite->setCullFaceEnabled(false);
    scene->addChild(sprite);
    frames();
    EXPECT_TRUE(about(at(32, 32), Pixel{0, 255, 0, 255})) << str(at(32, 32));
    EXPECT_EQ(at(4, 4), kBlack) << "outside the model: " << str(at(4, 4));
}

TEST(Reader3DDraw, ASceneSkyBoxOutlivesTheFrameThatReadItAndCamerasFallBackToIt)
{
    EXPECT_EQ(runInFreshProcess("Reader3DDrawTest.DISABLED_SceneSkyBox"), 0);
}

TEST_F(Reader3DDrawTest, DISABLED_SceneSkyBox)
{
    XmlBuilt(GameNode3DReader::getInstance(), "<O SkyBoxEnabled=\"True\">" + faces() + "</O>").create();
    CameraBackgroundSkyBoxBrush* sceneBrush = GameNode3DReader::getSceneSkyBoxBrush();
    ASSERT_NE(sceneBrush, nullptr);
    // The frame ends: only what is retained is left.
    drainPool();
    frames();
    EXPECT_EQ(sceneBrush->getReferenceCount(), 1u);

    auto* plain = XmlBuilt(UserCameraReader::getInstance(), "<O/>").create<Camera>();
    auto* lacking = XmlBuilt(UserCameraReader::getInstance(), "<O SkyBoxEnabled=\"True\">" + faces("Forward") + "</O>")
                        .create<Camera>();
    auto* own = XmlBuilt(UserCameraReader::getInstance(),
                         "<O SkyBoxEnabled=\"True\" UserCameraFlagMode=\"USER1\">" + faces() + "</O>")
                    .create<Camera>();
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(lacking, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(plain->getBackgroundBrush(), sceneBrush);
    EXPECT_EQ(lacking->getBackgroundBrush(), sceneBrush);
    EXPECT_NE(own->getBackgroundBrush(), sceneBrush);
    EXPECT_EQ(own->getBackgroundBrush()->getBrushType(), CameraBackgroundBrush::BrushType::SKYBOX);

    // A scene without a sky box lets the earlier one go; the cameras keep it.
    XmlBuilt(GameNode3DReader::getInstance(), "<O/>").create();
    EXPECT_EQ(GameNode3DReader::getSceneSkyBoxBrush(), nullptr);
    EXPECT_EQ(plain->getBackgroundBrush(), sceneBrush);

    // The camera's own sky box draws behind its pass.
    own->setDepth(1);
    scene->addChild(own);
    frames();
    EXPECT_TRUE(about(at(32, 32), Pixel{255, 0, 0, 255})) << str(at(32, 32));
}

} // namespace
} // namespace editorsupport_reader3_d_draw_test

} // namespace fw::test
