// Shared by the transition tests: an outgoing scene already running on a
// 64 x 64 view (one pixel a point), incoming scenes that record their
// life-cycle calls and fill the view with one colour, and frames of fixed
// length from a hand-driven clock.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/transitions/TransitionScene.h"
#include "SpecialNodesTestSupport.h"

namespace fw::test {

inline std::string str(const Vec2& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
}

inline std::string str(const Mat4& m)
{
    std::string out = "[";
    for (int i = 0; i < 16; ++i) {
        out += std::to_string(m.m[i]) + (i < 15 ? ", " : "]");
    }
    return out;
}

inline bool near(const Mat4& a, const Mat4& b, float tolerance)
{
    for (int i = 0; i < 16; ++i) {
        if (std::abs(a.m[i] - b.m[i]) > tolerance) {
            return false;
        }
    }
    return true;
}

class TransitionTest : public SceneFrameTest {
protected:
    void SetUp() override
    {
        SceneFrameTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // The running scene becomes the outgoing one: a red view.
        outScene = keep(recordingScene("out", kRedF));
        director->replaceScene(outScene);
        frames(1);
    }
    void TearDown() override
    {
        if (context) {
            for (Ref* held : kept) {
                held->release();
            }
        }
        SceneFrameTest::TearDown();
    }

    static constexpr float kSide = 64.0f;
    static inline const Color4F kRedF{1.0f, 0.0f, 0.0f, 1.0f};
    static inline const Color4F kGreenF{0.0f, 1.0f, 0.0f, 1.0f};

    // Held until the test ends, past the frames' autorelease pools and the
    // hand-over that lets the outgoing scene go.
    template <class T>
    T* keep(T* object)
    {
        if (object) {
            object->retain();
            kept.push_back(object);
        }
        return object;
    }

    // A scene whose life-cycle calls go to `calls` and which fills the view.
    RecordingScene* recordingScene(const std::string& name, const Color4F& color)
    {
        RecordingScene* s = RecordingScene::create(name, &calls);
        s->addChild(rect(0, 0, kSide, kSide, color));
        return s;
    }

    // The incoming scene: a green view.
    RecordingScene* greenScene() { return keep(recordingScene("in", kGreenF)); }

    // Hands the transition to the director and runs the frame that enters it.
    void start(TransitionScene* transition)
    {
        ASSERT_NE(transition, nullptr);
        director->replaceScene(transition);
        frames(1);
        ASSERT_EQ(director->getRunningScene(), transition);
    }

    // A frame of `seconds`.
    void step(double seconds) { frame(seconds); }

    // Frames of `seconds` until the director runs `scene` (at most `limit`);
    // the number of frames taken.
    int runUntil(Scene* scene, double seconds, int limit = 200)
    {
        int taken = 0;
        while (director->getRunningScene() != scene && taken < limit) {
            frame(seconds);
            ++taken;
        }
        return taken;
    }

    int count(const std::string& call) const
    {
        int n = 0;
        for (const std::string& c : calls) {
            n += c == call;
        }
        return n;
    }

    // Where a point of the node's own space lands in the view, with depth.
    static Vec3 onView(Node* node, const Vec3& point)
    {
        Vec3 out;
        node->getNodeToWorldTransform().transformPoint(point, &out);
        return out;
    }

    Log calls;
    RecordingScene* outScene = nullptr;
    std::vector<Ref*> kept;
};

} // namespace fw::test
