// What the GL layer reads from the director (matrix stacks, frame clock, event
// dispatcher, scheduler, renderer, content scale); the director installs it,
// so the renderer does not link to it. What a camera pass needs comes with
// the pass itself (RenderPassView), not from here.
#pragma once

#include <cstddef>

#include "math/Mat4.h"

namespace fw {

class EventListener;
class Renderer;
class Scheduler;
class TextureCache;

class DirectorBridge {
public:
    // Matrix stack selectors, as the director numbers them.
    static constexpr int MATRIX_STACK_MODELVIEW = 0;
    static constexpr int MATRIX_STACK_PROJECTION = 1;

    virtual ~DirectorBridge() = default;

    // Empties the stacks and leaves one identity on each.
    virtual void resetMatrixStack() = 0;
    // Top of the selected stack.
    virtual Mat4 getMatrix(int selector) const = 0;
    // Number of per-eye projection stacks, and the top of one of them.
    virtual size_t getProjectionMatrixStackSize() const = 0;
    virtual Mat4 getProjectionMatrix(size_t eye) const = 0;

    virtual unsigned int getTotalFrames() const = 0;
    virtual double getAnimationInterval() const = 0;

    virtual void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) = 0;
    virtual void removeEventListener(EventListener* listener) = 0;

    // The director's renderer; null when it has none.
    virtual Renderer* getRenderer() const { return nullptr; }

    // The director's scheduler (main-thread deliveries such as the texture
    // cache's) and its ratio of pixels to points. The defaults describe a
    // director without them.
    virtual Scheduler* getScheduler() const { return nullptr; }
    virtual float getContentScaleFactor() const { return 1.0f; }
    // The director's texture cache (materials load their samplers' images
    // through it); null when it has none.
    virtual TextureCache* getTextureCache() const { return nullptr; }

    // The installed bridge, null while there is no director. Not owned.
    static DirectorBridge* get() { return s_current; }
    static void set(DirectorBridge* bridge) { s_current = bridge; }

private:
    static inline DirectorBridge* s_current = nullptr;
};

} // namespace fw
