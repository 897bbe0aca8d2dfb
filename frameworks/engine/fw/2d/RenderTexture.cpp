/*
 * Draws nodes into a texture and shows that texture through a sprite. The work has two phases:
 * begin, end and the clears with a colour or depth queue commands while the scene is walked, and
 * the handlers such as onBegin and onEnd do the GL work when the renderer reaches them. A Pass
 * carries matrices and clear values from the first phase to the second, so several captures can
 * wait in one frame. Open passes form a stack through _openPass, which lets begin and end nest.
 * Saving is queued as well, so that the pixels are read after the drawing queued before it. A
 * successful init must come before all of this.
 */
#include "2d/RenderTexture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "2d/Camera.h"
#include "2d/Sprite.h"
#include "2d/core/Director.h"
#include "base/Configuration.h"
#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "base/fwUtils.h"
#include "platform/FileUtils.h"
#include "renderer/GLFrameState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace fw {

namespace {

constexpr auto kProjection = MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION;
constexpr auto kModelView = MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW;

// A name that stays inside the folder it is joined to: not absolute, and no
// ".." part that would climb out of it.
bool staysInside(const std::string& name)
{
    if (!name.empty() && name.front() == '/') {
        return false;
    }
    // Looks at each part between slashes. "a/../b" is refused at its second part, while "a..b"
    // passes because a part must be exactly two dots. After the last part start becomes size + 1,
    // which ends the loop.
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos) {
            slash = name.size();
        }
        if (name.compare(start, slash - start, "..") == 0 && slash - start == 2) {
            return false;
        }
        start = slash + 1;
    }
    return true;
}

// a / b, or 0 when b is 0: a viewport set from script values must not turn
// into a division by zero.
float ratio(float a, float b)
{
    return b != 0.0f ? a / b : 0.0f;
}

} // namespace

RenderTexture::RenderTexture()
{
    // One command object serves every save; the details wait in _pendingSaves. The lambda holds a
    // bare this, so the render texture must still exist when the renderer runs the command.
    _saveToFileCommand.func = [this]() { onSaveToFile(); };
}

RenderTexture::~RenderTexture()
{
    // These are the object's own references: the sprite was retained by setSprite and the textures
    // come from new. Any of them can be null when init stopped early.
    if (_sprite) {
        _sprite->release();
    }
    if (_textureCopy) {
        _textureCopy->release();
    }
    if (_texture) {
        _texture->release();
    }
}

RenderTexture* RenderTexture::create(int w, int h, PixelFormat format, GLuint depthStencilFormat)
{
    return createInitialized<RenderTexture>(
        [&](RenderTexture* object) { return object->initWithWidthAndHeight(w, h, format, depthStencilFormat); });
}

RenderTexture* RenderTexture::create(int w, int h, PixelFormat format)
{
    return create(w, h, format, 0);
}

RenderTexture* RenderTexture::create(int w, int h)
{
    return create(w, h, PixelFormat::RGBA8888, 0);
}

bool RenderTexture::initWithWidthAndHeight(int w, int h, PixelFormat format)
{
    return initWithWidthAndHeight(w, h, format, 0);
}

bool RenderTexture::initWithWidthAndHeight(int w, int h, PixelFormat format, GLuint depthStencilFormat)
{
    // An existing frame buffer marks an earlier init. Going on would overwrite _texture without
    // releasing it.
    if (_target.getFrameBuffer() != 0) {
        log("RenderTexture: already initialised");
        return false;
    }
    // The size is checked before anything is allocated: a texture side
    // beyond what the GL takes would only fail after a huge allocation.
    const GLint maxSize = GLFrameState::getMaxTextureSize();
    const float scale = _director->getContentScaleFactor();
    const double pixelsWide = static_cast<double>(w) * scale;
    const double pixelsHigh = static_cast<double>(h) * scale;
    // Written as a negated range so that NaN is refused too, and done in double so that the
    // conversion to int below cannot overflow. With scale 2 and a limit of 4096, 2048 points pass
    // as 4096 pixels, 2049 do not, and zero or negative sizes fail the lower bound.
    if (!(pixelsWide >= 1.0 && pixelsHigh >= 1.0 && pixelsWide <= maxSize && pixelsHigh <= maxSize)) {
        log("RenderTexture: %d x %d points is no texture size here (1 to %d pixels a side)", w, h, maxSize);
        return false;
    }
    // Fractions are cut off: 101 points at scale 1.5 are 151.5 pixels and become 151.
    const int pixelW = static_cast<int>(pixelsWide);
    const int pixelH = static_cast<int>(pixelsHigh);
    int textureW = pixelW;
    int textureH = pixelH;
    if (!Configuration::getInstance()->supportsNPOT()) {
        // Without support for other sizes the sides go up to powers of two, so 300 x 200 becomes
        // 512 x 256. The limit is tested again because rounding can pass it: 2500 fits a limit of
        // 3000, but 4096 does not.
        textureW = static_cast<int>(fwNextPOT(static_cast<uint32_t>(pixelW)));
        textureH = static_cast<int>(fwNextPOT(static_cast<uint32_t>(pixelH)));
        if (textureW > maxSize || textureH > maxSize) {
            log("RenderTexture: %d x %d pixels rounds up past %d", pixelW, pixelH, maxSize);
            return false;
        }
    }

    // The first two rectangles are in points, the pixel size and viewport in pixels. Starting with
    // equal rectangles makes the viewport offset in onBegin zero.
    _rtTextureRect = Rect(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
    _fullRect = _rtTextureRect;
    _pixelSize = Size(static_cast<float>(pixelW), static_cast<float>(pixelH));
    _fullviewPort = Rect(0.0f, 0.0f, _pixelSize.width, _pixelSize.height);

    // Counts four bytes a pixel whatever the format. The zeros from calloc are the texture's first
    // content.
    const size_t dataLen = static_cast<size_t>(textureW) * static_cast<size_t>(textureH) * 4;
    std::unique_ptr<unsigned char, decltype(&std::free)> data(static_cast<unsigned char*>(std::calloc(dataLen, 1)),
                                                              &std::free);
    if (!data) {
        log("RenderTexture: no memory for %d x %d pixels", textureW, textureH);
        return false;
    }
    _pixelFormat = format;
    // Both textures start from the same zeroed buffer. The reference from new passes to the member
    // that takes the result; a texture that fails to initialise is released here and reported as
    // null.
    auto makeTexture = [&]() -> Texture2D* {
        auto* texture = new (std::nothrow) Texture2D();
        if (texture &&
            !texture->initWithData(data.get(), static_cast<ssize_t>(dataLen), format, textureW, textureH, _pixelSize)) {
            texture->release();
            texture = nullptr;
        }
        return texture;
    };
    _texture = makeTexture();
    if (_texture == nullptr) {
        log("RenderTexture: the GL refused a %d x %d texture", textureW, textureH);
        return false;
    }
    // Tiled GPUs of that family keep stale tiles unless the target is
    // cleared through a second texture first.
    if (Configuration::getInstance()->checkForGLExtension("GL_QCOM")) {
        _textureCopy = makeTexture();
        if (_textureCopy == nullptr) {
            return false;
        }
    }

    const GLenum status = _target.create(_texture->getName(), textureW, textureH, depthStencilFormat);
    if (_textureCopy) {
        // The target is given only the GL name, so _textureCopy has to be kept alive until the
        // destructor.
        _target.setTileFlushTexture(_textureCopy->getName());
    }
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("RenderTexture: the frame buffer is incomplete (0x%x)", status);
        return false;
    }
    _texture->setAliasTexParameters();

    // The sprite shows the used part only, which is all of the texture
    // unless its sides were rounded up. The texture's rows are bottom-up.
    Sprite* sprite =
        Sprite::createWithTexture(_texture, Rect(0.0f, 0.0f, _pixelSize.width / scale, _pixelSize.height / scale));
    if (sprite == nullptr) {
        return false;
    }
    // The sprite is held twice, as _sprite and as a child. visit draws it through _sprite, and
    // draw uses the same pointer to leave it out of the children it captures.
    setSprite(sprite);
    sprite->setFlippedY(true);
    // Colours in the texture already carry their alpha: white at half alpha drawn over empty
    // pixels is stored as 0.5, and multiplying by alpha again would darken it to 0.25. For the
    // same reason opacity has to scale the colour channels too.
    sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    sprite->setOpacityModifyRGB(true);
    _autoDraw = false;
    addChild(sprite);
    return true;
}

void RenderTexture::setSprite(Sprite* sprite)
{
    // Changes the reference, not the child list. visit shows the new sprite even if it is no
    // child, and an earlier one that is still a child is from then on captured by draw like the
    // others.
    assignRetained(_sprite, sprite);
}

void RenderTexture::setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport)
{
    // Only the origin moves; the size set by init stays. onBegin reads these members when the
    // renderer runs, so a change made after begin still affects a pass that is waiting.
    _rtTextureRect.origin = rtBegin;
    _fullRect = fullRect;
    _fullviewPort = fullViewport;
}

// ---------------------------------------------------------------- capture

RenderTexture::Pass* RenderTexture::takePass(Renderer* renderer)
{
    // A pass is free once the renderer has drawn and emptied its queue.
    for (const std::unique_ptr<Pass>& pass : _passes) {
        // A second capture in the same frame finds the first pass's queue still filled and gets a
        // pass of its own; later frames can reuse both. An id outside the renderer's queues also
        // counts as free.
        const int id = pass->group.getRenderQueueID();
        if (id < 0 || static_cast<size_t>(id) >= renderer->getRenderQueueCount() ||
            renderer->getRenderQueue(id).size() == 0) {
            return pass.get();
        }
    }
    auto made = std::make_unique<Pass>();
    Pass* pass = made.get();
    // The lambdas and the renderer keep the pass's address, which is why passes live on the heap:
    // _passes may grow without moving them.
    pass->beginCommand.func = [this, pass]() { onBegin(*pass); };
    pass->clearCommand.func = [this, pass]() { onClear(*pass); };
    pass->clearDepthCommand.func = [this, pass]() { onClearDepth(*pass); };
    pass->endCommand.func = [this, pass]() { onEnd(*pass); };
    _passes.push_back(std::move(made));
    return pass;
}

void RenderTexture::applyTextureProjection()
{
    // Enlarges the projection by window size over texture size. For a window 960 pixels wide and a
    // texture of 480 the ratio is 2 and the range is -0.5 to 0.5, a scale of 2, so that 480 pixels
    // of content fill the target instead of half of it.
    const Size window = _director->getWinSizeInPixels();
    const float widthRatio = window.width / _pixelSize.width;
    const float heightRatio = window.height / _pixelSize.height;
    Mat4 orthoMatrix;
    Mat4::createOrthographicOffCenter(-1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio, 1.0f / heightRatio,
                                      -1.0f, 1.0f, &orthoMatrix);
    _director->multiplyMatrix(kProjection, orthoMatrix);
}

void RenderTexture::begin()
{
    Renderer* renderer = _director->getRenderer();
    Pass* pass = takePass(renderer);

    _director->pushMatrix(kProjection);
    // Both matrices are captured before the block below changes the projection, because onBegin
    // starts from them and repeats that block.
    pass->captureProjection = _director->getMatrix(kProjection);
    _director->pushMatrix(kModelView);
    pass->captureModelView = _director->getMatrix(kModelView);
    if (!_keepMatrix) {
        _director->setProjection(_director->getProjection());
        applyTextureProjection();
    }

    pass->group.init(_globalZOrder);
    // The group goes into the queue that is current now; pushGroup then sends later commands to
    // the group's own queue. The begin command must follow the push so that it lands in there
    // ahead of the content. It also makes the queue non-empty, which marks the pass as taken.
    renderer->addCommand(&pass->group);
    renderer->pushGroup(pass->group.getRenderQueueID());
    pass->beginCommand.init(_globalZOrder);
    renderer->addCommand(&pass->beginCommand);

    // Remembers the enclosing pass, so that a nested end closes the inner capture and hands back
    // to the outer one.
    pass->outer = _openPass;
    _openPass = pass;
}

void RenderTexture::end()
{
    Pass* pass = _openPass;
    if (pass == nullptr) {
        // Popping now would take a group and matrices that are not ours.
        log("RenderTexture: end without begin");
        return;
    }
    _openPass = pass->outer;
    Renderer* renderer = _director->getRenderer();
    pass->endCommand.init(_globalZOrder);
    // Added before popGroup so that it belongs to the pass's own queue, behind the captured
    // content; after the pop it would land in the outer queue.
    renderer->addCommand(&pass->endCommand);
    renderer->popGroup();
    _director->popMatrix(kProjection);
    _director->popMatrix(kModelView);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a)
{
    // The flags name only the colour buffer, so the depth and stencil values passed here have no
    // effect.
    beginWithClear(r, g, b, a, 0.0f, 0, GL_COLOR_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue)
{
    beginWithClear(r, g, b, a, depthValue, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue)
{
    beginWithClear(r, g, b, a, depthValue, stencilValue,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                   GLbitfield flags)
{
    // Kept in members because draw clears with the latest values each time it captures the
    // children.
    _clearColor = Color4F(r, g, b, a);
    _clearDepth = depthValue;
    _clearStencil = stencilValue;
    _clearFlags = flags;
    begin();
    queueClear();
}

void RenderTexture::queueClear()
{
    // Needs an open pass, so it may only be called between begin and end. Copying the values into
    // the pass lets two captures in one frame, one cleared to red and one to blue, each keep their
    // colour.
    Pass* pass = _openPass;
    pass->clearFlags = _clearFlags;
    pass->clearColor = _clearColor;
    pass->clearDepth = _clearDepth;
    pass->clearStencil = _clearStencil;
    pass->clearCommand.init(_globalZOrder);
    _director->getRenderer()->addCommand(&pass->clearCommand);
}

void RenderTexture::clear(float r, float g, float b, float a)
{
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::clearDepth(float depthValue)
{
    _clearDepth = depthValue;
    begin();
    // Set on the pass itself, as begin does not copy clear values; that is left to queueClear,
    // which is not used here.
    _openPass->clearDepth = depthValue;
    _openPass->clearDepthCommand.init(_globalZOrder);
    _director->getRenderer()->addCommand(&_openPass->clearDepthCommand);
    end();
}

void RenderTexture::clearStencil(int stencilValue)
{
    GLFrameState::ClearValues values;
    values.stencil = stencilValue;
    GLFrameState::clear(GL_STENCIL_BUFFER_BIT, values, GLFrameState::DepthWrite::AsIs);
}

// ---------------------------------------------------------------- commands

void RenderTexture::onBegin(Pass& pass)
{
    // The commands run later than begin, when the stacks may hold other matrices. The current ones
    // are saved for onEnd, and those captured at begin take their place.
    pass.savedProjection = _director->getMatrix(kProjection);
    _director->loadMatrix(kProjection, pass.captureProjection);
    pass.savedModelView = _director->getMatrix(kModelView);
    _director->loadMatrix(kModelView, pass.captureModelView);
    if (!_keepMatrix) {
        _director->setProjection(_director->getProjection());
        applyTextureProjection();
    }

    // The texture's part of a virtual target larger than itself.
    const float viewportW = _fullviewPort.size.width;
    const float viewportH = _fullviewPort.size.height;
    // Pixels per point times the distance between the origins. With a viewport 800 wide over a
    // full rectangle 400 wide, and the texture starting at point 100, x is 2 * (0 - 100) = -200:
    // the virtual target begins 200 pixels left of the texture, which therefore shows the part
    // from point 100 on.
    const float x = ratio(viewportW, _fullRect.size.width) * (_fullRect.origin.x - _rtTextureRect.origin.x);
    const float y = ratio(viewportH, _fullRect.size.height) * (_fullRect.origin.y - _rtTextureRect.origin.y);
    GLFrameState::setViewport({static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(viewportW),
                               static_cast<GLsizei>(viewportH)});
    // The frame buffer bound before is kept per pass, so a nested capture returns to the outer
    // texture and not to the screen.
    pass.savedFBO = _target.bind();
}

void RenderTexture::onEnd(Pass& pass)
{
    GLFrameState::bindFrameBuffer(pass.savedFBO);
    // onBegin replaced the viewport without saving it, so it is set up anew here from the director
    // and the camera.
    _director->setViewport();
    Camera::applyDefaultViewport();
    _director->loadMatrix(kProjection, pass.savedProjection);
    _director->loadMatrix(kModelView, pass.savedModelView);
}

void RenderTexture::onClear(const Pass& pass)
{
    // GL ignores a depth clear while depth writes are off, hence the forced write. The values come
    // from the pass, since the members may have changed since it was queued.
    GLFrameState::clear(pass.clearFlags, {pass.clearColor, pass.clearDepth, pass.clearStencil},
                        GLFrameState::DepthWrite::Forced);
}

void RenderTexture::onClearDepth(const Pass& pass)
{
    GLFrameState::ClearValues values;
    values.depth = pass.clearDepth;
    GLFrameState::clear(GL_DEPTH_BUFFER_BIT, values, GLFrameState::DepthWrite::Forced);
}

// ---------------------------------------------------------------- read-back

Image* RenderTexture::newImage(bool flipImage)
{
    // The caller owns the returned image and must release it. The result is null without a texture
    // or when the image cannot be allocated; if a pixel buffer cannot be had, the image comes back
    // without data.
    if (_texture == nullptr) {
        return nullptr;
    }
    const int width = static_cast<int>(_pixelSize.width);
    const int height = static_cast<int>(_pixelSize.height);
    auto* image = new (std::nothrow) Image();
    if (image == nullptr) {
        return nullptr;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t dataLen = rowBytes * static_cast<size_t>(height);
    std::unique_ptr<unsigned char, decltype(&std::free)> buffer(static_cast<unsigned char*>(std::malloc(dataLen)),
                                                                &std::free);
    if (!buffer) {
        return image;
    }
    std::unique_ptr<unsigned char, decltype(&std::free)> read(static_cast<unsigned char*>(std::malloc(dataLen)),
                                                              &std::free);
    if (!read) {
        return image;
    }

    // Reads what GL has drawn so far. Content whose commands are still queued is not in it, which
    // is why saveToFile takes its turn in the queue.
    _target.readPixels(width, height, read.get());

    const unsigned char* pixels = read.get();
    if (flipImage) {
        // GL reads the bottom row first; images start at the top.
        for (int row = 0; row < height; ++row) {
            // With a height of 3, row 0 is copied from row 2, row 1 from row 1 and row 2 from row
            // 0.
            std::memcpy(buffer.get() + static_cast<size_t>(row) * rowBytes,
                        read.get() + static_cast<size_t>(height - 1 - row) * rowBytes, rowBytes);
        }
        pixels = buffer.get();
    }
    image->initWithRawData(pixels, static_cast<ssize_t>(dataLen), width, height, 8, false);
    return image;
}

bool RenderTexture::saveToFile(const std::string& filename, bool isRGBA, const SaveCallback& callback)
{
    std::string lower = filename;
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes beyond ASCII.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find(".png") != std::string::npos) {
        return saveToFile(filename, Image::Format::PNG, isRGBA, callback);
    }
    // JPEG has no alpha channel to keep.
    return saveToFile(filename, Image::Format::JPG, false, callback);
}

bool RenderTexture::saveToFile(const std::string& fileName, Image::Format /*format*/, bool isRGBA,
                               const SaveCallback& callback)
{
    // The image's own save picks the encoder from the name.
    if (!staysInside(fileName)) {
        log("RenderTexture: \"%s\" would be saved outside the writable folder", fileName.c_str());
        return false;
    }
    // Returning true means the save is queued, not that the file is written. Each queued command
    // takes one entry from the front, so several saves in a frame are served in the order they
    // were asked for.
    _pendingSaves.push_back(PendingSave{FileUtils::getInstance()->getWritablePath() + fileName, isRGBA, callback});
    _saveToFileCommand.init(_globalZOrder);
    _director->getRenderer()->addCommand(&_saveToFileCommand);
    return true;
}

void RenderTexture::onSaveToFile()
{
    if (_pendingSaves.empty()) {
        return;
    }
    // Taken off the list before any work, so that a callback asking for another save adds to a
    // list that no longer holds this one.
    PendingSave save = std::move(_pendingSaves.front());
    _pendingSaves.pop_front();
    if (Image* image = newImage(true)) {
        image->saveToFile(save.path, !save.isRGBA);
        image->release();
    }
    // Last: the callback may let go of this render texture.
    if (save.callback) {
        save.callback(this, save.path);
    }
}

// ---------------------------------------------------------------- visiting

void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) {
        return;
    }
    resolveNormalizedPosition(parentFlags);
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    _director->pushMatrix(kModelView);
    _director->loadMatrix(kModelView, _modelViewTransform);
    // Of the children only the sprite is shown on screen; the others appear through the texture,
    // once draw has captured them.
    if (_sprite) {
        _sprite->visit(renderer, _modelViewTransform, flags);
    }
    Camera* camera = Camera::getVisitingCamera();
    if (camera == nullptr || (camera->getCameraFlag() & _cameraMask) != 0) {
        draw(renderer, _modelViewTransform, flags);
    }
    _director->popMatrix(kModelView);
}

void RenderTexture::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // Init turns this off, so by default the texture changes only through explicit begin and end
    // calls.
    if (!_autoDraw) {
        return;
    }
    begin();
    queueClear();
    sortAllChildren();
    for (Node* child : _children) {
        // The sprite shows this very texture, and GL leaves the result undefined when a texture is
        // read while it is being drawn into.
        if (child != _sprite) {
            child->visit(renderer, transform, flags);
        }
    }
    end();
}

} // namespace fw
