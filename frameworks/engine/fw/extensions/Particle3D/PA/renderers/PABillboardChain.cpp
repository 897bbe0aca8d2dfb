/*
 * Keeps chains of points in fixed-size rings and turns them into strips of triangles drawn by one
 * mesh command. Pushing, popping and setting elements only change slots in _elements and the head
 * and tail in _segments, and raise dirty flags; render then rebuilds what is marked, buffers
 * first, then vertices, then indices, and queues the command. Slot k of the shared array owns
 * vertices 2k and 2k + 1 whatever its place in the chain, so the triangles depend on head and tail
 * alone. Changing the chain count or length empties every chain and marks everything.
 */
#include "extensions/Particle3D/PA/renderers/PABillboardChain.h"

#include <algorithm>
#include <cstddef>

#include "2d/Camera.h"
#include "extensions/Particle3D/ParticleSystem3D.h"
#include "renderer/DirectorBridge.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/MeshCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexIndexBuffer.h"

namespace fw {

namespace {

// White, so vertices keep a neutral colour when the chain does not use vertex colours.
const ParticleVertex kDefaultVertex{Vec3(0.0f, 0.0f, 0.0f), Vec2(0.0f, 0.0f), Vec4(1.0f, 1.0f, 1.0f, 1.0f)};

TextureCache* textureCache()
{
    DirectorBridge* director = DirectorBridge::get();
    return director ? director->getTextureCache() : nullptr;
}

// The most chains (or elements per chain) that fit MAX_SLOTS beside `other`.
size_t fitSlots(size_t wanted, size_t other)
{
    // Whole-number division keeps the product within the limit: 20 elements per chain leave room
    // for 32768 / 20 = 1638 chains, or 32760 slots. A zero `other` cannot be divided by, so then
    // only the limit itself applies.
    return other == 0 ? std::min(wanted, PABillboardChain::MAX_SLOTS)
                      : std::min(wanted, PABillboardChain::MAX_SLOTS / other);
}

} // namespace

// The element count is settled first and the chain count is cut to what remains. This relies on
// _maxElementsPerChain being declared before _chainCount, since members initialise in order of
// declaration.
PABillboardChain::PABillboardChain(const std::string& /*name*/, const std::string& texFile, size_t maxElementsPerChain,
                                   size_t chainCount, bool useTexCoords, bool useVertexColours, bool dynamic)
    : _maxElementsPerChain(std::min(maxElementsPerChain, MAX_SLOTS)),
      _chainCount(fitSlots(chainCount, _maxElementsPerChain)), _useTexCoords(useTexCoords),
      _useVertexColours(useVertexColours), _dynamic(dynamic)
{
    _mesh.texFile = texFile;
    // Named with its class because an override in a derived class cannot run from this
    // constructor.
    PABillboardChain::resizeContainers();
    setupRender(texFile);
}

PABillboardChain::~PABillboardChain() = default;

void PABillboardChain::setMaxElementsPerChain(size_t maxElements)
{
    // Fitted to the current chain count, so the order of the two setters matters: with 5000
    // chains, a request for 20 elements gives 32768 / 5000 = 6.
    _maxElementsPerChain = fitSlots(maxElements, _chainCount);
    resizeContainers();
    markAllDirty();
}

void PABillboardChain::setChainCount(size_t numChains)
{
    _chainCount = fitSlots(numChains, _maxElementsPerChain);
    resizeContainers();
    markAllDirty();
}

void PABillboardChain::setUseTexCoords(bool use)
{
    _useTexCoords = use;
    markAllDirty();
}

void PABillboardChain::setTexCoordDirection(TexCoordDirection direction)
{
    _texCoordDirection = direction;
    // Buffer sizes and triangles do not depend on texture coordinates, so the indices stay valid.
    _verticesDirty = true;
}

void PABillboardChain::setOtherTexCoordRange(float start, float end)
{
    _otherTexCoordRange[0] = start;
    _otherTexCoordRange[1] = end;
    _verticesDirty = true;
}

void PABillboardChain::setUseVertexColours(bool use)
{
    _useVertexColours = use;
    markAllDirty();
}

void PABillboardChain::setDynamic(bool dynamic)
{
    _dynamic = dynamic;
    markAllDirty();
}

void PABillboardChain::resizeContainers()
{
    ChainElement blank;
    blank.color = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    // Only slots added by the resize are blank; older ones keep their contents, but no chain
    // reaches them once its head and tail are reset below.
    _elements.resize(_maxElementsPerChain * _chainCount, blank);
    _segments.resize(_chainCount);
    for (size_t c = 0; c < _chainCount; ++c) {
        ChainSegment& segment = _segments[c];
        // Head and tail count from here: with 10 elements per chain, chain 2 starts at slot 20.
        segment.start = c * _maxElementsPerChain;
        segment.head = segment.tail = NO_ELEMENT;
    }
}

// The ring fills downwards: with 4 slots the first pushes land in 3, 2, 1 and 0. The fifth brings
// the head back to 3, meets the tail there, moves the tail to 2 and overwrites the oldest element.
// Going up from the head, with wrap, therefore leads from newest to oldest.
void PABillboardChain::pushElement(size_t chainIndex, const ChainElement& element)
{
    if (!hasChain(chainIndex) || _maxElementsPerChain == 0) {
        return;
    }
    ChainSegment& segment = _segments[chainIndex];
    if (segment.head == NO_ELEMENT) {
        segment.head = segment.tail = _maxElementsPerChain - 1;
    } else {
        segment.head = previousSlot(segment.head);
        if (segment.head == segment.tail) {
            segment.tail = previousSlot(segment.tail);
        }
    }
    _elements[segment.start + segment.head] = element;
    _verticesDirty = _indicesDirty = true;
}

void PABillboardChain::popElement(size_t chainIndex)
{
    if (!hasChain(chainIndex)) {
        return;
    }
    ChainSegment& segment = _segments[chainIndex];
    if (segment.head == NO_ELEMENT) {
        return;
    }
    // Equal head and tail mean one element, not none, so taking the last one out needs the
    // NO_ELEMENT mark.
    if (segment.head == segment.tail) {
        segment.head = segment.tail = NO_ELEMENT;
    } else {
        segment.tail = previousSlot(segment.tail);
    }
    _verticesDirty = _indicesDirty = true;
}

// Overwrites a slot without moving head or tail, so it never lengthens a chain: on an empty one it
// counts from slot 0 and the element count stays 0. In a ring of 4 with head 3, element 1 is slot
// (3 + 1) % 4 = 0.
void PABillboardChain::setElement(size_t chainIndex, size_t elementIndex, const ChainElement& element)
{
    if (!hasChain(chainIndex) || elementIndex >= _maxElementsPerChain) {
        return;
    }
    const ChainSegment& segment = _segments[chainIndex];
    const size_t head = segment.head == NO_ELEMENT ? 0 : segment.head;
    _elements[segment.start + (head + elementIndex) % _maxElementsPerChain] = element;
    _verticesDirty = true;
}

// The limit is the ring's size, not the number of live elements, so an index past the tail returns
// whatever that slot last held. The reference points into _elements and must not be kept across a
// change of chain count or length.
const PABillboardChain::ChainElement& PABillboardChain::getElement(size_t chainIndex, size_t elementIndex) const
{
    static const ChainElement none;
    if (!hasChain(chainIndex) || elementIndex >= _maxElementsPerChain) {
        return none;
    }
    const ChainSegment& segment = _segments[chainIndex];
    const size_t head = segment.head == NO_ELEMENT ? 0 : segment.head;
    return _elements[segment.start + (head + elementIndex) % _maxElementsPerChain];
}

size_t PABillboardChain::getElementCount(size_t chainIndex) const
{
    if (!hasChain(chainIndex)) {
        return 0;
    }
    const ChainSegment& segment = _segments[chainIndex];
    if (segment.head == NO_ELEMENT) {
        return 0;
    }
    if (segment.tail >= segment.head) {
        return segment.tail - segment.head + 1;
    }
    // The tail has wrapped below the head: with 4 slots, head 3 and tail 1 give 1 - 3 + 4 + 1 = 3.
    // The unsigned subtraction wraps round and the additions bring it back.
    return segment.tail - segment.head + _maxElementsPerChain + 1;
}

void PABillboardChain::clearChain(size_t chainIndex)
{
    if (!hasChain(chainIndex)) {
        return;
    }
    _segments[chainIndex].head = _segments[chainIndex].tail = NO_ELEMENT;
    _verticesDirty = _indicesDirty = true;
}

void PABillboardChain::clearAllChains()
{
    for (size_t c = 0; c < _chainCount; ++c) {
        clearChain(c);
    }
}

// The object holds a reference to each buffer, so the old one is released before it is replaced.
// New buffers need filling: whoever sets _buffersDirty must set the other two flags as well, as
// markAllDirty does, or the fills return early.
void PABillboardChain::recreateBuffers()
{
    if (!_buffersDirty) {
        return;
    }
    if (_mesh.vertexBuffer) {
        _mesh.vertexBuffer->release();
        _mesh.vertexBuffer = nullptr;
    }
    if (_mesh.indexBuffer) {
        _mesh.indexBuffer->release();
        _mesh.indexBuffer = nullptr;
    }
    const size_t slots = _chainCount * _maxElementsPerChain;
    // Two vertices and six indices per slot: one chain of 10 slots takes 20 and 60. That is enough
    // for a full chain, as n elements make only n - 1 pieces.
    _mesh.vertices.resize(slots * 2, kDefaultVertex);
    _mesh.indices.resize(slots * 6, 0);
    if (slots > 0) {
        _mesh.vertexBuffer =
            VertexBuffer::create(static_cast<int>(sizeof(ParticleVertex)), static_cast<int>(slots * 2), GL_STATIC_DRAW);
        if (_mesh.vertexBuffer) {
            _mesh.vertexBuffer->retain();
        }
        _mesh.indexBuffer = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16,
                                                static_cast<int>(slots * 6), GL_STATIC_DRAW);
        if (_mesh.indexBuffer) {
            _mesh.indexBuffer->retain();
        }
    }
    _buffersDirty = false;
}

void PABillboardChain::fillVertices(const Mat4& cameraTransform)
{
    recreateBuffers();
    if (!_verticesDirty) {
        return;
    }
    // Clears positions of slots that are no longer live, and supplies the colour or texture
    // coordinate when either is switched off.
    std::fill(_mesh.vertices.begin(), _mesh.vertices.end(), kDefaultVertex);
    // The translation part of the column-major matrix, which is the camera's place in the world.
    const Vec3 eye(cameraTransform.m[12], cameraTransform.m[13], cameraTransform.m[14]);
    for (const ChainSegment& segment : _segments) {
        // A strip needs two points, so chains of none or one are passed over, here and in
        // fillIndices alike.
        if (segment.head == NO_ELEMENT || segment.head == segment.tail) {
            continue;
        }
        // Walks the ring from the newest element to the oldest; every step
        // is bounded by the ring's size.
        size_t previous = NO_ELEMENT;
        size_t slot = segment.head;
        for (size_t step = 0; step < _maxElementsPerChain; ++step) {
            const bool atTail = slot == segment.tail;
            const size_t next = nextSlot(slot);
            const ChainElement& element = _elements[segment.start + slot];
            Vec3 tangent;
            // The ends have one neighbour to take a direction from; a point between them uses the
            // line joining both neighbours, which shares the bend between the two pieces.
            if (slot == segment.head) {
                tangent = _elements[segment.start + next].position - element.position;
            } else if (atTail) {
                tangent = element.position - _elements[segment.start + previous].position;
            } else {
                tangent = _elements[segment.start + next].position - _elements[segment.start + previous].position;
            }
            Vec3 across;
            // Perpendicular to both the strip and the line to the eye. With the tangent along +x
            // and the eye straight out along +z the product points to -y; a width of 4 then gives
            // (0, -2, 0), so minus lies 2 above the point and plus 2 below.
            Vec3::cross(tangent, eye - element.position, &across);
            across.normalize();
            across *= element.width * 0.5f;

            ParticleVertex& minus = _mesh.vertices[(segment.start + slot) * 2];
            ParticleVertex& plus = _mesh.vertices[(segment.start + slot) * 2 + 1];
            minus.position = element.position - across;
            plus.position = element.position + across;
            if (_useVertexColours) {
                minus.color = element.color;
                plus.color = element.color;
            }
            if (_useTexCoords) {
                if (_texCoordDirection == TCD_U) {
                    minus.texCoord = Vec2(element.texCoord, _otherTexCoordRange[0]);
                    plus.texCoord = Vec2(element.texCoord, _otherTexCoordRange[1]);
                } else {
                    minus.texCoord = Vec2(_otherTexCoordRange[0], element.texCoord);
                    plus.texCoord = Vec2(_otherTexCoordRange[1], element.texCoord);
                }
            }
            if (atTail) {
                break;
            }
            previous = slot;
            slot = next;
        }
    }
    if (_mesh.vertexBuffer && !_mesh.vertices.empty()) {
        _mesh.vertexBuffer->updateVertices(_mesh.vertices.data(), static_cast<int>(_mesh.vertices.size()), 0);
    }
    _verticesDirty = false;
}

void PABillboardChain::fillIndices()
{
    recreateBuffers();
    if (!_indicesDirty) {
        return;
    }
    size_t n = 0;
    for (const ChainSegment& segment : _segments) {
        if (segment.head == NO_ELEMENT || segment.head == segment.tail) {
            continue;
        }
        size_t slot = segment.head;
        // Stopping at the tail leaves the ring open: no piece joins the oldest element to the
        // newest.
        for (size_t step = 0; step < _maxElementsPerChain && slot != segment.tail; ++step) {
            const size_t next = nextSlot(slot);
            // Slots 5 and 6 give a = 10 and b = 12, so the triangles are 10, 11, 12 and 11, 13,
            // 12. Both run counter-clockwise as seen from the eye, which back-face culling needs.
            // The highest slot, 32767, reaches vertex 65535, the last that fits 16 bits.
            const auto a = static_cast<uint16_t>((segment.start + slot) * 2);
            const auto b = static_cast<uint16_t>((segment.start + next) * 2);
            _mesh.indices[n++] = a;
            _mesh.indices[n++] = static_cast<uint16_t>(a + 1);
            _mesh.indices[n++] = b;
            _mesh.indices[n++] = static_cast<uint16_t>(a + 1);
            _mesh.indices[n++] = static_cast<uint16_t>(b + 1);
            _mesh.indices[n++] = b;
            slot = next;
        }
    }
    if (_mesh.indexBuffer && !_mesh.indices.empty()) {
        _mesh.indexBuffer->updateIndices(_mesh.indices.data(), static_cast<int>(_mesh.indices.size()), 0);
    }
    _indicesDirty = false;
}

void PABillboardChain::setupRender(const std::string& texFile)
{
    TextureCache* cache = texFile.empty() ? nullptr : textureCache();
    // No file, no cache or a failed load leaves this null, and the colour-only program is chosen.
    _mesh.texture = cache ? cache->addImage(texFile) : nullptr;
    useProgram(_mesh.texture != nullptr);
    _mesh.stateBlock->setDepthTest(true);
    _mesh.stateBlock->setDepthWrite(false);
    _mesh.stateBlock->setCullFaceSide(GL_BACK);
    _mesh.stateBlock->setCullFace(true);
}

void PABillboardChain::useProgram(bool textured)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(textured ? GLProgram::SHADER_3D_PARTICLE_TEXTURE
                                                                              : GLProgram::SHADER_3D_PARTICLE_COLOR);
    _mesh.useProgram(program);
}

void PABillboardChain::setDepthTestEnabled(bool enabled)
{
    _mesh.stateBlock->setDepthTest(enabled);
}

void PABillboardChain::setDepthWriteEnabled(bool enabled)
{
    _mesh.stateBlock->setDepthWrite(enabled);
}

void PABillboardChain::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system)
{
    const Camera* camera = Camera::getVisitingCamera();
    // Without a visiting camera the eye is taken to be at the world's origin.
    const Mat4 cameraTransform = camera ? camera->getNodeToWorldTransform() : Mat4::IDENTITY;
    if (_chainCount == 0 || _maxElementsPerChain == 0) {
        return;
    }
    fillVertices(cameraTransform);
    fillIndices();
    if (_mesh.vertices.empty() || _mesh.indices.empty() || !_mesh.vertexBuffer || !_mesh.indexBuffer) {
        return;
    }

    // The texture is only looked up here: a texture dropped from the cache
    // turns the chain colour-only, and one that comes back textures it again.
    TextureCache* cache = _mesh.texFile.empty() ? nullptr : textureCache();
    Texture2D* texture = cache ? cache->getTextureForKey(_mesh.texFile) : nullptr;
    if (!texture) {
        if (_mesh.texture) {
            _mesh.texture = nullptr;
            useProgram(false);
        }
    } else if (!_mesh.texture) {
        _mesh.texture = texture;
        useProgram(true);
    } else {
        // The program still fits, but the cache may now hold another object under this key, so the
        // pointer is refreshed before its name goes into the command.
        _mesh.texture = texture;
    }
    if (!_mesh.programState || !_mesh.command || !renderer) {
        return;
    }

    if (system) {
        // Read at every render, so a change of the system's blending shows at once; without a
        // system the last setting stays.
        _mesh.stateBlock->setBlendFunc(system->getBlendFunc());
    }
    _mesh.command->init(0.0f, _mesh.texture ? _mesh.texture->getName() : 0, _mesh.programState, _mesh.stateBlock,
                        _mesh.vertexBuffer->getVBO(), _mesh.indexBuffer->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT,
                        static_cast<ptrdiff_t>(_mesh.indices.size()), transform, RenderCommand::FLAGS_RENDER_AS_3D);
    _mesh.command->setTransparent(true);
    _mesh.command->setSkipBatching(true);
    _mesh.programState->setUniformVec4("u_color", Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    renderer->addCommand(_mesh.command);
}

} // namespace fw
