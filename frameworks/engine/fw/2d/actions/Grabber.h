// The frame buffer a grid captures its node's subtree through: while a
// capture runs, drawing goes into the grid's texture instead of the screen.
#pragma once

#include <GLES2/gl2.h>

#include "base/Ref.h"
#include "math/Color.h"
#include "renderer/OffscreenTarget.h"

namespace fw {

class Texture2D;

class Grabber : public Ref {
public:
    // Makes one frame buffer object; getFBO() is 0 when the GL gave none.
    Grabber();
    ~Grabber() override;

    GLuint getFBO() const { return _target.getFrameBuffer(); }

    // Makes the texture the frame buffer's colour; the binding in force
    // before the call is kept.
    void attachTexture(Texture2D* texture);
    // Binds the frame buffer and clears it to transparent black (colour and
    // depth), keeping the binding and clear colour to put back at the end.
    void beginCapture(Texture2D* texture);
    // Puts back the binding and clear colour; nothing without a capture.
    void endCapture(Texture2D* texture);

private:
    OffscreenTarget _target;
    GLuint _oldFBO = 0;
    Color4F _oldClearColor{0.0f, 0.0f, 0.0f, 0.0f};
    bool _capturing = false;
};

} // namespace fw
