// GLSL texts of the 3D programs (meshes, particles, sky box, terrain, camera
// clear); included once, by renderer/Shaders.cpp.
#pragma once

#include "renderer/shaders/ShaderText.h"

namespace fw::shaders {

// The lit texts expect MAX_DIRECTIONAL_LIGHT_NUM, MAX_POINT_LIGHT_NUM and
// MAX_SPOT_LIGHT_NUM (and optionally USE_NORMAL_MAPPING) defined in front.

// Skinning: joint j's matrix is three rows at u_matrixPalette[index * 3]. The
// first joint always counts; the next ones only while their weights stay
// above 0, in order.
constexpr char kSkinningFunctions[] = R"(
const int SKINNING_JOINT_COUNT = 60;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];

attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;

vec4 g_row0;
vec4 g_row1;
vec4 g_row2;

void addJoint(float joint, float weight)
{
    int index = int(joint) * 3;
    g_row0 += u_matrixPalette[index] * weight;
    g_row1 += u_matrixPalette[index + 1] * weight;
    g_row2 += u_matrixPalette[index + 2] * weight;
}

void buildSkinMatrix()
{
    g_row0 = vec4(0.0);
    g_row1 = vec4(0.0);
    g_row2 = vec4(0.0);
    addJoint(a_blendIndex[0], a_blendWeight[0]);
    if (a_blendWeight[1] > 0.0) {
        addJoint(a_blendIndex[1], a_blendWeight[1]);
        if (a_blendWeight[2] > 0.0) {
            addJoint(a_blendIndex[2], a_blendWeight[2]);
            if (a_blendWeight[3] > 0.0) {
                addJoint(a_blendIndex[3], a_blendWeight[3]);
            }
        }
    }
}

vec4 skinPoint(vec3 p)
{
    vec4 point = vec4(p, 1.0);
    return vec4(dot(point, g_row0), dot(point, g_row1), dot(point, g_row2), 1.0);
}

vec3 skinDirection(vec3 d)
{
    vec4 direction = vec4(d, 0.0);
    return vec3(dot(direction, g_row0), dot(direction, g_row1), dot(direction, g_row2));
}
)";

// Inputs and outputs of the lit vertex texts. Without normal mapping the
// light vectors stay in eye space and the normal is passed on; with it every
// light vector is turned into the tangent frame and the normal comes from
// the normal map.
constexpr char kLitVertexDeclarations[] = R"(
#if defined(USE_NORMAL_MAPPING) && (MAX_DIRECTIONAL_LIGHT_NUM > 0)
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
varying vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#ifdef USE_NORMAL_MAPPING
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
varying vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#endif

attribute vec2 a_texCoord;
attribute vec3 a_normal;
#ifdef USE_NORMAL_MAPPING
attribute vec3 a_tangent;
attribute vec3 a_binormal;
#else
varying vec3 v_normal;
#endif
varying vec2 TextureCoordOut;

// Expresses an eye-space vector in the tangent frame.
vec3 toTangentFrame(vec3 v, vec3 tangent, vec3 binormal, vec3 normal)
{
    return vec3(dot(v, tangent), dot(v, binormal), dot(v, normal));
}

// Fills the light vectors; tangent, binormal and normal are in eye space.
void passLights(vec4 ePosition, vec3 tangent, vec3 binormal, vec3 normal)
{
#if defined(USE_NORMAL_MAPPING) && (MAX_DIRECTIONAL_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
        v_dirLightDirection[i] = toTangentFrame(u_DirLightSourceDirection[i], tangent, binormal, normal);
    }
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 toLight = u_PointLightSourcePosition[i] - ePosition.xyz;
#ifdef USE_NORMAL_MAPPING
        toLight = toTangentFrame(toLight, tangent, binormal, normal);
#endif
        v_vertexToPointLightDirection[i] = toLight;
    }
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 toLight = u_SpotLightSourcePosition[i] - ePosition.xyz;
#ifdef USE_NORMAL_MAPPING
        toLight = toTangentFrame(toLight, tangent, binormal, normal);
        v_spotLightDirection[i] = toTangentFrame(u_SpotLightSourceDirection[i], tangent, binormal, normal);
#endif
        v_vertexToSpotLightDirection[i] = toLight;
    }
#endif
#ifndef USE_NORMAL_MAPPING
    v_normal = normal;
#endif
}
)";

// The lighting of the lit fragment texts: start from the ambient colour and
// add each light's diffuse term with its range and cone attenuation.
constexpr char kLitFragmentLighting[] = R"(
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];
#ifdef USE_NORMAL_MAPPING
varying vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#else
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];
uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#ifdef USE_NORMAL_MAPPING
varying vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];
#else
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
#endif
#endif
uniform vec3 u_AmbientLightSourceColor;
uniform vec4 u_color;

#ifdef USE_NORMAL_MAPPING
uniform sampler2D u_normalTex;
#else
varying vec3 v_normal;
#endif
varying vec2 TextureCoordOut;

#define FW_HAS_LIGHTS ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))

vec3 diffuse(vec3 normal, vec3 lightDirection, vec3 lightColor, float attenuation)
{
    return lightColor * max(dot(normal, lightDirection), 0.0) * attenuation;
}

vec4 lightSum()
{
#ifdef USE_NORMAL_MAPPING
    vec3 normal = normalize(2.0 * texture2D(u_normalTex, TextureCoordOut).xyz - 1.0);
#else
    vec3 normal = normalize(v_normal);
#endif
    vec4 combined = vec4(u_AmbientLightSourceColor, 1.0);
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
#ifdef USE_NORMAL_MAPPING
        vec3 direction = normalize(v_dirLightDirection[i] * 2.0);
#else
        vec3 direction = normalize(u_DirLightSourceDirection[i] * 2.0);
#endif
        combined.xyz += diffuse(normal, -direction, u_DirLightSourceColor[i], 1.0);
    }
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 scaled = v_vertexToPointLightDirection[i] * u_PointLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(scaled, scaled), 0.0, 1.0);
        combined.xyz += diffuse(normal, normalize(v_vertexToPointLightDirection[i]), u_PointLightSourceColor[i],
                                attenuation);
    }
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 scaled = v_vertexToSpotLightDirection[i] * u_SpotLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(scaled, scaled), 0.0, 1.0);
        vec3 toLight = normalize(v_vertexToSpotLightDirection[i]);
#ifdef USE_NORMAL_MAPPING
        vec3 spotDirection = normalize(v_spotLightDirection[i] * 2.0);
#else
        vec3 spotDirection = normalize(u_SpotLightSourceDirection[i] * 2.0);
#endif
        float cone = smoothstep(u_SpotLightSourceOuterAngleCos[i], u_SpotLightSourceInnerAngleCos[i],
                                dot(spotDirection, -toLight));
        attenuation = clamp(attenuation * cone, 0.0, 1.0);
        combined.xyz += diffuse(normal, toLight, u_SpotLightSourceColor[i], attenuation);
    }
#endif
    return combined;
}
)";

// V8: position and texture coordinate, the texture flipped upside down.
const char* const positionTexture3D_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying vec2 TextureCoordOut;

void main()
{
    gl_Position = FW_MVPMatrix * a_position;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

// V9: as V8 after skinning.
constexpr auto skinPositionTexture3D_vertText = joinShaderText(kSkinningFunctions, R"(
attribute vec3 a_position;
attribute vec2 a_texCoord;

varying vec2 TextureCoordOut;

void main()
{
    buildSkinMatrix();
    gl_Position = FW_MVPMatrix * skinPoint(a_position);
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)");
// buildSkinMatrix has to run before skinPoint, because the rows it sums are globals with no
// starting value. Joint 2 reads palette rows 6, 7 and 8, and joint 59 reads the last three, 177 to
// 179. Nothing divides by the sum of the weights, so they must add up to 1: a vertex whose only
// weight is 0.5 lands at half its skinned position. A positive weight that follows a zero one is
// ignored, so used weights have to be packed at the front. The flip turns a texture y of 0.25 into
// 0.75.
const char* const skinPositionTexture3D_vert = skinPositionTexture3D_vertText.data();

// V10: lit meshes; lighting is computed in eye space.
constexpr auto positionNormalTexture3D_vertText = joinShaderText(kLitVertexDeclarations, R"(
attribute vec4 a_position;

void main()
{
    vec4 ePosition = FW_MVMatrix * a_position;
#ifdef USE_NORMAL_MAPPING
    passLights(ePosition, normalize(FW_NormalMatrix * a_tangent), normalize(FW_NormalMatrix * a_binormal),
               normalize(FW_NormalMatrix * a_normal));
#else
    passLights(ePosition, vec3(0.0), vec3(0.0), FW_NormalMatrix * a_normal);
#endif
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = FW_PMatrix * ePosition;
}
)");
// Position and light sources must share eye space, since passLights subtracts one from the other.
// The vectors to point and spot lights are passed on at full length because the fragment text
// needs the distance for its range falloff. With normal mapping the three axes are normalised
// here, as dot products give true coordinates only along unit axes. Without it the zero tangent
// and binormal are placeholders that passLights does not read, and the normal may keep any length
// above 0, because lightSum normalises it after interpolation.
const char* const positionNormalTexture3D_vert = positionNormalTexture3D_vertText.data();

// V11: as V10 after skinning position, normal and tangent frame.
constexpr auto skinPositionNormalTexture3D_vertText = joinShaderText(kSkinningFunctions, kLitVertexDeclarations, R"(
attribute vec3 a_position;

void main()
{
    buildSkinMatrix();
    vec4 ePosition = FW_MVMatrix * skinPoint(a_position);
#ifdef USE_NORMAL_MAPPING
    passLights(ePosition, normalize(FW_NormalMatrix * skinDirection(a_tangent)),
               normalize(FW_NormalMatrix * skinDirection(a_binormal)),
               normalize(FW_NormalMatrix * skinDirection(a_normal)));
#else
    passLights(ePosition, vec3(0.0), vec3(0.0), FW_NormalMatrix * skinDirection(a_normal));
#endif
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = FW_PMatrix * ePosition;
}
)");
// The pieces are joined in this order because GLSL needs functions declared before main calls
// them. One buildSkinMatrix call serves the position and every direction of the vertex. skinPoint
// sets w to 1 and skinDirection sets it to 0, so only points take the joint's translation: with a
// first row of (1, 0, 0, 5), the vector (1, 2, 3) gets x = 6 as a point and x = 1 as a direction.
// Blending joints can shorten an axis, so normalising has to come after skinning. The position is
// a vec3 here because skinPoint supplies the w itself.
const char* const skinPositionNormalTexture3D_vert = skinPositionNormalTexture3D_vertText.data();

// V12: 3D particles, already in eye space.
const char* const particle3D_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

varying vec2 TextureCoordOut;
varying vec4 ColorOut;

void main()
{
    ColorOut = a_color;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = FW_PMatrix * a_position;
}
)";

// V13: the sky box, drawn on the far plane and looked up by the camera's rotation.
const char* const skybox_vert = R"(
uniform mat4 u_cameraRot;
attribute vec3 a_position;
varying vec3 v_reflect;

void main()
{
    vec4 reflectDirection = u_cameraRot * vec4(a_position, 1.0);
    v_reflect = reflectDirection.xyz;
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
)";

// V14: terrain; the normal is passed in model space.
const char* const terrain_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;

#ifdef GL_ES
varying mediump vec2 v_texCoord;
varying mediump vec3 v_normal;
#else
varying vec2 v_texCoord;
varying vec3 v_normal;
#endif

void main()
{
    gl_Position = FW_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_normal = a_normal;
}
)";

// V15: the camera's background quad, in clip space at a given depth.
const char* const cameraClear_vert = R"(
uniform float depth;

attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_color;

#ifdef GL_ES
varying mediump vec2 v_texCoord;
varying mediump vec3 v_color;
#else
varying vec2 v_texCoord;
varying vec3 v_color;
#endif

void main()
{
    gl_Position = vec4(a_position.xy, depth, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

// F13: one colour.
const char* const color3D_frag = R"(
uniform vec4 u_color;

void main()
{
    gl_FragColor = u_color;
}
)";

// F14: the texture tinted by one colour.
const char* const colorTexture3D_frag = R"(
uniform vec4 u_color;
varying vec2 TextureCoordOut;

void main()
{
    gl_FragColor = texture2D(FW_Texture0, TextureCoordOut) * u_color;
}
)";

// F15: lit colour.
constexpr auto colorNormal3D_fragText = joinShaderText(kLitFragmentLighting, R"(
void main()
{
#if FW_HAS_LIGHTS
    gl_FragColor = u_color * lightSum();
#else
    gl_FragColor = u_color;
#endif
}
)");
// Lights add to the colour channels only and the sum's alpha stays 1, so the result keeps the
// alpha of u_color. With ambient 0.2 and one white directional light hitting the surface head on,
// the sum is 1.2, and a red of 0.5 becomes 0.6. A point light fades with the square of the
// distance: at range 10 and distance 5 the scaled length is 0.5 and the attenuation 1 - 0.25 =
// 0.75, reaching 0 at distance 10 and beyond. When all three light counts are 0, lightSum is not
// called and the ambient colour has no effect either.
const char* const colorNormal3D_frag = colorNormal3D_fragText.data();

// F16: lit texture.
constexpr auto colorNormalTexture3D_fragText = joinShaderText(kLitFragmentLighting, R"(
void main()
{
#if FW_HAS_LIGHTS
    gl_FragColor = texture2D(FW_Texture0, TextureCoordOut) * u_color * lightSum();
#else
    gl_FragColor = texture2D(FW_Texture0, TextureCoordOut) * u_color;
#endif
}
)");
const char* const colorNormalTexture3D_frag = colorNormalTexture3D_fragText.data();

// F17: textured 3D particles.
const char* const particleTexture3D_frag = R"(
uniform vec4 u_color;
varying vec2 TextureCoordOut;
varying vec4 ColorOut;

void main()
{
    gl_FragColor = texture2D(FW_Texture0, TextureCoordOut) * ColorOut * u_color;
}
)";

// F18: coloured 3D particles.
const char* const particleColor3D_frag = R"(
uniform vec4 u_color;
varying vec2 TextureCoordOut;
varying vec4 ColorOut;

void main()
{
    gl_FragColor = ColorOut * u_color;
}
)";

// F19: the sky box's cube map.
const char* const skybox_frag = R"(
uniform samplerCube u_Env;
uniform vec4 u_color;
varying vec3 v_reflect;

void main()
{
    gl_FragColor = textureCube(u_Env, v_reflect) * u_color;
}
)";

// F20: terrain: one texture, or four detail textures blended by an alpha map,
// lit by one directional light and an optional light map.
const char* const terrain_frag = R"(
#ifdef GL_ES
precision mediump float;
#endif

uniform vec3 u_color;
uniform int u_has_alpha;
uniform int u_has_light_map;
uniform sampler2D u_alphaMap;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform sampler2D u_texture3;
uniform sampler2D u_lightMap;
uniform float u_detailSize[4];
uniform vec3 u_lightDir;

varying vec2 v_texCoord;
varying vec3 v_normal;

void main()
{
    vec4 lightColor = vec4(1.0);
    if (u_has_light_map > 0) {
        lightColor = texture2D(u_lightMap, v_texCoord);
    }
    float lightFactor = dot(-u_lightDir, v_normal);
    if (u_has_alpha <= 0) {
        gl_FragColor = texture2D(u_texture0, v_texCoord) * lightColor * lightFactor;
    } else {
        vec4 blend = texture2D(u_alphaMap, v_texCoord);
        vec4 color = texture2D(u_texture0, v_texCoord * u_detailSize[0]) * blend.r
                   + texture2D(u_texture1, v_texCoord * u_detailSize[1]) * blend.g
                   + texture2D(u_texture2, v_texCoord * u_detailSize[2]) * blend.b
                   + texture2D(u_texture3, v_texCoord * u_detailSize[3]) * (1.0 - blend.a);
        gl_FragColor = vec4(color.rgb * lightColor.rgb * lightFactor, 1.0);
    }
}
)";

// F21: the background colour, opaque.
const char* const cameraClear_frag = R"(
#ifdef GL_ES
varying mediump vec2 v_texCoord;
varying mediump vec3 v_color;
#else
varying vec2 v_texCoord;
varying vec3 v_color;
#endif

void main()
{
    gl_FragColor = vec4(v_color, 1.0);
}
)";

} // namespace fw::shaders
