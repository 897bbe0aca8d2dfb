// The SceneBuilder document reader. For now it holds the process-wide
// resolution scale that positions, sizes and scales of documents are
// multiplied by when their mode asks for it.
#pragma once

#include "base/Ref.h"

namespace scenebuilder {

class SBReader : public fw::Ref {
public:
    // 1 until set; set before documents are read (main thread only).
    static void setResolutionScale(float scale);
    static float getResolutionScale();
};

} // namespace scenebuilder
