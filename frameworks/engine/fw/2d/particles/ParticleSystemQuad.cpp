/*
 * Turns the simulated particles into textured quads and hands them to the renderer, or writes them
 * into a batch node's atlas. A standalone system owns _quads, _indices and the GL buffers; a
 * batched one owns none of these and writes from _atlasIndex onward in the shared atlas. Texture
 * coordinates are written only when the texture, size or batch changes, while updateParticleQuads
 * rewrites corners and colours each update. Whatever clears or replaces the quads must therefore
 * set the coordinates again. draw then queues one command for the live quads.
 */
#include "2d/particles/ParticleSystemQuad.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "2d/SpriteFrame.h"
#include "2d/core/Director.h"
#include "2d/particles/ParticleBatchNode.h"
#include "base/fwCreate.h"
#include "math/MathBase.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/VertexStreams.h"

namespace fw {

namespace {

// A colour channel scaled to a byte: truncated toward zero, low 8 bits kept.
// Channels are not clamped while they fade, so values far outside 0..255 (or
// not numbers at all) must not reach the integer conversion.
inline GLubyte toByte(float channel)
{
    const float scaled = channel * 255.0f;
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) {
        return 0;
    }
    // Values out of range wrap instead of saturating: 0.5 gives 127, 1.0 gives 255, and 1.01 gives
    // 257, which is kept as 1.
    return static_cast<GLubyte>(static_cast<int32_t>(scaled) & 0xFF);
}

} // namespace

ParticleSystemQuad* ParticleSystemQuad::create()
{
    return createInitialized<ParticleSystemQuad>(&ParticleSystemQuad::init);
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile)
{
    return createInitialized<ParticleSystemQuad>(&ParticleSystemQuad::initWithFile, plistFile);
}

ParticleSystemQuad* ParticleSystemQuad::create(ValueMap& dictionary)
{
    // A lambda is used because initWithDictionary is overloaded, so its bare address would be
    // ambiguous; it also passes the caller's map by reference.
    return createInitialized<ParticleSystemQuad>(
        [&](ParticleSystemQuad* object) { return object->initWithDictionary(dictionary); });
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int numberOfParticles)
{
    return createInitialized<ParticleSystemQuad>(&ParticleSystemQuad::initWithTotalParticles, numberOfParticles);
}

ParticleSystemQuad::ParticleSystemQuad() = default;

ParticleSystemQuad::~ParticleSystemQuad()
{
    std::free(_quads);
    std::free(_indices);
    deleteBuffers();
}

bool ParticleSystemQuad::initWithTotalParticles(int numberOfParticles)
{
    // The base runs first because the allocation below is sized by the total it stores. It also
    // makes a repeated init start from no particles.
    if (!ParticleSystem::initWithTotalParticles(numberOfParticles)) {
        return false;
    }
    // A batched system writes into its batch's atlas and keeps no quads.
    if (!_batchNode) {
        if (!allocateQuads()) {
            // Without quads the particles could not be shown, so the store is dropped as well and
            // the system is left empty, not half built.
            forgetParticles();
            return false;
        }
        fillIndices();
        createBuffers();
    }
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

bool ParticleSystemQuad::allocateQuads()
{
    std::free(_quads);
    std::free(_indices);
    // At least one slot is requested, because calloc may return null for a size of zero and that
    // would be taken for a failure.
    const size_t slots = _totalParticles > 0 ? static_cast<size_t>(_totalParticles) : 1u;
    _quads = static_cast<V3F_C4B_T2F_Quad*>(std::calloc(slots, sizeof(V3F_C4B_T2F_Quad)));
    _indices = static_cast<GLushort*>(std::calloc(slots * 6, sizeof(GLushort)));
    if (!_quads || !_indices) {
        // Both blocks stand or fall together: if one allocation fails the other is freed, and the
        // null pointers tell draw, createBuffers and the destructor that there is nothing to use.
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
        return false;
    }
    return true;
}

void ParticleSystemQuad::fillIndices()
{
    if (_indices) {
        fillQuadIndices(_indices, _totalParticles);
    }
}

void ParticleSystemQuad::createBuffers()
{
    // The old buffers go first, so this can be called again after a resize without leaking GL
    // names.
    deleteBuffers();
    if (!_quads || !_indices) {
        return;
    }
    const size_t vertexBytes = static_cast<size_t>(_totalParticles) * sizeof(V3F_C4B_T2F_Quad);
    const size_t indexBytes = static_cast<size_t>(_totalParticles) * 6 * sizeof(GLushort);
    const bool withVAO = GL::vertexArrayObjectsAvailable();
    if (withVAO) {
        GL::bindVAO(0);
        _VAOname = GL::genVAO();
        GL::bindVAO(_VAOname);
    }
    _buffersVBO[0] = VertexStreams::createBuffer();
    _buffersVBO[1] = VertexStreams::createBuffer();
    // The array buffer comes before recordArrays because GL ties an attribute pointer to the
    // buffer bound at that moment; the null base then means offset 0 in this buffer.
    VertexStreams::uploadArrayBuffer(_buffersVBO[0], _quads, vertexBytes, GL_DYNAMIC_DRAW);
    if (withVAO) {
        // Positions are read as 2D: a system's quads lie in its plane.
        VertexStreams::recordArrays(VertexStreams::interleaved<V3F_C4B_T2F>(nullptr, 2));
    }
    VertexStreams::uploadElementBuffer(_buffersVBO[1], _indices, indexBytes, GL_STATIC_DRAW);
    if (withVAO) {
        // The element buffer binding is part of the array object's state. Unbinding the array
        // object first keeps the calls below from detaching the index buffer from it.
        GL::bindVAO(0);
    }
    VertexStreams::bindElementBuffer(0);
    VertexStreams::bindArrayBuffer(0);
}

void ParticleSystemQuad::deleteBuffers()
{
    VertexStreams::deleteBuffer(_buffersVBO[0]);
    VertexStreams::deleteBuffer(_buffersVBO[1]);
    if (_VAOname != 0) {
        GL::deleteVAO(_VAOname);
        // Whatever array object was bound, none is now.
        GL::bindVAO(0);
        _VAOname = 0;
    }
}

void ParticleSystemQuad::listenRendererRecreated(EventCustom*)
{
    // The old names died with the old context: forget them, do not delete them.
    _buffersVBO[0] = 0;
    // Zeroed before createBuffers, which starts by deleting the names it finds; in the new context
    // an old name could already belong to something else. The quads and indices live in main
    // memory, so the new buffers are filled from them.
    _buffersVBO[1] = 0;
    _VAOname = 0;
    createBuffers();
}

// ---------------------------------------------------------------- texture

void ParticleSystemQuad::setTexture(Texture2D* texture)
{
    // Null is ignored here, so the current texture stays; the base class would accept it.
    if (!texture) {
        return;
    }
    const Size size = texture->getContentSize();
    setTextureWithRect(texture, Rect(0, 0, size.width, size.height));
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect)
{
    if (!texture) {
        return;
    }
    if (!_texture || texture->getName() != _texture->getName()) {
        // Calls the base version by name, since the virtual one leads back into this method and
        // would never end. It comes before the coordinates because those are divided by the new
        // texture's pixel size. Textures are compared by GL name, so a second object for the same
        // GL texture is not taken.
        ParticleSystem::setTexture(texture);
    }
    setTexCoordsForRect(rect);
}

void ParticleSystemQuad::setDisplayFrame(SpriteFrame* spriteFrame)
{
    Texture2D* texture = spriteFrame ? spriteFrame->getTexture() : nullptr;
    if (!texture) {
        return;
    }
    if (!_texture || texture->getName() != _texture->getName()) {
        // Only the texture is taken from the frame, and the coordinates then span all of it.
        setTexture(texture);
    }
}

void ParticleSystemQuad::setTexCoordsForRect(const Rect& pointRect)
{
    const float scale = Director::getInstance()->getContentScaleFactor();
    // Points become pixels here, to match the texture's pixel size below. With a scale factor of
    // 2, a rect 32 points wide is 64 pixels, and on a texture 128 pixels wide it spans 0 to 0.5.
    const Rect rect(pointRect.origin.x * scale, pointRect.origin.y * scale, pointRect.size.width * scale,
                    pointRect.size.height * scale);
    float wide = pointRect.size.width;
    float high = pointRect.size.height;
    if (_texture) {
        wide = static_cast<float>(_texture->getPixelsWide());
        high = static_cast<float>(_texture->getPixelsHigh());
    }
    const float left = rect.origin.x / wide;
    const float right = left + rect.size.width / wide;
    // Texture rows run downward: the quad's upper edge takes the smaller v.
    const float top = rect.origin.y / high;
    const float bottom = top + rect.size.height / high;

    V3F_C4B_T2F_Quad* quads = nullptr;
    ptrdiff_t count = 0;
    if (_batchNode) {
        TextureAtlas* atlas = _batchNode->getTextureAtlas();
        if (atlas && _atlasIndex >= 0 && _atlasIndex < atlas->getCapacity()) {
            quads = atlas->getQuads() + _atlasIndex;
            // Stops at the end of the atlas when the system's run would reach past it.
            count = std::min<ptrdiff_t>(_totalParticles, atlas->getCapacity() - _atlasIndex);
        }
    } else {
        quads = _quads;
        count = _quads ? _totalParticles : 0;
    }
    // All slots are written, not just the live ones, because a birth does not touch texture
    // coordinates.
    for (ptrdiff_t i = 0; i < count; ++i) {
        V3F_C4B_T2F_Quad& quad = quads[i];
        quad.tl.texCoords = Tex2F(left, top);
        quad.bl.texCoords = Tex2F(left, bottom);
        quad.tr.texCoords = Tex2F(right, top);
        quad.br.texCoords = Tex2F(right, bottom);
    }
}

void ParticleSystemQuad::refreshTexCoords()
{
    if (_texture) {
        const Size size = _texture->getContentSize();
        setTexCoordsForRect(Rect(0, 0, size.width, size.height));
    }
}

// ---------------------------------------------------------------- geometry

void ParticleSystemQuad::updateParticleQuads()
{
    // With nobody alive the old corners stay in memory, but draw checks the same count and queues
    // nothing.
    if (_particleCount <= 0) {
        return;
    }
    Vec2 currentPosition;
    if (_positionType == PositionType::FREE) {
        currentPosition = convertToWorldSpace(Vec2::ZERO);
    } else if (_positionType == PositionType::RELATIVE) {
        currentPosition = _position;
    }

    // Standalone, particle i owns quad i and the first count quads are drawn.
    // In a batch the whole run is drawn, so each particle writes the quad its
    // atlas index names: the quads of the dead stay collapsed.
    V3F_C4B_T2F_Quad* quads = _quads;
    ptrdiff_t quadLimit = _quads ? _totalParticles : 0;
    Vec2 offset;
    if (_batchNode) {
        TextureAtlas* atlas = _batchNode->getTextureAtlas();
        quads = nullptr;
        quadLimit = 0;
        if (atlas && _atlasIndex >= 0 && _atlasIndex < atlas->getCapacity()) {
            quads = atlas->getQuads() + _atlasIndex;
            quadLimit = atlas->getCapacity() - _atlasIndex;
        }
        // A batch draws every system in its own space, so the system's position has to be added to
        // the corners. A standalone system gets it from the draw transform and the offset stays
        // zero.
        offset = _position;
    }
    if (!quads) {
        return;
    }

    const ParticleData& p = _particleData;
    const int count = _particleCount;
    Mat4 worldToNode;
    Vec3 current;
    if (_positionType == PositionType::FREE) {
        // Fetched once, as the matrix is the same for the whole pass; only the birth point differs
        // per particle.
        worldToNode = getWorldToNodeTransform();
        current = Vec3(currentPosition.x, currentPosition.y, 0.0f);
        worldToNode.transformPoint(&current);
    }
    const bool premultiply = _opacityModifyRGB;

    for (int i = 0; i < count; ++i) {
        const ptrdiff_t slot = _batchNode ? static_cast<ptrdiff_t>(p.atlasIndex[i]) : i;
        // Skips a particle whose quad lies past the block or atlas, as when the total was lowered
        // under the live count or the atlas is too small for the run.
        if (slot >= quadLimit) {
            continue;
        }
        V3F_C4B_T2F_Quad& quad = quads[slot];

        float x = p.posx[i];
        float y = p.posy[i];
        if (_positionType == PositionType::FREE) {
            Vec3 start(p.startPosX[i], p.startPosY[i], 0.0f);
            worldToNode.transformPoint(&start);
            // Undoes the emitter's movement since the birth. Take an emitter moved from world x
            // 100 to 130 without scaling: start becomes -30, current 0, and a particle at x 5
            // lands at -25, which is still world 105.
            x -= (current.x - start.x) - offset.x;
            y -= (current.y - start.y) - offset.y;
        } else if (_positionType == PositionType::RELATIVE) {
            // The same correction in the parent's space, with no matrix: the emitter's own shift
            // is taken off, but movement of its ancestors carries the particles along.
            x = x - (currentPosition.x - p.startPosX[i]) + offset.x;
            y = y - (currentPosition.y - p.startPosY[i]) + offset.y;
        } else {
            x += offset.x;
            y += offset.y;
        }

        const float h = p.size[i] * 0.5f;
        const float a = p.rotation[i] * MATH_DEG_TO_RAD;
        const float hc = h * std::cos(a);
        // The sine of the negated angle makes a positive rotation turn clockwise. At size 2 and 90
        // degrees, h is 1, hc 0 and hs -1, so the top left corner lands at (x + 1, y + 1), where
        // the top right one was.
        const float hs = h * std::sin(-a);
        quad.bl.vertices.x = x - hc + hs;
        quad.bl.vertices.y = y - hs - hc;
        quad.br.vertices.x = x + hc + hs;
        quad.br.vertices.y = y + hs - hc;
        quad.tl.vertices.x = x - hc - hs;
        quad.tl.vertices.y = y - hs + hc;
        quad.tr.vertices.x = x + hc - hs;
        quad.tr.vertices.y = y + hs + hc;

        const float alpha = p.colorA[i];
        // For a premultiplied texture the colour must carry the alpha as well, or faded particles
        // would stay bright. Red 1 with alpha 0.5 is written as 127, not 255; alpha itself is
        // written unchanged.
        const float r = premultiply ? p.colorR[i] * alpha : p.colorR[i];
        const float g = premultiply ? p.colorG[i] * alpha : p.colorG[i];
        const float b = premultiply ? p.colorB[i] * alpha : p.colorB[i];
        const Color4B colour(toByte(r), toByte(g), toByte(b), toByte(alpha));
        quad.bl.colors = colour;
        quad.br.colors = colour;
        quad.tl.colors = colour;
        quad.tr.colors = colour;
    }
}

void ParticleSystemQuad::postStep()
{
    // Nothing to upload: the quad command hands the quads to the renderer,
    // which copies them into its own batch buffer when it draws them. A copy
    // into the system's buffer here was a full upload per frame that nothing
    // read.
}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // A system made by a script's new and never initialised has no program.
    if (!renderer || _particleCount <= 0 || !_quads || !getGLProgramState()) {
        return;
    }
    // The command is a member and is queued by address, with a pointer to _quads. The system and
    // its quads must stay in place until the renderer has drawn them. Live particles are packed at
    // the front, so the count alone selects their quads.
    _quadCommand.init(_globalZOrder, _texture, getGLProgramState(), _blendFunc, _quads, _particleCount, transform,
                      flags);
    renderer->addCommand(&_quadCommand);
}

// ---------------------------------------------------------------- totals and batching

void ParticleSystemQuad::setTotalParticles(int totalParticles)
{
    if (totalParticles > _allocatedParticles) {
        // A total past the limit leaves the system as it was, with its particles, rate and old
        // total.
        if (totalParticles > _allocatedParticles && !acceptsTotal(totalParticles)) {
            return;
        }
        // The particles go with the store they lived in.
        _particleData.release();
        _particleCount = 0;
        if (!_particleData.init(totalParticles)) {
            forgetParticles();
            return;
        }
        const size_t slots = static_cast<size_t>(totalParticles);
        if (!_batchNode) {
            // Each result is stored as soon as it succeeds, since realloc has then freed the old
            // block. If only one of the two grows, the larger block is harmless because the total
            // is not raised.
            auto* quads = static_cast<V3F_C4B_T2F_Quad*>(std::realloc(_quads, slots * sizeof(V3F_C4B_T2F_Quad)));
            if (quads) {
                _quads = quads;
            }
            auto* indices = static_cast<GLushort*>(std::realloc(_indices, slots * 6 * sizeof(GLushort)));
            if (indices) {
                _indices = indices;
            }
            if (!quads || !indices) {
                // The old blocks still fit the old total.
                if (!_particleData.init(_allocatedParticles)) {
                    forgetParticles();
                }
                return;
            }
            // realloc leaves the added part unset, so everything is cleared. This also wipes the
            // texture coordinates, which is why refreshTexCoords follows.
            std::memset(static_cast<void*>(_quads), 0, slots * sizeof(V3F_C4B_T2F_Quad));
            std::memset(_indices, 0, slots * 6 * sizeof(GLushort));
        }
        _allocatedParticles = totalParticles;
        _totalParticles = totalParticles;
        for (int i = 0; i < totalParticles; ++i) {
            _particleData.atlasIndex[i] = static_cast<unsigned int>(i);
        }
        if (!_batchNode) {
            // The indices are filled before createBuffers because it uploads them.
            fillIndices();
            createBuffers();
        }
        refreshTexCoords();
    } else {
        // Lowering the total only moves the limit; the store and _allocatedParticles stay as they
        // are.
        _totalParticles = std::max(0, totalParticles);
    }
    // Picks the rate that keeps the system just full: 200 particles living 4 seconds need 50
    // births per second. It replaces a rate set earlier and does not follow later changes of life,
    // so set the life before the total and a custom rate after it.
    _emissionRate = static_cast<float>(_totalParticles) / _life;
    resetSystem();
}

void ParticleSystemQuad::setBatchNode(ParticleBatchNode* batchNode)
{
    if (_batchNode == batchNode) {
        return;
    }
    ParticleBatchNode* oldBatch = _batchNode;
    // The base switches _batchNode and resets the quad indices first; the helpers below choose
    // their target by _batchNode, and the copy relies on particle i owning quad i.
    ParticleSystem::setBatchNode(batchNode);

    if (batchNode && !oldBatch) {
        // The batch's run takes over the quads as they are.
        TextureAtlas* atlas = batchNode->getTextureAtlas();
        if (atlas && _quads && _atlasIndex >= 0 && _atlasIndex < atlas->getCapacity()) {
            // _atlasIndex must already name this system's run when it joins. The copy carries over
            // the corners, colours and texture coordinates, so the particles show without waiting
            // for an update.
            const ptrdiff_t count = std::min<ptrdiff_t>(_totalParticles, atlas->getCapacity() - _atlasIndex);
            std::memcpy(static_cast<void*>(atlas->getQuads() + _atlasIndex), _quads,
                        static_cast<size_t>(count) * sizeof(V3F_C4B_T2F_Quad));
        }
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
        deleteBuffers();
    } else if (!batchNode && oldBatch) {
        // The new quads start zeroed, so the texture coordinates are set before createBuffers
        // uploads them. Corners and colours come with the next update.
        if (!allocateQuads()) {
            forgetParticles();
            return;
        }
        fillIndices();
        Texture2D* texture = oldBatch->getTexture();
        if (texture) {
            // Taking over the batch's texture writes the coordinates into the new quads, because
            // _batchNode is already null.
            setTexture(texture);
        } else {
            refreshTexCoords();
        }
        createBuffers();
    }
}

std::string ParticleSystemQuad::getDescription() const
{
    char text[96];
    // The text with two of the longest int values needs 72 bytes, so it fits the buffer uncut.
    std::snprintf(text, sizeof text, "<ParticleSystemQuad | Tag = %d, Total Particles = %d>", _tag, _totalParticles);
    return text;
}

} // namespace fw
