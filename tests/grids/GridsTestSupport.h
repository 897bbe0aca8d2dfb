// Shared by the grid tests: a running scene on a 64 x 64 view (one pixel a
// point), grid nodes in it, and actions held past the frame's autorelease
// pool so that a test can drive them by hand.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/actions/ActionGrid.h"
#include "2d/actions/Grid.h"
#include "2d/actions/NodeGrid.h"
#include "SpecialNodesTestSupport.h"

namespace fw::test {

inline std::string str(const Vec3& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

class GridSceneTest : public SceneFrameTest {
protected:
    void TearDown() override
    {
        if (context) {
            for (Ref* held : kept) {
                held->release();
            }
        }
        SceneFrameTest::TearDown();
    }

    // Held until the test ends.
    template <class T>
    T* keep(T* object)
    {
        if (object) {
            object->retain();
            kept.push_back(object);
        }
        return object;
    }

    // A grid node in the running scene.
    NodeGrid* addGridNode()
    {
        NodeGrid* node = NodeGrid::create();
        scene->addChild(node);
        return node;
    }

    // Starts the action on the node the way the action manager does, without
    // stepping it: the test calls update itself.
    template <class A>
    A* start(A* action, Node* target)
    {
        keep(action)->startWithTarget(target);
        return action;
    }

    // Points (x, y) of a mesh, 0 <= x <= columns and 0 <= y <= rows.
    static std::vector<Vec2> points(int columns, int rows)
    {
        std::vector<Vec2> out;
        for (int x = 0; x <= columns; ++x) {
            for (int y = 0; y <= rows; ++y) {
                out.emplace_back(static_cast<float>(x), static_cast<float>(y));
            }
        }
        return out;
    }

    // Tiles (x, y) of a mosaic, 0 <= x < columns and 0 <= y < rows.
    static std::vector<Vec2> tiles(int columns, int rows)
    {
        std::vector<Vec2> out;
        for (int x = 0; x < columns; ++x) {
            for (int y = 0; y < rows; ++y) {
                out.emplace_back(static_cast<float>(x), static_cast<float>(y));
            }
        }
        return out;
    }

    std::vector<Ref*> kept;
};

inline void expectNear(const Vec3& actual, const Vec3& expected, float tolerance, const std::string& where)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << where << ": " << str(actual) << " vs " << str(expected);
    EXPECT_NEAR(actual.y, expected.y, tolerance) << where << ": " << str(actual) << " vs " << str(expected);
    EXPECT_NEAR(actual.z, expected.z, tolerance) << where << ": " << str(actual) << " vs " << str(expected);
}

inline std::string where(const Vec2& p)
{
    return "(" + std::to_string(static_cast<int>(p.x)) + ", " + std::to_string(static_cast<int>(p.y)) + ")";
}

} // namespace fw::test
