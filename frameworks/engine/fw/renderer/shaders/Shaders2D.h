// GLSL texts of the 2D programs (quads, points, discs, grey scale, alpha
// companions); included once, by renderer/Shaders.cpp.
#pragma once

#include "renderer/shaders/ShaderText.h"

namespace fw::shaders {

// Inputs and outputs of the vertex texts that pass a colour and a texture
// coordinate on.
constexpr char kColorTexCoordVertexStart[] = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif
)";

// V1: position and colour.
constexpr auto positionColor_vertText = joinShaderText(R"(
attribute vec4 a_position;
attribute vec4 a_color;
)",
                                                       kColorOutput, R"(
void main()
{
    gl_Position = FW_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)");
const char* const positionColor_vert = positionColor_vertText.data();

// V2: position and colour; the point size rides in the texture coordinate's x.
constexpr auto positionColorTextureAsPointsize_vertText = joinShaderText(R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
)",
                                                                         kColorOutput, R"(
void main()
{
    gl_Position = FW_MVPMatrix * a_position;
    gl_PointSize = a_texCoord.x;
    v_fragmentColor = a_color;
}
)");
const char* const positionColorTextureAsPointsize_vert = positionColorTextureAsPointsize_vertText.data();

// V3: position with one colour and point size for the whole draw.
constexpr auto position_uColor_vertText = joinShaderText(R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;
)",
                                                         kColorOutput, R"(
void main()
{
    gl_Position = FW_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)");
const char* const position_uColor_vert = position_uColor_vertText.data();

// V4: position and texture coordinate.
const char* const positionTexture_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

#ifdef GL_ES
varying mediump vec2 v_texCoord;
#else
varying vec2 v_texCoord;
#endif

void main()
{
    gl_Position = FW_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// V5: position, texture coordinate and colour.
constexpr auto positionTextureColor_vertText = joinShaderText(kColorTexCoordVertexStart, R"(
void main()
{
    gl_Position = FW_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)");
const char* const positionTextureColor_vert = positionTextureColor_vertText.data();

// V6: as V5 for vertices already in eye space: projection only.
constexpr auto positionTextureColor_noMVP_vertText = joinShaderText(kColorTexCoordVertexStart, R"(
void main()
{
    gl_Position = FW_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)");
const char* const positionTextureColor_noMVP_vert = positionTextureColor_noMVP_vertText.data();

// V7: a disc's vertices; the colour leaves premultiplied by its alpha.
const char* const positionColorLengthTexture_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;

#ifdef GL_ES
varying lowp vec4 v_color;
varying lowp vec2 v_texcoord;
#else
varying vec4 v_color;
varying vec2 v_texcoord;
#endif

void main()
{
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texcoord = a_texcoord;
    gl_Position = FW_MVPMatrix * a_position;
}
)";

// F1: the interpolated colour.
const char* const positionColor_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;

void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

// F2: the texture alone.
const char* const positionTexture_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(FW_Texture0, v_texCoord);
}
)";

// F3: an alpha-only texture masking the colour.
constexpr auto positionTextureA8Color_fragText = joinShaderText(kLowpFragmentPrecision, kColorTexCoordInputs, R"(
void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(FW_Texture0, v_texCoord).a);
}
)");
const char* const positionTextureA8Color_frag = positionTextureA8Color_fragText.data();

// F4: colour times texture.
constexpr auto positionTextureColor_fragText = joinShaderText(kLowpFragmentPrecision, kColorTexCoordInputs, R"(
void main()
{
    gl_FragColor = v_fragmentColor * texture2D(FW_Texture0, v_texCoord);
}
)");
const char* const positionTextureColor_frag = positionTextureColor_fragText.data();

// F5: drops texels whose alpha does not exceed the threshold.
constexpr auto positionTextureColorAlphaTest_fragText =
    joinShaderText(kLowpFragmentPrecision, kColorTexCoordInputs, R"(uniform float FW_alpha_value;

void main()
{
    vec4 texColor = texture2D(FW_Texture0, v_texCoord);
    if (texColor.a <= FW_alpha_value) {
        discard;
    }
    gl_FragColor = texColor * v_fragmentColor;
}
)");
const char* const positionTextureColorAlphaTest_frag = positionTextureColorAlphaTest_fragText.data();

// F6: the texture tinted by one colour for the whole draw.
const char* const positionTexture_uColor_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif

uniform vec4 u_color;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(FW_Texture0, v_texCoord) * u_color;
}
)";

// F7: a filled disc of radius 1 in texture-coordinate space.
const char* const positionColorLengthTexture_frag = R"(
#ifdef GL_ES
varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;
#else
varying vec4 v_color;
varying vec2 v_texcoord;
#endif

void main()
{
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

// F8: the tinted texture as luminance.
constexpr auto positionGrayScale_fragText = joinShaderText(kMediumpFragmentPrecision, kColorTexCoordInputs, R"(
void main()
{
    vec4 c = v_fragmentColor * texture2D(FW_Texture0, v_texCoord);
    float grey = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
    gl_FragColor = vec4(grey, grey, grey, c.a);
}
)");
const char* const positionGrayScale_frag = positionGrayScale_fragText.data();

// F22: colour from the first texture, alpha from the second one's red channel.
constexpr auto etc1asPositionTextureColor_fragText = joinShaderText(kMediumpFragmentPrecision, kColorTexCoordInputs, R"(
void main()
{
    vec4 texColor = vec4(texture2D(FW_Texture0, v_texCoord).rgb, texture2D(FW_Texture1, v_texCoord).r);
    texColor.rgb *= texColor.a;
    gl_FragColor = v_fragmentColor * texColor;
}
)");
const char* const etc1asPositionTextureColor_frag = etc1asPositionTextureColor_fragText.data();

// F23: as F22, then as luminance.
constexpr auto etc1asPositionTextureGray_fragText = joinShaderText(kMediumpFragmentPrecision, kColorTexCoordInputs, R"(
void main()
{
    vec4 texColor = vec4(texture2D(FW_Texture0, v_texCoord).rgb, texture2D(FW_Texture1, v_texCoord).r);
    texColor.rgb *= texColor.a;
    vec4 c = v_fragmentColor * texColor;
    float grey = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
    gl_FragColor = vec4(grey, grey, grey, c.a);
}
)");
const char* const etc1asPositionTextureGray_frag = etc1asPositionTextureGray_fragText.data();

} // namespace fw::shaders
