/*
 * Mirrors part of the GL state in one file-wide record so that calls which would change nothing
 * are skipped. Setters compare the request with the record, and on a difference update it and call
 * GL. The record is right only while such changes go through these functions; after outside GL
 * calls, one of the forget functions must run so that later requests reach the driver again.
 */
#include "renderer/GLStateCache.h"

#include "base/Configuration.h"
#include "renderer/DirectorBridge.h"
#include "renderer/GLExtensions.h"

namespace fw::GL {

namespace {

// Marks a name as unknown. Zero cannot serve, because binding 0 is a real request that must still
// reach GL.
constexpr GLuint kNone = 0xFFFFFFFFu;
constexpr GLenum kNoEnum = 0xFFFFFFFFu;

struct CachedState {
    GLuint program = kNone;
    GLuint textures[MAX_TEXTURE_UNITS];
    GLenum activeTexture = kNoEnum;
    GLenum blendSrc = kNoEnum;
    GLenum blendDst = kNoEnum;
    uint32_t attributeFlags = 0;
    // Whether the GL's arrays may differ from attributeFlags.
    bool attributesUnknown = false;
    GLuint vao = 0;

    CachedState()
    {
        for (GLuint& texture : textures) {
            texture = kNone;
        }
    }
};

CachedState s_state;
BlendStateObserver s_blendObserver = nullptr;

void activateUnit(GLuint textureUnit)
{
    const GLenum unit = GL_TEXTURE0 + textureUnit;
    if (s_state.activeTexture != unit) {
        s_state.activeTexture = unit;
        glActiveTexture(unit);
    }
}

} // namespace

void invalidateStateCache()
{
    if (DirectorBridge* director = DirectorBridge::get()) {
        director->resetMatrixStack();
    }
    const GLenum activeTexture = s_state.activeTexture;
    s_state = CachedState();
    // The active unit is still what the GL has; forgetting it would only cost a call.
    s_state.activeTexture = activeTexture;
}

// For when the context survives but its state was changed elsewhere. The recorded vertex array
// object is kept, while the unknown flag makes the next enableVertexAttribs send every array.
void forgetState()
{
    const GLuint vao = s_state.vao;
    s_state = CachedState();
    s_state.vao = vao;
    s_state.attributesUnknown = true;
}

void forgetContext()
{
    s_state = CachedState();
    // Unknown rather than 0, so that even bindVAO(0) is not taken for a repeat.
    s_state.vao = kNone;
    s_state.attributesUnknown = true;
}

void useProgram(GLuint program)
{
    if (program != s_state.program) {
        s_state.program = program;
        glUseProgram(program);
    }
}

void deleteProgram(GLuint program)
{
    // GL may hand the same name to a later program; a stale record would then make useProgram skip
    // the needed call.
    if (program == s_state.program) {
        s_state.program = kNone;
    }
    glDeleteProgram(program);
}

void blendFunc(GLenum sfactor, GLenum dfactor)
{
    if (sfactor == s_state.blendSrc && dfactor == s_state.blendDst) {
        return;
    }
    s_state.blendSrc = sfactor;
    s_state.blendDst = dfactor;
    // One times source plus zero times destination is plain overwriting, so blending is switched
    // off and the factors are not sent. Any other pair enables blending and sends its own factors.
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        glDisable(GL_BLEND);
        if (s_blendObserver) {
            s_blendObserver(false, sfactor, dfactor);
        }
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
        if (s_blendObserver) {
            s_blendObserver(true, sfactor, dfactor);
        }
    }
}

void forgetBlendFunc()
{
    s_state.blendSrc = kNoEnum;
    s_state.blendDst = kNoEnum;
}

void bindTexture2D(GLuint textureId)
{
    bindTexture2DN(0, textureId);
}

void bindTexture2DN(GLuint textureUnit, GLuint textureId)
{
    bindTextureN(textureUnit, textureId, GL_TEXTURE_2D);
}

void bindTextureN(GLuint textureUnit, GLuint textureId, GLenum textureType)
{
    if (textureUnit >= MAX_TEXTURE_UNITS) {
        // Beyond the tracked units: bind without remembering, so the cache
        // never claims a binding it cannot hold.
        activateUnit(textureUnit);
        glBindTexture(textureType, textureId);
        return;
    }
    // Returns without touching the active unit, so callers cannot assume that textureUnit is
    // active afterwards.
    if (s_state.textures[textureUnit] == textureId) {
        return;
    }
    s_state.textures[textureUnit] = textureId;
    activateUnit(textureUnit);
    glBindTexture(textureType, textureId);
}

void setTexture2DFilter(GLuint textureId, GLenum filter)
{
    bindTexture2DN(0, textureId);
    // The bind above returns early when the texture is already on unit 0, perhaps with another
    // unit active; glTexParameteri would then change that unit's texture.
    activateUnit(0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
}

void deleteTexture(GLuint textureId)
{
    // The texture may sit on several units, so the whole table is searched. A reused name then
    // counts as a new binding.
    for (GLuint& texture : s_state.textures) {
        if (texture == textureId) {
            texture = kNone;
        }
    }
    glDeleteTextures(1, &textureId);
}

void bindVAO(GLuint vaoId)
{
    if (s_state.vao == vaoId) {
        return;
    }
    Configuration* configuration = Configuration::getInstance();
    if (!configuration || !configuration->supportsShareableVAO()) {
        return;
    }
    // A driver that names the extension but lacks the entry point gets no call
    // rather than a jump through null.
    const auto bindVertexArray = glExt().bindVertexArrayOES;
    if (!bindVertexArray) {
        return;
    }
    // Recorded only once the call is certain to be made, so the record never names an object that
    // was not bound.
    s_state.vao = vaoId;
    bindVertexArray(vaoId);
}

bool vertexArrayObjectsAvailable()
{
    const Configuration* configuration = Configuration::getInstance();
    const auto& ext = fw::glExt();
    return configuration && configuration->supportsShareableVAO() && ext.genVertexArraysOES && ext.bindVertexArrayOES &&
           ext.deleteVertexArraysOES;
}

GLuint genVAO()
{
    if (!vertexArrayObjectsAvailable()) {
        return 0;
    }
    GLuint vao = 0;
    fw::glExt().genVertexArraysOES(1, &vao);
    return vao;
}

void deleteVAO(GLuint vaoId)
{
    const auto deleteVertexArrays = fw::glExt().deleteVertexArraysOES;
    if (vaoId == 0 || !deleteVertexArrays) {
        return;
    }
    // Moves back to the default object first, so the record does not keep a deleted name.
    if (s_state.vao == vaoId) {
        bindVAO(0);
    }
    deleteVertexArrays(1, &vaoId);
}

void enableVertexAttribs(uint32_t flags)
{
    // Array enables belong to the bound vertex array object, and attributeFlags describes only the
    // default one.
    bindVAO(0);
    for (GLuint i = 0; i < MAX_ATTRIBUTES; ++i) {
        const uint32_t bit = 1u << i;
        const bool wanted = (flags & bit) != 0;
        // With recorded flags 0b011 and requested 0b101, array 0 is left alone, 1 is disabled and
        // 2 is enabled. When the arrays are unknown, all MAX_ATTRIBUTES of them are sent.
        if (s_state.attributesUnknown || wanted != ((s_state.attributeFlags & bit) != 0)) {
            if (wanted) {
                glEnableVertexAttribArray(i);
            } else {
                glDisableVertexAttribArray(i);
            }
        }
    }
    s_state.attributeFlags = flags;
    s_state.attributesUnknown = false;
}

void setBlendStateObserver(BlendStateObserver observer)
{
    s_blendObserver = observer;
}

} // namespace fw::GL
