// A director stand-in that only answers the content scale factor, for tests
// of code that converts pixels to points. It is the director bridge while it
// lives and puts the previous one back when it goes.
#pragma once

#include "renderer/DirectorBridge.h"

namespace fw::test {

class ScaleOnlyDirector : public DirectorBridge {
public:
    explicit ScaleOnlyDirector(float scale) : _scale(scale), _previous(DirectorBridge::get())
    {
        DirectorBridge::set(this);
    }
    ~ScaleOnlyDirector() override { DirectorBridge::set(_previous); }
    ScaleOnlyDirector(const ScaleOnlyDirector&) = delete;
    ScaleOnlyDirector& operator=(const ScaleOnlyDirector&) = delete;

    void resetMatrixStack() override {}
    Mat4 getMatrix(int) const override { return Mat4::IDENTITY; }
    size_t getProjectionMatrixStackSize() const override { return 1; }
    Mat4 getProjectionMatrix(size_t) const override { return Mat4::IDENTITY; }
    unsigned int getTotalFrames() const override { return 0; }
    double getAnimationInterval() const override { return 0; }
    void addEventListenerWithFixedPriority(EventListener*, int) override {}
    void removeEventListener(EventListener*) override {}
    float getContentScaleFactor() const override { return _scale; }

private:
    float _scale;
    DirectorBridge* _previous;
};

} // namespace fw::test
