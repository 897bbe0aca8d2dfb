// A render texture takes what is drawn between begin and end, clears without
// leaving its GL state behind, reads its pixels back either way up, saves
// them in the writable folder and draws its children into itself on request.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "2d/RenderTexture.h"
#include "2d/Sprite.h"
#include "GLQueries.h"
#include "SpecialNodesTestSupport.h"
#include "base/Configuration.h"
#include "platform/FileUtils.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace fw::test {
namespace {

namespace fs = std::filesystem;

// The RGBA of an image's pixel at (x, y) in its own row order.
Pixel imagePixel(const Image* image, int x, int y)
{
    // Assumes four bytes a pixel and rows without padding: in a 16-wide image, pixel (4, 15)
    // starts at byte (15 * 16 + 4) * 4 = 976. The cast makes the whole product a size_t.
    const unsigned char* p = image->getData() + (static_cast<size_t>(y) * image->getWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The context's own GL facts with a tiled-GPU extension added, for the
// branch that only such GPUs take.
const Configuration::GLQueries& queriesWithQCOM()
{
    // Static because the query hands out a pointer into this string, which must stay valid after
    // the lambda returns. The next query for the extensions rewrites it.
    static std::string extensions;
    static Configuration::GLQueries queries{[](unsigned int name) {
                                                if (name != GL_EXTENSIONS) {
                                                    return glGetString(name);
                                                }
                                                // The real list is kept and one name added. The
                                                // leading space matters, as names in the extension
                                                // string are separated by spaces.
                                                extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
                                                extensions += " GL_QCOM_tiled_rendering";
                                                return reinterpret_cast<const GLubyte*>(extensions.c_str());
                                            },
                                            [](unsigned int name, int* value) { glGetIntegerv(name, value); },
                                            []() { return static_cast<unsigned int>(glGetError()); }};
    return queries;
}

// Gives each test an empty writable folder of its own and a list of render textures it holds on
// to. Drawing here takes two steps: begin, visit and end only queue commands, and frames() runs
// them, so a test calls frames() between drawing and reading the image.
class RenderTextureTest : public SceneFrameTest {
protected:
    void SetUp() override
    {
        SceneFrameTest::SetUp();
        // A skip in the base class only leaves its own SetUp, so this one has to stop by itself.
        if (IsSkipped()) {
            return;
        }
        // The process id keeps test programs that run at the same time out of each other's folder;
        // the removal that follows clears what an earlier process with the same id may have left.
        dir = fs::temp_directory_path() / ("fw_rendertexture_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        FileUtils::getInstance()->setWritablePath(dir.string() + "/");
    }
    void TearDown() override
    {
        if (context) {
            // Balances the retain in keep(). It comes before the base class's TearDown, so the
            // textures can still free their GL objects.
            for (RenderTexture* rt : kept) {
                rt->release();
            }
            fs::remove_all(dir);
        }
        SceneFrameTest::TearDown();
    }

    // Held past the frame's autorelease pool, for tests that read a render
    // texture outside the scene after frames have run.
    RenderTexture* keep(RenderTexture* rt)
    {
        // Null passes through unrecorded, so a test can wrap create() in keep() and still assert
        // on the result.
        if (rt) {
            rt->retain();
            kept.push_back(rt);
        }
        return rt;
    }

    // Draws a node into the texture at the texture's own coordinates.
    static void drawInto(RenderTexture* rt, Node* node)
    {
        // The node's commands are only queued here. A node from rect() is autoreleased, so the
        // next frames() call must come while it is still alive, before anything else drains the
        // pool.
        rt->begin();
        node->visit();
        rt->end();
    }

    fs::path dir;
    std::vector<RenderTexture*> kept;
};

TEST_F(RenderTextureTest, TheTextureSizeComesFromPointsScaleAndPowerOfTwoSupport)
{
    Configuration* configuration = Configuration::getInstance();
    const bool npot = configuration->supportsNPOT();
    // At a scale of 2, 100 x 50 points need 200 x 100 pixels. Where only powers of two are
    // allowed, each side is rounded up by itself, to 256 x 128.
    director->setContentScaleFactor(2.0f);
    struct Case {
        bool npot;
        int wide;
        int high;
    };
    for (const Case& c : {Case{true, 200, 100}, Case{false, 256, 128}}) {
        SCOPED_TRACE(c.npot ? "any size" : "powers of two");
        configuration->setSupportsNPOT(c.npot);
        RenderTexture* rt = keep(RenderTexture::create(100, 50));
        ASSERT_NE(rt, nullptr);
        EXPECT_EQ(rt->getTexture()->getPixelsWide(), c.wide);
        EXPECT_EQ(rt->getTexture()->getPixelsHigh(), c.high);
        // The sprite shows the part that is drawn into, 100 x 50 points.
        EXPECT_TRUE(rt->getSprite()->getTextureRect().size.equals(Size(100, 50)));
        // GL stores the bottom row first, while a sprite takes its texture's first row as the top,
        // so the sprite has to flip what was drawn.
        EXPECT_TRUE(rt->getSprite()->isFlippedY());
    }
    // Both settings live in objects that outlast the test's render textures, so they are put back
    // here.
    configuration->setSupportsNPOT(npot);
    director->setContentScaleFactor(1.0f);
}

TEST_F(RenderTextureTest, SizesNoTextureCanHaveGiveNull)
{
    // The limit is asked of the running GL, so that maxSize + 1 is the first width it cannot have.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    ASSERT_GT(maxSize, 0);
    LogCapture logs;
    // Zero, negative, one past the limit, and values whose doubling or product no longer fits an
    // int. Each must be turned down with one line in the log.
    const int sizes[][2] = {{0, 10}, {10, -1}, {maxSize + 1, 1}, {1, INT_MAX}, {INT_MAX, INT_MAX}, {INT_MIN, 5}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
        EXPECT_EQ(RenderTexture::create(size[0], size[1]), nullptr);
    }
    EXPECT_EQ(LogCapture::lines().size(), std::size(sizes));
}

TEST_F(RenderTextureTest, ImagesComeBottomUpOrFlippedTopDown)
{
    RenderTexture* rt = keep(RenderTexture::create(16, 16));
    rt->clear(0.0f, 0.0f, 1.0f, 1.0f);
    drawInto(rt, rect(0, 0, 16, 8, kRedF)); // the lower half
    frames();
    struct Case {
        bool flip;
        Pixel firstRow;
        Pixel lastRow;
    };
    // glReadPixels delivers the bottom row first. Unflipped, row 0 is therefore the red lower half
    // and row 15 the blue upper one; flipping swaps them.
    for (const Case& c : {Case{false, kRed, kBlue}, Case{true, kBlue, kRed}}) {
        SCOPED_TRACE(c.flip ? "flipped" : "as read");
        Image* image = rt->newImage(c.flip);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->getWidth(), 16);
        ASSERT_EQ(image->getHeight(), 16);
        EXPECT_EQ(imagePixel(image, 4, 0), c.firstRow);
        EXPECT_EQ(imagePixel(image, 4, 15), c.lastRow);
        EXPECT_EQ(image->getReferenceCount(), 1u) << "the caller owns it";
        image->release();
    }
}

TEST_F(RenderTextureTest, ClearingLeavesTheBindingAndClearValuesAsTheyWere)
{
    // The depth and stencil buffer gives the depth and stencil values passed to beginWithClear
    // something to clear.
    RenderTexture* rt = keep(RenderTexture::create(16, 16, PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES));
    ASSERT_NE(rt, nullptr);
    // The GL state that a clear into another frame buffer has to touch. The arrays are compared
    // element by element, as == on them would compare addresses.
    struct State {
        GLint binding = 0;
        GLfloat color[4] = {};
        GLfloat depth = 0;
        GLint stencil = 0;
        GLboolean depthWrite = GL_FALSE;
        GLint viewport[4] = {};
        bool operator==(const State& o) const
        {
            return binding == o.binding && std::equal(color, color + 4, o.color) && depth == o.depth &&
                   stencil == o.stencil && depthWrite == o.depthWrite && std::equal(viewport, viewport + 4, o.viewport);
        }
    };
    auto state = [] {
        State s;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s.binding);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, s.color);
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &s.depth);
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &s.stencil);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthWrite);
        glGetIntegerv(GL_VIEWPORT, s.viewport);
        return s;
    };
    // A frame runs before the first snapshot too, so both are taken at the same point and what a
    // frame itself changes does not count as a difference.
    frames();
    const State before = state();
    // Red, 0.25 and 7 all differ from the scene's black and from GL's initial depth 1 and stencil
    // 0, so a value left behind would show.
    rt->beginWithClear(1.0f, 0.0f, 0.0f, 1.0f, 0.25f, 7);
    rt->end();
    frames();
    EXPECT_TRUE(state() == before);
    EXPECT_EQ(before.binding, static_cast<GLint>(frameBuffer));
    // Shows that the clear took place; without this, a clear that did nothing would pass the
    // comparison above.
    Image* image = rt->newImage();
    EXPECT_EQ(imagePixel(image, 8, 8), kRed);
    image->release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderTextureTest, SeveralCapturesInOneFrameEachDrawOnce)
{
    RenderTexture* rt = keep(RenderTexture::create(16, 16));
    rt->clear(0.0f, 0.0f, 0.0f, 1.0f);
    frames();
    // Half-transparent white: once over black is 128, twice 191.
    const Color4F half(1.0f, 1.0f, 1.0f, 0.5f);
    // Both captures are queued before a single frame runs them. They cover separate halves, so a
    // capture executed twice would brighten its own half to about 191.
    drawInto(rt, rect(0, 0, 8, 16, half));
    drawInto(rt, rect(8, 0, 16, 16, half));
    frames();
    Image* image = rt->newImage();
    for (int x : {4, 12}) {
        const Pixel p = imagePixel(image, x, 8);
        // x 4 lies in the first rectangle and x 12 in the second. The tolerance of 2 allows for
        // rounding in the blend.
        EXPECT_NEAR(p[0], 128, 2) << "at x " << x << ": " << str(p);
    }
    image->release();
}

TEST_F(RenderTextureTest, DepthClearsReachTheDepthBufferThoughA2DFrameLeavesWritesOff)
{
    RenderTexture* rt = keep(RenderTexture::create(16, 16, PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES));
    // A green rectangle on the plane z = 0, depth-tested: it shows only over
    // the far depth 1, never over the near depth 0.
    CustomCommand testOn;
    // The GL calls sit in commands so that they run in queue order, right around the rectangle.
    // Called directly, they would take effect before any of the queued drawing.
    testOn.func = [] {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
    };
    CustomCommand testOff;
    testOff.func = [] { glDisable(GL_DEPTH_TEST); };
    Renderer* renderer = director->getRenderer();
    // The near depth comes second, after a full 2D frame, so its clear must get through whatever
    // depth-write state that frame left.
    for (float depth : {1.0f, 0.0f}) {
        SCOPED_TRACE(depth);
        rt->clear(0.0f, 0.0f, 0.0f, 1.0f);
        rt->clearDepth(depth);
        rt->begin();
        testOn.init(0.0f);
        // The renderer is given the command's address, so both commands are declared outside the
        // loop and outlive the frame that runs them.
        renderer->addCommand(&testOn);
        rect(0, 0, 16, 16, kGreenF)->visit();
        // Switched off before end, so the rest of the frame is not depth-tested.
        testOff.init(0.0f);
        renderer->addCommand(&testOff);
        rt->end();
        frames();
        Image* image = rt->newImage();
        EXPECT_EQ(imagePixel(image, 8, 8), depth == 1.0f ? kGreen : kBlack);
        image->release();
    }
}

TEST_F(RenderTextureTest, SavesPickTheFormatFromTheNameAndCallBackOnceWritten)
{
    RenderTexture* rt = keep(RenderTexture::create(8, 8));
    rt->clear(1.0f, 0.0f, 0.0f, 1.0f);
    // magic holds the first bytes of the expected format: 0x89 and PNG, or 0xFF 0xD8 for JPEG. The
    // upper-case .PNG still gives a PNG, and the .bmp name gives JPEG data.
    struct Case {
        const char* name;
        std::string magic;
    };
    const Case cases[] = {
        {"Shot.PNG", "\x89PNG"},
        {"shot.jpeg", "\xFF\xD8"},
        {"shot.bmp", "\xFF\xD8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> calls;
        unsigned int calledInFrame = 0;
        std::string headWhenCalled;
        // The file is read inside the callback, which proves it was written by the time of the
        // call and not merely by the end of the frame. The lambda captures locals by reference, so
        // they have to stay in scope until frames() has run.
        ASSERT_TRUE(rt->saveToFile(c.name, true, [&](RenderTexture* from, const std::string& path) {
            EXPECT_EQ(from, rt);
            calls.push_back(path);
            calledInFrame = director->getTotalFrames();
            std::ifstream in(path, std::ios::binary);
            headWhenCalled.resize(c.magic.size());
            in.read(headWhenCalled.data(), static_cast<std::streamsize>(headWhenCalled.size()));
        }));
        EXPECT_TRUE(calls.empty()) << "nothing is written before the renderer runs";
        // Noted before the frame runs. The callback must see the same number, so the count may
        // only rise after the renderer has done its work.
        const unsigned int frame = director->getTotalFrames();
        frames();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], (dir / c.name).string());
        EXPECT_EQ(calledInFrame, frame) << "in the frame the save ran";
        EXPECT_EQ(headWhenCalled, c.magic);
        // A second frame must not bring a second call.
        frames();
        EXPECT_EQ(calls.size(), 1u);
    }
}

TEST_F(RenderTextureTest, NamesThatLeaveTheWritableFolderAreRefused)
{
    RenderTexture* rt = keep(RenderTexture::create(8, 8));
    struct Case {
        const char* name;
        bool accepted;
    };
    // A name is refused if it is absolute or has .. as a whole path part, even in deep/.. where
    // the result would still be the folder itself. Dots inside a longer part, as in ..dots.png,
    // are an ordinary name.
    const Case cases[] = {
        {"../up.png", false}, {"/tmp/absolute.png", false}, {"deep/../../out.png", false}, {"deep/..", false},
        {"..", false},        {"..dots.png", true},         {"deep/dots...png", true},
    };
    Renderer* renderer = director->getRenderer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The queue length shows that a refused name leaves no command behind, while an accepted
        // one adds exactly one.
        const size_t queued = renderer->getRenderQueue(0).size();
        EXPECT_EQ(rt->saveToFile(c.name, true), c.accepted);
        EXPECT_EQ(renderer->getRenderQueue(0).size(), queued + (c.accepted ? 1 : 0));
    }
    frames();
    EXPECT_TRUE(fs::exists(dir / "..dots.png"));
}

TEST_F(RenderTextureTest, AutoDrawPutsTheChildrenIntoTheTextureNotOnTheScreen)
{
    RenderTexture* rt = keep(RenderTexture::create(32, 32));
    rt->setAutoDraw(true);
    rt->setClearFlags(GL_COLOR_BUFFER_BIT);
    rt->setClearColor(Color4F(0.0f, 0.0f, 1.0f, 1.0f));
    rt->addChild(rect(0, 0, 16, 32, kGreenF)); // the texture's left half
    scene->addChild(rt);
    frames(2);
    Image* image = rt->newImage();
    EXPECT_EQ(imagePixel(image, 8, 16), kGreen);
    EXPECT_EQ(imagePixel(image, 24, 16), kBlue);
    image->release();
    // The sprite is centred on the node at the origin: the screen's corner
    // shows the texture's right half, and the child is nowhere on screen.
    EXPECT_EQ(at(8, 8), kBlue);
    // The centred sprite covers -16 to 16, so its top edge is at y 16 and (8, 24) lies above it.
    // The child drawn straight to the screen would reach y 32 and turn this pixel green.
    EXPECT_EQ(at(8, 24), kBlack);
}

TEST_F(RenderTextureTest, ATiledGPUsExtraClearLeavesTheContent)
{
    Configuration::getInstance()->gatherGPUInfo(queriesWithQCOM());
    ASSERT_TRUE(Configuration::getInstance()->checkForGLExtension("GL_QCOM"));
    RenderTexture* rt = keep(RenderTexture::create(16, 16));
    // The extension is reported only while the texture is created. The plain queries return before
    // the assertion, so a failed creation cannot leave the added name in the shared configuration.
    Configuration::getInstance()->gatherGPUInfo(glQueriesWithVAO(true));
    ASSERT_NE(rt, nullptr);
    rt->clear(1.0f, 0.0f, 0.0f, 1.0f);
    drawInto(rt, rect(0, 0, 8, 16, kGreenF));
    frames();
    Image* image = rt->newImage();
    // The two halves check both kinds of content: the green that was drawn and the red that was
    // only cleared.
    EXPECT_EQ(imagePixel(image, 4, 8), kGreen);
    EXPECT_EQ(imagePixel(image, 12, 8), kRed);
    image->release();
}

TEST_F(RenderTextureTest, AnUninitialisedOneHasNoImageAndAStrayEndPopsNothing)
{
    // Made with new and never initialised, so it has no texture to read, and the test owns the one
    // reference it releases at the end.
    auto* rt = new RenderTexture();
    EXPECT_EQ(rt->newImage(), nullptr);
    const size_t depth = director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    LogCapture logs;
    // Without a begin, nothing was pushed. Popping here would take a matrix that belongs to
    // someone else, so the call only logs a line.
    rt->end();
    EXPECT_EQ(director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION), depth);
    EXPECT_EQ(LogCapture::lines().size(), 1u);
    rt->release();
}

} // namespace
} // namespace fw::test
