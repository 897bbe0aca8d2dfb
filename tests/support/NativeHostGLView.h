// A GL view for tests of native text inputs: it is also the platform view
// they sit on. It keeps its subviews and the input that has the keyboard as
// the device's view would (switching inputs keeps the keyboard up), and
// records the slides it is asked for. Scales and density are set by hand.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/GLView.h"
#include "platform/NativeViewHost.h"
#include "platform/ios/UIEditBoxImplIOS.h"

namespace fw::test {

class NativeHostGLView : public GLView, public NativeViewHost {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
    NativeViewHost* getNativeViewHost() const override { return const_cast<NativeHostGLView*>(this); }

    // Both the GL view's and the platform view's density.
    float getContentScaleFactor() const override { return contentScale; }
    void setScales(float scaleX, float scaleY)
    {
        _scaleX = scaleX;
        _scaleY = scaleY;
    }

    void addSubview(NativeTextInput* input) override
    {
        if (std::find(subviews.begin(), subviews.end(), input) == subviews.end()) {
            subviews.push_back(input);
        }
    }
    void removeSubview(NativeTextInput* input) override
    {
        subviews.erase(std::remove(subviews.begin(), subviews.end(), input), subviews.end());
        if (input == editing) {
            textInputDidEndEditing(input);
        }
    }
    void textInputDidBeginEditing(NativeTextInput* input) override
    {
        if (NativeTextInput* previous = editing; previous && previous != input) {
            switching = true;
            previous->resignFirstResponder();
            switching = false;
        }
        editing = input;
        keyboardShown = true;
    }
    void textInputDidEndEditing(NativeTextInput* input) override
    {
        if (input != editing) {
            return;
        }
        editing = nullptr;
        if (!switching) {
            keyboardShown = false;
        }
    }
    bool isKeyboardShown() const override { return keyboardShown; }
    void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance) override
    {
        moves.emplace_back(duration, distance);
    }
    void doAnimationWhenAnotherEditBeClicked() override { ++replays; }

    float contentScale = 1.0f;
    std::vector<NativeTextInput*> subviews;
    NativeTextInput* editing = nullptr;
    bool keyboardShown = false;
    bool switching = false;
    std::vector<std::pair<float, float>> moves;
    int replays = 0;
};

} // namespace fw::test
