// Turns a frame's drawing into GL calls. This holds the frame-level part the
// director drives: clearing the frame, the depth test used for 2D, the clear
// colour and the per-frame draw statistics; render() ends the frame's pass.
#pragma once

#include <cstdint>

#include "math/Color.h"

namespace fw {

class Renderer {
public:
    Renderer();
    ~Renderer();

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Sets up the GL buffers; until then nothing touches GL and render()
    // draws nothing.
    void initGLView();
    bool isGLViewAssigned() const { return _glViewAssigned; }

    // Clears colour and depth with the clear colour.
    void clear();
    void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
    const Color4F& getClearColor() const { return _clearColor; }

    void setDepthTest(bool enable);
    bool getDepthTest() const { return _isDepthTestFor2D; }

    // Draws what the frame queued, then forgets it.
    void render();
    // Forgets what the frame queued.
    void clean();

    void clearDrawStats()
    {
        _drawnBatches = 0;
        _drawnVertices = 0;
    }
    void addDrawnBatches(uint64_t number) { _drawnBatches += number; }
    void addDrawnVertices(uint64_t number) { _drawnVertices += number; }
    uint64_t getDrawnBatches() const { return _drawnBatches; }
    uint64_t getDrawnVertices() const { return _drawnVertices; }

private:
    void setupBuffer();

    Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    // [0] vertices, [1] indices.
    unsigned int _buffersVBO[2] = {0, 0};
    bool _glViewAssigned = false;
    uint64_t _drawnBatches = 0;
    uint64_t _drawnVertices = 0;
    bool _isDepthTestFor2D = false;
};

} // namespace fw
