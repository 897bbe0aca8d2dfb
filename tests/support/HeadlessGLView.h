// A GL view for tests that hand one to the director over a HeadlessGL: always
// ready, it shows nothing, and end() drops the director's reference.
#pragma once

#include "platform/GLView.h"

namespace fw::test {

class HeadlessGLView : public GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

} // namespace fw::test
