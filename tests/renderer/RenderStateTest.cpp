// Render-state blocks against the default block and a real context: the bits,
// the text keys of material files, and which GL calls binding and restoring make.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <functional>

#include "RenderTestSupport.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"

namespace fw::test {
namespace {

using StateBlock = RenderState::StateBlock;

// Tests compare two views of the same state: defaults() is the shared block that records what has
// been bound, while integer() and depthWriteMask() ask GL itself. The base fixture installs a new
// default block for each test, so what one test binds is not in the record of the next.
class RenderStateTest : public RenderTest {
protected:
    StateBlock* defaults() { return StateBlock::getDefault(); }

    static GLint integer(GLenum name)
    {
        // Starts at 0 because a query GL rejects writes nothing.
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }
    static bool depthWriteMask()
    {
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        return mask == GL_TRUE;
    }
};

TEST_F(RenderStateTest, BindingABlockWithoutBitsPutsEveryChangedStateBack)
{
    StateBlock* changer = StateBlock::create();
    // Every value set here is the opposite of, or differs from, the default that the checks after
    // the second bind spell out.
    changer->setBlend(false);
    changer->setCullFace(true);
    changer->setState("cullFaceSide", "FRONT");
    changer->setState("frontFace", "CW");
    changer->setDepthTest(false);
    changer->setDepthWrite(true);
    changer->setDepthFunction(GL_GREATER);
    changer->bind();
    // These are ASSERTs because the second half proves nothing unless the first bind really
    // changed the context.
    ASSERT_FALSE(glIsEnabled(GL_BLEND));
    ASSERT_EQ(integer(GL_FRONT_FACE), GL_CW);
    // Bits mark the states that differ from the defaults, so after a bind the default block
    // carries the bound block's bits.
    ASSERT_EQ(defaults()->getBits(), changer->getBits());

    StateBlock* plain = StateBlock::create();
    EXPECT_EQ(plain->getBits(), 0);
    // No bits means "default value for every state", so this bind has to undo all seven changes
    // left by the first block.
    plain->bind();

    EXPECT_EQ(defaults()->getBits(), 0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(integer(GL_FRONT_FACE), GL_CCW);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(depthWriteMask());
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LESS);
}

// One row gives the text passed to setState, the complete bit mask expected afterwards and a
// getter widened to long long, so bools and GL enums share one table. Zero bits means that the
// state ended at its default.
struct TextCase {
    const char* key;
    const char* value;
    int64_t bits;
    std::function<long long(const StateBlock&)> read;
    long long expected;
};

TEST_F(RenderStateTest, TextKeysSetTheStateAndItsBit)
{
    const auto blend = [](const StateBlock& b) { return static_cast<long long>(b.isBlend()); };
    const auto cull = [](const StateBlock& b) { return static_cast<long long>(b.isCullFace()); };
    const auto side = [](const StateBlock& b) { return static_cast<long long>(b.getCullFaceSide()); };
    const auto front = [](const StateBlock& b) { return static_cast<long long>(b.getFrontFace()); };
    const auto depth = [](const StateBlock& b) { return static_cast<long long>(b.isDepthTest()); };
    const auto write = [](const StateBlock& b) { return static_cast<long long>(b.isDepthWrite()); };
    const auto func = [](const StateBlock& b) { return static_cast<long long>(b.getDepthFunction()); };
    const auto src = [](const StateBlock& b) { return static_cast<long long>(b.getBlendFunc().src); };
    // Unknown names fall back to the default: "left" gives GL_BACK and no bit. Enum names ignore
    // case ("Always" works), but keys do not ("BlendSrc" changes nothing). Booleans turn any other
    // text into false, which sets a bit only where the default is true: "TRUE" sets one for
    // depthTest, while "True" sets none for cullFace.
    const TextCase cases[] = {
        {"blend", "false", StateBlock::RS_BLEND, blend, 0},
        {"blend", "true", 0, blend, 1},
        {"cullFace", "true", StateBlock::RS_CULL_FACE, cull, 1},
        {"cullFace", "True", 0, cull, 0},
        {"cullFaceSide", "front_and_back", StateBlock::RS_CULL_FACE_SIDE, side, GL_FRONT_AND_BACK},
        {"cullFaceSide", "left", 0, side, GL_BACK},
        {"frontFace", "cw", StateBlock::RS_FRONT_FACE, front, GL_CW},
        {"frontFace", "sideways", 0, front, GL_CCW},
        // Only the exact lower-case text is true.
        {"depthTest", "TRUE", StateBlock::RS_DEPTH_TEST, depth, 0},
        {"depthTest", "true", 0, depth, 1},
        {"depthWrite", "true", StateBlock::RS_DEPTH_WRITE, write, 1},
        {"depthFunc", "lequal", StateBlock::RS_DEPTH_FUNC, func, GL_LEQUAL},
        {"depthFunc", "Always", StateBlock::RS_DEPTH_FUNC, func, GL_ALWAYS},
        {"depthFunc", "sometimes", 0, func, GL_LESS},
        {"blendSrc", "dst_color", StateBlock::RS_BLEND_FUNC, src, GL_DST_COLOR},
        {"blendSrc", "purple", 0, src, GL_ONE},
        {"BlendSrc", "zero", 0, src, GL_ONE},
    };
    for (const TextCase& c : cases) {
        // A new block for every row, so no bit carries over from the row before.
        StateBlock block;
        block.setState(c.key, c.value);
        EXPECT_EQ(block.getBits(), c.bits) << c.key << "=" << c.value;
        EXPECT_EQ(c.read(block), c.expected) << c.key << "=" << c.value;
    }
}

TEST_F(RenderStateTest, BlendFactorsBySourceAndDestinationKeys)
{
    StateBlock block;
    block.setState("blendSrc", "src_alpha");
    block.setState("blendDst", "one_minus_src_alpha");
    EXPECT_EQ(block.getBlendFunc(), (BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(block.getBits(), StateBlock::RS_BLEND_FUNC);

    // Both factors share one bit, which clears only when the pair is back at (ONE, ZERO). Here the
    // source matches but the destination does not, so the bit stays.
    block.setState("blendSrc", "ONE");
    EXPECT_EQ(block.getBits(), StateBlock::RS_BLEND_FUNC) << "(ONE, ONE_MINUS_SRC_ALPHA) is not the default";
    block.setState("blendDst", "ZERO");
    EXPECT_EQ(block.getBits(), 0);
}

TEST_F(RenderStateTest, RestoreWithTheDefaultBlocksOwnBitsMakesNoGLCall)
{
    StateBlock* block = StateBlock::create();
    block->setCullFace(true);
    block->setDepthFunction(GL_GEQUAL);
    block->bind();
    // With no bits recorded there would be nothing to restore, and the empty call list below would
    // show nothing.
    ASSERT_NE(defaults()->getBits(), 0);
    GLCallRecorder::clear();

    // The argument names the states to leave as they are. Passing every bit that is set exempts
    // all changed states.
    StateBlock::restore(defaults()->getBits());
    EXPECT_TRUE(GLCallRecorder::calls().empty());

    // Binding an equal block again finds the context as wanted.
    block->bind();
    EXPECT_TRUE(GLCallRecorder::calls().empty());
}

TEST_F(RenderStateTest, DepthWriteIsRecordedWhenBoundAndPutBackByRestore)
{
    StateBlock* block = StateBlock::create();
    block->setDepthWrite(true);
    block->bind();
    EXPECT_TRUE(defaults()->isDepthWrite());
    EXPECT_EQ(defaults()->getBits() & StateBlock::RS_DEPTH_WRITE, StateBlock::RS_DEPTH_WRITE);
    EXPECT_TRUE(depthWriteMask());
    GLCallRecorder::clear();

    // Zero exempts nothing, so depth write, the only changed state, goes back with exactly one GL
    // call.
    StateBlock::restore(0);
    const auto masks = GLCallRecorder::callsNamed("glDepthMask");
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_EQ(masks[0].ints[0], GL_FALSE);
    EXPECT_EQ(GLCallRecorder::calls().size(), 1u);
    EXPECT_EQ(defaults()->getBits() & StateBlock::RS_DEPTH_WRITE, 0);
    EXPECT_FALSE(depthWriteMask());
}

TEST_F(RenderStateTest, TheDefaultBlockMirrorsTheBlendStateOfTheStateCache)
{
    // This goes through the state cache and binds no block, yet the default block has to follow
    // it.
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(defaults()->isBlend());
    EXPECT_EQ(defaults()->getBlendFunc(), (BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(defaults()->getBits(), StateBlock::RS_BLEND_FUNC);

    // The cache takes (ONE, ZERO) as blending off. Blending is on by default, so being off sets
    // RS_BLEND.
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_FALSE(defaults()->isBlend());
    EXPECT_EQ(defaults()->getBits() & StateBlock::RS_BLEND, StateBlock::RS_BLEND);

    // Once finalized, nothing records; a later block binds nothing.
    RenderState::finalize();
    // Has to work without a default block to record into. TearDown also finalizes a second time,
    // so finalize must bear being repeated.
    GL::blendFunc(GL_DST_COLOR, GL_ZERO);
    StateBlock* block = StateBlock::create();
    // Differs from the default, so with a default block in place the bind would call glDepthMask.
    block->setDepthWrite(true);
    GLCallRecorder::clear();
    block->bind();
    EXPECT_TRUE(GLCallRecorder::calls().empty());
}

TEST_F(RenderStateTest, CloneCopiesEveryFieldAndTheQueriesAreConstant)
{
    StateBlock source;
    source.setState("frontFace", "CW");
    source.setBlendFunc(BlendFunc::ADDITIVE);
    source.setDepthWrite(true);
    // Starts at the defaults, so the non-default values found below can only come from cloneInto.
    StateBlock target;
    source.cloneInto(&target);
    EXPECT_EQ(target.getBits(), source.getBits());
    EXPECT_EQ(target.getFrontFace(), static_cast<GLenum>(GL_CW));
    EXPECT_EQ(target.getBlendFunc(), BlendFunc::ADDITIVE);
    EXPECT_TRUE(target.isDepthWrite());

    // A literal, not a value worked out from the fields set above.
    EXPECT_EQ(target.getHash(), 0x12345678u);
    EXPECT_TRUE(target.isDirty());
}

} // namespace
} // namespace fw::test
