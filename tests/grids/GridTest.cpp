// A grid makes its own window-sized texture or takes one, lays out its mesh
// (shared points or separate tiles) over its rectangle, keeps a deformation
// when asked to reuse it, refuses sizes its 16-bit indices cannot reach and
// never reads or writes outside its mesh.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "2d/actions/Grabber.h"
#include "GridsTestSupport.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace fw::test {
namespace {

// Grids made here without a texture or rectangle cover 64 x 64 points, so a 2 x 2 grid has steps
// of 32 and its point (1, 1) lies at (32, 32).
class GridTest : public GridSceneTest {
protected:
    // A texture of w x h pixels, held for the test.
    Texture2D* texture(int w, int h)
    {
        // Four bytes per pixel, all 255: opaque white.
        std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4, 255);
        auto* made = new Texture2D();
        EXPECT_TRUE(made->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), PixelFormat::RGBA8888, w, h,
                                       Size(static_cast<float>(w), static_cast<float>(h))));
        // The reference from new is not released here; the pointer goes into kept instead.
        kept.push_back(made);
        return made;
    }
};

// Used where the window size matters: 960 x 640 is neither square nor a power of two, so a mix-up
// of width, height and texture size shows in the numbers.
class GridWindowTest : public GLDirectorTest {};

TEST_F(GridWindowTest, AGridWithoutTextureOrRectangleCoversTheWindow)
{
    ASSERT_TRUE(director->getWinSize().equals(Size(960, 640)));
    // Both kinds are checked through their common base, since only the layout of the mesh differs
    // between them.
    for (GridBase* grid : {static_cast<GridBase*>(Grid3D::create(Size(4, 2))),
                           static_cast<GridBase*>(TiledGrid3D::create(Size(4, 2)))}) {
        ASSERT_NE(grid, nullptr);
        // 1024 is the first power of two that holds 960, and it is used for the height of 640 as
        // well.
        EXPECT_EQ(grid->getTexture()->getPixelsWide(), 1024);
        EXPECT_EQ(grid->getTexture()->getPixelsHigh(), 1024);
        EXPECT_TRUE(grid->getGridRect().equals(Rect(0, 0, 960, 640)));
        // 960 / 4 columns = 240 and 640 / 2 rows = 320.
        EXPECT_TRUE(grid->getStep().equals(Vec2(240, 320)));
        EXPECT_FALSE(grid->isActive());
        EXPECT_EQ(grid->getReuseGrid(), 0);
    }
    Grid3D* placed = Grid3D::create(Size(2, 2), Rect(100, 50, 200, 100));
    ASSERT_NE(placed, nullptr);
    // The rectangle places the mesh but does not shrink the texture, which is still sized for the
    // window.
    EXPECT_EQ(placed->getTexture()->getPixelsWide(), 1024);
    EXPECT_TRUE(placed->getGridRect().equals(Rect(100, 50, 200, 100)));
    // Vertices are x, y, z triples, so the first two floats are the rectangle's origin.
    EXPECT_EQ(placed->getVertices()[0], 100.0f);
    EXPECT_EQ(placed->getVertices()[1], 50.0f);
}

TEST_F(GridWindowTest, AFlippedWindowGridReadsTheTextureFromTheWindowsTopDown)
{
    // The window fills 640 of the texture's 1024 rows: a flipped v runs from
    // 640 / 1024 at the bottom of the mesh to 0 at its top.
    Grid3D* grid = Grid3D::create(Size(1, 1));
    ASSERT_NE(grid, nullptr);
    grid->setTextureFlipped(true);
    struct Case {
        Vec2 point;
        float u;
        float v;
    };
    for (const Case& c : {Case{Vec2(0, 0), 0.0f, 0.625f}, Case{Vec2(0, 1), 0.0f, 0.0f},
                          Case{Vec2(1, 0), 0.9375f, 0.625f}, Case{Vec2(1, 1), 0.9375f, 0.0f}}) {
        // Points are numbered column by column with two to a column, so (1, 0) is number 2 and its
        // u is at index 4. The right edge has u = 960 / 1024 = 0.9375.
        const size_t point = static_cast<size_t>(c.point.x * 2 + c.point.y);
        EXPECT_FLOAT_EQ(grid->getTexCoords()[point * 2], c.u) << where(c.point);
        EXPECT_FLOAT_EQ(grid->getTexCoords()[point * 2 + 1], c.v) << where(c.point);
    }
}

TEST_F(GridTest, OneTileMeshesHaveTheirPointsAndIndicesInPlace)
{
    Grid3D* mesh = Grid3D::create(Size(1, 1));
    ASSERT_NE(mesh, nullptr);
    // Points column by column: (0, 0), (0, 1), (1, 0), (1, 1).
    EXPECT_EQ(mesh->getVertices(), (std::vector<GLfloat>{0, 0, 0, 0, 64, 0, 64, 0, 0, 64, 64, 0}));
    // A fresh mesh is undeformed, so its base and current points are the same.
    EXPECT_EQ(mesh->getBaseVertices(), mesh->getVertices());
    // The first triangle is (0, 0), (1, 0), (0, 1) and the second (1, 0), (1, 1), (0, 1); they
    // share the diagonal between points 1 and 2.
    EXPECT_EQ(mesh->getIndices(), (std::vector<GLushort>{0, 2, 1, 2, 3, 1}));

    TiledGrid3D* tiles = TiledGrid3D::create(Size(1, 1));
    ASSERT_NE(tiles, nullptr);
    // Corners bottom-left, bottom-right, top-left, top-right.
    EXPECT_EQ(tiles->getVertices(), (std::vector<GLfloat>{0, 0, 0, 64, 0, 0, 0, 64, 0, 64, 64, 0}));
    // A tile's corners are numbered row by row, unlike the mesh, so its indices differ although
    // the shared diagonal again runs from bottom right to top left.
    EXPECT_EQ(tiles->getIndices(), (std::vector<GLushort>{0, 1, 2, 1, 2, 3}));
}

TEST_F(GridTest, TextureCoordinatesFollowTheRectangleAndFlipAboutTheContentHeight)
{
    // A 32 x 16 texture under a 2 x 1 mesh: steps of 16 x 16 points.
    Texture2D* picture = texture(32, 16);
    struct Case {
        bool flipped;
        float vBottom;
        float vTop;
    };
    // The content fills the whole texture here, so flipping simply swaps 0 and 1. In a window
    // grid, the larger value is the share of the rows in use.
    for (const Case& c : {Case{false, 0.0f, 1.0f}, Case{true, 1.0f, 0.0f}}) {
        SCOPED_TRACE(c.flipped ? "flipped" : "upright");
        Grid3D* grid = Grid3D::create(Size(2, 1), picture, c.flipped);
        ASSERT_NE(grid, nullptr);
        // Without a rectangle of its own the grid takes the size of the texture's content.
        EXPECT_TRUE(grid->getGridRect().equals(Rect(0, 0, 32, 16)));
        const std::vector<GLfloat>& uv = grid->getTexCoords();
        // Three columns of two points with two floats each.
        ASSERT_EQ(uv.size(), 12u);
        // Point (2, 0) is number 4, (2, 1) number 5.
        EXPECT_FLOAT_EQ(uv[8], 1.0f);
        EXPECT_FLOAT_EQ(uv[9], c.vBottom);
        EXPECT_FLOAT_EQ(uv[10], 1.0f);
        EXPECT_FLOAT_EQ(uv[11], c.vTop);
        // The middle column is halfway across.
        EXPECT_FLOAT_EQ(uv[4], 0.5f);
    }
}

TEST_F(GridTest, FlippingToTheSameValueKeepsTheMeshAndToTheOtherRebuildsIt)
{
    Grid3D* grid = Grid3D::create(Size(2, 2));
    ASSERT_NE(grid, nullptr);
    const Vec3 moved(5, 6, 7);
    // The moved point is a marker: any rebuild of the mesh would put it back at its flat position.
    grid->setVertex(Vec2(1, 1), moved);
    // The grid was created unflipped, so this call changes nothing.
    grid->setTextureFlipped(false);
    expectNear(grid->getVertex(Vec2(1, 1)), moved, 0.0f, "same value");
    grid->setTextureFlipped(true);
    expectNear(grid->getVertex(Vec2(1, 1)), Vec3(32, 32, 0), 0.0f, "rebuilt");
    EXPECT_TRUE(grid->isTextureFlipped());
}

TEST_F(GridTest, ReuseKeepsTheDeformationOncePerCount)
{
    Grid3D* mesh = Grid3D::create(Size(2, 2));
    TiledGrid3D* tiles = TiledGrid3D::create(Size(2, 2));
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(tiles, nullptr);
    // Lets one loop drive both kinds, whose calls for moving and reading a point differ.
    struct Kind {
        const char* name;
        GridBase* grid;
        // Moves the first corner of (1, 1) to z, reads the base one back.
        std::function<void(float)> deform;
        std::function<float()> baseZ;
    };
    const Kind kinds[] = {
        {"mesh", mesh, [&](float z) { mesh->setVertex(Vec2(1, 1), Vec3(32, 32, z)); },
         [&] { return mesh->getBaseVertex(Vec2(1, 1)).z; }},
        {"tiles", tiles,
         [&](float z) {
             // Starts from the base tile, so the other three corners stay where the last kept
             // shape had them and only bl.z moves.
             GridTileQuad quad = tiles->getBaseTile(Vec2(1, 1));
             quad.bl.z = z;
             tiles->setTile(Vec2(1, 1), quad);
         },
         [&] { return tiles->getBaseTile(Vec2(1, 1)).bl.z; }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        kind.grid->reuse();
        EXPECT_EQ(kind.baseZ(), 0.0f) << "a count of 0 keeps nothing";
        kind.grid->setReuseGrid(2);
        // With a count of 2, the first call keeps z = 1 and the second z = 2, which uses up the
        // count. The third deforms to 3 but keeps nothing, so the base stays at 2.
        const float expected[] = {1.0f, 2.0f, 2.0f};
        for (int call = 0; call < 3; ++call) {
            kind.deform(static_cast<float>(call + 1));
            kind.grid->reuse();
            EXPECT_EQ(kind.baseZ(), expected[call]) << "call " << call;
        }
        EXPECT_EQ(kind.grid->getReuseGrid(), 0);
    }
}

TEST_F(GridTest, SizesTheIndicesCannotReachAndMissingTexturesAreRefused)
{
    // Comparisons with NaN come out false, so a plain range check can let it through; it needs a
    // case of its own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        Size size;
        bool mesh;
        bool tiles;
    };
    // 16-bit indices reach 65,536 points. A mesh has (w + 1) x (h + 1): 255 x 255 just fits, while
    // 256 x 255 needs 257 x 256 = 65,792. Tiles do not share corners and need four points each, so
    // 128 x 128 = 16,384 tiles is the limit, and 129 x 128 = 16,512 tiles would need 66,048
    // points.
    const Case cases[] = {
        {Size(1, 1), true, true},       {Size(255, 255), true, false}, // 65,536 points; 65,025 tiles
        {Size(128, 128), true, true},                                  // 16,384 tiles
        {Size(256, 255), false, false}, {Size(129, 128), true, false}, {Size(0, 4), false, false},
        {Size(4, -1), false, false},    {Size(2.5f, 2), false, false}, {Size(nan, 2), false, false},
        {Size(2, inf), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width) + " x " + std::to_string(c.size.height));
        EXPECT_EQ(Grid3D::create(c.size) != nullptr, c.mesh);
        EXPECT_EQ(TiledGrid3D::create(c.size) != nullptr, c.tiles);
    }
    // Passing a null texture is an error, unlike leaving the argument out, which makes the grid
    // create its own.
    EXPECT_EQ(Grid3D::create(Size(2, 2), nullptr, false), nullptr);
    EXPECT_EQ(TiledGrid3D::create(Size(2, 2), nullptr, true, Rect(0, 0, 10, 10)), nullptr);
}

TEST_F(GridTest, PositionsOffTheMeshReadZeroAndWriteNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A 3 x 2 mesh has 4 x 3 points, up to (3, 2), but only 3 x 2 tiles, up to (2, 1). That is why
    // a position can be on the mesh and off the tiles.
    Grid3D* mesh = Grid3D::create(Size(3, 2));
    TiledGrid3D* tiles = TiledGrid3D::create(Size(3, 2));
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(tiles, nullptr);
    // Copies, not references, so that a stray write shows up in the comparison.
    const std::vector<GLfloat> meshBefore = mesh->getVertices();
    const std::vector<GLfloat> tilesBefore = tiles->getVertices();
    struct Case {
        Vec2 position;
        bool onMesh;
        bool onTiles;
    };
    const Case cases[] = {
        {Vec2(3, 2), true, false},
        {Vec2(2, 1), true, true},
        {Vec2(-1, 0), false, false},
        {Vec2(0, 3), false, false},
        {Vec2(4, 0), false, false},
        {Vec2(nan, 0), false, false},
        // Fractions index by the float arithmetic; for tiles this one lands
        // past the last tile.
        {Vec2(2.9f, 1.9f), true, false},
    };
    // A flat grid has z = 0 throughout, so a 9 can only come from a write made by this test.
    const GridTileQuad far{Vec3(9, 9, 9), Vec3(9, 9, 9), Vec3(9, 9, 9), Vec3(9, 9, 9)};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position.x) + ", " + std::to_string(c.position.y));
        if (!c.onMesh) {
            expectNear(mesh->getBaseVertex(c.position), Vec3::ZERO, 0.0f, "base vertex");
            mesh->setVertex(c.position, Vec3(9, 9, 9));
            EXPECT_EQ(mesh->getVertices(), meshBefore);
        } else {
            // Of the mesh points only (0, 0) lies at the origin, and it is not among the cases, so
            // a length of zero would mean a refused read.
            EXPECT_NE(mesh->getBaseVertex(c.position).lengthSquared(), 0.0f);
        }
        if (!c.onTiles) {
            expectNear(tiles->getBaseTile(c.position).tr, Vec3::ZERO, 0.0f, "base tile");
            tiles->setTile(c.position, far);
            EXPECT_EQ(tiles->getVertices(), tilesBefore);
        } else {
            // The top-right corner is checked because it is off the origin for every tile, even
            // the first.
            EXPECT_NE(tiles->getBaseTile(c.position).tr.lengthSquared(), 0.0f);
        }
    }
    // The last tile is the last twelve floats.
    tiles->setTile(Vec2(2, 1), far);
    // Corners are stored bottom left, bottom right, top left, top right, so the very last float is
    // the z of the top-right corner.
    EXPECT_EQ(tiles->getVertices().back(), 9.0f);
}

TEST_F(GridTest, OnlyTheTiledGridCountsItsDrawInTheFrameStatistics)
{
    Renderer* renderer = director->getRenderer();
    Grid3D* mesh = Grid3D::create(Size(2, 2));
    TiledGrid3D* tiles = TiledGrid3D::create(Size(2, 2));
    struct Case {
        GridBase* grid;
        uint64_t batches;
        uint64_t vertices;
    };
    // Four tiles of two triangles give 4 x 6 = 24 vertices, counted by index. The mesh draws too
    // but leaves both counters at zero.
    for (const Case& c : {Case{mesh, 0, 0}, Case{tiles, 1, 24}}) {
        renderer->clearDrawStats();
        c.grid->blit();
        EXPECT_EQ(renderer->getDrawnBatches(), c.batches);
        EXPECT_EQ(renderer->getDrawnVertices(), c.vertices);
    }
    // A size set later does not grow what is drawn past the mesh there is.
    tiles->setGridSize(Size(8, 8));
    // The indices were laid out for 2 x 2. At 8 x 8 a draw would ask for 64 x 6 = 384 of them and
    // run past the end.
    EXPECT_EQ(tiles->getIndices().size(), 24u);
    renderer->clearDrawStats();
    tiles->blit();
    EXPECT_EQ(renderer->getDrawnVertices(), 24u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GridTest, SwitchingOffAnInactiveGridStillAppliesTheProjectionAgain)
{
    Grid3D* grid = Grid3D::create(Size(2, 2));
    follow(Director::EVENT_PROJECTION_CHANGED);
    // A new grid is inactive, so this changes no state, yet the projection event still comes.
    grid->setActive(false);
    EXPECT_EQ(events.size(), 1u);
    grid->setActive(true);
    // Switching on sends no such event; the count stays at one.
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(grid->isActive());
}

TEST_F(GridTest, DepthTestedBlitsPutTheDepthStateBack)
{
    RenderState::StateBlock* defaults = RenderState::StateBlock::getDefault();
    ASSERT_NE(defaults, nullptr);
    Grid3D* grid = Grid3D::create(Size(2, 2));
    grid->setNeedDepthTestForBlit(true);
    struct Case {
        bool test;
        bool write;
    };
    // Each case starts with the test or the writes off, so beforeBlit has something to change and
    // afterBlit something to put back.
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(std::to_string(c.test) + std::to_string(c.write));
        // The state is set with plain GL calls, so the grid has to pick up what is current in GL,
        // and the default state block must agree with it afterwards.
        c.test ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        glDepthMask(c.write ? GL_TRUE : GL_FALSE);
        grid->beforeBlit();
        GLboolean write = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(write, GL_TRUE);
        EXPECT_TRUE(defaults->isDepthTest());
        // Ends what beforeBlit began; without it the depth test and depth writes would stay on for
        // later draws.
        grid->afterBlit();
        glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, c.test);
        EXPECT_EQ(write == GL_TRUE, c.write);
        EXPECT_EQ(defaults->isDepthTest(), c.test);
        EXPECT_EQ(defaults->isDepthWrite(), c.write);
    }
    glDisable(GL_DEPTH_TEST);
}

TEST_F(GridTest, ACaptureDrawsIntoTheTextureAndPutsTheBindingAndClearColourBack)
{
    Grid3D* grid = Grid3D::create(Size(1, 1));
    ASSERT_NE(grid, nullptr);
    // Binds a known frame buffer, so the test can tell whether the capture returns to it.
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    // A colour other than transparent black, so a capture that cleared with the caller's colour
    // would fail the pixel check below.
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    grid->beforeDraw();
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_NE(bound, static_cast<GLint>(frameBuffer));
    EXPECT_EQ(pixel(40, 40), (Pixel{0, 0, 0, 0})) << "cleared to transparent";
    // Goes into the grid's texture, since the capture's frame buffer is bound at this point.
    fillPixels(0, 0, 32, 64, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(pixel(10, 10), kRed);
    // Ends the capture: the old binding and clear colour come back first, and then the mesh is
    // drawn with the captured texture.
    grid->afterDraw(nullptr);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(frameBuffer));
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // Green was 0.4 before the capture and would be 0 if its transparent clear colour had stayed.
    EXPECT_FLOAT_EQ(clear[1], 0.4f);
    // The blit drew the captured half onto the view.
    EXPECT_EQ(pixel(10, 10), kRed);
    // An end without a begin leaves the binding alone.
    grid->afterDraw(nullptr);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(frameBuffer));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
} // namespace fw::test
