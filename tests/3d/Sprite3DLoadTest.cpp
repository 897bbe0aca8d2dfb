// Loading a 3D model by path: the readers by extension, the model cache that
// lets later sprites skip the file, and loading on the worker thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "3d/Mesh.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3DCache.h"
#include "BundleFiles.h"
#include "ModelBundleWriter.h"
#include "Sprite3DTestSupport.h"
#include "base/AsyncTaskPool.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/TextureCache.h"

namespace fw::test {
namespace {

// One quad model: a mesh of one part, a material and a node drawing it.
std::vector<uint8_t> quadModel()
{
    BundleMesh mesh;
    mesh.attribs = {BundleAttrib{3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION", 0},
                    BundleAttrib{3, "GL_FLOAT", "VERTEX_ATTRIB_NORMAL", 3}};
    // Six floats per vertex: a corner of the 2 by 3 rectangle in the z = 0 plane, then the normal
    // (0, 0, 1). The corners have to agree with the part's box, which is given by hand below.
    mesh.vertices = {0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 1, 0, 3, 0, 0, 0, 1, 2, 3, 0, 0, 0, 1};
    BundlePart part;
    part.id = "part";
    part.indices = {0, 1, 2, 2, 1, 3};
    part.box = AABB(Vec3(0, 0, 0), Vec3(2, 3, 0));
    mesh.parts = {part};
    F3bWriter writer(0, 7);
    writer.addMeshes("mesh", {mesh});
    writer.addMaterials("materials", {BundleMaterial{"mat", {}}});
    // The node ties the model together by id: "part" and "mat" must match the names given above.
    // The tests later expect "body" as the sprite's name.
    writer.addNodes("nodes", {BundleNode{"body", false, Mat4::IDENTITY, {BundleNodePart{"part", "mat", {}, {}}}, {}}});
    return writer.build();
}

// Eight corners and six four-sided faces. OBJ counts its vertices from 1, so f 1 2 3 4 is the face
// at z = 0.
const char* const kCubeObj = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                             "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 4 3 7 8\nf 1 4 8 5\nf 2 3 7 6\n";

// Keeps the trailing slash, so "/a/b.txt" gives "/a/" and a file name can be appended directly.
// Without a slash, npos + 1 wraps to 0 and the result is empty.
std::string folderOf(const std::string& path)
{
    return path.substr(0, path.find_last_of('/') + 1);
}

class Sprite3DLoadTest : public Sprite3DTest {
protected:
    void SetUp() override
    {
        Sprite3DTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // Each test writes its own file names, so no test sees another's.
        FileUtils::getInstance()->addSearchPath(folderOf(writeBundleFile("probe.txt", std::string("x"))), true);
    }

    void TearDown() override
    {
        // Drops the entries while the base fixture is still up, so the next test starts with no
        // cached models.
        Sprite3DCache::destroyInstance();
        Sprite3DTest::TearDown();
    }

    // Frames until the flag is set; the worker's pace is its own, so the
    // bound only keeps a broken build from hanging.
    void frameUntil(const bool& done)
    {
        // The flag is a reference because the callback sets it while frames run; a copy would
        // never change. With the sleeps, giving up takes at least 20 seconds, and the method then
        // returns without failing, so callers have to check the result themselves.
        for (int i = 0; i < 20000 && !done; ++i) {
            frame(0.016);
            if (!done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

    // Comparing these pointers tells whether two sprites share vertex data. The sprite must have a
    // mesh.
    static MeshVertexData* vertexDataOf(Sprite3D* sprite)
    {
        return sprite->getMesh()->getMeshIndexData()->getMeshVertexData();
    }
};

TEST_F(Sprite3DLoadTest, ModelFilesAreReadByTheirExtensionInAnyCase)
{
    writeBundleFile("ext.f3b", quadModel());
    writeBundleFile("EXT.F3B", quadModel());
    writeBundleFile("cube.obj", std::string(kCubeObj));
    // Valid model bytes under an image extension: the load must fail on the extension, not on the
    // content.
    writeBundleFile("quad.png", quadModel());
    struct Case {
        const char* path;
        bool loads;
    } cases[] = {{"ext.f3b", true},
                 {"EXT.F3B", true},
                 {"cube.obj", true},
                 {"quad.png", false},
                 {"absent.f3b", false},
                 {"absent.obj", false},
                 {"/nowhere/absent.obj", false}};
    for (const Case& c : cases) {
        Sprite3D* sprite = Sprite3D::create(c.path);
        EXPECT_EQ(sprite != nullptr, c.loads) << c.path;
        // A failed load must leave no entry behind, so the cache has to agree with the result for
        // each path.
        EXPECT_EQ(Sprite3DCache::getInstance()->findEntry(c.path) != nullptr, c.loads) << c.path;
        if (sprite) {
            EXPECT_GE(sprite->getMeshCount(), 1) << c.path;
            EXPECT_EQ(sprite->getContentSize(), sprite->getBoundingBox().size) << c.path;
        }
    }
}

TEST_F(Sprite3DLoadTest, ASecondSpriteOfAPathBuildsFromTheCache)
{
    const std::string path = writeBundleFile("cached.f3b", quadModel());
    Sprite3D* first = Sprite3D::create("cached.f3b");
    ASSERT_NE(first, nullptr);
    // Junk in place of the file: only a sprite that skips the file loads.
    writeBundleFile("cached.f3b", std::string("junk"));
    Sprite3D* second = Sprite3D::create("cached.f3b");
    ASSERT_NE(second, nullptr);

    ASSERT_EQ(second->getMeshCount(), first->getMeshCount());
    EXPECT_EQ(second->getName(), "body");
    EXPECT_EQ(vertexDataOf(second), vertexDataOf(first)) << "vertex data is shared";
    EXPECT_NE(second->getMesh()->getGLProgramState(), first->getMesh()->getGLProgramState())
        << "each sprite has its own uniform values";
    EXPECT_EQ(second->getMesh()->getGLProgramState()->getGLProgram(),
              first->getMesh()->getGLProgramState()->getGLProgram());
    EXPECT_NE(second->getSkeleton(), first->getSkeleton()) << "bones are never shared";
    EXPECT_EQ(second->getContentSize(), first->getContentSize());
    EXPECT_EQ(drawAlone(second).size(), 1u);
}

TEST_F(Sprite3DLoadTest, TwoSpellingsOfOnePathMakeTwoEntries)
{
    writeBundleFile("spelled.f3b", quadModel());
    ASSERT_NE(Sprite3D::create("spelled.f3b"), nullptr);
    // Both spellings reach the same file, but entries are keyed by the path as passed, so this one
    // gets its own.
    ASSERT_NE(Sprite3D::create("./spelled.f3b"), nullptr);
    Sprite3DCache* cache = Sprite3DCache::getInstance();
    ASSERT_NE(cache->findEntry("spelled.f3b"), nullptr);
    ASSERT_NE(cache->findEntry("./spelled.f3b"), nullptr);
    EXPECT_NE(cache->findEntry("spelled.f3b"), cache->findEntry("./spelled.f3b"));
}

TEST_F(Sprite3DLoadTest, SpritesOutliveTheCacheAndTheNextCreateReadsTheFile)
{
    writeBundleFile("evicted.f3b", quadModel());
    Sprite3D* sprite = Sprite3D::create("evicted.f3b");
    ASSERT_NE(sprite, nullptr);
    // Keeps the sprite alive by a reference of the test's own until addChild gives the scene one;
    // the release has to come after that.
    sprite->retain();
    Sprite3DCache::getInstance()->removeAllSprite3DData();
    EXPECT_EQ(Sprite3DCache::getInstance()->findEntry("evicted.f3b"), nullptr);
    scene->addChild(sprite);
    sprite->release();
    frame(0.016);
    EXPECT_EQ(drawAlone(sprite).size(), 1u);

    // With the entry gone, create has to read the file, and the junk makes it fail. A null result
    // therefore shows that nothing was still cached.
    writeBundleFile("evicted.f3b", std::string("junk"));
    EXPECT_EQ(Sprite3D::create("evicted.f3b"), nullptr);
}

TEST_F(Sprite3DLoadTest, RemovingOneEntryLeavesTheOthers)
{
    writeBundleFile("one.f3b", quadModel());
    writeBundleFile("two.f3b", quadModel());
    ASSERT_NE(Sprite3D::create("one.f3b"), nullptr);
    ASSERT_NE(Sprite3D::create("two.f3b"), nullptr);
    Sprite3DCache* cache = Sprite3DCache::getInstance();
    cache->removeSprite3DData("one.f3b");
    // Removing a path that has no entry is allowed and must not disturb the rest.
    cache->removeSprite3DData("absent.f3b");
    EXPECT_EQ(cache->findEntry("one.f3b"), nullptr);
    EXPECT_NE(cache->findEntry("two.f3b"), nullptr);
    // A path that already has an entry is refused, so the empty entry offered here does not
    // replace the loaded one.
    EXPECT_FALSE(cache->addEntry("two.f3b", std::make_unique<Sprite3DCacheEntry>()));
}

TEST_F(Sprite3DLoadTest, AsyncCreateOfACachedPathCallsBackBeforeReturning)
{
    writeBundleFile("ready.f3b", quadModel());
    ASSERT_NE(Sprite3D::create("ready.f3b"), nullptr);
    Sprite3D* got = nullptr;
    int tag = 7;
    void* param = nullptr;
    // The path is cached by the create above, so the callback runs inside this call and its sprite
    // can be checked without running a frame. The address of tag must come back unchanged as the
    // callback's parameter.
    Sprite3D::createAsync(
        "ready.f3b", [&](Sprite3D* s, void* p) { got = s, param = p; }, &tag);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(param, &tag);
    EXPECT_EQ(got->getMeshCount(), 1);
}

TEST_F(Sprite3DLoadTest, AsyncCreateReadsOnTheWorkerAndCallsBackInALaterFrame)
{
    writeBundleFile("later.f3b", quadModel());
    std::vector<Sprite3D*> got;
    bool second = false;
    // Both requests go out before a frame runs, so neither finds an entry. The callbacks retain
    // their sprites because the checks come after further frames; the loop at the end releases
    // them.
    Sprite3D::createAsync(
        "later.f3b", [&](Sprite3D* s, void*) { got.push_back(s), s->retain(); }, nullptr);
    Sprite3D::createAsync(
        "later.f3b", [&](Sprite3D* s, void*) { got.push_back(s), s->retain(), second = true; }, nullptr);
    EXPECT_TRUE(got.empty()) << "an uncached model never calls back at once";
    frameUntil(second);
    ASSERT_EQ(got.size(), 2u);
    for (Sprite3D* sprite : got) {
        EXPECT_EQ(sprite->getMeshCount(), 1);
        EXPECT_EQ(sprite->getName(), "body");
    }
    // Both read the file; the first to finish stored the entry.
    EXPECT_NE(vertexDataOf(got[0]), vertexDataOf(got[1]));
    Sprite3DCacheEntry* entry = Sprite3DCache::getInstance()->findEntry("later.f3b");
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->meshVertexDatas.size(), 1);
    // The first element comes from the callback that ran first, and its vertex data is what stays
    // in the cache; the later load does not replace it.
    EXPECT_EQ(entry->meshVertexDatas.at(0), vertexDataOf(got[0]));
    for (Sprite3D* sprite : got) {
        sprite->release();
    }
}

TEST_F(Sprite3DLoadTest, AsyncCreateOfAMissingFileCallsBackWithAnEmptySprite)
{
    // One path has a model extension and one does not. Unlike create, which returns null, the
    // asynchronous call hands over a sprite without meshes.
    for (const char* path : {"missing.f3b", "missing.png"}) {
        Sprite3D* got = nullptr;
        bool done = false;
        Sprite3D::createAsync(
            path, [&](Sprite3D* s, void*) { got = s, s->retain(), done = true; }, nullptr);
        frameUntil(done);
        ASSERT_NE(got, nullptr) << path;
        EXPECT_EQ(got->getMeshCount(), 0) << path;
        EXPECT_TRUE(got->getAABB().isEmpty()) << path;
        EXPECT_EQ(Sprite3DCache::getInstance()->findEntry(path), nullptr) << path;
        got->release();
    }
}

TEST_F(Sprite3DLoadTest, ATexturePathDressesEveryMeshWhicheverWayTheModelLoads)
{
    writeBundleFile("dressed.f3b", quadModel());
    const unsigned char pixels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    auto* image = new Image();
    ASSERT_TRUE(image->initWithRawData(pixels, sizeof(pixels), 2, 2, 8));
    const std::string texturePath = folderOf(writeBundleFile("probe.txt", std::string("x"))) + "skin.png";
    ASSERT_TRUE(image->saveToFile(texturePath, false));
    image->release();
    // Loaded up front so that the checks below can compare pointers: each way of loading must end
    // with this texture from the texture cache.
    Texture2D* texture = director->getTextureCache()->addImage(texturePath);
    ASSERT_NE(texture, nullptr);

    Sprite3D* made = Sprite3D::create("dressed.f3b", texturePath);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getMesh()->getTexture(), texture);
    Sprite3D* cached = nullptr;
    // The create above cached the model, so this callback runs before the call returns and the
    // sprite needs no retain for the checks that follow.
    Sprite3D::createAsync(
        "dressed.f3b", texturePath, [&](Sprite3D* s, void*) { cached = s; }, nullptr);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->getMesh()->getTexture(), texture);

    // Emptying the model cache forces the next request through the worker, the third way to load.
    Sprite3DCache::getInstance()->removeAllSprite3DData();
    Sprite3D* loaded = nullptr;
    bool done = false;
    Sprite3D::createAsync(
        "dressed.f3b", texturePath, [&](Sprite3D* s, void*) { loaded = s, s->retain(), done = true; }, nullptr);
    frameUntil(done);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->getMeshCount(), 1);
    EXPECT_EQ(loaded->getMesh()->getTexture(), texture);
    loaded->release();
}

} // namespace
} // namespace fw::test
