// A director with a 960 x 640 view over a headless context, for benchmarks
// that draw whole frames. A surfaceless context has no frame buffer of its
// own: one of ours, bound before the view is set, becomes the director's
// default, so the frames really rasterise. With a stencil it also has an
// 8-bit stencil (and a depth buffer) for clipping nodes and layouts. Without
// a target the default frame buffer stays incomplete: the frame's GL calls
// are made (and can be counted) but nothing is drawn.
#pragma once

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdint>
#include <memory>
#include <string>

#include "2d/core/Director.h"
#include "AllocationCounter.h"
#include "BenchGLView.h"
#include "base/AutoreleasePool.h"
#include "platform/linux-host/GLContext.h"

namespace fw::bench {

class BenchStage {
public:
    // What the frames draw into.
    enum class Target { None, Colour, ColourAndStencil };
    // What the view does when a frame is presented: flush the context (what
    // a swap costs here) or nothing.
    enum class Present { Flush, Nothing };

    // Without a context the benchmark is marked skipped and its (empty) loop
    // is run here: a benchmark whose stage is not ready returns at once.
    explicit BenchStage(benchmark::State& state, Target target = Target::Colour, Present present = Present::Flush)
    {
        std::string why;
        _context = fw::host::GLContext::createHeadless(&why);
        if (!_context || !_context->makeCurrent()) {
            state.SkipWithError(("no headless GL context: " + why).c_str());
            _context.reset();
            for (auto _ : state) {
            }
            return;
        }
        if (target != Target::None) {
            glGenRenderbuffers(1, &_colour);
            glBindRenderbuffer(GL_RENDERBUFFER, _colour);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 960, 640);
            glGenFramebuffers(1, &_frameBuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, _frameBuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colour);
        }
        if (target == Target::ColourAndStencil) {
            glGenRenderbuffers(1, &_depthStencil);
            glBindRenderbuffer(GL_RENDERBUFFER, _depthStencil);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, 960, 640);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
        }
        auto* view = new BenchGLView(present == Present::Flush ? _context.get() : nullptr);
        fw::Director::getInstance()->setOpenGLView(view);
        view->release();
    }
    ~BenchStage()
    {
        if (!_context) {
            return;
        }
        end();
        if (_frameBuffer != 0) {
            glDeleteFramebuffers(1, &_frameBuffer);
            glDeleteRenderbuffers(1, &_colour);
        }
        if (_depthStencil != 0) {
            glDeleteRenderbuffers(1, &_depthStencil);
        }
    }
    BenchStage(const BenchStage&) = delete;
    BenchStage& operator=(const BenchStage&) = delete;

    bool ready() const { return _context != nullptr; }

    // Ends the director (its scenes and view go) and empties the autorelease
    // pool, once; the destructor does it when nobody did before. For a stage
    // that must undo more after the director has gone.
    void end()
    {
        if (!_context || _ended) {
            return;
        }
        _ended = true;
        fw::Director::getInstance()->end();
        fw::Director::getInstance()->mainLoop();
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
    }

private:
    std::unique_ptr<fw::host::GLContext> _context;
    GLuint _colour = 0;
    GLuint _depthStencil = 0;
    GLuint _frameBuffer = 0;
    bool _ended = false;
};

// The counters of a run of whole frames: the heap allocations since
// allocationsBefore and the draw calls counted in batches, per frame.
inline void reportFrameCounters(benchmark::State& state, long allocationsBefore, uint64_t batches)
{
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocationCount() - allocationsBefore) / frames;
    state.counters["draw_calls_per_frame"] = static_cast<double>(batches) / frames;
}

} // namespace fw::bench
