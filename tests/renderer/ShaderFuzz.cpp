// Fuzz target: shader texts and compile-time defines as a caller or a shader
// file would give them: the defines, the vertex text and the fragment text,
// separated by NUL bytes. Whatever the GL accepts is introspected, given a
// program state and applied.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "base/AutoreleasePool.h"
#include "platform/linux-host/GLContext.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Shaders.h"

namespace {

// Splits each fuzz input into defines, vertex text and fragment text, builds a program from them
// and sets a value on every uniform and attribute the program reports before applying its state.
// The runs share one headless context, so GL state left by one is there for the next; that is why
// attributes are switched off and the pool is cleared at the end. The seed function joins its
// parts in the order the entry point splits them.
fw::host::GLContext* context()
{
    // Created once, on the first call; if that yields null it stays null, and every later run
    // returns at once.
    static std::unique_ptr<fw::host::GLContext> shared = fw::host::GLContext::createHeadless(nullptr);
    return shared.get();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!context()) {
        return 0;
    }
    std::string parts[3];
    int part = 0;
    for (size_t i = 0; i < size; ++i) {
        // Just the first two NULs separate; later ones stay in the fragment text, so A NUL B NUL C
        // NUL D gives A, B and C NUL D.
        if (data[i] == 0 && part < 2) {
            ++part;
        } else {
            parts[part] += static_cast<char>(data[i]);
        }
    }
    // An absent part stands for a null source.
    const char* vertex = part >= 1 ? parts[1].c_str() : nullptr;
    // An empty text after a separator is passed as an empty string, not as null.
    const char* fragment = part >= 2 ? parts[2].c_str() : nullptr;
    fw::GLProgram* program = fw::GLProgram::createWithByteArrays(vertex, fragment, parts[0]);
    if (program) {
        fw::GLProgramState* state = fw::GLProgramState::create(program);
        if (state) {
            for (const auto& entry : program->getUniforms()) {
                if (entry.second.type == GL_SAMPLER_2D || entry.second.type == GL_SAMPLER_CUBE) {
                    state->setUniformTexture(entry.first, 1u);
                } else {
                    state->setUniformFloat(entry.first, 0.5f);
                }
            }
            for (const auto& entry : program->getVertexAttribs()) {
                // No draw follows, so no vertex is read through the null pointer.
                state->setVertexAttribPointer(entry.first, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
            }
            state->apply(fw::Mat4::IDENTITY);
        }
        fw::GL::enableVertexAttribs(0);
    }
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    auto add = [&seeds](const std::string& defines, const char* vertex, const char* fragment) {
        std::string input = defines;
        input += '\0';
        input += vertex;
        input += '\0';
        input += fragment;
        seeds.emplace_back(input.begin(), input.end());
    };
    add("", shaders::positionTextureColor_vert, shaders::positionTextureColor_frag);
    // The doubled semicolon puts an empty entry between two defines.
    add("USE_FOG;;MAX 4", shaders::positionColor_vert, shaders::positionColor_frag);
    add("", shaders::positionTextureColor_noMVP_vert, shaders::labelOutline_frag);
    add("MAX_DIRECTIONAL_LIGHT_NUM 1;MAX_POINT_LIGHT_NUM 2;MAX_SPOT_LIGHT_NUM 1", shaders::positionNormalTexture3D_vert,
        shaders::colorNormalTexture3D_frag);
    add("", shaders::skybox_vert, shaders::skybox_frag);
    add("", shaders::terrain_vert, shaders::terrain_frag);
    return seeds;
}

} // namespace fw::test
