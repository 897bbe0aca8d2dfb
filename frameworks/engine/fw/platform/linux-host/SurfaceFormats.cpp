/*
 * Turns requested channel bits into surface formats, and a colour format name into its GL internal
 * format.
 */
#include "platform/linux-host/SurfaceFormats.h"

namespace fw::host {

SurfaceFormats convertAttrs(const ContextAttrs& attrs, const SurfaceFormats& previous)
{
    SurfaceFormats formats = previous;
    if (attrs.redBits == 8 && attrs.greenBits == 8 && attrs.blueBits == 8 && attrs.alphaBits == 8) {
        formats.pixelFormat = kColorFormatRGBA8;
    } else if (attrs.redBits == 5 && attrs.greenBits == 6 && attrs.blueBits == 5 && attrs.alphaBits == 0) {
        formats.pixelFormat = kColorFormatRGB565;
    }
    // Matched apart from colour: 8/8/8/8 with depth 16/0 switches to RGBA8 but keeps the previous
    // depth format.
    if (attrs.depthBits == 24 && attrs.stencilBits == 8) {
        formats.depthFormat = kGLDepth24Stencil8;
    } else if (attrs.depthBits == 0 && attrs.stencilBits == 0) {
        formats.depthFormat = 0;
    }
    return formats;
}

unsigned convertPixelFormat(const std::string& colorFormat)
{
    // Compares the text, not the pointer, so an equal string from elsewhere matches.
    return colorFormat == kColorFormatRGB565 ? kGLRGB565 : kGLRGBA8;
}

} // namespace fw::host
