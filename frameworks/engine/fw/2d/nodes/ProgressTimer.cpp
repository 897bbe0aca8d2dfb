/*
 * Turns a percentage into at most eight vertices cut from a sprite's quad and draws them as a fan
 * or as strips. A change of percentage or sprite leads through updateProgress() to the radial or
 * bar builder, which works in the unit square and maps its points onto the quad with setVertex().
 * draw() then queues a command whose callback, onDraw(), submits the vertices. The state they
 * share is _vertexDataCount: 0 means there is nothing to draw and tells the next rebuild to write
 * the whole shape, not just its moving vertices.
 */
#include "2d/nodes/ProgressTimer.h"

#include <algorithm>
#include <cfloat>

#include "2d/Sprite.h"
#include "2d/core/Director.h"
#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/VertexStreams.h"

namespace fw {

namespace {

// The corners of the unit square packed two bits each, y then x: read
// forwards they run clockwise from the top right, backwards
// counter-clockwise from the top left.
constexpr unsigned kCorners = 0x4b;
constexpr float kTwoPi = 6.2831855f;

// Limits each axis separately, so (1.4, 0.3) becomes (1, 0.3).
Vec2 clamp01(const Vec2& v)
{
    return Vec2(std::clamp(v.x, 0.0f, 1.0f), std::clamp(v.y, 0.0f, 1.0f));
}

// Slides the span [low, high] of one axis back inside 0..1 where it sticks
// out, keeping its length.
void slideInside(float& low, float& high)
{
    // A span of -0.2..0.3 becomes 0..0.5, and 0.8..1.2 becomes 0.6..1.
    if (low < 0.0f) {
        high += -low;
        low = 0.0f;
    }
    if (high > 1.0f) {
        low -= high - 1.0f;
        high = 1.0f;
    }
}

} // namespace

ProgressTimer::ProgressTimer()
{
    // The callback takes no arguments, so the transform reaches it through _drawTransform, which
    // draw() fills before it queues the command.
    _customCommand.func = [this]() { onDraw(_drawTransform, 0); };
}

ProgressTimer::~ProgressTimer()
{
    if (_sprite) {
        _sprite->release();
    }
}

ProgressTimer* ProgressTimer::create(Sprite* sprite)
{
    return createInitialized<ProgressTimer>(&ProgressTimer::initWithSprite, sprite);
}

bool ProgressTimer::initWithSprite(Sprite* sprite)
{
    // On a new timer this changes nothing, as the percentage is already 0, so no geometry exists
    // until a different percentage is set.
    setPercentage(0.0f);
    _vertexDataCount = 0;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _type = Type::RADIAL;
    _reverseDirection = false;
    setMidpoint(Vec2(0.5f, 0.5f));
    setBarChangeRate(Vec2(1.0f, 1.0f));
    setSprite(sprite);
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR,
                                                                   sprite ? sprite->getTexture() : nullptr));
    return true;
}

// ---------------------------------------------------------------- settings

void ProgressTimer::setPercentage(float percentage)
{
    // The raw argument is compared before clamping, so 150 on a full timer rebuilds at 100 again.
    if (_percentage != percentage) {
        _percentage = std::clamp(percentage, 0.0f, 100.0f);
        updateProgress();
    }
}

void ProgressTimer::setSprite(Sprite* sprite)
{
    if (!assignRetained(_sprite, sprite)) {
        return;
    }
    setContentSize(_sprite ? _sprite->getContentSize() : Size::ZERO);
    // Texture coordinates and positions come from the sprite's quad, so all vertices must be
    // rewritten; the zero count forces that. With a null sprite the builders return early and the
    // count stays 0.
    if (_vertexDataCount > 0) {
        _vertexDataCount = 0;
        updateProgress();
    }
}

void ProgressTimer::setType(Type type)
{
    if (type != _type) {
        // Vertex layouts differ between types. A fan's count left in place would make updateBar()
        // skip its own setup and keep a wrong number of vertices.
        _vertexDataCount = 0;
        _type = type;
    }
}

void ProgressTimer::setReverseDirection(bool reverse)
{
    if (reverse != _reverseDirection) {
        _reverseDirection = reverse;
        // A bar needs four vertices forwards and eight reversed, and a fan visits the corners in
        // the other order, so no old vertex can be kept.
        _vertexDataCount = 0;
    }
}

void ProgressTimer::setMidpoint(const Vec2& point)
{
    _midpoint = clamp01(point);
}

void ProgressTimer::setColor(const Color3B& color)
{
    // The sprite goes first, because updateColor() copies the colour out of the sprite's quad.
    if (_sprite) {
        _sprite->setColor(color);
    }
    updateColor();
}

const Color3B& ProgressTimer::getColor() const
{
    return _sprite ? _sprite->getColor() : Node::getColor();
}

void ProgressTimer::setOpacity(uint8_t opacity)
{
    if (_sprite) {
        _sprite->setOpacity(opacity);
    }
    updateColor();
}

uint8_t ProgressTimer::getOpacity() const
{
    return _sprite ? _sprite->getOpacity() : Node::getOpacity();
}

void ProgressTimer::updateColor()
{
    if (_sprite == nullptr || _vertexDataCount == 0) {
        return;
    }
    // One corner's colour serves the whole shape, so different colours on the sprite's other
    // corners do not show.
    const Color4B color = _sprite->getQuad().tl.colors;
    for (int i = 0; i < _vertexDataCount; ++i) {
        _vertexData[i].colors = color;
    }
}

// ---------------------------------------------------------------- geometry

Tex2F ProgressTimer::textureCoordFromAlphaPoint(Vec2 alpha) const
{
    if (_sprite == nullptr) {
        return Tex2F(0.0f, 0.0f);
    }
    const V3F_C4B_T2F_Quad& quad = _sprite->getQuad();
    const Vec2 min(quad.bl.texCoords.u, quad.bl.texCoords.v);
    const Vec2 max(quad.tr.texCoords.u, quad.tr.texCoords.v);
    // A frame stored turned in its sheet has its texture axes swapped.
    if (_sprite->isTextureRectRotated()) {
        std::swap(alpha.x, alpha.y);
    }
    // Linear blend between the bottom left and top right corners: with u from 0.2 to 0.6, an alpha
    // of 0.25 gives 0.15 + 0.15 = 0.3.
    return Tex2F(min.x * (1.0f - alpha.x) + max.x * alpha.x, min.y * (1.0f - alpha.y) + max.y * alpha.y);
}

// The same blend as for texture coordinates, but without the swap: a turned frame changes only
// where the texture is read, not where the quad lies.
Vec2 ProgressTimer::vertexFromAlphaPoint(const Vec2& alpha) const
{
    if (_sprite == nullptr) {
        return Vec2::ZERO;
    }
    const V3F_C4B_T2F_Quad& quad = _sprite->getQuad();
    const Vec2 min(quad.bl.vertices.x, quad.bl.vertices.y);
    const Vec2 max(quad.tr.vertices.x, quad.tr.vertices.y);
    return Vec2(min.x * (1.0f - alpha.x) + max.x * alpha.x, min.y * (1.0f - alpha.y) + max.y * alpha.y);
}

Vec2 ProgressTimer::boundaryTexCoord(char index) const
{
    if (index < 0 || index > 3) {
        return Vec2::ZERO;
    }
    // Forwards, index 1 reads bits 3 and 2 and gives (1, 0), the bottom right; reversed, it reads
    // bits 5 and 4 and gives (0, 0), the bottom left.
    const unsigned bitX = _reverseDirection ? 7u - index * 2u : index * 2u + 1u;
    const unsigned bitY = _reverseDirection ? 6u - index * 2u : index * 2u;
    return Vec2(static_cast<float>((kCorners >> bitX) & 1u), static_cast<float>((kCorners >> bitY) & 1u));
}

// Leaves the vertex colour alone; the builders call updateColor() for that.
void ProgressTimer::setVertex(int index, const Vec2& alpha)
{
    _vertexData[index].texCoords = textureCoordFromAlphaPoint(alpha);
    _vertexData[index].vertices = vertexFromAlphaPoint(alpha);
}

void ProgressTimer::updateProgress()
{
    switch (_type) {
    case Type::RADIAL:
        updateRadial();
        break;
    case Type::BAR:
        updateBar();
        break;
    default:
        break;
    }
}

void ProgressTimer::updateRadial()
{
    if (_sprite == nullptr) {
        return;
    }
    const float alpha = _percentage / 100.0f;
    // Positive angles turn counter-clockwise, so a clockwise sweep takes the rest of the turn: 25
    // percent gives three quarters of a turn, which points to 3 o'clock. Reversed, a quarter turn
    // points to 9 o'clock.
    const float angle = kTwoPi * (_reverseDirection ? alpha : 1.0f - alpha);

    // The sweep starts at 12 o'clock above the midpoint and ends at the
    // point turned by the angle.
    const Vec2 topMid(_midpoint.x, 1.0f);
    const Vec2 percentagePoint = topMid.rotateByAngle(_midpoint, angle);

    int index = 0;
    Vec2 hit;
    // Empty and full both end at topMid, so the crossing test could not tell them apart. Index 0
    // gives a fan without area, index 4 one that takes in all four corners.
    if (alpha == 0.0f) {
        hit = topMid;
        index = 0;
    } else if (alpha == 1.0f) {
        hit = topMid;
        index = 4;
    } else {
        // The edge the sweep ends on: edges 0 and 4 are the two halves of
        // the top edge, split at topMid; 1 to 3 the other sides in turn.
        float minT = FLT_MAX;
        for (int i = 0; i <= 4; ++i) {
            // Each edge runs from corner i back to the corner before it. Forwards, i = 1 is the
            // right side, from the bottom right to the top right.
            const int pIndex = (i + 3) % 4;
            Vec2 edgeA = boundaryTexCoord(static_cast<char>(i % 4));
            Vec2 edgeB = boundaryTexCoord(static_cast<char>(pIndex));
            if (i == 0) {
                edgeB = edgeA + (edgeB - edgeA) * (1.0f - _midpoint.x);
            } else if (i == 4) {
                edgeA = edgeA + (edgeB - edgeA) * (1.0f - _midpoint.x);
            }
            float s = 0.0f;
            float t = 0.0f;
            if (Vec2::isLineIntersect(edgeA, edgeB, _midpoint, percentagePoint, &s, &t)) {
                // Both halves of the top edge lie on one line, so only s, the place along the
                // edge, tells which half was hit.
                if ((i == 0 || i == 4) && !(s >= 0.0f && s <= 1.0f)) {
                    continue;
                }
                // A negative t lies behind the midpoint. The lines of the sides run on past the
                // corners, and the nearest crossing ahead is the one on the square itself.
                if (t >= 0.0f && t < minT) {
                    minT = t;
                    index = i;
                }
            }
        }
        // A midpoint on the sweep's own line finds no crossing; the slice
        // then closes at the midpoint instead of flying off.
        hit = minT < FLT_MAX ? _midpoint + (percentagePoint - _midpoint) * minT : _midpoint;
    }

    // Midpoint, topMid, the corners passed and the end point. 25 percent around the centre ends on
    // edge 1 at (1, 0.5), so the fan has four vertices; index 4 gives seven, within kMaxVertices.
    const int needed = index + 3;
    const bool sameCount = _vertexDataCount == needed;
    _vertexDataCount = needed;
    // Needs the new count, since it colours just that many vertices.
    updateColor();
    if (!sameCount) {
        setVertex(0, _midpoint);
        setVertex(1, topMid);
        for (int i = 0; i < index; ++i) {
            setVertex(i + 2, boundaryTexCoord(static_cast<char>(i)));
        }
    }
    setVertex(needed - 1, hit);
}

void ProgressTimer::updateBar()
{
    if (_sprite == nullptr) {
        return;
    }
    const float alpha = _percentage / 100.0f;
    // Half the bar's extent on each axis. At 40 percent with rate (1, 0) it is (0.2, 0.5); around
    // midpoint (0, 0.5) that spans x -0.2..0.2, slid to 0..0.4, and the full height, so the bar
    // grows from the left edge.
    const Vec2 offset = Vec2((1.0f - _barChangeRate.x) + alpha * _barChangeRate.x,
                             (1.0f - _barChangeRate.y) + alpha * _barChangeRate.y) *
                        0.5f;
    Vec2 min = _midpoint - offset;
    Vec2 max = _midpoint + offset;
    // Slide a bar that sticks out of the square back inside it.
    slideInside(min.x, max.x);
    slideInside(min.y, max.y);

    int first = 0;
    if (_reverseDirection) {
        // The outer edges stay; the inner four open the gap.
        if (_vertexDataCount == 0) {
            _vertexDataCount = 8;
            setVertex(0, Vec2(0.0f, 1.0f));
            setVertex(1, Vec2(0.0f, 0.0f));
            setVertex(6, Vec2(1.0f, 1.0f));
            setVertex(7, Vec2(1.0f, 0.0f));
        }
        // Vertices 2 and 3 close the left strip and 4 and 5 open the right one. For a span of
        // 0..0.4 the left strip has no width and the right one covers 0.4..1.
        first = 2;
    } else if (_vertexDataCount == 0) {
        _vertexDataCount = 4;
    }
    // Top before bottom and left before right, the zigzag a triangle strip needs.
    setVertex(first + 0, Vec2(min.x, max.y));
    setVertex(first + 1, Vec2(min.x, min.y));
    setVertex(first + 2, Vec2(max.x, max.y));
    setVertex(first + 3, Vec2(max.x, min.y));
    updateColor();
}

// ---------------------------------------------------------------- drawing

void ProgressTimer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (_vertexDataCount == 0 || _sprite == nullptr) {
        return;
    }
    // The command is a member and is queued by address, so it and the saved transform must stay
    // valid until the renderer has run it.
    _drawTransform = transform;
    _customCommand.init(_globalZOrder, transform, flags);
    renderer->addCommand(&_customCommand);
}

void ProgressTimer::onDraw(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgramState* state = getGLProgramState();
    // Tested again because the sprite or the geometry may have been dropped since draw() queued
    // the command.
    if (state == nullptr || _sprite == nullptr || _vertexDataCount == 0) {
        return;
    }
    state->apply(transform);
    const BlendFunc& blend = _sprite->getBlendFunc();
    GL::blendFunc(blend.src, blend.dst);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    GL::bindTexture2D(_sprite->getTexture());

    // The vertices live in this node: no buffer object is bound.
    VertexStreams::pointAtClientMemory(VertexStreams::interleaved(&_vertexData[0], 2));

    uint64_t batches = 1;
    if (_type == Type::RADIAL) {
        VertexStreams::drawArrays(GL_TRIANGLE_FAN, 0, _vertexDataCount);
    } else if (!_reverseDirection) {
        VertexStreams::drawArrays(GL_TRIANGLE_STRIP, 0, _vertexDataCount);
    } else {
        // Two separate calls of four vertices each; a single strip through all eight would also
        // fill the gap between them.
        VertexStreams::drawArrays(GL_TRIANGLE_STRIP, 0, _vertexDataCount / 2);
        VertexStreams::drawArrays(GL_TRIANGLE_STRIP, 4, _vertexDataCount / 2);
        batches = 2;
    }
    if (Renderer* renderer = _director->getRenderer()) {
        renderer->addDrawnBatches(batches);
        renderer->addDrawnVertices(static_cast<uint64_t>(_vertexDataCount));
    }
}

} // namespace fw
