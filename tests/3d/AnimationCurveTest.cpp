// Animation curves and the animations read from model bundles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "3d/Animation3D.h"
#include "BundleFiles.h"
#include "ModelBundleWriter.h"
#include "base/AutoreleasePool.h"
#include "platform/FileUtils.h"

namespace fw::test {
namespace {

// Each key holds (x, 2x, 3x), so one expected x checks all three components. Linear at 0.25 is
// halfway from 0 to 10 and gives 5. Nearest at 0.25 is equally far from the keys at 0 and 0.5 and
// takes the earlier one, while 0.3 takes the later. Times outside the keys give the end key's
// value in both modes.
TEST(AnimationCurve, EvaluatesBetweenAroundAndOutsideItsKeys)
{
    const float times[] = {0.0f, 0.5f, 1.0f};
    const float values[] = {0, 0, 0, 10, 20, 30, 20, 40, 60};
    AnimationCurve<3>* curve = AnimationCurve<3>::create(times, values, 3);
    ASSERT_NE(curve, nullptr);
    struct Case {
        float t;
        EvalType type;
        float x;
    } cases[] = {
        {0.25f, EvalType::Linear, 5.0f},  {0.25f, EvalType::Nearest, 0.0f}, {0.3f, EvalType::Nearest, 10.0f},
        {0.75f, EvalType::Linear, 15.0f}, {0.5f, EvalType::Linear, 10.0f},  {-1.0f, EvalType::Linear, 0.0f},
        {-1.0f, EvalType::Nearest, 0.0f}, {2.0f, EvalType::Linear, 20.0f},  {2.0f, EvalType::Nearest, 20.0f},
        {1.0f, EvalType::Nearest, 20.0f}, {0.0f, EvalType::Linear, 0.0f},
    };
    for (const Case& c : cases) {
        // The expected numbers are zero or more, so an evaluate that writes nothing leaves -1 here
        // and fails.
        float out[3] = {-1, -1, -1};
        curve->evaluate(c.t, out, c.type);
        EXPECT_FLOAT_EQ(out[0], c.x) << "t=" << c.t << " type=" << static_cast<int>(c.type);
        EXPECT_FLOAT_EQ(out[1], 2 * c.x) << "t=" << c.t;
        EXPECT_FLOAT_EQ(out[2], 3 * c.x) << "t=" << c.t;
    }
    EXPECT_EQ(curve->getKeyCount(), 3);
}

// The keys are in x, y, z, w order. Halfway through a quarter turn the half angle is pi / 8, so z
// is about 0.383 and w about 0.924. A plain average of the two keys would give z = 0.354, far
// outside the tolerance.
TEST(AnimationCurve, QuaternionCurvesTurnAlongTheShortArc)
{
    const float times[] = {0.0f, 1.0f};
    const float s = std::sqrt(0.5f);
    // Identity to a quarter turn about z.
    const float values[] = {0, 0, 0, 1, 0, 0, s, s};
    AnimationCurve<4>* curve = AnimationCurve<4>::create(times, values, 2);
    ASSERT_NE(curve, nullptr);
    float out[4];
    curve->evaluate(0.5f, out, EvalType::QuaternionSlerp);
    const float half = static_cast<float>(M_PI) / 8.0f; // an eighth turn, halved
    EXPECT_NEAR(out[2], std::sin(half), 1e-5f);
    EXPECT_NEAR(out[3], std::cos(half), 1e-5f);
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
}

TEST(AnimationCurve, OddKeyListsNeverReadPastTheirEnds)
{
    const float none[] = {0.0f};
    EXPECT_EQ(AnimationCurve<3>::create(none, none, 0), nullptr) << "no keys, no curve";

    const float one[] = {0.4f};
    const float oneValue[] = {7, 8, 9};
    float out[3];
    AnimationCurve<3>::create(one, oneValue, 1)->evaluate(0.9f, out, EvalType::Linear);
    EXPECT_EQ(out[0], 7.0f);

    // Two keys at one time, and times out of order: finite values from the
    // keys, never a read outside them.
    const float same[] = {0.0f, 0.5f, 0.5f, 1.0f};
    const float unsorted[] = {0.0f, 0.8f, 0.2f, 1.0f};
    const float values[] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    // Two equal times make a stretch of length zero, and dividing by it would give a NaN or an
    // infinity. The key values run from 1 to 4, so a blend with a factor between 0 and 1 stays in
    // that range.
    for (const float* times : {same, unsorted}) {
        AnimationCurve<3>* curve = AnimationCurve<3>::create(times, values, 4);
        for (float t : {0.1f, 0.5f, 0.6f, 0.9f}) {
            curve->evaluate(t, out, EvalType::Linear);
            EXPECT_TRUE(std::isfinite(out[0]) && out[0] >= 1.0f && out[0] <= 4.0f) << t << " gave " << out[0];
        }
    }
}

// ---- animations from files ----

BundleAnimation animation(const std::string& id, float length)
{
    // The arm track gets one key with rotation alone, the hip track a default key and then one at
    // time 1 that moves to (1, 2, 3). The tests below use this to tell missing curves from present
    // ones.
    BundleKey rotationOnly;
    rotationOnly.hasScale = false;
    rotationOnly.hasTranslation = false;
    BundleKey full;
    full.time = 1.0f;
    full.translation = Vec3(1, 2, 3);
    return BundleAnimation{id, length, {BundleTrack{"arm", {rotationOnly}}, BundleTrack{"hip", {BundleKey{}, full}}}};
}

// The cache is a singleton that outlives a single test, so it is destroyed after each one;
// otherwise a later test with the same path and name could be handed an earlier animation.
class Animation3DTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Animation3DCache::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
};

TEST_F(Animation3DTest, OneFileAndNameGiveOneSharedAnimation)
{
    // This layout holds several animations in one section.
    F3bWriter writer(0, 4);
    writer.addAnimations({animation("walk", 2.0f), animation("run", 1.0f)});
    const std::string path = writeBundleFile("moves.f3b", writer.build());

    Animation3D* first = Animation3D::create(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Animation3D::create(path), first);
    EXPECT_EQ(Animation3DCache::getInstance()->getAnimation(FileUtils::getInstance()->fullPathForFilename(path) + "#"),
              first)
        << "an empty name is cached under the full path and '#'";
    Animation3D* run = Animation3D::create(path, "run");
    ASSERT_NE(run, nullptr);
    EXPECT_NE(run, first);
    EXPECT_FLOAT_EQ(run->getDuration(), 1.0f);
    EXPECT_FLOAT_EQ(Animation3D::create(path, "walk")->getDuration(), 2.0f);
}

TEST_F(Animation3DTest, EachBoneHasTheCurvesItHasKeysFor)
{
    F3bWriter writer(0, 7);
    writer.addAnimations({animation("walk", 2.0f)});
    Animation3D* walk = Animation3D::create(writeBundleFile("walk.f3b", writer.build()), "walk");
    ASSERT_NE(walk, nullptr);
    // A track without keys of one kind gives a null curve, not an empty one, so code that uses a
    // Curve must test each pointer.
    const Animation3D::Curve* arm = walk->getBoneCurveByName("arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->translateCurve, nullptr);
    EXPECT_NE(arm->rotCurve, nullptr);
    EXPECT_EQ(arm->scaleCurve, nullptr);
    const Animation3D::Curve* hip = walk->getBoneCurveByName("hip");
    ASSERT_NE(hip, nullptr);
    ASSERT_NE(hip->translateCurve, nullptr);
    EXPECT_NE(hip->scaleCurve, nullptr);
    float at[3];
    // Time 1 is the second key's own time, so the key's value is expected back exactly.
    hip->translateCurve->evaluate(1.0f, at, EvalType::Linear);
    EXPECT_EQ(Vec3(at[0], at[1], at[2]), Vec3(1, 2, 3));
    EXPECT_EQ(walk->getBoneCurveByName("leg"), nullptr);
}

TEST_F(Animation3DTest, UnreadableAnimationsGiveNullAndCacheNothing)
{
    F3bWriter writer(0, 7);
    writer.addAnimations({animation("walk", 2.0f)});
    const std::string good = writeBundleFile("only-walk.f3b", writer.build());
    const std::vector<uint8_t> bytes = writer.build();
    const std::string truncated =
        writeBundleFile("cut.f3b", std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() - 9));
    // In order: a name the bundle does not hold, good bytes under a foreign extension, a file
    // short by nine bytes, and a path with no file.
    struct Case {
        std::string path;
        std::string name;
    } cases[] = {{good, "jump"}, {writeBundleFile("walk.png", bytes), ""}, {truncated, "walk"}, {"absent.f3b", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(Animation3D::create(c.path, c.name), nullptr) << c.path << "#" << c.name;
        // The key is built as for a successful load, from full path, '#' and name, so an entry
        // left behind by a failed one would be found here.
        EXPECT_EQ(Animation3DCache::getInstance()->getAnimation(FileUtils::getInstance()->fullPathForFilename(c.path) +
                                                                "#" + c.name),
                  nullptr);
    }
}

} // namespace
} // namespace fw::test
