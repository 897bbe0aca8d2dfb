// The colour and depth formats of the game surface, and how the GL context
// attributes the application asks for map onto them.
#pragma once

#include <string>

namespace fw::host {

// Colour formats of the surface, named as the device's GL layer names them.
constexpr const char* kColorFormatRGB565 = "EAGLColorFormat565";
constexpr const char* kColorFormatRGBA8 = "EAGLColorFormatRGBA8";

// GL internal formats the surface is allocated with.
constexpr unsigned kGLRGB565 = 0x8D62;           // GL_RGB565
constexpr unsigned kGLRGBA8 = 0x8058;            // GL_RGBA8_OES
constexpr unsigned kGLDepthComponent16 = 0x81A5; // GL_DEPTH_COMPONENT16
constexpr unsigned kGLDepth24Stencil8 = 0x88F0;  // GL_DEPTH24_STENCIL8_OES

// Bits per channel the application wants, in the order red, green, blue,
// alpha, depth, stencil.
struct ContextAttrs {
    int redBits = 5;
    int greenBits = 6;
    int blueBits = 5;
    int alphaBits = 0;
    int depthBits = 16;
    int stencilBits = 0;
};

// What a new surface is created with. A depth format of 0 means no depth buffer.
struct SurfaceFormats {
    std::string pixelFormat = kColorFormatRGB565;
    unsigned depthFormat = kGLDepthComponent16;
};

// Colour RGBA8 for 8/8/8/8 bits and RGB565 for 5/6/5/0; depth
// GL_DEPTH24_STENCIL8_OES for 24/8 and none for 0/0. Each half that matches
// no known combination keeps what `previous` had.
SurfaceFormats convertAttrs(const ContextAttrs& attrs, const SurfaceFormats& previous);

// GL_RGB565 for kColorFormatRGB565, GL_RGBA8_OES for anything else.
unsigned convertPixelFormat(const std::string& colorFormat);

} // namespace fw::host
