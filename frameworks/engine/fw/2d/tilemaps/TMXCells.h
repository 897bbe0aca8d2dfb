// Small arithmetic shared by the tile-map readers and layers: tile ids and
// their flip bits, and the conversions that turn sizes and cell coordinates
// read from files or scripts into array indices without overflow.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/NumberCast.h"
#include "math/Geometry.h"
#include "math/Vec2.h"

namespace fw {

// A tile id (GID): the low 28 bits select a tile across the map's tilesets
// (0 is an empty cell), the top three bits flip it. Bit 28 turns a tile of a
// hexagonal map by 120 degrees: it is no part of the id, and no layer draws
// the turn.
enum TMXTileFlags : uint32_t {
    TMXTileHorizontalFlag = 0x80000000u,
    TMXTileVerticalFlag = 0x40000000u,
    TMXTileDiagonalFlag = 0x20000000u,
    TMXTileHexagonalTurnFlag = 0x10000000u,
    TMXTileAllFlags = 0xE0000000u,
    TMXTileGIDMask = 0x0FFFFFFFu,
};

namespace tmx {

// The largest layer a map may declare, in cells (64 MiB of tile ids): past
// it a file only tests the allocator.
constexpr int64_t kMaxCells = int64_t(1) << 24;

// Truncates towards zero, saturating at the int range; NaN gives 0.
inline int toInt(double v)
{
    return saturatingCast<int>(v);
}

// Whole columns and rows of a size in tiles; negative or absurd sizes have none.
inline int columns(const Size& size)
{
    const int n = toInt(size.width);
    return n > 0 ? n : 0;
}
inline int rows(const Size& size)
{
    const int n = toInt(size.height);
    return n > 0 ? n : 0;
}

// The number of cells of a layer of that size; 0 past kMaxCells.
inline int64_t cellCount(const Size& size)
{
    const int64_t n = int64_t(columns(size)) * rows(size);
    return n <= kMaxCells ? n : 0;
}

// The index of a cell given by a script or a caller: -1 unless
// 0 <= x < columns and 0 <= y < rows (fractions are dropped) and the index
// lies inside an array of `count` tile ids.
inline int64_t cellIndex(const Vec2& cell, const Size& size, int64_t count)
{
    const int w = columns(size);
    const int h = rows(size);
    if (!(cell.x >= 0.0f && cell.y >= 0.0f && cell.x < static_cast<float>(w) && cell.y < static_cast<float>(h))) {
        return -1;
    }
    const int64_t index = int64_t(static_cast<int>(cell.x)) + int64_t(w) * static_cast<int>(cell.y);
    return index < count ? index : -1;
}

// The tile id of a stored cell value; its flip bits go to `flags` when asked.
inline uint32_t splitGID(uint32_t value, TMXTileFlags* flags)
{
    if (flags) {
        *flags = static_cast<TMXTileFlags>(value & TMXTileAllFlags);
    }
    return value & TMXTileGIDMask;
}

} // namespace tmx
} // namespace fw
