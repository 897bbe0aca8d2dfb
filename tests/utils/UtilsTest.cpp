/*
 * Checks separate helpers: sprites made from Base64 text, the search for children, the clock and
 * rounding up to a power of two. The sprite tests make a small PNG, encode it with the encoder
 * below and pass the text to the makers, so they need no image file beside them. They run on a
 * fixture with a director; the other tests are plain ones and share no state.
 */
#include <gtest/gtest.h>

#include <sys/time.h>

#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "2d/fwUtils2d.h"
#include "StencilTestSupport.h"
#include "base/fwUtils.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace fw::test {
namespace {

// Three bytes form a 24 bit number that is read out as four letters of 6 bits: "hel" gives "aGVs".
// One byte left over gives two letters and "==", two give three letters and "=". The 11 bytes of
// "hello world" thus become 12 + 4 = 16 characters, and empty input gives empty text.
std::string base64Encode(const std::vector<unsigned char>& bytes)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as a sum because size() - 2 would wrap round for fewer than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    if (i + 1 == bytes.size()) {
        const unsigned v = bytes[i] << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// A 4 x 2 opaque red PNG made here, as Base64 text.
std::string pngBase64()
{
    std::vector<unsigned char> rgba;
    for (int i = 0; i < 4 * 2; ++i) {
        rgba.insert(rgba.end(), {255, 0, 0, 255});
    }
    auto* image = new Image();
    EXPECT_TRUE(image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), 4, 2, 8, false));
    const std::string path = testing::TempDir() + "fw_utils_sprite.png";
    EXPECT_TRUE(image->saveToFile(path, false));
    image->release();
    Data data = FileUtils::getInstance()->getDataFromFile(path);
    // The bytes are in memory by now, so the file can go before they are encoded.
    std::remove(path.c_str());
    return base64Encode(std::vector<unsigned char>(data.getBytes(), data.getBytes() + data.getSize()));
}

class SpriteFromBase64Test : public StencilDirectorTest {};

TEST_F(SpriteFromBase64Test, CachedMakerDecodesOncePerKey)
{
    // The temporary string lives to the end of this statement, so its c_str() is valid for the
    // call but must not be kept.
    Sprite* first = utils::createSpriteFromBase64Cached(pngBase64().c_str(), "fw.test.png");
    ASSERT_NE(first, nullptr);
    Texture2D* cached = director->getTextureCache()->getTextureForKey("fw.test.png");
    EXPECT_EQ(first->getTexture(), cached);
    EXPECT_EQ(first->getContentSize(), Size(4, 2));
    // A hit never looks at the text: even one that does not decode works.
    Sprite* second = utils::createSpriteFromBase64Cached("@@@", "fw.test.png");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getTexture(), cached);
}

TEST_F(SpriteFromBase64Test, TextThatIsNoImageGivesNull)
{
    const std::string notAnImage = base64Encode({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
    for (const char* text : {"", "@@@@", "QQ", notAnImage.c_str()}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(utils::createSpriteFromBase64(text), nullptr);
        EXPECT_EQ(utils::createSpriteFromBase64Cached(text, "fw.test.bad"), nullptr);
        // All rows share this key. An entry left by a failed attempt would turn the next row's
        // cached call into a hit, and it would return a sprite instead of null.
        EXPECT_EQ(director->getTextureCache()->getTextureForKey("fw.test.bad"), nullptr);
    }
    EXPECT_EQ(utils::createSpriteFromBase64(nullptr), nullptr);
}

TEST_F(SpriteFromBase64Test, UncachedMakerLeavesTheCacheAlone)
{
    Sprite* sprite = utils::createSpriteFromBase64(pngBase64().c_str());
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->getTexture(), nullptr);
    // The width of the generated picture shows that the texture was really made from the text.
    EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 4);
    // The sprite holds the only reference.
    EXPECT_EQ(sprite->getTexture()->getReferenceCount(), 1u);
}

TEST_F(SpriteFromBase64Test, SpriteShowsItsTextureWhereItStands)
{
    Sprite* sprite = utils::createSpriteFromBase64(pngBase64().c_str());
    ASSERT_NE(sprite, nullptr);
    sprite->setScale(4.0f);
    sprite->setPosition(Vec2(32, 32));
    Scene* scene = Scene::create();
    scene->addChild(sprite);
    director->runWithScene(scene);
    frame();
    frame();
    // 16 x 8 pixels around the centre.
    EXPECT_EQ(pixel(32, 32), (std::array<int, 4>{255, 0, 0, 255}));
    // The 4 x 2 picture at scale 4 spans x 24 to 40 and y 28 to 36. So (25, 32) is just inside its
    // left edge, while (32, 40) is above its top edge and shows the background.
    EXPECT_EQ(pixel(25, 32), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(32, 40), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(5, 5), (std::array<int, 4>{0, 0, 0, 255}));
}

// The expected order comes from enumerateChildren itself, so the test pins that the two agree and
// not which order it is.
TEST(FindChildrenTest, KeepsTheOrderOfEnumerateChildren)
{
    Node* root = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* other = Node::create();
    a->setName("item");
    b->setName("item");
    c->setName("item");
    other->setName("other");
    root->addChild(a);
    root->addChild(other);
    a->addChild(b);
    root->addChild(c);

    std::vector<Node*> expected;
    root->enumerateChildren("//item", [&expected](Node* n) {
        expected.push_back(n);
        // Returning true would end the search at the first match.
        return false;
    });
    // Three matches prove that the search goes down to b, which is nested in a, and passes over
    // "other".
    ASSERT_EQ(expected.size(), 3u);
    Vector<Node*> found = utils::findChildren(*root, "//item");
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(found.at(i), expected[i]);
    }
    EXPECT_EQ(utils::findChildren(*root, "missing").size(), 0);
}

TEST(ClockTest, SecondsAndMillisecondsAgreeWithTheSystemClock)
{
    struct timeval before;
    gettimeofday(&before, nullptr);
    const double seconds = utils::gettime();
    const int64_t millis = utils::getTimeInMilliseconds();
    // The helper reads the clock after before was taken, so it cannot be behind the whole second
    // noted there.
    EXPECT_GE(seconds, static_cast<double>(before.tv_sec));
    EXPECT_GE(millis, static_cast<int64_t>(before.tv_sec) * 1000);
    // The two reads are moments apart; a minute leaves room for a slow machine and still catches a
    // wrong unit.
    EXPECT_LE(static_cast<double>(millis) / 1000.0 - seconds, 60.0);
}

TEST(NextPowerOfTwoTest, RoundsUpToThePowerNotBelow)
{
    // Pairs of input and result. A power of two stays as it is, 64 to 64, and one more goes to the
    // next, 65 to 128. A result of 0 means either a zero input or no power that fits.
    const uint32_t cases[][2] = {
        {0, 0},
        {1, 1},
        {2, 2},
        {3, 4},
        {5, 8},
        {64, 64},
        {65, 128},
        {200, 256},
        {0x80000000u, 0x80000000u},
        // Nothing in 32 bits lies above 2^31.
        {0x80000001u, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fwNextPOT(c[0]), c[1]) << c[0];
    }
}

} // namespace
} // namespace fw::test
