// Particle property lists: every parameter from the dictionary, the picture
// from a file beside the list or from embedded data, and the lists the
// reader must refuse. Lists and pictures are written by the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

#include "../sprite/SpriteTestSupport.h"
#include "2d/core/Director.h"
#include "2d/particles/ParticleBatchNode.h"
#include "LogCapture.h"
#include "ParticleTestSupport.h"
#include "base/Configuration.h"
#include "base/fwLog.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace fw::test {
namespace {

using ParticlePropertyListTest = SheetTest;

// A gravity list of `total` particles that lives `life` seconds.
ValueMap effect(int total = 10, float life = 2.0f)
{
    // The tests start from these three keys and add their own. A rate is derived from them as
    // total / life, so the defaults stand for 10 / 2 = 5 particles a second.
    ValueMap map;
    map["maxParticles"] = Value(total);
    map["particleLifespan"] = Value(life);
    map["emitterType"] = Value(0);
    return map;
}

// The four colours get one channel apiece, so the channels left out show that an absent key reads
// as 0. The same goes for the missing y half of the position variance.
TEST_F(ParticlePropertyListTest, EveryParameterComesFromItsKey)
{
    ValueMap map = effect(40, 4.0f);
    map["angle"] = Value(30.5);
    map["angleVariance"] = Value(4.0);
    map["duration"] = Value(-1.0);
    map["blendFuncSource"] = Value(770);
    map["blendFuncDestination"] = Value(1);
    map["startColorRed"] = Value(0.25);
    map["startColorVarianceAlpha"] = Value(0.5);
    map["finishColorGreen"] = Value(0.75);
    map["finishColorVarianceBlue"] = Value(0.125);
    map["startParticleSize"] = Value(16.0);
    // -1 is not a size here: it is the marker START_SIZE_EQUAL_TO_END_SIZE and has to come through
    // unchanged, while its variance beside it is read as a plain number.
    map["finishParticleSize"] = Value(-1.0);
    map["finishParticleSizeVariance"] = Value(3.0);
    map["sourcePositionx"] = Value(120.0);
    map["sourcePositiony"] = Value(80.0);
    map["sourcePositionVariancex"] = Value(7.0);
    map["rotationEnd"] = Value(90.0);
    map["gravityx"] = Value(1.5);
    map["gravityy"] = Value(-9.0);
    map["speed"] = Value(50.0);
    map["tangentialAccelVariance"] = Value(2.0);
    map["rotationIsDir"] = Value(true);
    map["particleLifespanVariance"] = Value(0.5);
    map["maxRadius"] = Value(99.0); // the other mode's key: not read

    // The dictionary is passed as an object that the reader may add to, which is why the test can
    // look into it again after the call.
    ParticleSystemQuad* system = ParticleSystemQuad::create(map);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTotalParticles(), 40);
    EXPECT_FLOAT_EQ(system->getAngle(), 30.5f);
    EXPECT_FLOAT_EQ(system->getAngleVar(), 4.0f);
    EXPECT_EQ(system->getDuration(), ParticleSystem::DURATION_INFINITY);
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::ADDITIVE);
    EXPECT_EQ(system->getStartColor(), Color4F(0.25f, 0, 0, 0));
    EXPECT_EQ(system->getStartColorVar(), Color4F(0, 0, 0, 0.5f));
    EXPECT_EQ(system->getEndColor(), Color4F(0, 0.75f, 0, 0));
    EXPECT_EQ(system->getEndColorVar(), Color4F(0, 0, 0.125f, 0));
    EXPECT_FLOAT_EQ(system->getStartSize(), 16.0f);
    EXPECT_EQ(system->getEndSize(), ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    EXPECT_FLOAT_EQ(system->getEndSizeVar(), 3.0f);
    EXPECT_EQ(system->getPosition(), Vec2(120, 80)) << "the source position places the node";
    // The source position went to the node itself. Were it kept here as well, the offset of (120,
    // 80) would count twice.
    EXPECT_EQ(system->getSourcePosition(), Vec2(0, 0));
    EXPECT_EQ(system->getPosVar(), Vec2(7, 0));
    EXPECT_FLOAT_EQ(system->getEndSpin(), 90.0f);
    EXPECT_EQ(system->getGravity(), Vec2(1.5f, -9.0f));
    EXPECT_FLOAT_EQ(system->getSpeed(), 50.0f);
    EXPECT_FLOAT_EQ(system->getTangentialAccelVar(), 2.0f);
    EXPECT_TRUE(system->getRotationIsDir());
    EXPECT_FLOAT_EQ(system->getLifeVar(), 0.5f);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 10.0f) << "total / life";
    // The list does hold maxRadius 99, but emitterType 0 selects gravity mode, whose reader leaves
    // the radius keys alone.
    EXPECT_EQ(system->getStartRadius(), 0.0f);
    EXPECT_EQ(system->getYCoordFlipped(), 1) << "no yCoordFlipped key";
    EXPECT_EQ(system->getTexture(), nullptr);
    // Absent keys are read as empty and left in the dictionary.
    ASSERT_EQ(map.count("speedVariance"), 1u);
    // Indexing a ValueMap inserts a missing key too, so the count above has to be taken before
    // this line, or it would prove nothing.
    EXPECT_TRUE(map["speedVariance"].isNull());
    // A key of the radius mode was not looked up by index, otherwise it would now stand in the map
    // as an empty value, as speedVariance does.
    EXPECT_EQ(map.count("minRadiusVariance"), 0u);
}

TEST_F(ParticlePropertyListTest, ANamedConfigurationTruncatesBlendSourceAndRadii)
{
    // Both rows read the blend source 770.9 as 770. The configuration name makes its difference in
    // the two float columns: under "fire", 12.7 becomes 12 and 30.5 becomes 30.
    const struct {
        const char* configName;
        uint32_t blendSource;
        float maxRadius;
        float rotatePerSecond;
    } cases[] = {
        {"", 770u, 12.7f, 30.5f},
        {"fire", 770u, 12.0f, 30.0f},
    };
    for (const auto& c : cases) {
        ValueMap map = effect();
        map["configName"] = Value(c.configName);
        map["blendFuncSource"] = Value(770.9);
        map["blendFuncDestination"] = Value(771);
        map["emitterType"] = Value(1);
        map["maxRadius"] = Value(12.7);
        // The marker for "end radius equals start radius". It survives the whole-number reading of
        // a named configuration because -1 has no fraction to lose.
        map["minRadius"] = Value(-1.0);
        map["rotatePerSecond"] = Value(30.5);
        map["rotatePerSecondVariance"] = Value(2.5);
        map["speed"] = Value(99.0); // the other mode's key: not read
        ParticleSystemQuad* system = ParticleSystemQuad::create(map);
        ASSERT_NE(system, nullptr) << c.configName;
        EXPECT_EQ(system->getBlendFunc().src, c.blendSource) << c.configName;
        EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::RADIUS);
        EXPECT_FLOAT_EQ(system->getStartRadius(), c.maxRadius) << c.configName;
        EXPECT_EQ(system->getEndRadius(), ParticleSystem::START_RADIUS_EQUAL_TO_END_RADIUS);
        EXPECT_EQ(system->getEndRadiusVar(), 0.0f) << "no minRadiusVariance key";
        EXPECT_FLOAT_EQ(system->getRotatePerSecond(), c.rotatePerSecond) << c.configName;
        // The variance keeps its fraction in both rows: the truncation applies to rotatePerSecond
        // but not to rotatePerSecondVariance.
        EXPECT_FLOAT_EQ(system->getRotatePerSecondVar(), 2.5f);
        EXPECT_EQ(system->getSpeed(), 0.0f);
        EXPECT_EQ(system->getConfigName(), c.configName);
    }
}

TEST_F(ParticlePropertyListTest, AnUnknownEmitterTypeIsRefused)
{
    ValueMap map = effect();
    // 0 and 1 are the two modes the other tests load, gravity and radius; 2 is the first number
    // past them.
    map["emitterType"] = Value(2);
    map["angle"] = Value(15.0);
    // Built with new rather than create(), since create() gives back null on failure and would
    // hide what the initialiser had already stored. The test therefore owns the reference and
    // gives it up with release().
    auto* system = new ParticleSystemQuad();
    EXPECT_FALSE(system->initWithDictionary(map));
    EXPECT_FLOAT_EQ(system->getAngle(), 15.0f) << "what was read stays";
    system->release();
    EXPECT_EQ(ParticleSystemQuad::create(map), nullptr);
}

TEST_F(ParticlePropertyListTest, TheYFlipComesFromItsKeyWhenPresent)
{
    // The counterpart of the 1 that a list without this key yields: here the key is present, and
    // its -1 must replace that default.
    ValueMap map = effect();
    map["yCoordFlipped"] = Value(-1);
    ParticleSystemQuad* system = ParticleSystemQuad::create(map);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getYCoordFlipped(), -1);
}

TEST_F(ParticlePropertyListTest, TheTextureIsLookedForBesideTheList)
{
    // Pictures of different widths tell which file was loaded.
    writePng("effects/fire.png", 4, 2);
    // This file really exists, so the row naming other/fire.png can tell "the list's folder wins"
    // (width 4) from "the name is taken as written" (width 6).
    writePng("other/fire.png", 6, 2);
    writePng("textures/fire.png", 8, 2);
    // For a list in a folder, the folder part of the picture's name is replaced by the list's own:
    // effects/fire.plist naming other/fire.png loads effects/fire.png. A list without a folder has
    // nothing to put in its place, so textures/fire.png is used as it stands.
    const struct {
        const char* list;
        const char* named;
        const char* loaded;
        int width;
    } cases[] = {
        {"effects/fire.plist", "fire.png", "effects/fire.png", 4},
        {"effects/fire.plist", "other/fire.png", "effects/fire.png", 4},
        {"effects/fire.plist", "effects/fire.png", "effects/fire.png", 4},
        {"fire.plist", "textures/fire.png", "textures/fire.png", 8},
    };
    for (const auto& c : cases) {
        ValueMap map = effect();
        map["textureFileName"] = Value(c.named);
        // Three rows write the same list path again, so the list has to be written before create()
        // in each round for the system to read this row's name.
        writePlist(c.list, map);
        ParticleSystemQuad* system = ParticleSystemQuad::create(c.list);
        ASSERT_NE(system, nullptr) << c.list << " naming " << c.named;
        EXPECT_EQ(system->getResourceFile(), full(c.list));
        ASSERT_NE(system->getTexture(), nullptr) << c.list << " naming " << c.named;
        EXPECT_EQ(system->getTexture()->getPixelsWide(), c.width) << c.list << " naming " << c.named;
        // The cache files the picture under its full path, not under the name in the list. The
        // three spellings that lead to effects/fire.png therefore share one key.
        EXPECT_EQ(director->getTextureCache()->getTextureForKey(full(c.loaded)), system->getTexture());
    }
}

TEST_F(ParticlePropertyListTest, PictureNamesThatLeaveTheGameFoldersAreRefused)
{
    // The picture exists beside the list, so only the refusal keeps it from
    // being loaded. A name that climbs out of the game's folder and back in
    // stays inside and is read (last, as it loads the picture).
    writePng("secret.png", 6, 2);
    writePng("textures/fire.png", 4, 2);
    // The test makes no such folder. The last part of the path equals the name of the picture that
    // does lie beside the list, so a reader that fell back to the bare file name would find and
    // load it.
    const std::string beside = "../fw_beside_the_game/secret.png";
    // The refused names cover a plain climb, a climb hidden behind a subfolder, an absolute path
    // and a backslash as separator. The last row climbs one level and re-enters by the folder's
    // own name: a folder called "game" would give "../game/secret.png".
    const struct {
        std::string named;
        bool loaded;
    } cases[] = {
        {beside, false},
        {"textures/../" + beside, false},
        {full("secret.png"), false},
        {"..\\secret.png", false},
        {"textures/fire.png", true},
        {"../" + std::filesystem::path(folder).filename().string() + "/secret.png", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        ValueMap map = effect();
        map["textureFileName"] = Value(c.named);
        writePlist("fire.plist", map);
        // Created afresh for each name and before the list is read, so that the count below covers
        // this row's messages alone.
        LogCapture logs;
        ParticleSystemQuad* system = ParticleSystemQuad::create("fire.plist");
        ASSERT_NE(system, nullptr) << "the system is made without its picture";
        EXPECT_EQ(system->getTexture() != nullptr, c.loaded);
        EXPECT_EQ(logs.countContaining("is refused"), c.loaded ? 0u : 1u);
        if (!c.loaded) {
            // A missing texture on the system could also mean that the picture was loaded and then
            // dropped. An empty cache entry rules that out.
            EXPECT_EQ(director->getTextureCache()->getTextureForKey(full("secret.png")), nullptr);
        }
    }
}

TEST_F(ParticlePropertyListTest, TheBlendFunctionFollowsThePremultipliedStateOfThePicture)
{
    // The pair 1 and 771 is adjusted to the picture: it stays premultiplied for the RGBA one and
    // becomes the non-premultiplied pair for the RGB one. The pair 770 and 1 is left as the list
    // gives it, whatever the picture.
    const struct {
        bool withAlpha; // RGBA pictures load premultiplied, RGB ones do not
        int blendSource;
        BlendFunc expected;
        bool opacityModifiesRGB;
    } cases[] = {
        {false, 1, BlendFunc::ALPHA_NON_PREMULTIPLIED, false},
        {true, 1, BlendFunc::ALPHA_PREMULTIPLIED, true},
        {false, 770, BlendFunc{770, 1}, false},
    };
    // Gives each row its own file name. With one shared name the texture cache could hand the
    // first row's picture to the later ones.
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "pic" + std::to_string(n++) + ".png";
        // The colour is opaque in all rows, so the premultiplied state checked below follows from
        // the picture's format and not from its pixels.
        const std::vector<unsigned char> bytes = pngBytes(2, 2, Color4B(200, 100, 50, 255), c.withAlpha);
        ASSERT_FALSE(bytes.empty());
        Data data;
        data.copy(bytes.data(), static_cast<ssize_t>(bytes.size()));
        ASSERT_TRUE(FileUtils::getInstance()->writeDataToFile(data, full(name)));
        ValueMap map = effect();
        map["textureFileName"] = Value(name);
        map["blendFuncSource"] = Value(c.blendSource);
        // The destination comes from the expected result, which keeps the column out of the table:
        // 1 for the row that expects 1, and 771 for the two alpha rows.
        map["blendFuncDestination"] = Value(c.expected.dst == 1 ? 1 : 771);
        ParticleSystemQuad* system = ParticleSystemQuad::create(map);
        ASSERT_NE(system, nullptr);
        ASSERT_NE(system->getTexture(), nullptr);
        EXPECT_EQ(system->getTexture()->hasPremultipliedAlpha(), c.withAlpha);
        EXPECT_EQ(system->getBlendFunc(), c.expected) << name;
        EXPECT_EQ(system->isOpacityModifyRGB(), c.opacityModifiesRGB) << name;
    }
}

TEST_F(ParticlePropertyListTest, AnEmbeddedPictureIsDecodedAndCachedUnderTheListAndName)
{
    // Width and height differ, so a mix-up of the two would show in the checks below.
    const std::vector<unsigned char> png = pngBytes(3, 5, Color4B(255, 0, 0, 255));
    ASSERT_FALSE(png.empty());
    // No file called missing.png is written: the embedded data supplies the picture and the name
    // merely becomes part of the cache key. The two rows also cover both wrappers, gzip and zlib.
    const struct {
        const char* list;
        bool gzip;
        const char* name;
    } cases[] = {
        {"embedded/gzip.plist", true, "missing.png"},
        {"embedded/zlib.plist", false, ""},
    };
    for (const auto& c : cases) {
        ValueMap map = effect();
        map["textureFileName"] = Value(c.name);
        map["textureImageData"] = Value(base64(compressed(png, c.gzip)));
        writePlist(c.list, map);
        ParticleSystemQuad* system = ParticleSystemQuad::create(c.list);
        ASSERT_NE(system, nullptr) << c.list;
        ASSERT_NE(system->getTexture(), nullptr) << c.list;
        EXPECT_EQ(system->getTexture()->getPixelsWide(), 3);
        EXPECT_EQ(system->getTexture()->getPixelsHigh(), 5);
        const std::string dir = std::string(c.list).substr(0, std::string(c.list).rfind('/') + 1);
        // The key is the list's full path followed directly by the list's folder and the picture's
        // name. For the first row that is full("embedded/gzip.plist") + "embedded/missing.png".
        // Because the list is part of it, equal names in two lists do not collide.
        const std::string key = full(c.list) + (c.name[0] ? dir + c.name : "");
        EXPECT_EQ(director->getTextureCache()->getTextureForKey(key), system->getTexture()) << key;
    }
}

TEST_F(ParticlePropertyListTest, DamagedEmbeddedPicturesFailTheInitialiser)
{
    const std::vector<unsigned char> png = pngBytes(2, 2, Color4B(0, 0, 255, 255));
    // Half of a valid stream: the start inflates properly, and the fault appears only when the
    // data runs out.
    std::vector<unsigned char> truncated = compressed(png);
    truncated.resize(truncated.size() / 2);
    const std::vector<unsigned char> notAPicture = {'n', 'o', 't', ' ', 'a', ' ', 'P', 'N', 'G'};
    // The rows fail at successive stages: reading Base64, inflating, decoding the picture. "QUJDR"
    // has one group of four characters and one left over, whose six bits cannot fill a byte.
    // base64(png) is sound text around bytes that were not compressed.
    const struct {
        const char* what;
        std::string data;
    } cases[] = {
        {"not Base64", "@@@@"},
        {"an incomplete Base64 group", "QUJDR"},
        {"not compressed", base64(png)},
        {"a cut stream", base64(truncated)},
        {"no picture inside", base64(compressed(notAPicture))},
    };
    for (const auto& c : cases) {
        ValueMap map = effect();
        map["textureImageData"] = Value(c.data);
        EXPECT_EQ(ParticleSystemQuad::create(map), nullptr) << c.what;
    }
    // Empty embedded text loads nothing and is no failure.
    ValueMap map = effect();
    map["textureImageData"] = Value("");
    ParticleSystemQuad* system = ParticleSystemQuad::create(map);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTexture(), nullptr);
}

// The sink below is a lambda without captures, so it can reach the lines only through something
// static. This one list is shared by all LogLines objects, hence no more than one should live at a
// time.
std::vector<std::string>& logged()
{
    static std::vector<std::string> lines;
    return lines;
}

// Lines the engine logs while it lives.
struct LogLines {
    LogLines()
    {
        logged().clear();
        // The text arrives with its length, and the string is built from both instead of relying
        // on a terminator.
        setLogSink([](const char* line, size_t length) { logged().emplace_back(line, length); });
    }
    // Takes the sink away but keeps the collected lines; they go when the next LogLines is
    // constructed.
    ~LogLines() { setLogSink(nullptr); }
    bool contain(const std::string& text) const
    {
        for (const std::string& line : logged()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

// A zlib stream of `size` zero bytes, made a mebibyte at a time (run-length
// matching only: quick, and as small as the best).
std::vector<unsigned char> compressedZeros(size_t size)
{
    z_stream stream{};
    // 15 window bits ask for the zlib wrapper. The zeroed stream above is needed first, as it
    // selects zlib's default allocators.
    deflateInit2(&stream, 1, Z_DEFLATED, 15, 9, Z_RLE);
    // One buffer serves for every refill, so a stream of hundreds of megabytes is made without
    // holding its plain bytes in memory.
    const std::vector<unsigned char> zeros(size_t(1) << 20);
    std::vector<unsigned char> out;
    unsigned char chunk[1 << 16];
    for (size_t left = size; left > 0 || stream.avail_in > 0;) {
        if (stream.avail_in == 0) {
            const size_t take = std::min(left, zeros.size());
            stream.next_in = const_cast<unsigned char*>(zeros.data());
            stream.avail_in = static_cast<uInt>(take);
            left -= take;
        }
        // A chunk filled to the brim may mean that more output is waiting, so deflate is called
        // again until it leaves room. By then the input is used up and the outer loop can refill
        // it.
        do {
            stream.next_out = chunk;
            stream.avail_out = sizeof(chunk);
            deflate(&stream, Z_NO_FLUSH);
            out.insert(out.end(), chunk, chunk + (sizeof(chunk) - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    int status = Z_OK;
    // Z_FINISH may need several chunks as well. Only Z_STREAM_END says that the closing checksum
    // is out; stopping sooner would give a cut stream.
    while (status != Z_STREAM_END) {
        stream.next_out = chunk;
        stream.avail_out = sizeof(chunk);
        status = deflate(&stream, Z_FINISH);
        out.insert(out.end(), chunk, chunk + (sizeof(chunk) - stream.avail_out));
    }
    deflateEnd(&stream);
    return out;
}

// Under a megabyte of list that inflates past any picture the decoders take is
// refused once it passes that size, not after filling memory with it.
TEST_F(ParticlePropertyListTest, AnEmbeddedPictureInflatesNoFurtherThanAPictureCanNeed)
{
    ValueMap map = effect();
    // 273 MiB are 286261248 bytes, one mebibyte more than the 285212672 (272 MiB) named in the
    // message below.
    map["textureImageData"] = Value(base64(compressedZeros(size_t(273) << 20)));
    LogLines lines;
    EXPECT_EQ(ParticleSystemQuad::create(map), nullptr);
    // Zeros are no picture either, so the null above could come from the decoder. The message
    // shows that the size was the reason.
    EXPECT_TRUE(lines.contain("larger than the 285212672 bytes")) << (logged().empty() ? "" : logged().back());
}

TEST_F(ParticlePropertyListTest, ParticleCountsPastTheLimitAreRefusedBeforeAnyAllocation)
{
    const int limit = ParticleSystem::getMaxParticlesSetting();
    EXPECT_EQ(limit, 65536);
    // The limit itself is still accepted, and one more is not. 2147483647 is the largest int,
    // where a size computed in int would overflow.
    const struct {
        int total;
        bool accepted;
    } cases[] = {{limit, true}, {limit + 1, false}, {2147483647, false}, {-3, false}};
    for (const auto& c : cases) {
        LogLines lines;
        ParticleSystemQuad* made = ParticleSystemQuad::createWithTotalParticles(c.total);
        EXPECT_EQ(made != nullptr, c.accepted) << c.total;
        ValueMap map = effect(c.total);
        EXPECT_EQ(ParticleSystemQuad::create(map) != nullptr, c.accepted) << c.total;
        // The message names the setting for totals that are too high. The -3 is refused too, but
        // raising the setting would not help it, so its name must not appear.
        EXPECT_EQ(lines.contain("fw.particles.max_total"), c.total > limit) << c.total;
    }

    // A system does not grow past the limit either.
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(10);
    ASSERT_NE(system, nullptr);
    // A refused growth leaves the system as it was, with 10 particles and 10 slots, rather than
    // clamping it to the limit.
    system->setTotalParticles(2147483647);
    EXPECT_EQ(system->getTotalParticles(), 10);
    EXPECT_EQ(system->getAllocatedParticles(), 10);

    // The limit is a setting.
    Configuration::getInstance()->setValue(ParticleSystem::kMaxParticlesKey, Value(100));
    EXPECT_EQ(ParticleSystemQuad::createWithTotalParticles(101), nullptr);
    EXPECT_NE(ParticleSystemQuad::createWithTotalParticles(100), nullptr);
    // An empty Value puts the default back, so the limit of 100 does not stay in the shared
    // Configuration object.
    Configuration::getInstance()->setValue(ParticleSystem::kMaxParticlesKey, Value());
    EXPECT_EQ(ParticleSystem::getMaxParticlesSetting(), 65536);
}

TEST_F(ParticlePropertyListTest, AMissingListGivesAnEmptySystem)
{
    // Unlike a bad dictionary, a list that cannot be found does not give null. Callers get a
    // system with no slots, which the frames below must be able to update and draw.
    ParticleSystemQuad* system = ParticleSystemQuad::create("nowhere/none.plist");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTotalParticles(), 0);
    Scene* scene = Scene::create();
    scene->addChild(system);
    director->runWithScene(scene);
    frame(0.1);
    frame(0.1);
    EXPECT_EQ(system->getParticleCount(), 0u);
}

TEST_F(ParticlePropertyListTest, ABatchedSystemKeepsItsBatchsPictureWhenReadAgain)
{
    ValueMap first = effect();
    ParticleSystemQuad* system = ParticleSystemQuad::create(first);
    ASSERT_NE(system, nullptr);
    ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(makeTexture(4, 4), 10);
    batch->addChild(system);
    ValueMap map = effect();
    // No such picture is written. The initialiser succeeds all the same, which fits with the name
    // being passed over while the system sits in a batch.
    map["textureFileName"] = Value("effects/none.png");
    map["yCoordFlipped"] = Value(-1);
    EXPECT_TRUE(system->initWithDictionary(map));
    EXPECT_EQ(system->getYCoordFlipped(), 1) << "the picture keys are not read in a batch";
}

} // namespace
} // namespace fw::test
