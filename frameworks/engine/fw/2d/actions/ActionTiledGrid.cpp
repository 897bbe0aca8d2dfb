/*
 * Computes where the corners of each tile lie at a given moment of a run. The init methods store
 * the settings, startWithTarget prepares what depends on the grid or the window (a shuffled order,
 * travel distances, the window size), and update turns a time from 0 to 1 into new corners. The
 * fades share one update loop and differ in testFunc and transformTile, which it calls for each
 * tile. Shuffling and switching off share a numbering that runs column by column, n = x * rows +
 * y, so every place that packs or unpacks a tile number must keep it.
 */
#include "2d/actions/ActionTiledGrid.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <utility>

#include "2d/core/Director.h"
#include "base/fwCreate.h"

namespace fw {

namespace {

using gridfx::kPi;
using gridfx::randomOffset;
using gridfx::wavePhase;

// The seed that leaves the C library's generator as it is.
constexpr unsigned int kKeepGenerator = UINT_MAX;

// Calls fn(position, quad) for every tile of a columns x rows mosaic, column
// by column, with the tile's base corners, and writes back what fn leaves in
// the quad: each update starts from the base tiles.
template <class Fn>
void forEachTile(TiledGrid3D* grid, const Size& gridSize, Fn&& fn)
{
    const int columns = static_cast<int>(gridSize.width);
    const int rows = static_cast<int>(gridSize.height);
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            const Vec2 position(static_cast<float>(x), static_cast<float>(y));
            // A local copy: fn may change it freely, and the grid sees nothing until setTile
            // stores it.
            GridTileQuad quad = grid->getBaseTile(position);
            fn(position, quad);
            grid->setTile(position, quad);
        }
    }
}

// Adds fresh offsets to the corners: every x, then every y, then (when asked)
// every z, each corner in the order bl, br, tl, tr.
void shake(GridTileQuad& quad, int range, bool depth)
{
    // Separate passes over the corners fix the order in which offsets are requested: eight for a
    // tile without depth, twelve with it. Merging the loops would hand the same random sequence to
    // different coordinates and change the picture for a given generator state.
    Vec3* corners[4] = {&quad.bl, &quad.br, &quad.tl, &quad.tr};
    for (Vec3* corner : corners) {
        corner->x += randomOffset(range);
    }
    for (Vec3* corner : corners) {
        corner->y += randomOffset(range);
    }
    if (depth) {
        for (Vec3* corner : corners) {
            corner->z += randomOffset(range);
        }
    }
}

// The tile numbers 0 .. count - 1 in an order shuffled from the back with
// the C library's generator, after seeding it unless told not to.
void shuffledOrder(unsigned int seed, unsigned int count, std::vector<unsigned int>* order)
{
    if (seed != kKeepGenerator) {
        // std::srand reseeds the generator of the whole program, so later std::rand calls
        // elsewhere follow from this seed too.
        std::srand(seed);
    }
    order->resize(count);
    std::iota(order->begin(), order->end(), 0u);
    // The test comes before the decrement, so the body sees count - 1 down to 0 and a count of 0
    // skips the loop without wrapping round. With 3 tiles, j is drawn from 0..2, then 0..1, then
    // 0. As j never exceeds i, places already settled at the back are not touched again. The last
    // round swaps a tile with itself but still uses up one random number.
    for (unsigned int i = count; i-- > 0;) {
        const unsigned int j = static_cast<unsigned int>(std::rand()) % (i + 1);
        std::swap((*order)[i], (*order)[j]);
    }
}

// The tile count of a grid size the grid action accepted (whole numbers).
unsigned int tileCount(const Size& gridSize)
{
    // Both sides become integers before the product, so a 4 x 3 grid gives exactly 12, and a grid
    // with no full row or column gives 0.
    return static_cast<unsigned int>(gridSize.width) * static_cast<unsigned int>(gridSize.height);
}

// Moves all four corners alike, so the tile slides without changing shape.
void addToX(GridTileQuad& quad, float dx)
{
    quad.bl.x += dx;
    quad.br.x += dx;
    quad.tl.x += dx;
    quad.tr.x += dx;
}

void addToY(GridTileQuad& quad, float dy)
{
    quad.bl.y += dy;
    quad.br.y += dy;
    quad.tl.y += dy;
    quad.tr.y += dy;
}

// Replaces the depth of the corners instead of adding to it, which leaves the tile flat whatever
// its base depth was.
void setZ(GridTileQuad& quad, float z)
{
    quad.bl.z = z;
    quad.br.z = z;
    quad.tl.z = z;
    quad.tr.z = z;
}

} // namespace

// ---------------------------------------------------------------- ShakyTiles3D

void ShakyTiles3D::update(float /*time*/)
{
    if (TiledGrid3D* grid = tiledGrid()) {
        forEachTile(grid, _gridSize, [&](const Vec2&, GridTileQuad& quad) { shake(quad, _randrange, _shakeZ); });
    }
}

// ---------------------------------------------------------------- ShatteredTiles3D

bool ShatteredTiles3D::initWithDuration(float duration, const Size& gridSize, int range, bool shatterZ)
{
    if (!ShakingGridAction::initWithDuration(duration, gridSize, range, shatterZ)) {
        return false;
    }
    // Cleared only after the base has accepted the settings; a failed init leaves the flag as it
    // was.
    _once = false;
    return true;
}

void ShatteredTiles3D::update(float /*time*/)
{
    TiledGrid3D* grid = tiledGrid();
    // An update that finds no grid returns before the flag is set, so it does not use up the one
    // shake. After that shake nothing is written any more and the tiles keep their scattered
    // corners.
    if (_once || grid == nullptr) {
        return;
    }
    forEachTile(grid, _gridSize, [&](const Vec2&, GridTileQuad& quad) { shake(quad, _randrange, _shakeZ); });
    _once = true;
}

// ---------------------------------------------------------------- shuffled tiles

bool ShuffledTilesAction::initWithDuration(float duration, const Size& gridSize, unsigned int seed)
{
    if (!GridAction::initWithDuration(duration, gridSize)) {
        return false;
    }
    // Stored only when the base accepts the duration and grid size, so a rejected init keeps the
    // earlier seed.
    _seed = seed;
    return true;
}

void ShuffledTilesAction::startWithTarget(Node* target)
{
    TiledGrid3DAction::startWithTarget(target);
    // The count must be set before the shuffle, which sizes the order from it. Both are rebuilt at
    // every start, so a restarted action does not carry over an order made for another grid size.
    _tilesCount = tileCount(_gridSize);
    shuffledOrder(_seed, _tilesCount, &_tilesOrder);
}

// ---------------------------------------------------------------- ShuffleTiles

ShuffleTiles* ShuffleTiles::create(float duration, const Size& gridSize, unsigned int seed)
{
    return createInitialized<ShuffleTiles>(&ShuffleTiles::initWithDuration, duration, gridSize, seed);
}

ShuffleTiles* ShuffleTiles::clone() const
{
    // Copies the settings but not the shuffled order; the clone makes its own when it starts.
    return ShuffleTiles::create(_duration, _gridSize, _seed);
}

Size ShuffleTiles::getDelta(const Size& pos) const
{
    const auto rows = static_cast<unsigned int>(_gridSize.height);
    // Written as a negated "inside the grid" test so that a NaN coordinate, for which every
    // comparison is false, is turned away as well. The check on rows protects the division and
    // remainder below when the height is less than one whole row.
    if (!(pos.width >= 0.0f && pos.height >= 0.0f && pos.width < _gridSize.width && pos.height < _gridSize.height) ||
        rows == 0) {
        return Size::ZERO;
    }
    // Packs the position column by column: on a 4 x 3 grid, tile (2, 1) has index 2 * 3 + 1 = 7.
    const auto index = static_cast<size_t>(pos.width * static_cast<float>(rows) + pos.height);
    // Before the first start the order is empty, so every index stops here.
    if (index >= _tilesOrder.size()) {
        return Size::ZERO;
    }
    // Unpacks the destination with the same numbering. If entry 7 of the 4 x 3 grid holds 5, the
    // destination is column 1, row 2, and tile (2, 1) travels (-1, 1).
    const unsigned int n = _tilesOrder[index];
    const auto column = static_cast<float>(n / rows);
    const auto row = static_cast<float>(n % rows);
    return Size(std::trunc(column - pos.width), std::trunc(row - pos.height));
}

void ShuffleTiles::startWithTarget(Node* target)
{
    // Has to run first: it fills the order that getDelta reads below and the count used for the
    // reservation.
    ShuffledTilesAction::startWithTarget(target);
    // Without this a second start would append to the tiles of the first run.
    _tiles.clear();
    _tiles.reserve(_tilesCount);
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            const Vec2 place(static_cast<float>(x), static_cast<float>(y));
            _tiles.push_back(ShuffledTile{place, place, getDelta(Size(place.x, place.y))});
        }
    }
}

void ShuffleTiles::update(float time)
{
    TiledGrid3D* grid = tiledGrid();
    if (grid == nullptr) {
        return;
    }
    const Vec2 step = grid->getStep();
    for (ShuffledTile& tile : _tiles) {
        // From the first update on, position holds the distance travelled so far, in tiles, not a
        // place on the grid. A delta of (-1, 1) gives (-0.5, 0.5) at time 0.5, which for a step of
        // 32 moves the corners by (-16, 16).
        tile.position = Vec2(tile.delta.width, tile.delta.height) * time;
        GridTileQuad quad = grid->getBaseTile(tile.startPosition);
        // Whole units of the grid, so neighbours meet without seams.
        addToX(quad, std::trunc(tile.position.x * step.x));
        addToY(quad, std::trunc(tile.position.y * step.y));
        // Stored under the slot the tile started in; only its corners travel, so two tiles never
        // write to the same slot.
        grid->setTile(tile.startPosition, quad);
    }
}

// ---------------------------------------------------------------- fading tiles

FadeOutTRTiles* FadeOutTRTiles::create(float duration, const Size& gridSize)
{
    return createInitialized<FadeOutTRTiles>(&FadeOutTRTiles::initWithDuration, duration, gridSize);
}

bool FadeOutTRTiles::initWithDuration(float duration, const Size& gridSize)
{
    return GridAction::initWithDuration(duration, gridSize);
}

FadeOutTRTiles* FadeOutTRTiles::clone() const
{
    return FadeOutTRTiles::create(_duration, _gridSize);
}

// A diagonal front at x + y = n moves up the grid with time, and tiles behind it have a ratio
// below 1. On a 4 x 4 grid at time 0.5, n is 4: tile (0, 0) gives 0, tile (1, 1) gives 0.5 to the
// sixth, about 0.016, and tile (2, 2) gives 1 and stays whole.
float FadeOutTRTiles::testFunc(const Size& pos, float time)
{
    const float n = _gridSize.width * time + _gridSize.height * time;
    // At time 0 the front has not moved and the ratio would divide by zero; 1 keeps the tiles
    // whole.
    if (n == 0.0f) {
        return 1.0f;
    }
    // The high power keeps a tile nearly whole just behind the front and then shrinks it quickly.
    return std::pow((pos.width + pos.height) / n, 6.0f);
}

void FadeOutTRTiles::transformTile(const Vec2& pos, float distance)
{
    TiledGrid3D* grid = tiledGrid();
    if (grid == nullptr) {
        return;
    }
    GridTileQuad quad = grid->getBaseTile(pos);
    const Vec2 step = grid->getStep();
    // Half a step times the part that is gone. For a step of 32 and a distance of 0.25, each side
    // moves in by 12, taking 24 off the width. Distance 1 would move nothing, and distance 0 would
    // bring the sides together.
    const float a = (1.0f - distance) * (step.x * 0.5f);
    const float b = (1.0f - distance) * (step.y * 0.5f);
    quad.bl.x += a;
    quad.bl.y += b;
    quad.br.x -= a;
    quad.br.y += b;
    quad.tl.x += a;
    quad.tl.y -= b;
    quad.tr.x -= a;
    quad.tr.y -= b;
    grid->setTile(pos, quad);
}

void FadeOutTRTiles::update(float time)
{
    if (tiledGrid() == nullptr) {
        return;
    }
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            const Vec2 pos(static_cast<float>(x), static_cast<float>(y));
            const float distance = testFunc(Size(pos.x, pos.y), time);
            // The exact comparison is meant for a true zero, such as a ratio whose numerator is 0;
            // tiny positive values still go through transformTile.
            if (distance == 0.0f) {
                turnOffTile(pos);
            } else if (distance < 1.0f) {
                transformTile(pos, distance);
            } else {
                turnOnTile(pos);
            }
        }
    }
}

FadeOutBLTiles* FadeOutBLTiles::create(float duration, const Size& gridSize)
{
    return createInitialized<FadeOutBLTiles>(&FadeOutBLTiles::initWithDuration, duration, gridSize);
}

FadeOutBLTiles* FadeOutBLTiles::clone() const
{
    return FadeOutBLTiles::create(_duration, _gridSize);
}

// The ratio is turned over, so the front comes down from the far corner. On a 4 x 4 grid at time
// 0.5 the numerator is 4: tile (3, 3) gives (4 / 6) to the sixth, about 0.09, while tile (1, 1)
// gives 64 and stays whole.
float FadeOutBLTiles::testFunc(const Size& pos, float time)
{
    const float s = pos.width + pos.height;
    if (s == 0.0f) {
        return 1.0f;
    }
    return std::pow(((1.0f - time) * _gridSize.height + (1.0f - time) * _gridSize.width) / s, 6.0f);
}

FadeOutUpTiles* FadeOutUpTiles::create(float duration, const Size& gridSize)
{
    return createInitialized<FadeOutUpTiles>(&FadeOutUpTiles::initWithDuration, duration, gridSize);
}

FadeOutUpTiles* FadeOutUpTiles::clone() const
{
    return FadeOutUpTiles::create(_duration, _gridSize);
}

// Only the row counts, so a whole row fades together. With 4 rows at time 0.5, n is 2: row 0 gives
// 0, row 1 gives 1/64, and rows 2 and 3 stay whole.
float FadeOutUpTiles::testFunc(const Size& pos, float time)
{
    const float n = _gridSize.height * time;
    if (n == 0.0f) {
        return 1.0f;
    }
    return std::pow(pos.height / n, 6.0f);
}

void FadeOutUpTiles::transformTile(const Vec2& pos, float distance)
{
    TiledGrid3D* grid = tiledGrid();
    if (grid == nullptr) {
        return;
    }
    GridTileQuad quad = grid->getBaseTile(pos);
    // Only y is changed, so the tile closes to a horizontal line at full width.
    const float b = (1.0f - distance) * (grid->getStep().y * 0.5f);
    quad.bl.y += b;
    quad.br.y += b;
    quad.tl.y -= b;
    quad.tr.y -= b;
    grid->setTile(pos, quad);
}

FadeOutDownTiles* FadeOutDownTiles::create(float duration, const Size& gridSize)
{
    return createInitialized<FadeOutDownTiles>(&FadeOutDownTiles::initWithDuration, duration, gridSize);
}

FadeOutDownTiles* FadeOutDownTiles::clone() const
{
    return FadeOutDownTiles::create(_duration, _gridSize);
}

float FadeOutDownTiles::testFunc(const Size& pos, float time)
{
    const float n = (1.0f - time) * _gridSize.height;
    // The bottom row divides by a tenth instead of nothing.
    const float h = pos.height > 0.0f ? pos.height : 0.1f;
    // With 4 rows at time 0.5, row 3 gives (2 / 3) to the sixth, about 0.09, and row 1 gives 64.
    // Row 0, divided by 0.1, begins to shrink only once the time passes 0.975. At time 1 the
    // numerator is 0 and every row gives 0.
    return std::pow(n / h, 6.0f);
}

// ---------------------------------------------------------------- TurnOffTiles

TurnOffTiles* TurnOffTiles::create(float duration, const Size& gridSize)
{
    return createInitialized<TurnOffTiles>(&TurnOffTiles::initWithDuration, duration, gridSize, 0u);
}

TurnOffTiles* TurnOffTiles::create(float duration, const Size& gridSize, unsigned int seed)
{
    return createInitialized<TurnOffTiles>(&TurnOffTiles::initWithDuration, duration, gridSize, seed);
}

TurnOffTiles* TurnOffTiles::clone() const
{
    return TurnOffTiles::create(_duration, _gridSize, _seed);
}

void TurnOffTiles::update(float time)
{
    if (tiledGrid() == nullptr) {
        return;
    }
    const auto rows = static_cast<unsigned int>(_gridSize.height);
    // How many tiles are off by now, rounded down: 12 tiles at time 0.3 give 3, so the first three
    // entries of the order are off.
    const float off = std::trunc(static_cast<float>(_tilesCount) * time);
    // A grid without rows has a count of 0, so the divisions by rows below are not reached. The
    // second test keeps the index inside the order.
    for (unsigned int i = 0; i < _tilesCount && i < _tilesOrder.size(); ++i) {
        const unsigned int n = _tilesOrder[i];
        const Vec2 pos(static_cast<float>(n / rows), static_cast<float>(n % rows));
        if (static_cast<float>(i) < off) {
            turnOffTile(pos);
        } else {
            // Tiles past the limit are switched on at each update, not just left alone, so a time
            // that runs backwards brings them back.
            turnOnTile(pos);
        }
    }
}

// ---------------------------------------------------------------- WavesTiles3D

void WavesTiles3D::update(float time)
{
    TiledGrid3D* grid = tiledGrid();
    if (grid == nullptr) {
        return;
    }
    const float phase = wavePhase(time, _waves);
    forEachTile(grid, _gridSize, [&](const Vec2&, GridTileQuad& quad) {
        // One corner decides the height for the whole tile. The factor 0.01 advances the sine by
        // one radian for every 100 units of x + y, so tiles on the same diagonal rise together.
        setZ(quad, std::sin(phase + (quad.bl.y + quad.bl.x) * 0.01f) * _amplitude * _amplitudeRate);
    });
}

// ---------------------------------------------------------------- JumpTiles3D

void JumpTiles3D::update(float time)
{
    TiledGrid3D* grid = tiledGrid();
    if (grid == nullptr) {
        return;
    }
    const auto jumps = static_cast<float>(_waves);
    const float z1 = std::sin(kPi * time * jumps * 2.0f) * _amplitude * _amplitudeRate;
    // Half a turn ahead of z1, which makes it the opposite value: with one jump at time 0.25, z1
    // is the full scaled amplitude and z2 its negative.
    const float z2 = std::sin(kPi * (jumps * time * 2.0f + 1.0f)) * _amplitude * _amplitudeRate;
    forEachTile(grid, _gridSize, [&](const Vec2& pos, GridTileQuad& quad) {
        // A chessboard pattern: tile (2, 1) has the odd sum 3 and takes z2, while each tile
        // beside, above or below it takes z1.
        const bool even = (static_cast<int>(pos.x) + static_cast<int>(pos.y)) % 2 == 0;
        const float dz = even ? z1 : z2;
        quad.bl.z += dz;
        quad.br.z += dz;
        quad.tl.z += dz;
        quad.tr.z += dz;
    });
}

// ---------------------------------------------------------------- SplitRows, SplitCols

SplitRows* SplitRows::create(float duration, unsigned int rows)
{
    return createInitialized<SplitRows>(&SplitRows::initWithDuration, duration, rows);
}

bool SplitRows::initWithDuration(float duration, unsigned int rows)
{
    // Kept as the integer that clone passes on; the grid itself is one column wide with this many
    // rows.
    _rows = rows;
    return GridAction::initWithDuration(duration, Size(1.0f, static_cast<float>(rows)));
}

SplitRows* SplitRows::clone() const
{
    return SplitRows::create(_duration, _rows);
}

void SplitRows::startWithTarget(Node* target)
{
    TiledGrid3DAction::startWithTarget(target);
    // Read once per start, so a window resized during the run does not change the distance.
    _winSize = Director::getInstance()->getWinSizeInPixels();
}

void SplitRows::update(float time)
{
    TiledGrid3D* grid = tiledGrid();
    if (grid == nullptr) {
        return;
    }
    const int rows = static_cast<int>(_gridSize.height);
    for (int y = 0; y < rows; ++y) {
        const Vec2 pos(0.0f, static_cast<float>(y));
        GridTileQuad quad = grid->getBaseTile(pos);
        // Even rows go left and odd rows right. In a window 800 pixels wide at time 0.25, row 0 is
        // shifted by -200 and row 1 by 200.
        const float direction = y % 2 == 0 ? -1.0f : 1.0f;
        addToX(quad, direction * _winSize.width * time);
        grid->setTile(pos, quad);
    }
}

SplitCols* SplitCols::create(float duration, unsigned int cols)
{
    return createInitialized<SplitCols>(&SplitCols::initWithDuration, duration, cols);
}

bool SplitCols::initWithDuration(float duration, unsigned int cols)
{
    // The counterpart of SplitRows: the grid is one row high, and the count is kept for clone.
    _cols = cols;
    return GridAction::initWithDuration(duration, Size(static_cast<float>(cols), 1.0f));
}

SplitCols* SplitCols::clone() const
{
    return SplitCols::create(_duration, _cols);
}

void SplitCols::startWithTarget(Node* target)
{
    TiledGrid3DAction::startWithTarget(target);
    _winSize = Director::getInstance()->getWinSizeInPixels();
}

void SplitCols::update(float time)
{
    TiledGrid3D* grid = tiledGrid();
    if (grid == nullptr) {
        return;
    }
    const int columns = static_cast<int>(_gridSize.width);
    for (int x = 0; x < columns; ++x) {
        const Vec2 pos(static_cast<float>(x), 0.0f);
        GridTileQuad quad = grid->getBaseTile(pos);
        // Even columns move towards negative y, odd ones towards positive y: at time 0.5 in a
        // window 600 pixels high, by -300 and 300.
        const float direction = x % 2 == 0 ? -1.0f : 1.0f;
        addToY(quad, direction * _winSize.height * time);
        grid->setTile(pos, quad);
    }
}

} // namespace fw
