// The GL state cache: program, textures per unit, blend factors, attribute
// arrays and vertex-array object reach the GL only when they change.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <type_traits>

namespace fw {

class Texture2D;

// The two GL names the GL layer needs of a texture: its own and its alpha
// companion's (0 when it has none). Defined beside Texture2D, so only code that
// binds a Texture2D needs the texture module.
struct TextureGLNames {
    GLuint name = 0;
    GLuint alphaName = 0;
};
TextureGLNames getTextureGLNames(const Texture2D* texture);

// Main thread only: the cached state is that of the one GL context.
namespace GL {

// Flag bit of each vertex-attribute number (the bit is 1 << number).
enum {
    VERTEX_ATTRIB_FLAG_NONE = 0,
    VERTEX_ATTRIB_FLAG_POSITION = 1 << 0,
    VERTEX_ATTRIB_FLAG_COLOR = 1 << 1,
    VERTEX_ATTRIB_FLAG_TEX_COORD = 1 << 2,
    VERTEX_ATTRIB_FLAG_TEX_COORD1 = 1 << 3,
    VERTEX_ATTRIB_FLAG_TEX_COORD2 = 1 << 4,
    VERTEX_ATTRIB_FLAG_TEX_COORD3 = 1 << 5,
    VERTEX_ATTRIB_FLAG_NORMAL = 1 << 6,
    VERTEX_ATTRIB_FLAG_BLEND_WEIGHT = 1 << 7,
    VERTEX_ATTRIB_FLAG_BLEND_INDEX = 1 << 8,
    VERTEX_ATTRIB_FLAG_TANGENT = 1 << 9,
    VERTEX_ATTRIB_FLAG_BINORMAL = 1 << 10,
    VERTEX_ATTRIB_FLAG_POS_COLOR_TEX =
        VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR | VERTEX_ATTRIB_FLAG_TEX_COORD,
};

// Texture units and attribute arrays the cache tracks.
constexpr GLuint MAX_TEXTURE_UNITS = 16;
constexpr GLuint MAX_ATTRIBUTES = 16;

// Forgets everything but the active texture unit, after resetting the
// director's matrix stacks: the next request of each kind reaches the GL.
void invalidateStateCache();
// Forgets the program, textures, active unit, blend factors and attribute
// arrays, touching nothing else: for after GL calls made behind the cache's
// back (a script's raw GL), whose state the cache's record no longer tells.
// The next request of each kind reaches the GL; the next enableVertexAttribs
// sets every array.
void forgetState();

// Forgets the whole record, the vertex array binding too: for a GL context
// that may be another than the one the record was kept for (a new view).
void forgetContext();

void useProgram(GLuint program);
// Deletes in every case; forgets the program when it is the current one.
void deleteProgram(GLuint program);

// (GL_ONE, GL_ZERO) means no blending: it disables GL_BLEND instead of
// setting factors.
void blendFunc(GLenum sfactor, GLenum dfactor);
// Forgets the blend factors after GL_BLEND was switched behind the cache's
// back, so the next blendFunc reaches the GL (a (GL_ONE, GL_ZERO) request
// would otherwise leave blending on).
void forgetBlendFunc();

// Unit 0.
void bindTexture2D(GLuint textureId);
void bindTexture2DN(GLuint textureUnit, GLuint textureId);
// The entry is per unit whatever the target, so a cube map and a 2D texture
// of the same name on one unit count as the same binding.
void bindTextureN(GLuint textureUnit, GLuint textureId, GLenum textureType = GL_TEXTURE_2D);
// Unit 0, and the alpha companion on unit 1 when the texture has one. A
// template only so that bindTexture2D(0) stays the GL-name form.
template <typename T, typename = std::enable_if_t<std::is_same_v<std::remove_const_t<T>, Texture2D>>>
void bindTexture2D(T* texture)
{
    const TextureGLNames names = getTextureGLNames(texture);
    bindTexture2DN(0, names.name);
    if (names.alphaName != 0) {
        bindTexture2DN(1, names.alphaName);
    }
}
// Binds the 2D texture on unit 0, leaves that unit active and gives the
// texture `filter` for both minifying and magnifying.
void setTexture2DFilter(GLuint textureId, GLenum filter);
// Forgets the texture on every unit that holds it, then deletes it.
void deleteTexture(GLuint textureId);

// Only when the configuration allows shareable vertex-array objects.
void bindVAO(GLuint vaoId);
// Whether vertex-array objects can be made and used: the configuration allows
// them and the context gave every entry point.
bool vertexArrayObjectsAvailable();
// A new vertex-array object, 0 when they are not available.
GLuint genVAO();
// Deletes it (forgetting it when it is the bound one); nothing for 0.
void deleteVAO(GLuint vaoId);
// Binds vertex-array object 0, then toggles arrays 0-15 whose bit changed.
void enableVertexAttribs(uint32_t flags);

// The blend state blendFunc applied is mirrored into the render-state module's
// default block through this hook, which that module installs. `enabled`
// false means blending was turned off and the factors are not meaningful.
using BlendStateObserver = void (*)(bool enabled, GLenum sfactor, GLenum dfactor);
void setBlendStateObserver(BlendStateObserver observer);

} // namespace GL
} // namespace fw
