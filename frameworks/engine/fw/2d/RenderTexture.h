// An off-screen render target: a frame buffer with a colour texture (and
// optionally a depth or depth-stencil buffer) that nodes are drawn into
// between begin and end, plus a sprite that shows the texture in the scene.
// Everything it does with GL runs as render commands in the order of the
// calls, so capture, clear and read-back interleave with the frame's other
// drawing. Its content can be read back as an image and saved as PNG or JPEG
// in the writable folder.
#pragma once

#include <GLES2/gl2.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "math/Color.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "platform/Image.h"
#include "platform/PixelFormat.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "renderer/OffscreenTarget.h"

namespace fw {

class Sprite;
class Texture2D;

class RenderTexture : public Node {
public:
    using SaveCallback = std::function<void(RenderTexture*, const std::string&)>;

    // w x h points; the texture is that many pixels times the content scale
    // factor (raised to powers of two where the GL needs them). A non-zero
    // depthStencilFormat (a GL internal format) adds a depth buffer, and for
    // GL_DEPTH24_STENCIL8_OES a stencil too. Null, with a log line, when the
    // size is not positive or beyond the GL's largest texture, or when
    // memory or the GL refuses.
    static RenderTexture* create(int w, int h, PixelFormat format, GLuint depthStencilFormat);
    static RenderTexture* create(int w, int h, PixelFormat format);
    static RenderTexture* create(int w, int h);
    bool initWithWidthAndHeight(int w, int h, PixelFormat format);
    bool initWithWidthAndHeight(int w, int h, PixelFormat format, GLuint depthStencilFormat);

    // What is queued between begin and end draws into the texture.
    virtual void begin();
    virtual void beginWithClear(float r, float g, float b, float a);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
    virtual void end();
    // begin, a depth clear, end.
    virtual void clearDepth(float depthValue);
    // At once, on whatever frame buffer is bound, with the clear value put back.
    virtual void clearStencil(int stencilValue);
    // beginWithClear then end.
    void clear(float r, float g, float b, float a);

    // The texture's pixels as a new image the caller owns (reference count
    // 1, not autoreleased): rows bottom-up as GL keeps them, or top-down when
    // flipped. Null without a texture; an empty image when memory runs out.
    Image* newImage(bool flipImage = true);
    // Queues a save to the writable folder + fileName: PNG (alpha kept when
    // isRGBA) when the lower-cased name contains ".png", JPEG otherwise. The
    // callback runs when the renderer has written the file. False, with a log
    // line, for a name that would leave the writable folder (absolute, or
    // with a ".." part); true otherwise.
    bool saveToFile(const std::string& filename, bool isRGBA = true, const SaveCallback& callback = nullptr);
    // The same; the file's format still comes from its name.
    bool saveToFile(const std::string& fileName, Image::Format format, bool isRGBA = true,
                    const SaveCallback& callback = nullptr);

    // What the automatic drawing clears with.
    unsigned int getClearFlags() const { return _clearFlags; }
    void setClearFlags(unsigned int clearFlags) { _clearFlags = clearFlags; }
    const Color4F& getClearColor() const { return _clearColor; }
    void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
    float getClearDepth() const { return _clearDepth; }
    void setClearDepth(float clearDepth) { _clearDepth = clearDepth; }
    int getClearStencil() const { return _clearStencil; }
    void setClearStencil(int clearStencil) { _clearStencil = clearStencil; }
    // On, every frame the children other than the sprite are drawn into the
    // texture (after a clear with the values above) instead of the screen.
    bool isAutoDraw() const { return _autoDraw; }
    void setAutoDraw(bool autoDraw) { _autoDraw = autoDraw; }

    Sprite* getSprite() const { return _sprite; }
    // Retains the new sprite and releases the old; no child change.
    void setSprite(Sprite* sprite);
    // True: begin keeps the director's projection instead of fitting one to
    // the texture.
    void setKeepMatrix(bool keepMatrix) { _keepMatrix = keepMatrix; }
    // Draws as if the texture were the part of a larger target that starts
    // at rtBegin.
    void setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport);

    GLuint getFrameBuffer() const { return _target.getFrameBuffer(); }
    Texture2D* getTexture() const { return _texture; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    RenderTexture();

protected:
    ~RenderTexture() override;

    virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                GLbitfield flags);

    // One capture between begin and end: its render group and the commands
    // queued in it, with what they need when they run. begin takes a pass
    // that no queue of the frame holds yet, so begin and end may run several
    // times in one frame (and clear with different values) without any
    // capture being drawn twice. Passes are kept: a steady frame allocates
    // nothing.
    struct Pass {
        GroupCommand group;
        CustomCommand beginCommand;
        CustomCommand clearCommand;
        CustomCommand clearDepthCommand;
        CustomCommand endCommand;
        // The director's matrices when begin ran.
        Mat4 captureProjection;
        Mat4 captureModelView;
        // What the clear commands clear with.
        GLbitfield clearFlags = 0;
        Color4F clearColor;
        float clearDepth = 0.0f;
        int clearStencil = 0;
        // The director's matrices and frame buffer while the capture runs.
        Mat4 savedProjection;
        Mat4 savedModelView;
        GLuint savedFBO = 0;
        // The pass this one was opened inside, if any.
        Pass* outer = nullptr;
    };

    // Command callbacks, run by the renderer in queue order.
    void onBegin(Pass& pass);
    void onEnd(Pass& pass);
    void onClear(const Pass& pass);
    void onClearDepth(const Pass& pass);
    void onSaveToFile();

    // A pass no queue holds, made when all are in use.
    Pass* takePass(Renderer* renderer);
    // Copies the stored clear values into the open pass and queues its clear.
    void queueClear();
    // Multiplies the projection on top of the director's stack by the one
    // that maps the texture's points onto the whole window, so that what is
    // drawn at the texture's own coordinates fills it.
    void applyTextureProjection();

    bool _keepMatrix = false;
    // The texture's used part in pixels: w and h times the content scale
    // factor. The texture itself may be larger, rounded up to powers of two.
    Size _pixelSize;
    Rect _rtTextureRect;
    Rect _fullRect;
    Rect _fullviewPort;

    // The frame buffer with the texture as its colour; on a tiled GPU that
    // keeps old tiles, each bind clears the copy first.
    OffscreenTarget _target;
    Texture2D* _texture = nullptr;
    Texture2D* _textureCopy = nullptr;
    PixelFormat _pixelFormat = PixelFormat::RGBA8888;

    GLbitfield _clearFlags = 0;
    Color4F _clearColor{0.0f, 0.0f, 0.0f, 0.0f};
    float _clearDepth = 0.0f;
    int _clearStencil = 0;
    bool _autoDraw = false;

    Sprite* _sprite = nullptr;

    std::vector<std::unique_ptr<Pass>> _passes;
    // Between begin and end, the pass they fill.
    Pass* _openPass = nullptr;

    // Saves waiting for their command, oldest first: each run of the command
    // takes one.
    struct PendingSave {
        std::string path;
        bool isRGBA;
        SaveCallback callback;
    };
    std::deque<PendingSave> _pendingSaves;
    CustomCommand _saveToFileCommand;
};

} // namespace fw
