/*
 * Saves a finished frame as an image file, turns Base64 text into sprites and collects matching
 * descendants. A capture goes through stages: captureScreen registers a listener for the
 * after-draw event, the listener queues a command and renders once more, and the command runs
 * onCaptureScreen, which reads the pixels and leaves the saving to a task pool. All stages share
 * one static state, whose listener and running fields keep two captures from overlapping. The
 * Base64 functions hold the decoded image only until a texture has been made from it.
 */
#include "2d/fwUtils2d.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "2d/Node.h"
#include "2d/Sprite.h"
#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "base/AsyncTaskPool.h"
#include "base/EventListenerCustom.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "platform/TextCodec.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLFrameState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace fw {
namespace utils {

namespace {

// One capture at a time for the whole process: the command that runs the
// read-back, the listener waiting for the end of the frame, and the flags of
// a read-back whose file is still being written.
struct CaptureState {
    CustomCommand command;
    EventListenerCustom* listener = nullptr;
    // Set just before the read-back and cleared once the result has been reported, so it also
    // covers the time the worker spends writing.
    bool running = false;
    // Written by the saving task on the worker and read by the completion callback, hence atomic.
    std::atomic<bool> saved{false};
};

CaptureState& captureState()
{
    static CaptureState state;
    return state;
}

// Decodes Base64 text into an image; null when either step fails.
Image* imageFromBase64(const char* base64String)
{
    if (base64String == nullptr) {
        return nullptr;
    }
    std::string decoded;
    // Text that decodes to nothing counts as a failure, so the image loader is never given an
    // empty buffer.
    const bool decodedSome = codec::base64Decode(base64String, &decoded) && !decoded.empty();
    auto* image = new (std::nothrow) Image();
    bool ok = image != nullptr && decodedSome &&
              image->initWithImageData(reinterpret_cast<const unsigned char*>(decoded.data()),
                                       static_cast<ssize_t>(decoded.size()));
    if (!ok) {
        FW_SAFE_RELEASE(image);
        return nullptr;
    }
    // The caller receives the reference made by new and has to release it.
    return image;
}

} // namespace

void captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured, const std::string& filename)
{
    CaptureState& state = captureState();
    // A listener still in place means a capture is already waiting for the end of this frame; its
    // callback and file name must not be overwritten.
    if (state.listener != nullptr) {
        return;
    }
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director->getEventDispatcher();
    if (dispatcher == nullptr) {
        return;
    }
    state.command.init(FLT_MAX);
    // Callback and name are copied into the command, because it runs after this call has returned.
    state.command.func = [afterCaptured, filename]() { onCaptureScreen(afterCaptured, filename); };
    state.listener = dispatcher->addCustomEventListener(Director::EVENT_AFTER_DRAW, [](EventCustom*) {
        CaptureState& current = captureState();
        Director* director = Director::getInstance();
        if (current.listener != nullptr) {
            // The listener removes itself on its first event, so one request gives one capture. It
            // captures nothing and finds all it needs through captureState.
            director->getEventDispatcher()->removeEventListener(current.listener);
            current.listener = nullptr;
        }
        if (Renderer* renderer = director->getRenderer()) {
            // The renderer is given a pointer, which is why the command lives in the static state
            // and not on the stack. The frame has already been drawn at this point, so render is
            // called again to run it.
            renderer->addCommand(&current.command);
            renderer->render();
        }
    });
}

void onCaptureScreen(const std::function<void(bool, const std::string&)>& afterCaptured, const std::string& filename)
{
    CaptureState& state = captureState();
    // An earlier capture is still being saved. This request is answered at once with false and the
    // name as it was given, and the flag stays set for the earlier one.
    if (state.running) {
        if (afterCaptured) {
            afterCaptured(false, filename);
        }
        return;
    }
    GLView* glView = Director::getInstance()->getOpenGLView();
    // A missing view gives a zero size and so takes the same failure exit as an empty window. This
    // check comes before running is set, so the exit has nothing to reset.
    const Size frameSize = glView ? glView->getFrameSize() : Size::ZERO;
    const int width = static_cast<int>(frameSize.width);
    const int height = static_cast<int>(frameSize.height);
    if (width <= 0 || height <= 0) {
        if (afterCaptured) {
            afterCaptured(false, filename);
        }
        return;
    }
    state.running = true;

    // Four bytes per pixel: a frame 100 wide and 50 high has rows of 400 bytes and needs 20000
    // bytes in all.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> pixels(rowBytes * static_cast<size_t>(height));
    GLFrameState::readPixels(0, 0, width, height, pixels.data());

    // GL rows run bottom to top, image rows top to bottom.
    std::vector<unsigned char> flipped(pixels.size());
    for (int row = 0; row < height; ++row) {
        // With a height of 3, row 0 is copied to row 2, row 1 stays in the middle and row 2 goes
        // to row 0.
        std::memcpy(&flipped[rowBytes * static_cast<size_t>(height - 1 - row)], &pixels[rowBytes * row], rowBytes);
    }

    auto* image = new (std::nothrow) Image();
    if (image == nullptr ||
        !image->initWithRawData(flipped.data(), static_cast<ssize_t>(flipped.size()), width, height, 8, false)) {
        FW_SAFE_RELEASE(image);
        if (afterCaptured) {
            // The output path has not been worked out yet, so this failure reports an empty one;
            // the later exits report the full path.
            afterCaptured(false, "");
        }
        state.running = false;
        return;
    }

    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string outputFile =
        fileUtils->isAbsolutePath(filename) ? filename : fileUtils->getWritablePath() + filename;

    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    if (pool == nullptr) {
        image->release();
        if (afterCaptured) {
            afterCaptured(false, outputFile);
        }
        state.running = false;
        return;
    }
    // The last argument is the work and the second is the completion callback. The work stores its
    // result in saved before the callback reads it, and running is cleared only after the caller
    // has been told, so no other read-back can change saved in between.
    pool->enqueue(
        AsyncTaskPool::TaskQueue::LOADING,
        [afterCaptured, outputFile](void*) {
            CaptureState& current = captureState();
            if (afterCaptured) {
                afterCaptured(current.saved.load(), outputFile);
            }
            current.running = false;
        },
        nullptr,
        [image, outputFile]() {
            captureState().saved.store(image->saveToFile(outputFile, true));
            // The task holds the image's only reference made here, so it releases the image
            // whether or not the file was written.
            image->release();
        });
}

Vector<Node*> findChildren(const Node& node, const std::string& name)
{
    Vector<Node*> found;
    node.enumerateChildren(name, [&found](Node* child) {
        found.pushBack(child);
        // Returning false lets the enumeration go on to the next match; true would end it at the
        // first.
        return false;
    });
    return found;
}

Sprite* createSpriteFromBase64Cached(const char* base64String, const char* key)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (cache == nullptr || key == nullptr) {
        return nullptr;
    }
    // On a hit the Base64 text is not looked at, so the key alone decides which picture the sprite
    // shows.
    Texture2D* texture = cache->getTextureForKey(key);
    if (texture == nullptr) {
        Image* image = imageFromBase64(base64String);
        if (image == nullptr) {
            return nullptr;
        }
        texture = cache->addImage(image, key);
        image->release();
    }
    // A sprite given no texture would show the white stand-in; an image that
    // could not be uploaded gives no sprite instead.
    return texture ? Sprite::createWithTexture(texture) : nullptr;
}

Sprite* createSpriteFromBase64(const char* base64String)
{
    Image* image = imageFromBase64(base64String);
    if (image == nullptr) {
        return nullptr;
    }
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr || !texture->initWithImage(image)) {
        FW_SAFE_RELEASE(texture);
        image->release();
        return nullptr;
    }
    // Sets nearest-pixel sampling, so a scaled sprite keeps hard pixel edges. The cached form
    // leaves the texture's parameters alone.
    texture->setAliasTexParameters();
    image->release();
    Sprite* sprite = Sprite::createWithTexture(texture);
    // Gives up this function's own reference whether or not a sprite was made.
    texture->release();
    return sprite;
}

} // namespace utils
} // namespace fw
