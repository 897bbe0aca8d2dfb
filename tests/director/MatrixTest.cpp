// The director's matrix stacks, projections and coordinate conversion.
#include <gtest/gtest.h>

#include "2d/Camera.h"
#include "DirectorTestSupport.h"
#include "math/MatrixStackCompat.h"

#include <GLES2/gl2.h>

namespace fw::test {
namespace {

// Exercises the director's model-view, projection and texture matrix stacks, its projection modes
// and the conversion between view and GL coordinates. The MatrixTest cases run without a view:
// they load known translations, act on one stack, then read that stack and its neighbours to show
// which were touched. The ViewMatrixTest cases add a GL context and a view, because projections,
// window sizes and drawn frames depend on them. Matrices are compared exactly, converted
// coordinates within a tolerance.
constexpr float kEps = 1e-3f;

// Wraps the out-parameter factory so that expected matrices can be written inline. Multiplying two
// translations adds their offsets, and small whole numbers stay exact in floats, which is why
// EXPECT_EQ is enough for these matrices.
Mat4 translation(float x, float y, float z)
{
    Mat4 m;
    Mat4::createTranslation(x, y, z, &m);
    return m;
}

class MatrixTest : public DirectorTest {};

TEST_F(MatrixTest, StacksPushCopyMultiplyAndPop)
{
    const auto mv = MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW;
    director->loadMatrix(mv, translation(1, 0, 0));
    director->pushMatrix(mv);
    // The push duplicated the top, so this multiplies the copy: (1,0,0) and (0,2,0) give (1,2,0).
    // A push that started from identity would give (0,2,0) instead.
    director->multiplyMatrix(mv, translation(0, 2, 0));
    EXPECT_EQ(director->getMatrix(mv), translation(1, 2, 0)) << "top x given";
    director->popMatrix(mv);
    EXPECT_EQ(director->getMatrix(mv), translation(1, 0, 0));

    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE, translation(3, 0, 0));
    EXPECT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE), translation(3, 0, 0));
    EXPECT_EQ(director->getMatrix(mv), translation(1, 0, 0));

    // Both stacks checked below hold a translation at this point, x = 1 and x = 3, so reading
    // identity afterwards proves that the reset reached each of them.
    director->resetMatrixStack();
    EXPECT_EQ(director->getMatrix(mv), Mat4::IDENTITY);
    EXPECT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE), Mat4::IDENTITY);
}

TEST_F(MatrixTest, UnknownSelectorReadsModelViewAndChangesNothing)
{
    const auto seven = static_cast<MATRIX_STACK_TYPE>(7);
    // A non-identity matrix is loaded first, so that the read through the unknown selector can be
    // told apart from a plain identity default.
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, translation(5, 0, 0));
    EXPECT_EQ(director->getMatrix(seven), translation(5, 0, 0));
    director->pushMatrix(seven);
    director->loadMatrix(seven, translation(9, 9, 9));
    director->multiplyMatrix(seven, translation(9, 9, 9));
    director->popMatrix(seven);
    EXPECT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), translation(5, 0, 0));
    EXPECT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION), Mat4::IDENTITY);
    EXPECT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE), Mat4::IDENTITY);
}

TEST_F(MatrixTest, PerEyeProjectionStacks)
{
    director->initProjectionMatrixStack(2);
    EXPECT_EQ(director->getProjectionMatrixStackSize(), 2u);
    EXPECT_EQ(director->getProjectionMatrix(0), Mat4::IDENTITY);
    EXPECT_EQ(director->getProjectionMatrix(1), Mat4::IDENTITY);
    // Only index 1 is changed from here on. The push and multiply turn (1,1,1) into (2,1,1), while
    // the general projection selector keeps reading index 0 and so stays at identity.
    director->loadProjectionMatrix(translation(1, 1, 1), 1);
    director->pushProjectionMatrix(1);
    director->multiplyProjectionMatrix(translation(1, 0, 0), 1);
    EXPECT_EQ(director->getProjectionMatrix(1), translation(2, 1, 1));
    EXPECT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION), Mat4::IDENTITY) << "selector 1 is eye 0";
    director->popProjectionMatrix(1);
    EXPECT_EQ(director->getProjectionMatrix(1), translation(1, 1, 1));
}

TEST_F(MatrixTest, MistakesOnTheStacksAreRefused)
{
    // The capture has to exist before the refused calls, since their log lines are counted at the
    // end.
    LogCapture capture;
    // Nothing was pushed, so this would remove the stack's last matrix. The pop is refused and the
    // top stays readable as identity.
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->popProjectionMatrix(0);
    director->pushProjectionMatrix(4);
    director->loadProjectionMatrix(translation(1, 0, 0), 4);
    EXPECT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), Mat4::IDENTITY);
    EXPECT_EQ(director->getProjectionMatrix(0), Mat4::IDENTITY);
    EXPECT_EQ(director->getProjectionMatrix(4), Mat4::IDENTITY);
    // Four lines match the four refused calls, so reading the out-of-range index 4 just above
    // yields identity without logging.
    EXPECT_EQ(LogCapture::lines().size(), 4u);
}

TEST_F(MatrixTest, FixedFunctionHelpersActOnTheModelViewStack)
{
    // These helpers take no selector. The push keeps the identity underneath, so the matching pop
    // undoes the translation.
    kmGLPushMatrix();
    kmGLTranslatef(4, 0, 0);
    EXPECT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), translation(4, 0, 0));
    kmGLPopMatrix();
    EXPECT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), Mat4::IDENTITY);
}

TEST_F(MatrixTest, ProjectionNeedsAWindowSize)
{
    // Recording starts before the call, so the empty log below means that no event was sent. The
    // refusal is complete: mode, matrix and listeners all stay as they were.
    follow(Director::EVENT_PROJECTION_CHANGED);
    director->setProjection(Director::Projection::_2D);
    EXPECT_EQ(director->getProjection(), Director::Projection::_3D);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION), Mat4::IDENTITY);
    EXPECT_EQ(director->convertToGL(Vec2(1, 1)), Vec2::ZERO) << "no view to convert with";
}

// The expected figures in these tests rest on the fixture's view being 960 x 640.
class ViewMatrixTest : public GLDirectorTest {};

TEST_F(ViewMatrixTest, TwoDimensionalProjectionFlipsTheYAxis)
{
    follow(Director::EVENT_PROJECTION_CHANGED);
    director->setProjection(Director::Projection::_2D);
    EXPECT_EQ(events, (Log{"director_projection_changed"}));
    EXPECT_EQ(director->getProjection(), Director::Projection::_2D);

    // Input coordinates have y pointing down and GL has it pointing up, so y becomes 640 - y: 0
    // maps to 640 here, and 40 maps to 600 further down. Converting back must return the starting
    // point.
    const Vec2 gl = director->convertToGL(Vec2(0, 0));
    EXPECT_NEAR(gl.x, 0, kEps);
    EXPECT_NEAR(gl.y, 640, kEps);
    const Vec2 ui = director->convertToUI(gl);
    EXPECT_NEAR(ui.x, 0, kEps);
    EXPECT_NEAR(ui.y, 0, kEps);

    const Vec2 other = director->convertToGL(Vec2(100, 40));
    EXPECT_NEAR(other.x, 100, kEps);
    EXPECT_NEAR(other.y, 600, kEps);
}

TEST_F(ViewMatrixTest, ThreeDimensionalProjectionKeepsTheCentre)
{
    director->setProjection(Director::Projection::_3D);
    // The eye distance follows from the window height alone: 640 / 1.1566 is about 553.3.
    EXPECT_FLOAT_EQ(director->getZEye(), 640 / 1.1566f);
    // The centre is the one height that the flip leaves alone, as 640 - 320 = 320, so both
    // conversions must return it unchanged.
    const Vec2 centre(480, 320);
    const Vec2 gl = director->convertToGL(centre);
    EXPECT_NEAR(gl.x, 480, 0.01f);
    EXPECT_NEAR(gl.y, 320, 0.01f);
    const Vec2 ui = director->convertToUI(centre);
    EXPECT_NEAR(ui.x, 480, 0.01f);
    EXPECT_NEAR(ui.y, 320, 0.01f);
    // Away from the centre it flips y like the 2D projection, to within the
    // eye distance's rounding.
    const Vec2 corner = director->convertToGL(Vec2(0, 0));
    EXPECT_NEAR(corner.x, 0, 1.5f);
    EXPECT_NEAR(corner.y, 640, 1.5f);
}

TEST_F(ViewMatrixTest, CustomProjectionLoadsNothingButTellsListeners)
{
    // Loading the 2D projection first gives the stack a real matrix to preserve. Recording starts
    // only after it, so the log holds just the event of the switch to CUSTOM.
    director->setProjection(Director::Projection::_2D);
    const Mat4 before = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    follow(Director::EVENT_PROJECTION_CHANGED);
    director->setProjection(Director::Projection::CUSTOM);
    EXPECT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION), before);
    EXPECT_EQ(events, (Log{"director_projection_changed"}));
}

TEST_F(ViewMatrixTest, WindowSizesComeFromTheView)
{
    EXPECT_EQ(director->getWinSize(), Size(960, 640));
    // The factor scales only the pixel size, 960 x 2 by 640 x 2. The visible size and the default
    // viewport keep the view's own figures.
    director->setContentScaleFactor(2.0f);
    EXPECT_EQ(director->getWinSizeInPixels(), Size(1920, 1280));
    EXPECT_EQ(director->getVisibleSize(), Size(960, 640));
    EXPECT_EQ(director->getVisibleOrigin(), Vec2::ZERO);
    const auto& viewport = Camera::getDefaultViewport();
    EXPECT_EQ(viewport.width, 960);
    EXPECT_EQ(viewport.height, 640);
}

TEST_F(ViewMatrixTest, FramesDrawIntoTheViewAndSwap)
{
    director->setClearColor(Color4F(0, 0, 1, 1));
    director->runWithScene(Scene::create());
    frame();
    frame(0.016);
    EXPECT_EQ(view->swaps, 2);
    EXPECT_EQ(view->polls, 2);
    // The frame was cleared to the clear colour on the real context.
    unsigned char pixel[4] = {0, 0, 0, 0};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(pixel[0], 0);
}

} // namespace
} // namespace fw::test
