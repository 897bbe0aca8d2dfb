// Shared by the scroll and table view tests: fingers with their own ids
// sent through the scene's dispatcher, and a delegate that counts.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "ControlTestSupport.h"
#include "extensions/views/ScrollView.h"
#include "platform/Device.h"
#include "platform/GLView.h"

namespace fw::test {

using extension::ScrollView;
using extension::ScrollViewDelegate;

struct CountingScrollDelegate : ScrollViewDelegate {
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
    int scrolls = 0;
    int zooms = 0;
};

class ScrollSceneTest : public ControlSceneTest {
protected:
    void SetUp() override
    {
        ControlSceneTest::SetUp();
        if (!IsSkipped()) {
            flat();
        }
    }

    // One phase of a finger with its own id, at a point of the view.
    void finger(Touch& touch, int id, EventTouch::EventCode code, const Vec2& at)
    {
        touch.setTouchInfo(id, at.x, static_cast<float>(kSize) - at.y);
        EventTouch event;
        event.setEventCode(code);
        event.setTouches({&touch});
        director->getEventDispatcher()->dispatchEvent(&event);
    }

    // The distance in points a finger must travel before the view scrolls.
    float threshold() const
    {
        GLView* glview = director->getOpenGLView();
        const float scale = (glview->getScaleX() + glview->getScaleY()) / 2.0f;
        return 0.04375f * static_cast<float>(Device::getDPI()) / scale;
    }
    // Whole points just short of and past it, so that touch positions
    // come back from the view exactly.
    float below() const { return std::floor(threshold() * 0.9f); }
    float beyond() const { return std::ceil(threshold() * 1.2f); }
};

} // namespace fw::test
