// Shows part of a sprite according to a percentage: a pie slice swept around
// a midpoint (radial) or a rectangle grown from a midpoint along chosen axes
// (bar). The sprite is not drawn itself: the timer builds its own vertices
// from the sprite's quad and draws them with the sprite's texture and blend.
#pragma once

#include <cstdint>

#include "2d/Node.h"
#include "math/Vec2.h"
#include "renderer/CustomCommand.h"
#include "renderer/VertexTypes.h"

namespace fw {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type : int32_t {
        RADIAL = 0, // clockwise from 12 o'clock around the midpoint
        BAR = 1,    // from the midpoint outwards, by the bar change rate
    };

    // Null when the initialiser fails.
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    Type getType() const { return _type; }
    // A new type or direction drops the geometry: nothing is drawn until the
    // percentage or the sprite changes.
    void setType(Type type);
    bool isReverseDirection() const { return _reverseDirection; }
    void setReverseDirection(bool reverse);

    float getPercentage() const { return _percentage; }
    // Clamped to 0..100; rebuilds the geometry when the value changed.
    void setPercentage(float percentage);

    Sprite* getSprite() const { return _sprite; }
    // Retains it, takes its content size and rebuilds existing geometry.
    void setSprite(Sprite* sprite);

    // Each coordinate clamped to 0..1, in the sprite's unit square; takes
    // effect at the next rebuild.
    void setMidpoint(const Vec2& point);
    Vec2 getMidpoint() const { return _midpoint; }
    // How much each axis of a bar grows with the percentage: 0 keeps the
    // axis full. Takes effect at the next rebuild.
    void setBarChangeRate(const Vec2& rate) { _barChangeRate = rate; }
    Vec2 getBarChangeRate() const { return _barChangeRate; }

    // The vertices built for the current percentage (none until the first
    // rebuild): a fan around the midpoint (radial), a strip (bar) or two
    // strips of four (reversed bar).
    int getVertexCount() const { return _vertexDataCount; }
    const V2F_C4B_T2F* getVertexData() const { return _vertexDataCount > 0 ? _vertexData : nullptr; }

    // Colour and opacity are the sprite's.
    void setColor(const Color3B& color) override;
    const Color3B& getColor() const override;
    void setOpacity(uint8_t opacity) override;
    uint8_t getOpacity() const override;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    ProgressTimer();

protected:
    ~ProgressTimer() override;

    void updateColor() override;
    void updateProgress();
    void updateRadial();
    void updateBar();
    // A point of the sprite's unit square ((0, 0) bottom left) as a texture
    // coordinate and as a position in the sprite's quad.
    Tex2F textureCoordFromAlphaPoint(Vec2 alpha) const;
    Vec2 vertexFromAlphaPoint(const Vec2& alpha) const;
    // Corner i of the square, clockwise from the top right (counter-clockwise
    // from the top left when reversed); (0, 0) past the fourth.
    Vec2 boundaryTexCoord(char index) const;
    // Both views of one point into vertex i.
    void setVertex(int index, const Vec2& alpha);
    void onDraw(const Mat4& transform, uint32_t flags);

    // The most a shape needs: a full radial fan has 7, a reversed bar 8.
    static constexpr int kMaxVertices = 8;

    Type _type = Type::RADIAL;
    Vec2 _midpoint;
    Vec2 _barChangeRate;
    float _percentage = 0.0f;
    Sprite* _sprite = nullptr;
    // Fixed room instead of a heap array: rebuilding never allocates.
    // A count of 0 stands for no geometry.
    int _vertexDataCount = 0;
    V2F_C4B_T2F _vertexData[kMaxVertices]{};
    CustomCommand _customCommand;
    Mat4 _drawTransform;
    bool _reverseDirection = false;
};

} // namespace fw
