/*
 * Creates the host's native side and counts the views placed directly in its view.
 */
#include "platform/NativeViewHost.h"

#include "platform/ios/NativeViews-ios.h"

namespace fw {

NativeViewHost::NativeViewHost() : _native(std::make_unique<Native>())
{
}

NativeViewHost::~NativeViewHost() = default;

size_t NativeViewHost::getNativeViewCount() const
{
    return _native->view->subviews().size();
}

} // namespace fw
