// What the 2D and 3D motion streaks share: the limit on a ribbon's points,
// the ribbon itself (its points, their lives and the strip drawn from them),
// the node's set-up, the strip's drawing, the streak's texture by file name,
// and the node that holds a ribbon and queues it for drawing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "2d/Node.h"
#include "2d/fwProtocols.h"
#include "base/RefAssign.h"
#include "base/fwLog.h"
#include "math/BlendFunc.h"
#include "math/Color.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexStreams.h"
#include "renderer/VertexTypes.h"

namespace fw::streak {

// Far beyond any trail (over eighteen minutes of points at 60 frames a
// second), and small enough that the arrays stay a few megabytes.
constexpr double kMostPoints = 65536.0;

// A life in (0, 1] as an alpha byte; anything else (a stray delta that
// pushed it past 1, or not a number) is clamped instead of converted.
inline uint8_t alphaOf(float life)
{
    if (!(life > 0.0f)) {
        return 0;
    }
    return life < 1.0f ? static_cast<uint8_t>(life * 255.0f) : 255;
}

// The least distance between stored points, squared; -1 asks for a fifth of
// the stroke.
inline float minSegmentSquared(float minSeg, float stroke)
{
    if (minSeg == -1.0f) {
        minSeg = stroke / 5.0f;
    }
    return minSeg * minSeg;
}

// A ribbon of points (of type Point, 2D or 3D) with a life each, and the
// strip of two vertices per point that is drawn. The arrays are allocated
// once; a frame only moves values within them.
template <class Point>
struct Ribbon {
    unsigned int maxPoints = 0;
    unsigned int count = 0;
    // The count the texture coordinates were last laid out for.
    unsigned int texturedCount = 0;
    std::unique_ptr<Point[]> points;
    std::unique_ptr<float[]> states;
    std::unique_ptr<Point[]> vertices;
    std::unique_ptr<Color4B[]> colors;
    std::unique_ptr<Tex2F[]> texCoords;

    // Room for `most` points, empty. False (logged for `who`) when memory
    // runs out; the ribbon is then left empty with no room.
    bool allocate(unsigned int most, const char* who)
    {
        const size_t strip = static_cast<size_t>(most) * 2;
        points.reset(new (std::nothrow) Point[most]);
        states.reset(new (std::nothrow) float[most]());
        vertices.reset(new (std::nothrow) Point[strip]);
        colors.reset(new (std::nothrow) Color4B[strip]);
        texCoords.reset(new (std::nothrow) Tex2F[strip]);
        count = 0;
        texturedCount = 0;
        if (!points || !states || !vertices || !colors || !texCoords) {
            log("%s: no memory for %u points", who, most);
            maxPoints = 0;
            return false;
        }
        maxPoints = most;
        return true;
    }

    // Sets the red, green and blue of every live point; the alphas stay.
    void tint(const Color3B& color)
    {
        for (unsigned int i = 0; i < count * 2; ++i) {
            colors[i].r = color.r;
            colors[i].g = color.g;
            colors[i].b = color.b;
        }
    }

    // Takes `life` off every point, closes the gaps the dead ones leave and
    // sets the survivors' alphas from what life they have left.
    void age(float life)
    {
        unsigned int removed = 0;
        for (unsigned int i = 0; i < count; ++i) {
            states[i] -= life;
            if (states[i] <= 0.0f) {
                ++removed;
                continue;
            }
            const unsigned int k = i - removed;
            if (removed > 0) {
                states[k] = states[i];
                points[k] = points[i];
                for (unsigned int side = 0; side < 2; ++side) {
                    vertices[k * 2 + side] = vertices[i * 2 + side];
                    Color4B& to = colors[k * 2 + side];
                    const Color4B& from = colors[i * 2 + side];
                    to.r = from.r;
                    to.g = from.g;
                    to.b = from.b;
                }
            }
            const uint8_t alpha = alphaOf(states[k]);
            colors[k * 2].a = alpha;
            colors[k * 2 + 1].a = alpha;
        }
        count -= removed;
    }

    // Whether `head` may be appended: there is room, and it is not within
    // the least distance of the last point (nor twice that, squared, of the
    // one before).
    bool takes(const Point& head, float minSegSquared) const
    {
        if (count >= maxPoints) {
            return false;
        }
        if (count == 0) {
            return true;
        }
        const bool nearLast = points[count - 1].distanceSquared(head) < minSegSquared;
        const bool nearSecondLast = count > 1 && points[count - 2].distanceSquared(head) < minSegSquared * 2.0f;
        return !nearLast && !nearSecondLast;
    }

    // Stores `head` at full life in `color` and gives its index; the caller
    // lays its two strip vertices.
    unsigned int append(const Point& head, const Color3B& color)
    {
        const unsigned int n = count;
        points[n] = head;
        states[n] = 1.0f;
        const Color4B opaque(color, 255);
        colors[n * 2] = opaque;
        colors[n * 2 + 1] = opaque;
        ++count;
        return n;
    }

    // The texture runs along the ribbon once, whatever its length: laid out
    // again only when the count changed.
    void layTexture()
    {
        if (count == 0 || texturedCount == count) {
            return;
        }
        const float step = 1.0f / static_cast<float>(count);
        for (unsigned int i = 0; i < count; ++i) {
            texCoords[i * 2] = Tex2F(0.0f, step * static_cast<float>(i));
            texCoords[i * 2 + 1] = Tex2F(1.0f, step * static_cast<float>(i));
        }
        texturedCount = count;
    }
};

// Sets up a streak node (a Node that takes a texture) to draw `texture` in
// `color`: it sits at its parent's origin and updates every frame.
template <class Streak>
void setUpNode(Streak& node, Texture2D* texture, const Color3B& color)
{
    node.Node::setPosition(Vec2::ZERO);
    node.setAnchorPoint(Vec2::ZERO);
    node.setIgnoreAnchorPointForPosition(true);
    node.setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
    node.setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, texture));
    node.setTexture(texture);
    node.setColor(color);
    node.scheduleUpdate();
}

// Applies `state` with `transform` and binds what the strip is drawn with.
inline void bindStrip(GLProgramState* state, const Mat4& transform, const BlendFunc& blend, Texture2D* texture)
{
    state->apply(transform);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    GL::blendFunc(blend.src, blend.dst);
    GL::bindTexture2D(texture);
}

// Draws the ribbon's strip from its own arrays (no buffer object is bound)
// and counts it with `renderer`, when there is one.
template <class Point>
void drawStrip(const Ribbon<Point>& ribbon, Renderer* renderer)
{
    constexpr auto positionSize = static_cast<GLint>(sizeof(Point) / sizeof(float));
    const std::array<VertexAttribute, 3> attributes{{
        {GLProgram::VERTEX_ATTRIB_POSITION, positionSize, GL_FLOAT, GL_FALSE, 0, ribbon.vertices.get()},
        {GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, ribbon.texCoords.get()},
        {GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, ribbon.colors.get()},
    }};
    VertexStreams::pointAtClientMemory(attributes);
    const auto vertexCount = static_cast<GLsizei>(ribbon.count * 2);
    VertexStreams::drawArrays(GL_TRIANGLE_STRIP, 0, vertexCount);
    if (renderer != nullptr) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(static_cast<uint64_t>(vertexCount));
    }
}

// The texture named `path` from `cache`; null (logged for `who`) when it
// cannot be loaded.
inline Texture2D* loadTexture(TextureCache* cache, const std::string& path, const char* who)
{
    Texture2D* texture = cache->addImage(path);
    if (texture == nullptr) {
        log("%s: the texture \"%s\" could not be loaded", who, path.c_str());
    }
    return texture;
}

// The node both streaks are: a ribbon of points of type Point, the texture
// and blending it is drawn with, and the parameters its update reads. The
// subclass follows its head, fills the strip's vertices and draws it in
// onDraw.
template <class Point>
class StreakNode : public Node, public TextureProtocol {
public:
    // Sets the node's colour and the red, green and blue of every live point;
    // the fading alphas stay.
    void tintWithColor(const Color3B& colors)
    {
        setColor(colors);
        _ribbon.tint(colors);
    }
    // Drops every point.
    void reset() { _ribbon.count = 0; }

    Texture2D* getTexture() const override { return _texture; }
    void setTexture(Texture2D* texture) override { assignRetained(_texture, texture); }
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    float getStroke() const { return _stroke; }
    // Stores the width only; the minimum segment derived from it stays.
    void setStroke(float stroke) { _stroke = stroke; }
    // Until a position is set, update does nothing.
    bool isStartingPositionInitialized() const { return _startingPositionInitialized; }
    void setStartingPositionInitialized(bool initialized) { _startingPositionInitialized = initialized; }

    // Live points and how many fit.
    unsigned int getPointCount() const { return _ribbon.count; }
    unsigned int getMaxPoints() const { return _ribbon.maxPoints; }
    // The strip as drawn: two vertices, colours and texture coordinates per
    // live point.
    const Point* getStripVertices() const { return _ribbon.vertices.get(); }
    const Color4B* getStripColors() const { return _ribbon.colors.get(); }
    const Tex2F* getStripTexCoords() const { return _ribbon.texCoords.get(); }

    // The ribbon's colours carry the fading; node opacity plays no part.
    uint8_t getOpacity() const override { return 0; }
    void setOpacity(uint8_t opacity) override { (void)opacity; }
    void setOpacityModifyRGB(bool value) override { (void)value; }
    bool isOpacityModifyRGB() const override { return false; }

    // Queues the strip once it has two points.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override
    {
        if (_ribbon.count < 2 || renderer == nullptr) {
            return;
        }
        _drawTransform = transform;
        _customCommand.init(_globalZOrder, transform, flags);
        renderer->addCommand(&_customCommand);
    }

protected:
    StreakNode()
    {
        _customCommand.func = [this]() { onDraw(_drawTransform, 0); };
    }
    ~StreakNode() override
    {
        if (_texture) {
            _texture->release();
        }
    }

    // Draws the strip with `transform`, when the command runs.
    virtual void onDraw(const Mat4& transform, uint32_t flags) = 0;

    // Makes room for `maxPoints` points and sets the node up to draw
    // `texture` in `color`, with no head placed yet. False (logged for
    // `who`), with nothing changed, when memory runs out.
    bool initRibbon(unsigned int maxPoints, float fade, float minSeg, float stroke, const Color3B& color,
                    Texture2D* texture, const char* who)
    {
        Ribbon<Point> ribbon;
        if (!ribbon.allocate(maxPoints, who)) {
            return false;
        }
        // Set up first: the node's own position setter marks the head as placed.
        setUpNode(*this, texture, color);
        _startingPositionInitialized = false;
        _minSeg = minSegmentSquared(minSeg, stroke);
        _stroke = stroke;
        _fadeDelta = 1.0f / fade;
        _ribbon = std::move(ribbon);
        return true;
    }

    bool _startingPositionInitialized = false;
    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;

    float _stroke = 0.0f;
    float _fadeDelta = 0.0f;
    float _minSeg = 0.0f; // squared

    Ribbon<Point> _ribbon;

    CustomCommand _customCommand;
    Mat4 _drawTransform;
};

} // namespace fw::streak
