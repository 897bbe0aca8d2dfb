// Fuzz target: render-state lines as a material file hands them over, one
// "key=value" a line. Whatever the text, every bit of the block must agree
// with the state it stands for.
#include <GLES2/gl2.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "renderer/RenderState.h"

namespace {

using StateBlock = fw::RenderState::StateBlock;

// Aborts rather than asserting, so the test still stops the process in builds that define NDEBUG,
// and the fuzzer records the input as a crash.
void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// The flags differ in polarity. Blending and the depth test set their bit when switched off,
// culling and depth writes when switched on, and the others when the value is not the one named
// here.
void checkBits(const StateBlock& block)
{
    const int64_t bits = block.getBits();
    check(((bits & StateBlock::RS_BLEND) != 0) == !block.isBlend());
    const fw::BlendFunc blend = block.getBlendFunc();
    // The two factors share one bit, so SRC_ALPHA with ZERO sets it although only the source
    // differs from ONE, ZERO.
    check(((bits & StateBlock::RS_BLEND_FUNC) != 0) == !(blend.src == GL_ONE && blend.dst == GL_ZERO));
    check(((bits & StateBlock::RS_CULL_FACE) != 0) == block.isCullFace());
    check(((bits & StateBlock::RS_CULL_FACE_SIDE) != 0) == (block.getCullFaceSide() != GL_BACK));
    check(((bits & StateBlock::RS_FRONT_FACE) != 0) == (block.getFrontFace() != GL_CCW));
    check(((bits & StateBlock::RS_DEPTH_TEST) != 0) == !block.isDepthTest());
    check(((bits & StateBlock::RS_DEPTH_WRITE) != 0) == block.isDepthWrite());
    check(((bits & StateBlock::RS_DEPTH_FUNC) != 0) == (block.getDepthFunction() != GL_LESS));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StateBlock block;
    // Built with an explicit length, because the bytes have no terminator and may contain zeros.
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    // The bound includes size() so that empty input and the empty line after a final newline take
    // one pass. There substr() yields an empty string, and start then moves past the end.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        const size_t equals = line.find('=');
        // Splits at the first equals sign: "a=b=c" gives key "a" and value "b=c", and "blendSrc="
        // gives an empty value. Checking after each line catches a mismatch that a later line
        // would hide.
        if (equals != std::string::npos) {
            block.setState(line.substr(0, equals), line.substr(equals + 1));
            checkBits(block);
        }
        start = end + 1;
    }
    StateBlock copy;
    block.cloneInto(&copy);
    check(copy.getBits() == block.getBits());
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    const char* const seeds[] = {
        "blend=true\nblendSrc=SRC_ALPHA\nblendDst=ONE_MINUS_SRC_ALPHA",
        "cullFace=true\ncullFaceSide=FRONT_AND_BACK\nfrontFace=CW",
        "depthTest=false\ndepthWrite=true\ndepthFunc=LEQUAL",
        "depthTest=TRUE\ncullFaceSide=left\nblendSrc=\nunknown=1",
    };
    std::vector<std::vector<uint8_t>> inputs;
    for (const char* seed : seeds) {
        const std::string text(seed);
        inputs.emplace_back(text.begin(), text.end());
    }
    return inputs;
}

} // namespace fw::test
