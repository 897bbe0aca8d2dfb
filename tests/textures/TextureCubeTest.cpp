// Cube maps from six face files: upload order and formats, rebuilding, and
// faces that cannot be used.
#include <gtest/gtest.h>

#include "TextureTestSupport.h"
#include "renderer/TextureCube.h"

namespace fw::test {
namespace {

class TextureCubeTest : public TextureTest {
protected:
    // Six 4 x 4 faces of distinct colours; file names run against the face
    // order, so an upload by name would come out reversed.
    std::vector<std::string> writeFaces()
    {
        std::vector<std::string> names;
        for (int i = 0; i < 6; ++i) {
            names.push_back(std::string(1, static_cast<char>('f' - i)) + ".png");
            png(names.back(), 4, 4, faceColour(i));
        }
        return names;
    }
    static std::array<uint8_t, 4> faceColour(int i)
    {
        return {static_cast<uint8_t>(40 * i), static_cast<uint8_t>(250 - 40 * i), 77, 255};
    }

    void expectFaces(GLuint name)
    {
        for (int i = 0; i < 6; ++i) {
            const auto read = _gl->readTexture(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, name, 1, 1);
            const auto c = faceColour(i);
            EXPECT_EQ(read, (std::vector<unsigned char>{c[0], c[1], c[2], c[3]})) << "face " << i;
        }
    }
};

TEST_F(TextureCubeTest, FacesGoToTheirTargetsInFaceOrder)
{
    const auto f = writeFaces();
    TextureCube* cube = TextureCube::create(f[0], f[1], f[2], f[3], f[4], f[5]);
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(cube->getName(), 0u);
    expectFaces(cube->getName());

    const auto uploads = GLCallRecorder::callsNamed("glTexImage2D");
    ASSERT_EQ(uploads.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(uploads[i].ints[0], GL_TEXTURE_CUBE_MAP_POSITIVE_X + i);
    }
}

TEST_F(TextureCubeTest, JpegFacesUploadAsRgbAndAlphaPngsAsRgba)
{
    auto f = writeFaces();
    f[0] = file("face.jpg", encodeJpeg(4, 4, 3, Bytes(4 * 4 * 3, 128)));
    auto* cube = new TextureCube();
    EXPECT_TRUE(cube->init(f[0], f[1], f[2], f[3], f[4], f[5]));
    const auto uploads = GLCallRecorder::callsNamed("glTexImage2D");
    ASSERT_EQ(uploads.size(), 6u);
    EXPECT_EQ(uploads[0].ints[2], GL_RGB);
    EXPECT_EQ(uploads[0].ints[5], GL_RGB);
    EXPECT_EQ(uploads[1].ints[2], GL_RGBA);
    EXPECT_EQ(uploads[1].ints[5], GL_RGBA);
    cube->release();
}

// A 3-pixel RGB row is 9 bytes: the faces must be read as packed.
TEST_F(TextureCubeTest, OddWidthRgbFacesArriveIntact)
{
    Bytes samples(3 * 3 * 3);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<uint8_t>(i * 9 + 1);
    }
    const std::string face = file("odd.png", encodePng(3, 3, PNG_COLOR_TYPE_RGB, 8, samples));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    auto* cube = new TextureCube();
    ASSERT_TRUE(cube->init(face, face, face, face, face, face));
    const auto read = _gl->readTexture(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, cube->getName(), 3, 3);
    ASSERT_EQ(read.size(), 36u);
    for (int p = 0; p < 9; ++p) {
        EXPECT_EQ(read[p * 4], samples[p * 3]) << p;
        EXPECT_EQ(read[p * 4 + 2], samples[p * 3 + 2]) << p;
    }
    cube->release();
}

TEST_F(TextureCubeTest, ReloadMakesANewNameWithTheSameFaces)
{
    const auto f = writeFaces();
    TextureCube* cube = TextureCube::create(f[0], f[1], f[2], f[3], f[4], f[5]);
    ASSERT_NE(cube, nullptr);
    const GLuint before = cube->getName();
    ASSERT_TRUE(cube->reloadTexture());
    EXPECT_NE(cube->getName(), before);
    EXPECT_FALSE(glIsTexture(before)) << "the old texture is not leaked";
    expectFaces(cube->getName());

    cube->setTexParameters({GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT});
    GLint filter = 0;
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube->getName());
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, &filter);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    EXPECT_EQ(filter, GL_NEAREST);
}

// A face that is missing, is not an image or decodes to other pixels is
// never read: the cube reports failure and keeps what it had.
TEST_F(TextureCubeTest, UnusableFacesFailWithoutTouchingTheCube)
{
    const auto f = writeFaces();
    auto* cube = new TextureCube();
    ASSERT_TRUE(cube->init(f[0], f[1], f[2], f[3], f[4], f[5]));
    const GLuint name = cube->getName();

    const std::string notAnImage = file("text.png", Bytes{'h', 'e', 'l', 'l', 'o'});
    const std::string grey = file("grey.png", encodePng(4, 4, PNG_COLOR_TYPE_GRAY, 8, Bytes(16, 3)));
    for (const std::string& bad : {std::string("missing.png"), notAnImage, grey}) {
        GLCallRecorder::clear();
        EXPECT_FALSE(cube->init(f[0], f[1], f[2], f[3], f[4], bad)) << bad;
        EXPECT_TRUE(GLCallRecorder::callsNamed("glTexImage2D").empty()) << bad;
        EXPECT_EQ(cube->getName(), name) << bad;
        EXPECT_EQ(TextureCube::create(bad, f[1], f[2], f[3], f[4], f[5]), nullptr) << bad;
    }
    // A cube samples only when its faces are squares of one size.
    for (const std::string& misfit : {png("small.png", 2, 2, {1, 2, 3, 255}), png("wide.png", 4, 2, {1, 2, 3, 255})}) {
        EXPECT_FALSE(cube->init(f[0], f[1], f[2], f[3], f[4], misfit)) << misfit;
        EXPECT_EQ(cube->getName(), name) << misfit;
    }
    expectFaces(name);
    cube->release();
}

} // namespace
} // namespace fw::test
