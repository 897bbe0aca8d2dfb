/*
 * Computes where and how tile layers draw their cells: a layer's offset, a cell's rectangle and
 * depth, and a sprite's flips and turns. The functions keep no state of their own and work from
 * their arguments, the running director and the shared program cache. Reading a layer's vertex Z
 * property can also switch that layer's node to the alpha-tested program. The scale that divides a
 * tile's rectangle must not be zero, which directorScale guarantees.
 */
#include "2d/tilemaps/TMXTileSetup.h"

#include <cstdio>
#include <cstdlib>

#include "2d/Node.h"
#include "2d/Sprite.h"
#include "2d/core/Director.h"
#include "2d/tilemaps/TMXMapInfo.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"

namespace fw::tmx {

std::string layerDescription(const char* kind, int tag, const Size& mapTileSize)
{
    char buf[96];
    // snprintf cuts an overlong kind to fit the buffer and still ends the text with a null.
    std::snprintf(buf, sizeof(buf), "<%s | tag = %d, size = %d,%d>", kind, tag, toInt(mapTileSize.width),
                  toInt(mapTileSize.height));
    return buf;
}

Rect tileRectInPoints(const TMXTilesetInfo* tileset, uint32_t gid, float scale)
{
    const Rect r = tileset ? tileset->getRectForGID(gid) : Rect();
    return Rect(r.origin.x / scale, r.origin.y / scale, r.size.width / scale, r.size.height / scale);
}

float directorScale()
{
    const float scale = Director::getInstance()->getContentScaleFactor();
    return scale > 0.0f ? scale : 1.0f;
}

Vec2 layerOffset(const Vec2& offset, const Size& tileSize, int orientation, int staggerAxis, int staggerIndex,
                 int hexSideLength, bool allOrientations)
{
    const float w = tileSize.width;
    const float h = tileSize.height;
    const float s = static_cast<float>(hexSideLength);
    switch (orientation) {
    case TMXOrientationOrtho:
        return Vec2(offset.x * w, -offset.y * h);
    case TMXOrientationIso:
        // With 64 by 32 tiles an offset of (2, 1) gives (32, -48): a step in x goes right and
        // down, a step in y left and down.
        return Vec2(w / 2 * (offset.x - offset.y), h / 2 * (-offset.x - offset.y));
    default:
        break;
    }
    if (!allOrientations) {
        return Vec2();
    }
    if (orientation == TMXOrientationStaggered) {
        // abs comes before the remainder because -3 % 2 is -1 in C++, so a negative odd row would
        // otherwise miss its half-tile shift.
        const float shift = std::abs(toInt(offset.y)) % 2 == 1 ? w / 2 : 0.0f;
        return Vec2(offset.x * w + shift, -offset.y * h / 2);
    }
    if (orientation == TMXOrientationHex && staggerAxis == TMXStaggerAxisX) {
        const float shift = staggerIndex == TMXStaggerIndexOdd ? static_cast<float>(toInt(h / 2)) : 0.0f;
        // Hexagon columns overlap: with w = 60 and s = 30 a step is 60 - 15 = 45 pixels, not a
        // whole tile.
        return Vec2(offset.x * (w - (w - s) / 2), shift - offset.y * h);
    }
    if (orientation == TMXOrientationHex && staggerAxis == TMXStaggerAxisY) {
        const float shift = staggerIndex == TMXStaggerIndexEven ? static_cast<float>(toInt(w / 2)) : 0.0f;
        return Vec2(offset.x * w + shift, -offset.y * (h - (h - s) / 2));
    }
    // An orientation not handled above, or a hexagonal map with neither stagger axis, gets no
    // offset.
    return Vec2();
}

int automaticVertexZ(int orientation, const Size& layerSize, int x, int y, bool rowsForOthers)
{
    switch (orientation) {
    case TMXOrientationIso:
        // On a 10 by 10 map cell (2, 3) gets -(20 - 5) = -15 and cell (9, 9) gets -2, so Z rises
        // along the diagonals and stays negative inside the layer.
        return toInt(-(static_cast<double>(toInt(layerSize.width + layerSize.height)) - (double(x) + y)));
    case TMXOrientationOrtho:
        return toInt(-(static_cast<double>(layerSize.height) - y));
    case TMXOrientationHex:
    case TMXOrientationStaggered:
        return rowsForOthers ? toInt(-(static_cast<double>(layerSize.height) - y)) : 0;
    default:
        return 0;
    }
}

void orientTileSprite(Sprite* sprite, uint32_t gid, uint8_t opacity)
{
    // Everything is reset first, so a sprite that still carries another tile's flips or turn
    // starts afresh.
    sprite->setAnchorPoint(Vec2(0.0f, 0.0f));
    sprite->setOpacity(opacity);
    sprite->setFlippedX(false);
    sprite->setFlippedY(false);
    sprite->setRotation(0.0f);

    if (gid & TMXTileDiagonalFlag) {
        // A swap of the axes is a quarter turn about the tile's centre, with
        // a mirror when the other two flips do not make up for it.
        const Size& size = sprite->getContentSize();
        // The caller's position is read here and moved, so it has to be set before this call;
        // setting it afterwards would lose the shift to the centre.
        const Vec2 position = sprite->getPosition();
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Once turned, the tile is as wide as it was high: a 32 by 16 tile placed at (0, 0) gets
        // its centre at (8, 16), which keeps its lower left corner at (0, 0).
        sprite->setPosition(position.x + size.height / 2, position.y + size.width / 2);
        const uint32_t flips = gid & (TMXTileHorizontalFlag | TMXTileVerticalFlag);
        if (flips == TMXTileVerticalFlag) {
            sprite->setRotation(270.0f);
        } else if (flips == TMXTileHorizontalFlag) {
            sprite->setRotation(90.0f);
        } else if (flips == 0) {
            sprite->setRotation(270.0f);
            sprite->setFlippedX(true);
        } else {
            sprite->setRotation(90.0f);
            sprite->setFlippedX(true);
        }
        return;
    }
    if (gid & TMXTileHorizontalFlag) {
        sprite->setFlippedX(true);
    }
    if (gid & TMXTileVerticalFlag) {
        sprite->setFlippedY(true);
    }
}

void useAlphaTestProgram(Node* node, float alpha)
{
    node->setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST));
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST);
    if (program) {
        // The program is made current first because an OpenGL uniform write goes to the program in
        // use.
        program->use();
        program->setUniformLocationF32(program->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE), alpha);
    }
}

bool readVertexZ(const ValueMap& properties, Node* layer, bool* automatic, int* value)
{
    auto it = properties.find("fw_vertexz");
    if (it == properties.end()) {
        return false;
    }
    if (it->second.asString() == "automatic") {
        *automatic = true;
        auto alpha = properties.find("fw_alpha_func");
        useAlphaTestProgram(layer, alpha != properties.end() ? alpha->second.asFloat() : 0.0f);
    } else {
        *value = it->second.asInt();
    }
    return true;
}

} // namespace fw::tmx
