/*
 * Creates the layer's native view with it and counts the subviews placed directly there.
 */
#include "platform/NativeViewLayer.h"

#include "platform/ios/NativeViews-ios.h"

namespace fw {

NativeViewLayer::NativeViewLayer() : _native(std::make_unique<Native>())
{
}

NativeViewLayer::~NativeViewLayer() = default;

size_t NativeViewLayer::getNativeViewCount() const
{
    return _native->view->subviews().size();
}

} // namespace fw
