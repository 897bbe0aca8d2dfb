// Bones blending their animation samples, the skeleton's bone order and
// look-ups, the skin's matrix palette and nodes hung on a bone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/core/Director.h"
#include "3d/AttachNode.h"
#include "3d/Bundle3DData.h"
#include "3d/MeshSkin.h"
#include "3d/Skeleton3D.h"
#include "DirectorFixture.h"
#include "base/AutoreleasePool.h"
#include "base/ScriptSupport.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"

namespace fw::test {
namespace {

// Matrices are column-major, so x, y and z end up in m[12], m[13] and m[14], the elements the
// tests below read.
Mat4 translation(float x, float y, float z)
{
    Mat4 m;
    Mat4::createTranslation(x, y, z, &m);
    return m;
}

// The caller owns the record and hangs children on it before handing the tree to
// Skeleton3D::create; without a transform the bone rests at its parent's origin.
std::unique_ptr<NodeData> record(const std::string& id, const Mat4& transform = Mat4::IDENTITY)
{
    auto node = std::make_unique<NodeData>();
    node->id = id;
    node->transform = transform;
    return node;
}

// Compares element by element with an absolute tolerance, since blended and multiplied matrices
// pick up rounding error.
void expectMatrixNear(const Mat4& actual, const Mat4& expected)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5f) << "element " << i;
    }
}

// Bones, skeletons and skins made here are never released by the tests; clearing the current
// autorelease pool after each test lets them go.
class SkeletonTest : public ::testing::Test {
protected:
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }

    // R (at x 1) with children A (at y 2) and B.
    Skeleton3D* makeSkeleton()
    {
        // These records die when the function returns, so the skeleton has to stand without them.
        // At rest A's world position is R's (1, 0, 0) plus its own (0, 2, 0), that is (1, 2, 0).
        std::vector<std::unique_ptr<NodeData>> roots;
        roots.push_back(record("R", translation(1, 0, 0)));
        roots.back()->children.push_back(record("A", translation(0, 2, 0)));
        roots.back()->children.push_back(record("B"));
        return Skeleton3D::create(roots);
    }
};

// One call to setAnimationSample: a translation along x, its raw weight, and the tag that tells
// one writer from another.
struct Sample {
    float x;
    float weight;
    const void* tag;
};

struct BlendCase {
    const char* name;
    std::vector<Sample> samples;
    float translationX;
    float scale;
};

// Only the addresses of these two serve, as distinct tags; their values are never read.
int tagA;
int tagB;

TEST_F(SkeletonTest, SamplesBlendByTheirShareOfTheTotalWeight)
{
    // Weights 1 and 3 give (0 * 1 + 4 * 3) / 4 = 3. A lone sample of weight 0.2 still gives 2, not
    // 0.4. A total of 0 leaves no share to divide by, and the expected result is zero translation
    // and zero scale.
    const BlendCase cases[] = {
        {"weights 1 and 3", {{0, 1, &tagA}, {4, 3, &tagB}}, 3, 1},
        {"one sample is used unweighted", {{2, 0.2f, &tagA}}, 2, 1},
        {"one sample of weight 0 collapses", {{2, 0, &tagA}}, 0, 0},
        {"weights summing to 0 collapse", {{2, 1, &tagA}, {5, -1, &tagB}}, 0, 0},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh bone for each case, so no pose or sample carries over from the one before.
        Bone3D* bone = Bone3D::create("bone");
        for (const Sample& sample : c.samples) {
            const float t[] = {sample.x, 0, 0};
            bone->setAnimationSample(t, nullptr, nullptr, sample.tag, sample.weight);
        }
        // Asking for the world matrix is what blends the samples and uses them up, so the count is
        // checked only afterwards.
        const Mat4& world = bone->getWorldMatrix();
        EXPECT_FLOAT_EQ(world.m[12], c.translationX);
        EXPECT_FLOAT_EQ(world.m[0], c.scale);
        EXPECT_FLOAT_EQ(world.m[5], c.scale);
        EXPECT_FLOAT_EQ(world.m[10], c.scale);
        EXPECT_EQ(bone->getAnimationSampleCount(), 0) << "samples are used once";
    }
}

TEST_F(SkeletonTest, OppositeQuaternionsBlendAsOneRotation)
{
    // q and -q describe the same rotation, but a plain weighted sum, 0.5q - 0.5q, would cancel to
    // zero; the blend has to bring both to one sign first.
    Quaternion q(Vec3(0, 0, 1), 1.2f);
    const float r1[] = {q.x, q.y, q.z, q.w};
    const float r2[] = {-q.x, -q.y, -q.z, -q.w};
    Bone3D* bone = Bone3D::create("bone");
    bone->setAnimationSample(nullptr, r1, nullptr, &tagA, 1);
    bone->setAnimationSample(nullptr, r2, nullptr, &tagB, 1);
    Mat4 expected;
    Mat4::createRotation(q, &expected);
    expectMatrixNear(bone->getWorldMatrix(), expected);
}

TEST_F(SkeletonTest, OneTagKeepsOneSampleWhoseMissingPartsStay)
{
    Bone3D* bone = Bone3D::create("bone");
    const float t[] = {1, 2, 3};
    const float s1[] = {2, 2, 2};
    const float s2[] = {3, 3, 3};
    // The second call reuses the tag, so it overwrites the scale and leaves the translation alone.
    // Two separate samples would have blended the scale to (2 * 0.5 + 3 * 0.25) / 0.75, about
    // 2.33, instead of 3.
    bone->setAnimationSample(t, nullptr, s1, &tagA, 0.5f);
    bone->setAnimationSample(nullptr, nullptr, s2, &tagA, 0.25f);
    EXPECT_EQ(bone->getAnimationSampleCount(), 1);
    const Mat4& world = bone->getWorldMatrix();
    EXPECT_FLOAT_EQ(world.m[12], 1);
    EXPECT_FLOAT_EQ(world.m[13], 2);
    EXPECT_FLOAT_EQ(world.m[14], 3);
    EXPECT_FLOAT_EQ(world.m[0], 3);
}

TEST_F(SkeletonTest, ABoneWithoutNewSamplesKeepsItsPose)
{
    Bone3D* bone = Bone3D::create("bone");
    const float t[] = {7, 0, 0};
    bone->setAnimationSample(t, nullptr, nullptr, &tagA, 1);
    bone->getWorldMatrix();
    // Marking the bone dirty forces a recomputation with no samples left; otherwise a cached
    // matrix could satisfy the check.
    bone->setWorldDirty(true);
    EXPECT_FLOAT_EQ(bone->getWorldMatrix().m[12], 7);
}

TEST_F(SkeletonTest, BonesAreListedAfterTheirDescendants)
{
    Skeleton3D* skeleton = makeSkeleton();
    ASSERT_EQ(skeleton->getBoneCount(), 3);
    // Children come before their parent, siblings in record order. An index therefore says nothing
    // about update order, as a parent's matrix is needed before its children's.
    EXPECT_EQ(skeleton->getBoneByIndex(0)->getName(), "A");
    EXPECT_EQ(skeleton->getBoneByIndex(1)->getName(), "B");
    EXPECT_EQ(skeleton->getBoneByIndex(2)->getName(), "R");
    EXPECT_EQ(skeleton->getBoneByIndex(3), nullptr);
    ASSERT_EQ(skeleton->getRootCount(), 1);
    Bone3D* root = skeleton->getRootBone(0);
    EXPECT_EQ(root, skeleton->getBoneByName("R"));
    EXPECT_EQ(skeleton->getBoneByName("A")->getParentBone(), root);
    EXPECT_EQ(root->getParentBone(), nullptr);
    EXPECT_EQ(skeleton->getBoneByName("C"), nullptr);
}

TEST_F(SkeletonTest, LookUpsOutsideTheSkeletonGiveNothing)
{
    Skeleton3D* skeleton = makeSkeleton();
    // Bones are matched by identity, not name: a new bone also called "A" is not found.
    EXPECT_EQ(skeleton->getBoneIndex(Bone3D::create("A")), -1);
    EXPECT_EQ(skeleton->getBoneIndex(nullptr), -1);
    EXPECT_EQ(skeleton->getBoneIndex(skeleton->getBoneByName("R")), 2);
    EXPECT_EQ(skeleton->getRootBone(1), nullptr);
    EXPECT_EQ(skeleton->getRootBone(-1), nullptr);

    std::vector<std::unique_ptr<NodeData>> withNull;
    // A null record is skipped and counts neither as a bone nor as a root.
    withNull.push_back(nullptr);
    withNull.push_back(record("only"));
    Skeleton3D* partial = Skeleton3D::create(withNull);
    EXPECT_EQ(partial->getBoneCount(), 1);
    EXPECT_EQ(partial->getRootCount(), 1);
}

TEST_F(SkeletonTest, WorldMatricesFollowTheParentEachFrame)
{
    Skeleton3D* skeleton = makeSkeleton();
    Bone3D* a = skeleton->getBoneByName("A");
    skeleton->updateBoneMatrix();
    expectMatrixNear(a->getWorldMatrix(), translation(1, 2, 0));

    const float t[] = {5, 0, 0};
    // The sample replaces R's rest translation rather than adding to it, so A lands at x 5, not 6,
    // and keeps its own y of 2.
    skeleton->getBoneByName("R")->setAnimationSample(t, nullptr, nullptr, &tagA, 1);
    skeleton->updateBoneMatrix();
    expectMatrixNear(a->getWorldMatrix(), translation(5, 2, 0));
}

TEST_F(SkeletonTest, ThePaletteHoldsThreeRowsOfWorldTimesInverseBindPosePerSkinBone)
{
    Skeleton3D* skeleton = makeSkeleton();
    skeleton->updateBoneMatrix();
    // A's inverse bind pose undoes its world matrix; R's is missing (the
    // identity); "gone" is not in the skeleton.
    MeshSkin* skin = MeshSkin::create(skeleton, {"A", "gone", "R"}, {translation(-1, -2, 0), Mat4::IDENTITY});
    ASSERT_NE(skin, nullptr);
    // Three bones of three rows each. The unknown bone keeps its slot, so R stays at index 2 and
    // vertex blend indices remain valid.
    EXPECT_EQ(skin->getMatrixPaletteSize(), 9);
    EXPECT_EQ(skin->getBoneByIndex(1), nullptr);
    EXPECT_EQ(skin->getBoneIndex(skeleton->getBoneByName("R")), 2);
    expectMatrixNear(skin->getInvBindPose(skeleton->getBoneByName("B")), Mat4::IDENTITY);

    Mat4 rotated = translation(0, 0, 3);
    rotated.rotate(Quaternion(Vec3(0, 1, 0), 0.5f));
    const Vec4* palette = skin->getMatrixPalette();
    struct Row {
        int bone;
        Mat4 matrix;
    };
    // A: (1, 2, 0) undone by (-1, -2, 0) leaves the identity. The bone not found also gets the
    // identity, and R keeps its world translation of 1 along x.
    const Row rows[] = {{0, Mat4::IDENTITY}, {1, Mat4::IDENTITY}, {2, translation(1, 0, 0)}};
    for (const Row& row : rows) {
        for (int r = 0; r < 3; ++r) {
            // Each Vec4 is one matrix row, gathered from column-major storage in steps of 4, with
            // the translation in w. R's first row is (1, 0, 0, 1).
            const Vec4& v = palette[row.bone * 3 + r];
            EXPECT_NEAR(v.x, row.matrix.m[r], 1e-5f) << row.bone << "/" << r;
            EXPECT_NEAR(v.y, row.matrix.m[4 + r], 1e-5f) << row.bone << "/" << r;
            EXPECT_NEAR(v.z, row.matrix.m[8 + r], 1e-5f) << row.bone << "/" << r;
            EXPECT_NEAR(v.w, row.matrix.m[12 + r], 1e-5f) << row.bone << "/" << r;
        }
    }

    // A later frame refills the same rows.
    const float t[] = {0, 0, 3};
    Quaternion q(Vec3(0, 1, 0), 0.5f);
    const float r[] = {q.x, q.y, q.z, q.w};
    skeleton->getBoneByName("R")->setAnimationSample(t, r, nullptr, &tagA, 1);
    skeleton->updateBoneMatrix();
    // Fetching the palette again after the update must return the same address, because the rows
    // below are read through the earlier pointer.
    EXPECT_EQ(skin->getMatrixPalette(), palette);
    // A's rows only: R's new pose, then A's rest offset, then A's inverse bind pose.
    const Mat4 expected = rotated * translation(0, 2, 0) * translation(-1, -2, 0);
    for (int row = 0; row < 3; ++row) {
        EXPECT_NEAR(palette[row].x, expected.m[row], 1e-5f);
        EXPECT_NEAR(palette[row].w, expected.m[12 + row], 1e-5f);
    }
}

class AttachNodeTest : public SkeletonTest {
protected:
    void SetUp() override { Director::getInstance(); }
    void TearDown() override
    {
        // The pool is emptied while the director still exists, so nodes are released before it is
        // purged.
        PoolManager::getInstance()->getCurrentPool()->clear();
        purgeDirector();
        ScriptEngineManager::getInstance()->removeScriptEngine();
    }
};

TEST_F(AttachNodeTest, ChildrenFollowTheBoneEveryFrame)
{
    Skeleton3D* skeleton = makeSkeleton();
    skeleton->updateBoneMatrix();
    AttachNode* attach = AttachNode::create(skeleton->getBoneByName("A"));
    ASSERT_NE(attach, nullptr);
    Node* child = Node::create();
    child->setPosition(10, 20);
    attach->addChild(child);

    // No renderer is needed, as neither node draws anything. The child's place is the bone's (1,
    // 2) plus its own (10, 20).
    attach->visit(nullptr, Mat4::IDENTITY, 0);
    expectMatrixNear(child->getModelViewTransform(), translation(11, 22, 0));
    expectMatrixNear(attach->getNodeToWorldTransform(), translation(1, 2, 0));

    // Only the bone moves; the parent passes no dirty flag.
    const float t[] = {-3, 0, 0};
    // A moves to (-3, 2, 0), which puts the child at x -3 + 10 = 7; the world-to-node matrix is
    // the inverse, (3, -2, 0).
    skeleton->getBoneByName("R")->setAnimationSample(t, nullptr, nullptr, &tagA, 1);
    skeleton->updateBoneMatrix();
    attach->visit(nullptr, Mat4::IDENTITY, 0);
    expectMatrixNear(child->getModelViewTransform(), translation(7, 22, 0));
    expectMatrixNear(attach->getWorldToNodeTransform(), translation(3, -2, 0));
    EXPECT_EQ(AttachNode::create(nullptr), nullptr);
}

} // namespace
} // namespace fw::test
