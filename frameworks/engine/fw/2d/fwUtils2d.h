// The engine helpers that need the scene graph and the director: screen
// capture to a file, descendant search by name, sprites from Base64 images.
#pragma once

#include <functional>
#include <string>

#include "base/fwUtils.h"
#include "base/fwVector.h"

namespace fw {

class Node;
class Sprite;

namespace utils {

// Captures the frame being drawn once it is complete and writes it (PNG or
// JPEG by the name's extension) on a worker thread; afterCaptured then runs on
// the main thread with (written, path). A relative name goes to the writable
// folder. A second request in the same frame is dropped without an answer.
void captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured, const std::string& filename);
// The capture itself: reads the bound frame buffer back; runs inside the
// renderer after the frame's own commands.
void onCaptureScreen(const std::function<void(bool, const std::string&)>& afterCaptured, const std::string& filename);

// Every descendant matching name, in the order enumerateChildren reports them.
Vector<Node*> findChildren(const Node& node, const std::string& name);

// A sprite from a Base64-encoded image file. The cached form keeps the texture
// in the director's texture cache under key and decodes only on a miss. Null
// when the text does not decode to an image.
Sprite* createSpriteFromBase64Cached(const char* base64String, const char* key);
Sprite* createSpriteFromBase64(const char* base64String);

} // namespace utils
} // namespace fw
