// The GL view the benchmarks hand the director: a 960x640 frame over a
// headless context, always ready; presenting flushes the context when there
// is one.
#pragma once

#include "platform/GLView.h"
#include "platform/linux-host/GLContext.h"

namespace fw::bench {

class BenchGLView : public fw::GLView {
public:
    explicit BenchGLView(fw::host::GLContext* context = nullptr) : _context(context) { setFrameSize(960, 640); }
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override
    {
        if (_context) {
            _context->present();
        }
    }
    void setIMEKeyboardState(bool) override {}

private:
    fw::host::GLContext* _context;
};

} // namespace fw::bench
