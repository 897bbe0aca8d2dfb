#include "renderer/RenderCommand.h"

#include "renderer/DirectorBridge.h"
#include "renderer/RenderPassView.h"
#include "renderer/Renderer.h"

namespace fw {

RenderCommand::~RenderCommand() = default;

void RenderCommand::init3D(const Mat4& modelViewTransform)
{
    // The depth in the view of the camera drawing now; outside a camera's
    // pass the depth keeps its previous value.
    const DirectorBridge* director = DirectorBridge::get();
    const Renderer* renderer = director ? director->getRenderer() : nullptr;
    if (const RenderPassView* view = renderer ? renderer->getPassView() : nullptr) {
        _depth = view->depthOf(modelViewTransform);
    }
    set3D(true);
}

} // namespace fw
