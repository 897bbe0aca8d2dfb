// Positions and scales resolved against a container, and the loader registry.
#include <gtest/gtest.h>

#include "2d/Node.h"
#include "SceneBuilderTestSupport.h"
#include "editor-support/scenebuilder/NodeLoader.h"
#include "editor-support/scenebuilder/NodeLoaderLibrary.h"
#include "editor-support/scenebuilder/SBDefinitions.h"

namespace fw::test {
namespace scenebuilder_definitions_test {

namespace {

using scenebuilder::NodeLoader;
using scenebuilder::NodeLoaderLibrary;
using scenebuilder::PositionReference;
using scenebuilder::SBReader;
using scenebuilder::ScaleMode;

// The resolution scale is static and outlives a test, so it is put back to 1 after each one;
// otherwise a value such as 2.5 would change the results of the tests that follow.
class DefinitionsTest : public ::testing::Test {
protected:
    void TearDown() override { SBReader::setResolutionScale(1.0f); }
};

TEST_F(DefinitionsTest, ResolutionScaleIsOneUntilSet)
{
    EXPECT_EQ(SBReader::getResolutionScale(), 1.0f);
    SBReader::setResolutionScale(2.5f);
    EXPECT_EQ(SBReader::getResolutionScale(), 2.5f);
}

TEST_F(DefinitionsTest, ResolvesAPositionForEachReference)
{
    // With a 100 by 50 container and the point (10, 20), reference 1 measures y from the top, 50 -
    // 20 = 30, reference 3 measures x from the right, 100 - 10 = 90, and reference 2 does both.
    // Reference 4 takes percentages: 99 percent of 10 is 9.9, cut to 9, and -51 percent of 50 is
    // -25.5, cut to -25. Reference 5 multiplies by the resolution scale. Unknown numbers give
    // zero, so the field is a plain int.
    struct Case {
        Vec2 point;
        int reference;
        Size container;
        float resolutionScale;
        Vec2 expected;
    };
    const Case cases[] = {
        {{10, 20}, 0, {100, 50}, 1, {10, 20}},
        {{10, 20}, 1, {100, 50}, 1, {10, 30}},
        {{10, 20}, 2, {100, 50}, 1, {90, 30}},
        {{10, 20}, 3, {100, 50}, 1, {90, 20}},
        {{33, 50}, 4, {100, 50}, 1, {33, 25}},
        // Percentages are truncated toward zero, on both sides of it.
        {{33.3f, 99}, 4, {10, 10}, 1, {3, 9}},
        {{-33.5f, -51}, 4, {100, 50}, 1, {-33, -25}},
        // Far beyond any integer: truncated as a float, not wrapped.
        {{1e30f, 0}, 4, {100, 50}, 1, {1e30f, 0}},
        {{10, 20}, 5, {100, 50}, 2, {20, 40}},
        {{10, 20}, 9, {100, 50}, 1, {0, 0}},
        {{10, 20}, -1, {100, 50}, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        // Set again for every row, so the row that uses 2 does not affect the ones after it.
        SBReader::setResolutionScale(c.resolutionScale);
        const Vec2 got =
            scenebuilder::resolvePosition(c.point, static_cast<PositionReference>(c.reference), c.container);
        EXPECT_EQ(got.x, c.expected.x) << "reference " << c.reference << " point " << c.point.x;
        EXPECT_EQ(got.y, c.expected.y) << "reference " << c.reference << " point " << c.point.x;
    }
}

TEST_F(DefinitionsTest, ScalesANodeTimesTheResolutionScaleOnlyInItsMode)
{
    SBReader::setResolutionScale(2.0f);
    struct Case {
        ScaleMode mode;
        float expected;
    };
    // The same 1.5 becomes 1.5 * 2 = 3 in the scaled mode and stays 1.5 in the plain one.
    for (const Case& c : {Case{ScaleMode::ResolutionScaled, 3.0f}, Case{ScaleMode::Plain, 1.5f}}) {
        Node* node = Node::create();
        scenebuilder::setNodeScale(node, 1.5f, 1.5f, c.mode);
        EXPECT_EQ(node->getScaleX(), c.expected);
        EXPECT_EQ(node->getScaleY(), c.expected);
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// Adds nothing to its base; the library test needs only its identity and reference count.
class TestLoader : public NodeLoader {};

TEST_F(DefinitionsTest, LibraryKeepsTheFirstLoaderOfANameAndFindsNothingUnknown)
{
    auto* library = new NodeLoaderLibrary();
    auto* first = new TestLoader();
    auto* second = new TestLoader();

    EXPECT_EQ(library->findLoader("Sprite"), nullptr);
    library->registerLoader("Sprite", first);
    library->registerLoader("Sprite", second);
    EXPECT_EQ(library->findLoader("Sprite"), first);
    EXPECT_EQ(library->findLoader("Node"), nullptr);
    // Each loader starts with the one reference from new. Registering adds one, so the first
    // stands at 2.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    EXPECT_EQ(second->getReferenceCount(), 1u) << "a refused loader is not held";

    // Clearing drops the library's references and leaves the test's own, so both loaders can still
    // be used below.
    library->clearLoaders(true);
    EXPECT_EQ(library->findLoader("Sprite"), nullptr);
    EXPECT_EQ(first->getReferenceCount(), 1u);

    // Destroying the library gives back every loader it holds.
    library->registerLoader("Label", second);
    EXPECT_EQ(second->getReferenceCount(), 2u);
    library->release();
    EXPECT_EQ(second->getReferenceCount(), 1u);
    first->release();
    second->release();
}

} // namespace
} // namespace scenebuilder_definitions_test

} // namespace fw::test
