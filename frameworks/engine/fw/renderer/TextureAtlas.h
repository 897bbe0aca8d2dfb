// A growable array of textured quads that share one texture, with the fixed
// index pattern and GL buffers to draw any run of them in one call. Batch
// nodes, labels, particles and tile layers edit their quads in place here.
#pragma once

#include <GLES2/gl2.h>

#include <sys/types.h>

#include <string>

#include "base/Ref.h"
#include "renderer/VertexTypes.h"

namespace fw {

class Texture2D;

class TextureAtlas : public Ref {
public:
    // Autoreleased; null when the arrays cannot be allocated.
    static TextureAtlas* create(Texture2D* texture, ssize_t capacity);

    TextureAtlas();
    ~TextureAtlas() override;

    // Room for `capacity` quads, none in use; the texture is retained.
    bool initWithTexture(Texture2D* texture, ssize_t capacity);

    virtual std::string getDescription() const;

    ssize_t getTotalQuads() const { return _totalQuads; }
    ssize_t getCapacity() const { return _capacity; }
    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);

    // For writing: the atlas counts itself changed.
    V3F_C4B_T2F_Quad* getQuads();
    bool isDirty() const { return _dirty; }

    // Editing. Indices are the caller's to keep within the capacity.
    void updateQuad(const V3F_C4B_T2F_Quad* quad, ssize_t index);
    void insertQuad(const V3F_C4B_T2F_Quad* quad, ssize_t index);
    void removeQuadAtIndex(ssize_t index);
    void removeQuadsAtIndex(ssize_t index, ssize_t amount);
    void removeAllQuads();
    void increaseTotalQuadsWith(ssize_t amount);
    // Moves a run of quads; the others keep their order.
    void moveQuadsFromIndex(ssize_t oldIndex, ssize_t amount, ssize_t newIndex);
    // Moves every used quad from `index` on so that they start at `newIndex`.
    void moveQuadsFromIndex(ssize_t index, ssize_t newIndex);
    void fillWithEmptyQuadsFromIndex(ssize_t index, ssize_t amount);

    // Grows or shrinks the arrays; quads beyond the old capacity are zero.
    // False, with the atlas left empty, when the arrays cannot be allocated.
    bool resizeCapacity(ssize_t newCapacity);

    // Draw with the program the caller has in use: all quads in use, or a run.
    void drawQuads();
    void drawNumberOfQuads(ssize_t numberOfQuads, ssize_t start = 0);

private:
    void setupIndices();
    void setupVBOandVAO();
    void setupVBO();
    // Fills both buffer objects from the arrays (without a vertex array object).
    void uploadBuffers();
    void freeArrays();

    GLushort* _indices = nullptr;
    GLuint _VAOname = 0;
    GLuint _buffersVBO[2] = {0, 0};
    bool _dirty = false;
    ssize_t _totalQuads = 0;
    ssize_t _capacity = 0;
    Texture2D* _texture = nullptr;
    V3F_C4B_T2F_Quad* _quads = nullptr;
    // Whether the buffers were set up with a vertex array object.
    bool _usesVAO = false;
};

} // namespace fw
