// The sky box drawn by a scene's camera: it turns with the camera, ignores
// where the camera stands, and draws untextured until it has a cube map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "3d/Skybox.h"
#include "Scene3DTestSupport.h"
#include "base/Configuration.h"
#include "platform/Image.h"
#include "renderer/TextureCube.h"

namespace fw::test {
namespace {

// One colour per face, in the order +X, -X, +Y, -Y, +Z, -Z.
const Pixel kFaceColours[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                               {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};

// Writes six solid 2 by 2 PNGs and returns their paths in the order of kFaceColours, so paths[f]
// holds colour f. The names are fixed within the temp directory, so a later call overwrites the
// same files. A failed write is only recorded by EXPECT_TRUE, and its path is still returned.
std::vector<std::string> writeSkyFaces()
{
    std::vector<std::string> paths;
    for (int f = 0; f < 6; ++f) {
        std::vector<unsigned char> rgba;
        // Four pixels of four bytes give 16 bytes, which has to match the 2 by 2 size passed to
        // initWithRawData.
        for (int i = 0; i < 4; ++i) {
            for (int k = 0; k < 4; ++k) {
                rgba.push_back(static_cast<unsigned char>(kFaceColours[f][k]));
            }
        }
        Image image;
        EXPECT_TRUE(image.initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), 2, 2, 8));
        const std::string path = ::testing::TempDir() + "fw_skybox_face_" + std::to_string(f) + ".png";
        EXPECT_TRUE(image.saveToFile(path, false));
        paths.push_back(path);
    }
    return paths;
}

Skybox* skyWithFaces()
{
    const std::vector<std::string> f = writeSkyFaces();
    return Skybox::create(f[0], f[1], f[2], f[3], f[4], f[5]);
}

// Run with and without vertex-array objects.
class SkyboxTest : public Scene3DTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        Scene3DTest::SetUp();
        // A skip in the base SetUp does not return from this one, so it has to be checked before
        // the configuration is touched.
        if (IsSkipped()) {
            return;
        }
        if (GetParam()) {
            // Only the true parameter gathers GPU information here; the false one leaves the
            // configuration as the base SetUp left it.
            Configuration::getInstance()->gatherGPUInfo();
            if (!Configuration::getInstance()->supportsShareableVAO()) {
                GTEST_SKIP() << "this context has no vertex-array objects";
            }
        }
    }

    void TearDown() override
    {
        // Drops what a WithVAO run gathered, so that it cannot carry over into the next test.
        Configuration::destroyInstance();
        Scene3DTest::TearDown();
    }

    Pixel centre() { return pixel(kWidth / 2, kHeight / 2); }
};

TEST_P(SkyboxTest, TurnsWithTheCameraButNotWithItsPosition)
{
    Skybox* sky = skyWithFaces();
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(sky->getTexture(), nullptr);
    add(sky);
    struct Case {
        Vec3 position;
        Vec3 lookAt; // relative to the position
        int face;
    };
    // The face indexes kFaceColours: looking along -Z expects entry 5, along +X entry 0. Repeating
    // a direction from a distant position must give the same face.
    const Case cases[] = {
        {Vec3(0, 0, 0), Vec3(0, 0, -1), 5}, {Vec3(50, -20, 300), Vec3(0, 0, -1), 5},
        {Vec3(0, 0, 0), Vec3(-1, 0, 0), 1}, {Vec3(-40, 7, 9), Vec3(-1, 0, 0), 1},
        {Vec3(0, 0, 0), Vec3(1, 0, 0), 0},  {Vec3(0, 0, 0), Vec3(0, 0, 1), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "face " << c.face << " from " << c.position.x);
        camera->setPosition3D(c.position);
        // The target moves with the camera, so from (50, -20, 300) it is (50, -20, 299) and the
        // direction stays -Z.
        camera->lookAt(c.position + c.lookAt);
        renderFrame();
        EXPECT_EQ(centre(), kFaceColours[c.face]);
    }
}

TEST_P(SkyboxTest, DrawsUntexturedUntilItHasACubeMap)
{
    for (Skybox* sky : {Skybox::create(), Skybox::create("no/such/px.png", "b", "c", "d", "e", "f")}) {
        ASSERT_NE(sky, nullptr);
        EXPECT_EQ(sky->getTexture(), nullptr);
        add(sky);
        // The clear colour is not black, so a black centre shows that the sky was drawn over it
        // rather than left out.
        renderFrame(Color4F(0.2f, 0.4f, 0.6f, 1));
        EXPECT_EQ(centre(), (Pixel{0, 0, 0, 255}));

        const std::vector<std::string> f = writeSkyFaces();
        sky->setTexture(TextureCube::create(f[0], f[1], f[2], f[3], f[4], f[5]));
        renderFrame();
        EXPECT_EQ(centre(), kFaceColours[5]);
        // Takes this sky out of the scene, so the second round cannot read its pixels.
        sky->removeFromParent();
    }
}

TEST_P(SkyboxTest, CountsFourVerticesPerSkyAndPass)
{
    add(skyWithFaces());
    add(skyWithFaces());
    Renderer* renderer = director->getRenderer();
    renderer->clearDrawStats();
    renderFrame();
    // Two skies of four vertices each make 8, in one batch per sky. The statistics were cleared
    // just before the frame, so earlier drawing does not count.
    EXPECT_EQ(renderer->getDrawnVertices(), 8u);
    EXPECT_EQ(renderer->getDrawnBatches(), 2u);
    // Queued as an opaque 3D command at the node's global Z.
    const std::vector<QueuedCommand> list = queued(skyWithFaces(), RenderQueue::OPAQUE_3D);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].is3D);
    EXPECT_FALSE(list[0].transparent);
}

TEST_P(SkyboxTest, ReloadKeepsItDrawing)
{
    Skybox* sky = skyWithFaces();
    add(sky);
    sky->reload();
    renderFrame();
    EXPECT_EQ(centre(), kFaceColours[5]);
}

INSTANTIATE_TEST_SUITE_P(VertexArrays, SkyboxTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "WithVAO" : "WithoutVAO");
});

} // namespace
} // namespace fw::test
