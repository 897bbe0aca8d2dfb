#include "renderer/RenderCommand.h"

#include "renderer/DirectorBridge.h"

namespace fw {

RenderCommand::~RenderCommand() = default;

void RenderCommand::init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags)
{
    _globalOrder = globalZOrder;
    if (flags & FLAGS_RENDER_AS_3D) {
        if (const DirectorBridge* director = DirectorBridge::get()) {
            director->getVisitingCameraDepth(modelViewTransform, &_depth);
        }
        set3D(true);
    } else {
        set3D(false);
        _depth = 0.0f;
    }
}

} // namespace fw
