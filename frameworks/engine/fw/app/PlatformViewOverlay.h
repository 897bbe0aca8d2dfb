// The platform's views over the game: the key window's screens (the
// publisher SDK's sign-in, store and member centre) and its alerts, drawn by
// the platform into a picture that is handed to the renderer as a texture
// and laid over the finished frame, and the touches of the GL view offered
// to those views before the game sees them. With no such screen up, a frame
// costs nothing here; with one up and unchanged, the texture is reused, and
// only the parts of the picture that are not of one colour are sampled.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace fw {

class PlatformViewOverlay {
public:
    PlatformViewOverlay();
    ~PlatformViewOverlay();
    PlatformViewOverlay(const PlatformViewOverlay&) = delete;
    PlatformViewOverlay& operator=(const PlatformViewOverlay&) = delete;

    // Draws the views over the bound frame buffer, which is
    // surfaceWidth x surfaceHeight pixels: the key window as large as it
    // fits, centred in the game's letterbox (the part of the GL view's
    // viewport on the surface). Main thread, with the frame's GL context
    // current.
    void draw(int surfaceWidth, int surfaceHeight);
    // Whether the last draw laid a picture over the frame.
    bool isShowing() const { return _showing; }

    // A finger at a point in pixels of the surface (origin top left), which
    // is surfaceWidth pixels wide, read against where the last picture was
    // drawn: true when the views take it (the game then does not see it).
    // Later phases answer for the touches the views own.
    bool touchBegan(intptr_t id, float x, float y, int surfaceWidth);
    bool touchMoved(intptr_t id, float x, float y, int surfaceWidth);
    bool touchEnded(intptr_t id, float x, float y, int surfaceWidth);
    bool touchCancelled(intptr_t id);

    // Typed text and the delete key: true when an editing field took them.
    static bool insertText(const char* utf8, size_t length);
    static bool deleteBackward();

    // The pictures of the views made, the textures uploaded from them, and
    // the pixels of a frame sampled from the texture (the rest of the
    // picture is filled with its colours or left out): what a frame costs.
    uint64_t pictureCount() const;
    uint64_t uploadCount() const;
    uint64_t sampledPixels() const;

    // Drops the texture (the GL context is going away).
    void releaseGL();
    bool holdsTexture() const;

private:
    // The point of the key window under a surface pixel.
    std::pair<double, double> toPoints(float x, float y, int surfaceWidth) const;

    struct Impl;
    std::unique_ptr<Impl> _impl;
    bool _showing = false;
};

} // namespace fw
