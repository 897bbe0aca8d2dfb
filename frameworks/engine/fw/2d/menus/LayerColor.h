// Layers that fill their content rectangle: LayerColor with one colour,
// LayerGradient with a linear two-colour gradient along a direction. Both
// draw four corners pre-transformed on the CPU with one shared program, so
// that no vertex buffer and no per-layer uniform is needed.
#pragma once

#include "2d/fwProtocols.h"
#include "2d/menus/Layer.h"
#include "math/BlendFunc.h"
#include "renderer/CustomCommand.h"

namespace fw {

class LayerColor : public Layer, public BlendProtocol {
public:
    // Transparent black, window sized.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color, float width, float height);
    // Window sized.
    static LayerColor* create(const Color4B& color);
    // Public so that a script's constructor binding can make a bare layer.
    LayerColor();

    bool init() override;
    // Colour and opacity from the colour; blends by source alpha.
    bool initWithColor(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color);

    void changeWidthAndHeight(float width, float height);
    // Keeps the height.
    void changeWidth(float width);
    // Keeps the width.
    void changeHeight(float height);

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // "<LayerColor | Tag = %d>".
    std::string getDescription() const override;
    // The corners follow the size.
    void setContentSize(const Size& size) override;
    // Queues the fill and transforms the corners by the model-view matrix.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    ~LayerColor() override = default;

    // Every corner gets the displayed colour and opacity.
    void updateColor() override;
    // The queued command's work: one triangle strip of the four corners.
    void renderColorQuad();

    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    // (0, 0), (width, 0), (0, height), (width, height).
    Vec2 _squareVertices[4];
    Color4F _squareColors[4];
    CustomCommand _customCommand;
    Vec3 _noMVPVertices[4];
    // The transform the last draw was given, for the command's uniforms.
    Mat4 _drawTransform;
    Renderer* _drawRenderer = nullptr;
};

class LayerGradient : public LayerColor {
public:
    // Black to black, downwards.
    static LayerGradient* create();
    // Downwards: the start colour at the top.
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    // The gradient runs from the start colour along the direction to the end
    // colour.
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& direction);
    // Public so that a script's constructor binding can make a bare layer.
    LayerGradient() = default;

    bool init() override;
    bool initWithColor(const Color4B& start, const Color4B& end);
    bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& direction);

    // The start colour is the node's own colour.
    void setStartColor(const Color3B& color);
    const Color3B& getStartColor() const;
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return _endColor; }
    void setStartOpacity(uint8_t opacity);
    uint8_t getStartOpacity() const { return _startOpacity; }
    void setEndOpacity(uint8_t opacity);
    uint8_t getEndOpacity() const { return _endOpacity; }
    // A zero vector leaves the layer flat in the start colour.
    void setVector(const Vec2& direction);
    const Vec2& getVector() const { return _alongVector; }
    // Compressed, the start and end colours are reached exactly at the
    // layer's edges whatever the direction; uncompressed, only a diagonal
    // reaches them (at the corners), and an upright direction leaves 85.4 %
    // of each at its edge.
    void setCompressedInterpolation(bool compressed);
    bool isCompressedInterpolation() const { return _compressedInterpolation; }

    // "<LayerGradient | Tag = %d>".
    std::string getDescription() const override;

protected:
    ~LayerGradient() override = default;

    void updateColor() override;

    Color3B _endColor;
    uint8_t _startOpacity = 255;
    uint8_t _endOpacity = 255;
    Vec2 _alongVector{0.0f, -1.0f};
    bool _compressedInterpolation = true;
};

} // namespace fw
