// GLSL texts of the label programs (plain, distance field, glow, outline and
// shadow); included once, by renderer/Shaders.cpp.
#pragma once

#include "renderer/shaders/ShaderText.h"

namespace fw::shaders {

// F9: distance-field glyphs: the field's alpha, smoothed around the edge at 0.5.
constexpr auto labelDistanceFieldNormal_fragText =
    joinShaderText(kLowpFragmentPrecision, kColorTexCoordInputs, R"(uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(FW_Texture0, v_texCoord).a;
    float width = 0.04;
    float alpha = smoothstep(0.5 - width, 0.5 + width, dist) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)");
const char* const labelDistanceFieldNormal_frag = labelDistanceFieldNormal_fragText.data();

// F10: distance-field glyphs fading into the effect colour as a glow.
constexpr auto labelDistanceFieldGlow_fragText =
    joinShaderText(kLowpFragmentPrecision, kColorTexCoordInputs, R"(uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(FW_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist);
    float glow = smoothstep(0.5, 1.0, sqrt(dist));
    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, glow) * color.a);
}
)");
const char* const labelDistanceFieldGlow_frag = labelDistanceFieldGlow_fragText.data();

// F11: glyph coverage in the texture's alpha, coloured by the text colour.
constexpr auto labelNormal_fragText =
    joinShaderText(kLowpFragmentPrecision, kColorTexCoordInputs, R"(uniform vec4 u_textColor;

void main()
{
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texture2D(FW_Texture0, v_texCoord).a);
}
)");
const char* const labelNormal_frag = labelNormal_fragText.data();

// F12: the glyph in alpha and its outline in red; the effect type picks the
// glyph (0), the outline around it (1) or the shadow (anything else).
constexpr auto labelOutline_fragText =
    joinShaderText(kLowpFragmentPrecision, kColorTexCoordInputs, R"(uniform vec4 u_effectColor;
uniform vec4 u_textColor;
uniform int u_effectType;

void main()
{
    vec4 texel = texture2D(FW_Texture0, v_texCoord);
    float fontAlpha = texel.a;
    float outlineAlpha = texel.r;
    if (u_effectType == 0) {
        gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * fontAlpha);
    } else if (u_effectType == 1) {
        gl_FragColor = v_fragmentColor * vec4(u_effectColor.rgb, u_effectColor.a * outlineAlpha * (1.0 - fontAlpha));
    } else {
        gl_FragColor = v_fragmentColor * vec4(u_effectColor.rgb, u_effectColor.a * outlineAlpha);
    }
}
)");
const char* const labelOutline_frag = labelOutline_fragText.data();

} // namespace fw::shaders
