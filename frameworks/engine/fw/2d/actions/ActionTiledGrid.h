// Effects that break a grid node's picture into tiles (a TiledGrid3D) and
// shake, shatter, shuffle, fade out, switch off, wave, bounce or split them.
// Every update rebuilds the tiles from the grid's base tiles. The random ones
// draw from the C library's generator; shuffling and switching off reseed it
// at their start unless their seed is the largest unsigned value.
#pragma once

#include <vector>

#include "2d/actions/ActionGridAmplitude.h"

namespace fw {

// Moves every tile's corners by fresh random offsets of up to `range` each
// update (in depth too when asked). A range below 1 does not shake.
class ShakyTiles3D : public ShakingGridAction<TiledGrid3DAction, ShakyTiles3D> {
public:
    ShakyTiles3D* clone() const override { return cloneSettings(); }
    void update(float time) override;

    ShakyTiles3D() = default;
};

// Shakes the tiles once, at the first update, and leaves them where they fell.
class ShatteredTiles3D : public ShakingGridAction<TiledGrid3DAction, ShatteredTiles3D> {
public:
    // Also lets an initialised again effect shake once more.
    bool initWithDuration(float duration, const Size& gridSize, int range, bool shatterZ);

    ShatteredTiles3D* clone() const override { return cloneSettings(); }
    void update(float time) override;

    ShatteredTiles3D() = default;

protected:
    bool _once = false;
};

// One tile of a shuffle: where it is now and how far it travels, in tiles.
struct ShuffledTile {
    Vec2 position;
    Vec2 startPosition;
    Size delta;
};

// A tile effect that orders its tiles by a shuffle at every start, seeded
// with its seed.
class ShuffledTilesAction : public TiledGrid3DAction {
public:
    bool initWithDuration(float duration, const Size& gridSize, unsigned int seed);

    void startWithTarget(Node* target) override;

protected:
    ShuffledTilesAction() = default;

    unsigned int _seed = 0;
    unsigned int _tilesCount = 0;
    std::vector<unsigned int> _tilesOrder;
};

// Slides every tile to another tile's place, chosen by a shuffle at start.
class ShuffleTiles : public ShuffledTilesAction {
public:
    static ShuffleTiles* create(float duration, const Size& gridSize, unsigned int seed);

    // From tile (width, height) to the place the shuffle gave it, in whole
    // tiles; zero off the grid or before a start.
    Size getDelta(const Size& pos) const;

    void startWithTarget(Node* target) override;
    ShuffleTiles* clone() const override;
    void update(float time) override;

    ShuffleTiles() = default;

protected:
    std::vector<ShuffledTile> _tiles;
};

// Fades the tiles out from the bottom left to the top right: each shrinks
// towards its centre, then goes.
class FadeOutTRTiles : public TiledGrid3DAction {
public:
    static FadeOutTRTiles* create(float duration, const Size& gridSize);
    bool initWithDuration(float duration, const Size& gridSize);

    // How much of tile pos is left at the time: 0 gone, below 1 shrunk,
    // otherwise whole.
    virtual float testFunc(const Size& pos, float time);
    // Shrinks the tile towards its centre by what is gone of it.
    virtual void transformTile(const Vec2& pos, float distance);

    FadeOutTRTiles* clone() const override;
    void update(float time) override;

    FadeOutTRTiles() = default;
};

// From the top right to the bottom left.
class FadeOutBLTiles : public FadeOutTRTiles {
public:
    static FadeOutBLTiles* create(float duration, const Size& gridSize);

    float testFunc(const Size& pos, float time) override;
    FadeOutBLTiles* clone() const override;

    FadeOutBLTiles() = default;
};

// From the bottom row up; tiles shrink only in height.
class FadeOutUpTiles : public FadeOutTRTiles {
public:
    static FadeOutUpTiles* create(float duration, const Size& gridSize);

    float testFunc(const Size& pos, float time) override;
    void transformTile(const Vec2& pos, float distance) override;
    FadeOutUpTiles* clone() const override;

    FadeOutUpTiles() = default;
};

// From the top row down.
class FadeOutDownTiles : public FadeOutUpTiles {
public:
    static FadeOutDownTiles* create(float duration, const Size& gridSize);

    float testFunc(const Size& pos, float time) override;
    FadeOutDownTiles* clone() const override;

    FadeOutDownTiles() = default;
};

// Switches the tiles off one by one in an order shuffled at start.
class TurnOffTiles : public ShuffledTilesAction {
public:
    // Without a seed the seed is 0: the same order at every start.
    static TurnOffTiles* create(float duration, const Size& gridSize);
    static TurnOffTiles* create(float duration, const Size& gridSize, unsigned int seed);

    TurnOffTiles* clone() const override;
    void update(float time) override;

    TurnOffTiles() = default;
};

// Raises and lowers whole tiles (never tilting them) along diagonal waves.
class WavesTiles3D : public WaveCountGridAction<TiledGrid3DAction, WavesTiles3D> {
public:
    WavesTiles3D* clone() const override { return cloneSettings(); }
    void update(float time) override;

    WavesTiles3D() = default;
};

// Makes the tiles jump, neighbours in opposite phase: its waves are the
// number of jumps.
class JumpTiles3D : public WaveCountGridAction<TiledGrid3DAction, JumpTiles3D> {
public:
    JumpTiles3D* clone() const override { return cloneSettings(); }
    void update(float time) override;

    JumpTiles3D() = default;
};

// Slides alternate rows of the picture out to the left and right, by the
// window's width over the run.
class SplitRows : public TiledGrid3DAction {
public:
    static SplitRows* create(float duration, unsigned int rows);
    bool initWithDuration(float duration, unsigned int rows);

    void startWithTarget(Node* target) override;
    SplitRows* clone() const override;
    void update(float time) override;

    SplitRows() = default;

protected:
    unsigned int _rows = 0;
    Size _winSize;
};

// Slides alternate columns down and up, by the window's height.
class SplitCols : public TiledGrid3DAction {
public:
    static SplitCols* create(float duration, unsigned int cols);
    bool initWithDuration(float duration, unsigned int cols);

    void startWithTarget(Node* target) override;
    SplitCols* clone() const override;
    void update(float time) override;

    SplitCols() = default;

protected:
    unsigned int _cols = 0;
    Size _winSize;
};

} // namespace fw
