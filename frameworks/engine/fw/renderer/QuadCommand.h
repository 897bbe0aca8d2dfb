// A triangles command over quads: four vertices per quad, indexed by one
// index pattern that all quad commands share and that only grows.
#pragma once

#include <cstddef>
#include <vector>

#include "renderer/TrianglesCommand.h"

namespace fw {

class QuadCommand : public TrianglesCommand {
public:
    // The shared pattern never exceeds 16-bit range: 65536 indices, 10922 quads.
    static constexpr int MAX_SHARED_INDICES = 65536;
    static constexpr ptrdiff_t MAX_QUADS = MAX_SHARED_INDICES / 6;

    QuadCommand();
    // Frees the pattern arrays this command replaced.
    ~QuadCommand() override;

    // More quads than MAX_QUADS, or a pattern that cannot be allocated, leave
    // the command empty (it draws nothing) with a log line.
    void init(float globalOrder, GLuint textureID, GLProgramState* shader, BlendFunc blendType, V3F_C4B_T2F_Quad* quads,
              ptrdiff_t quadCount, const Mat4& mv, uint32_t flags);
    void init(float globalOrder, Texture2D* texture, GLProgramState* shader, BlendFunc blendType,
              V3F_C4B_T2F_Quad* quads, ptrdiff_t quadCount, const Mat4& mv, uint32_t flags);

    // How far from whole units or texels a texel-aligned quad's corners and
    // texture coordinates may lie.
    static constexpr float TEXEL_TOLERANCE = 1.0f / 4096.0f;

    // Whether every quad sits on the texel grid of a texture of this many
    // pixels (see TrianglesCommand::setTexelAligned; the texture's filter
    // and the program are the caller's to check). Looks at every quad: for
    // when the quads change, not for every frame.
    static bool quadsOnTexelGrid(const V3F_C4B_T2F_Quad* quads, ptrdiff_t quadCount, int pixelsWide, int pixelsHigh);

    // Indices this command last asked the pattern for; -1 before the first init.
    int getIndexSize() const { return _indexSize; }

    // The shared pattern and its capacity in indices (-1 before any quad command).
    static const unsigned short* getSharedIndices() { return s_sharedIndices; }
    static int getSharedIndexCapacity() { return s_sharedIndicesCapacity; }

protected:
    // Makes the shared pattern hold at least `indices` indices; false when it
    // could not grow.
    bool reIndex(int indices);

    int _indexSize = -1;
    // Earlier shared patterns, kept while commands drawn this frame may
    // still point at them.
    std::vector<unsigned short*> _ownedIndices;

    static unsigned short* s_sharedIndices;
    static int s_sharedIndicesCapacity;
};

} // namespace fw
