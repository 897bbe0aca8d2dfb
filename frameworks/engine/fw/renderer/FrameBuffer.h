// A GL frame buffer object with the values it is cleared to. The default one
// stands for the GL view's own frame buffer; every frame buffer alive is
// cleared once per frame by clearAllFBOs.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "base/Ref.h"
#include "math/Color.h"

namespace fw {

class GLView;

namespace experimental {

class FrameBuffer : public Ref {
public:
    // The default frame buffer, created on first request from the frame
    // buffer bound at that moment. Without a view none is made (null is
    // answered). The object is autoreleased: the caller keeps a reference.
    static FrameBuffer* getOrCreateDefaultFBO(GLView* view);
    // An off-screen target of width x height pixels with its own GL frame
    // buffer object, to which the caller attaches render targets through
    // getFBO; cameras rendering into it order by the identifier and draw
    // over its whole size. Autoreleased; null when GL made no object.
    static FrameBuffer* create(uint8_t fid, unsigned width, unsigned height);
    // The default frame buffer when one was made, else null.
    static FrameBuffer* getDefaultFBO();
    // Clears every frame buffer alive with its clear values. One that the
    // caller has already cleared as this would (`alreadyCleared`) only has
    // its clear values set, in its turn, so the GL's clear values end as
    // they would have.
    static void clearAllFBOs(FrameBuffer* alreadyCleared = nullptr);

    ~FrameBuffer() override;

    void applyFBO();
    void restoreFBO();
    void clearFBO();

    void setClearColor(const Color4F& color) { _clearColor = color; }
    const Color4F& getClearColor() const { return _clearColor; }
    void setClearDepth(float depth) { _clearDepth = depth; }
    float getClearDepth() const { return _clearDepth; }
    void setClearStencil(int8_t stencil) { _clearStencil = stencil; }
    int8_t getClearStencil() const { return _clearStencil; }

    GLuint getFBO() const { return _fbo; }
    bool isDefaultFBO() const { return _isDefault; }
    // The identifier and pixel size given to create; 0 for the default one,
    // which stands for the view's own frame buffer.
    uint8_t getFID() const { return _fid; }
    unsigned getWidth() const { return _width; }
    unsigned getHeight() const { return _height; }

protected:
    FrameBuffer();
    void setClearValues() const;

    GLuint _fbo = 0;
    GLuint _previousFBO = 0;
    Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    float _clearDepth = 1.0f;
    int8_t _clearStencil = 0;
    bool _isDefault = false;
    uint8_t _fid = 0;
    unsigned _width = 0;
    unsigned _height = 0;
};

} // namespace experimental
} // namespace fw
